// Pages from servers and shared folders name what they like: the viewer
// takes a page's images and style sheets from its own folder only, as
// regular files of bounded size, and says in the error report what it left
// out. A page naming a device, a FIFO or a file outside still shows. What a
// page costs to show is bounded too: each file is decoded once, however many
// names it goes by, pictures share a budget, and a page that would take too
// long to lay out shows as its text.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "common/accessors.h"
#include "common/errorlog.h"
#include "common/gui/pageviewer.h"
#include "common/store.h"
#include "platform/core/codec.h"
#include "platform/core/paths.h"
#include "platform/core/textfile.h"
#include "testsupport/core/memorybound.h"

namespace {

// Opens the FIFO's other end after a while, so a reader stuck on it comes
// loose and the test can fail instead of hanging.
class FifoWatch {
 public:
  explicit FifoWatch(const QString& path) : path_(QFile::encodeName(path)) {
    thread_ = std::thread([this] {
      for (int i = 0; i < 50 && !stop_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (stop_) return;
      const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) {
        freed_ = true;
        ::close(fd);
      }
    });
  }
  ~FifoWatch() {
    stop_ = true;
    thread_.join();
  }
  bool Freed() const { return freed_; }

 private:
  QByteArray path_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> freed_{false};
  std::thread thread_;
};

class PageViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    common::ResetCommonState();
    plat::SetProgramFolder(dir.path() + "/");  // the error report goes here
    common::ProgramFolder.set(dir.path() + "/");
    page = dir.path() + "/NOTE";
    outside = dir.path() + "/other";
    ASSERT_TRUE(QDir().mkpath(page + "/sub"));
    ASSERT_TRUE(QDir().mkpath(outside));
    QImage red(24, 24, QImage::Format_RGB32);
    red.fill(Qt::red);
    for (const QString& p : {page + "/red.png", page + "/sub/red.png", outside + "/red.png"})
      ASSERT_TRUE(red.save(p, "PNG"));
    ASSERT_TRUE(QFile::link(outside + "/red.png", page + "/link.png"));
    ASSERT_TRUE(QFile::link("/dev/zero", page + "/zero.png"));
    ASSERT_EQ(mkfifo(QFile::encodeName(page + "/fifo.png").constData(), 0600), 0);
    QFile big(page + "/big.png");
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(common::kMaxPageFileBytes + 1));
    big.close();
    viewer.resize(500, 300);
  }
  void TearDown() override {
    plat::SetProgramFolder(QString());
    common::ResetCommonState();
  }

  // What the document holds for a picture's name (loaded when not yet).
  QPixmap Picture(const QString& name) {
    return viewer.document()->resource(QTextDocument::ImageResource, QUrl(name)).value<QPixmap>();
  }
  // Writes a page of NOTE/ and shows it.
  bool Show(const QString& html) {
    const QString path = page + "/page.htm";
    if (!plat::writeBytesAtomic(path, plat::toCp950(html))) return false;
    return viewer.ShowFile(path);
  }
  // The page as it shows: whether the red picture is on it (painted twice,
  // so a resource asked for again would be read again).
  bool RedShown() {
    viewer.grab();
    const QImage shot = viewer.grab().toImage();
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x)
        if (shot.pixel(x, y) == qRgb(255, 0, 0)) return true;
    return false;
  }
  QStringList ReportLines() const {
    common::WaitForErrorLog(std::chrono::seconds(5));
    QStringList lines, out;
    plat::readTextLines(common::ErrorReportPath(), lines);
    for (const QString& l : lines)
      if (l.contains(u">網頁")) out << l;
    return out;
  }

  // A viewer that read /dev/zero would fail here, not take the machine's memory.
  testsupport::AddressSpaceBound bound;
  QTemporaryDir dir;
  QString page, outside;
  common::PageViewer viewer;
};

TEST_F(PageViewerTest, APageTakesOnlyRegularFilesOfItsOwnFolder) {
  struct Case {
    const char* what;
    QString src;
    bool shown;
    const char* reported;  // the reason in the report's one line; nullptr: no line
  };
  const Case cases[] = {
      {"its own picture", "red.png", true, nullptr},
      {"in a folder of its own folder", "sub/red.png", true, nullptr},
      {"the same as a file address", QUrl::fromLocalFile(page + "/red.png").toString(), true, nullptr},
      {"a device", "/dev/zero", false, "不在網頁的資料夾內"},
      {"a device as a file address", "file:///dev/zero", false, "不在網頁的資料夾內"},
      {"a link to a device", "zero.png", false, "不在網頁的資料夾內"},
      {"up and out", "../other/red.png", false, "不在網頁的資料夾內"},
      {"up, in and out", "sub/../../other/red.png", false, "不在網頁的資料夾內"},
      {"absolute, outside", outside + "/red.png", false, "不在網頁的資料夾內"},
      {"a link inside to a file outside", "link.png", false, "不在網頁的資料夾內"},
      {"too big", "big.png", false, "超過 4 MB"},
      {"missing", "none.png", false, nullptr},
      {"a web address", "http://127.0.0.1:9/red.png", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QStringList before = ReportLines();
    ASSERT_TRUE(Show("<html><body><p>考場公告</p><img src=\"" + c.src + "\"></body></html>"));
    EXPECT_TRUE(viewer.toPlainText().contains(u"考場公告"));
    EXPECT_EQ(RedShown(), c.shown);
    const QStringList lines = ReportLines().mid(before.size());
    if (!c.reported) {
      EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
      continue;
    }
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].contains(page + "/page.htm")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(c.src)) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QString::fromUtf8(c.reported))) << lines[0].toStdString();
  }
}

TEST_F(PageViewerTest, AFifoIsNeverWaitedOn) {
  struct Case {
    const char* what;
    QString html;
  };
  const Case cases[] = {
      {"as a picture", "<html><body><p>考場公告</p><img src=\"fifo.png\"></body></html>"},
      {"as a style sheet", "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"fifo.png\"></head><body><p>考場公告</p></body></html>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = ReportLines().size();
    FifoWatch watch(page + "/fifo.png");
    ASSERT_TRUE(Show(c.html));
    RedShown();
    EXPECT_FALSE(watch.Freed()) << "the viewer waited on the FIFO";
    EXPECT_TRUE(viewer.toPlainText().contains(u"考場公告"));
    const QStringList lines = ReportLines().mid(before);
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].contains(u"不是一般檔案")) << lines[0].toStdString();
  }
  // Nor a page that is one.
  FifoWatch watch(page + "/fifo.png");
  EXPECT_FALSE(viewer.ShowFile(page + "/fifo.png"));
  EXPECT_FALSE(watch.Freed());
  EXPECT_TRUE(viewer.toPlainText().isEmpty());
}

// A page fetched from a server has no folder: it loads no file at all, its
// text still shows.
TEST_F(PageViewerTest, APageWithoutAFolderLoadsNothing) {
  viewer.setObjectName("WebBrowser1");
  viewer.ShowHtml("<p>考場公告</p><img src=\"/dev/zero\"><img src=\"" + page + "/red.png\">"
                  "<img src=\"red.png\">");
  EXPECT_FALSE(RedShown());
  EXPECT_TRUE(viewer.toPlainText().contains(u"考場公告"));
  const QStringList lines = ReportLines();
  ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
  EXPECT_TRUE(lines[0].contains(u"WebBrowser1 不載入 /dev/zero (不在網頁的資料夾內，共 3 個)")) << lines[0].toStdString();
}

TEST_F(PageViewerTest, APageThatCannotBeReadLeavesTheViewerEmpty) {
  ASSERT_TRUE(Show("<p>old</p>"));
  struct Case {
    const char* what;
    QString path;
    bool reported;
  } const cases[] = {
      {"missing", page + "/none.htm", false},
      {"a device", "/dev/zero", true},
      {"too big", page + "/big.png", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = ReportLines().size();
    EXPECT_FALSE(viewer.ShowFile(c.path));
    EXPECT_TRUE(viewer.toPlainText().isEmpty());
    EXPECT_EQ(ReportLines().size() - before, c.reported ? 1 : 0);
  }
}

// The same picture under forty names (a query or fragment, a detour through
// a folder) is one file: decoded once, its pixels shared by every name, and
// charged once against the page's budget (here room for two).
TEST_F(PageViewerTest, OnePictureUnderManyNamesIsDecodedOnce) {
  viewer.SetPictureBounds(0, 2 * 24 * 24 * 4);
  QStringList names;
  for (int i = 0; i < 38; ++i) names << QStringLiteral("red.png?%1").arg(i);
  names << "sub/../red.png#top" << QUrl::fromLocalFile(page + "/red.png").toString();
  QString html = "<p>考場公告</p>";
  for (const QString& n : names) html += "<img src=\"" + n + "\">";
  ASSERT_TRUE(Show(html));
  EXPECT_TRUE(RedShown());
  const qint64 first = Picture(names[0]).cacheKey();
  for (const QString& n : names) {
    SCOPED_TRACE(n.toStdString());
    const QPixmap shown = Picture(n);
    EXPECT_EQ(shown.size(), QSize(24, 24));
    EXPECT_EQ(shown.cacheKey(), first) << "decoded again";
  }
  EXPECT_TRUE(ReportLines().isEmpty()) << ReportLines().join('\n').toStdString();
}

// Pictures past the page's budget, or one past the bound of a picture, are
// left out; the page shows the rest, and the report has one line for all it
// left out, each reason with the first name and how many files.
TEST_F(PageViewerTest, PicturesPastTheBoundsAreLeftOutAndToldInOneLine) {
  const qint64 picture = 24 * 24 * 4;
  for (const char* name : {"a.png", "b.png", "c.png", "d.png"}) ASSERT_TRUE(QFile::copy(page + "/red.png", page + "/" + name));
  QImage wide(48, 24, QImage::Format_RGB32);
  wide.fill(Qt::red);
  ASSERT_TRUE(wide.save(page + "/wide.png", "PNG"));
  viewer.SetPictureBounds(picture, 2 * picture);
  ASSERT_TRUE(Show("<p>考場公告</p><img src=\"wide.png\"><img src=\"a.png\"><img src=\"b.png?x\"><img src=\"c.png\">"
                   "<img src=\"d.png\"><img src=\"../other/red.png\"><img src=\"/dev/zero\"><img src=\"fifo.png\">"));
  EXPECT_EQ(Picture("wide.png").size(), QSize(1, 1));
  EXPECT_EQ(Picture("a.png").size(), QSize(24, 24));
  EXPECT_EQ(Picture("b.png?x").size(), QSize(24, 24));
  EXPECT_EQ(Picture("c.png").size(), QSize(1, 1));
  EXPECT_EQ(Picture("d.png").size(), QSize(1, 1));
  EXPECT_TRUE(RedShown());
  const QStringList lines = ReportLines();
  ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
  for (const char* part : {" 不載入 wide.png (圖片超過 ", "c.png (網頁的圖片合計超過 ", "，共 2 個)",
                           "../other/red.png (不在網頁的資料夾內，共 2 個)", "fifo.png (不是一般檔案)"})
    EXPECT_TRUE(lines[0].contains(QString::fromUtf8(part))) << part << "\n" << lines[0].toStdString();
  // The next page has a budget of its own.
  ASSERT_TRUE(Show("<img src=\"c.png\"><img src=\"d.png\">"));
  EXPECT_EQ(Picture("c.png").size(), QSize(24, 24));
  EXPECT_EQ(Picture("d.png").size(), QSize(24, 24));
  EXPECT_EQ(ReportLines().size(), 1);
}

// A page the parser or the layout would take too long over (or overflow the
// stack with) shows as its text at once, and the report says why; an
// ordinary page, and one a browser saved with a comment before it, show as
// pages with their pictures.
TEST_F(PageViewerTest, APageTooCostlyToLayOutShowsAsItsText) {
  auto nested = [](const QString& open, const QString& close, int n) {
    return open.repeated(n) + "考場公告" + close.repeated(n);
  };
  const QString tables = "<table><tr><td>", untables = "</td></tr></table>";
  struct Case {
    const char* what;
    QString html;
    bool fetched;        // shown as a page from a server, else from NOTE/
    const char* reason;  // nullptr: shown as a page
  };
  const Case cases[] = {
      {"24 nested tables", nested(tables, untables, 24), false, "表格巢狀超過 8 層"},
      {"24 nested tables from a server", nested(tables, untables, 24), true, "表格巢狀超過 8 層"},
      {"10,000 nested tables", nested(tables, untables, 10000), true, "表格巢狀超過 8 層"},
      {"tables the parser makes by itself", nested("<caption><td>", "", 24), false, "表格巢狀超過 8 層"},
      {"cells laid out too often",
       tables.repeated(7) + "<table>" + QString("<tr><td>x</td></tr>").repeated(200) + "</table>" +
           untables.repeated(7) + "考場公告",
       false, "版面過於繁複"},
      {"8000 pictures", "<p>考場公告</p>" + QString("<img src=\"red.png\">").repeated(8000), false, "圖片超過 256 張"},
      {"a word with no place to break", "<p>考場公告 " + QString(20000, u'a') + "</p>", false, "連續文字超過 8192 字"},
      {"an ordinary page", "<html><body><table><tr><td><p><b>考場公告</b></p></td><td><img src=\"red.png\"></td></tr>"
       "</table></body></html>", false, nullptr},
      {"a page a browser saved", "<!-- saved from url=(0014)about:internet -->\r\n<html><body><p>考場公告</p>"
       "<img src=\"red.png\"></body></html>", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = ReportLines().size();
    if (c.fetched) {
      viewer.setObjectName("WebBrowser1");
      viewer.ShowHtml(c.html);
    } else {
      ASSERT_TRUE(Show(c.html));
    }
    EXPECT_TRUE(viewer.toPlainText().contains(u"考場公告"));
    const QStringList lines = ReportLines().mid(before);
    if (!c.reason) {
      EXPECT_FALSE(viewer.toPlainText().contains(u"<")) << "shown as its text";
      EXPECT_TRUE(RedShown());
      EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
      continue;
    }
    // Told before it is laid out: laid out, such a page would hang the test
    // or end it.
    ASSERT_TRUE(viewer.toPlainText().startsWith(c.html.left(20))) << "not shown as its text";
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    const QString name = c.fetched ? QStringLiteral("WebBrowser1") : page + "/page.htm";
    EXPECT_TRUE(lines[0].contains(name + " 以純文字顯示 (" + QString::fromUtf8(c.reason) + ")")) << lines[0].toStdString();
    EXPECT_FALSE(RedShown());
  }
}

// A folder of the page's folder swapped for a link to a folder outside, over
// and over while the page's files are read: what is read is the file inside
// or nothing, never the one outside.
TEST_F(PageViewerTest, AFolderSwappedForALinkReadsNothingOutside) {
  const QString folder = QFileInfo(page).canonicalFilePath();
  ASSERT_TRUE(plat::writeBytesAtomic(page + "/sub/note.txt", "inside"));
  ASSERT_TRUE(plat::writeBytesAtomic(outside + "/note.txt", "outside"));
  ASSERT_TRUE(QFile::link(outside, page + "/swap"));
  const QByteArray sub = QFile::encodeName(page + "/sub"), swap = QFile::encodeName(page + "/swap");
  std::atomic<bool> stop{false};
  std::atomic<int> swaps{0};
  std::thread swapper([&] {
    while (!stop) {
      if (renameat2(AT_FDCWD, sub.constData(), AT_FDCWD, swap.constData(), RENAME_EXCHANGE) != 0) return;
      ++swaps;
    }
  });
  int inside = 0, leaked = 0;
  for (int i = 0; i < 3000; ++i) {
    QByteArray bytes;
    if (common::ReadPageFile(page + "/sub/note.txt", folder, bytes) != common::PageFileFault::None) continue;
    if (bytes == "inside") ++inside;
    if (bytes == "outside") ++leaked;
  }
  stop = true;
  swapper.join();
  ASSERT_GT(swaps.load(), 100) << "the folder was not swapped";
  EXPECT_EQ(leaked, 0) << "read from outside " << leaked << " times of 3000";
  EXPECT_GT(inside, 0);
}

}  // namespace
