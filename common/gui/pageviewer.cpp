#include "common/gui/pageviewer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "common/errorlog.h"
#include "common/pagemarkup.h"
#include "platform/core/codec.h"
#include "platform/core/paths.h"

namespace common {

namespace {

QString FaultText(PageFileFault fault) {
  switch (fault) {
    case PageFileFault::Outside: return QStringLiteral("不在網頁的資料夾內");
    case PageFileFault::NotRegular: return QStringLiteral("不是一般檔案");
    case PageFileFault::TooBig: return QStringLiteral("超過 %1 MB").arg(kMaxPageFileBytes / (1024 * 1024));
    case PageFileFault::Unreadable: return QStringLiteral("無法讀取");
    case PageFileFault::Missing:  // never told: a page may name a picture it lacks
    case PageFileFault::None: break;
  }
  return {};
}

QString ExcessText(PageExcess excess) {
  switch (excess) {
    case PageExcess::TooDeep: return QStringLiteral("標記巢狀超過 %1 層").arg(kMaxPageDepth);
    case PageExcess::TooManyTags: return QStringLiteral("標記超過 %1 個").arg(kMaxPageTags);
    case PageExcess::TooManyPictures: return QStringLiteral("圖片超過 %1 張").arg(kMaxPagePictures);
    case PageExcess::TooManyListItems: return QStringLiteral("清單項目超過 %1 項").arg(kMaxPageListItems);
    case PageExcess::TablesTooDeep: return QStringLiteral("表格巢狀超過 %1 層").arg(kMaxPageTableDepth);
    case PageExcess::TooMuchLayout: return QStringLiteral("版面過於繁複");
    case PageExcess::WordTooLong: return QStringLiteral("連續文字超過 %1 字").arg(kMaxPageWordLength);
    case PageExcess::None: break;
  }
  return {};
}

// A document that loads nothing a page names.
class Unloaded : public QTextDocument {
 protected:
  QVariant loadResource(int, const QUrl&) override { return QByteArray(); }
};

// The parsed page as the layout will take it, tables the parser made by
// itself included: its tables inside tables, its paragraphs and cells each
// counted for every time the layout lays them out, its words.
PageExcess CheckPageLayout(const QTextDocument& doc) {
  struct Level {
    QTextFrame::iterator at;
    int tables;
  };
  std::vector<Level> levels{{doc.rootFrame()->begin(), 0}};
  qint64 work = 0;
  while (!levels.empty()) {
    if (levels.back().at.atEnd()) {
      levels.pop_back();
      continue;
    }
    const QTextFrame::iterator at = levels.back().at++;
    const int tables = levels.back().tables;
    if (QTextFrame* frame = at.currentFrame()) {
      const int inside = tables + (qobject_cast<QTextTable*>(frame) ? 1 : 0);
      if (inside > kMaxPageTableDepth) return PageExcess::TablesTooDeep;
      levels.push_back({frame->begin(), inside});
      continue;
    }
    work += qint64{1} << tables;
    if (work > kMaxPageLayoutWork) return PageExcess::TooMuchLayout;
    if (LongestWord(at.currentBlock().text()) > kMaxPageWordLength) return PageExcess::WordTooLong;
  }
  return PageExcess::None;
}

}  // namespace

PageFileFault ReadPageFile(const QString& path, const QString& folder, QByteArray& bytes) {
  bytes.clear();
  const QString real = QFileInfo(path).canonicalFilePath();
  if (real.isEmpty()) return PageFileFault::Missing;
  if (!folder.isEmpty()) {
    const QString inside = folder.endsWith(u'/') ? folder : folder + u'/';
    if (!real.startsWith(inside)) return PageFileFault::Outside;
  }
  const QByteArray local = QFile::encodeName(real);
  // Looked at before it is opened: opening some devices does something.
  struct stat st {};
  if (::stat(local.constData(), &st) != 0) return PageFileFault::Missing;
  if (!S_ISREG(st.st_mode)) return PageFileFault::NotRegular;
  if (st.st_size > kMaxPageFileBytes) return PageFileFault::TooBig;
  // Without waiting for a writer, and not through a link put there since.
  const int fd = ::open(local.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno == ELOOP ? PageFileFault::Outside : PageFileFault::Unreadable;
  PageFileFault fault = PageFileFault::None;
  if (::fstat(fd, &st) != 0) {
    fault = PageFileFault::Unreadable;
  } else if (!S_ISREG(st.st_mode)) {
    fault = PageFileFault::NotRegular;
  } else {
    // One byte past the bound tells a file that grew since.
    QByteArray buffer(kMaxPageFileBytes + 1, Qt::Uninitialized);
    qint64 got = 0;
    while (got < buffer.size()) {
      const ssize_t n = ::read(fd, buffer.data() + got, static_cast<size_t>(buffer.size() - got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        fault = PageFileFault::Unreadable;
        break;
      }
      if (n == 0) break;
      got += n;
    }
    if (fault == PageFileFault::None && got > kMaxPageFileBytes) fault = PageFileFault::TooBig;
    if (fault == PageFileFault::None) bytes = buffer.left(got);
  }
  ::close(fd);
  return fault;
}

PageViewer::PageViewer(QWidget* parent) : QTextBrowser(parent), wrap_(wordWrapMode()) {
  setOpenLinks(false);
  setOpenExternalLinks(false);
}

void PageViewer::Begin(const QString& page) {
  page_ = page;
  folder_.clear();
  // Emptied first: the page before, laid out again under another wrap mode,
  // could take long.
  clear();
  setWordWrapMode(wrap_);
}

bool PageViewer::ShowFile(const QString& path) {
  Begin(path);
  QByteArray bytes;
  const PageFileFault fault = ReadPageFile(path, QString(), bytes);
  if (fault != PageFileFault::None) {
    if (fault != PageFileFault::Missing)
      WriteErrorLog(QStringLiteral("網頁無法顯示>") + path + QStringLiteral(" (") + FaultText(fault) + u')');
    page_.clear();
    folder_.clear();
    clear();
    return false;
  }
  folder_ = QFileInfo(path).absoluteDir().canonicalPath();
  // Pages are Big5 unless they say otherwise.
  const QByteArray head = bytes.left(2048).toLower();
  const bool utf8 = bytes.startsWith("\xEF\xBB\xBF") || head.contains("charset=utf-8") ||
                    head.contains("charset=\"utf-8\"");
  const QString text = utf8 ? QString::fromUtf8(bytes) : plat::fromCp950(bytes);
  // Markup is told by its first line, after what a saved page starts with.
  const PageStart start = FindPageStart(text);
  Show(text, start.doctype || Qt::mightBeRichText(text.mid(start.at)));
  return true;
}

void PageViewer::ShowHtml(const QString& html) {
  Begin(QString());
  Show(html, true);
}

void PageViewer::Show(const QString& text, bool rich) {
  PageExcess excess = rich ? CheckPageMarkup(text) : PageExcess::None;
  if (rich && excess == PageExcess::None) {
    // Parsed once without a layout and without the files it names, to see
    // what the layout would make of it.
    Unloaded parsed;
    parsed.setHtml(text);
    excess = CheckPageLayout(parsed);
  }
  if (!rich || excess != PageExcess::None) {
    ShowPlain(text);
    if (excess != PageExcess::None)
      WriteErrorLog(QStringLiteral("網頁>") + PageName() + QStringLiteral(" 以純文字顯示 (") + ExcessText(excess) + u')');
    return;
  }
  setHtml(text);
}

void PageViewer::ShowPlain(const QString& text) {
  // A line with no place to break is laid out again for every line it
  // spans: such a text breaks anywhere.
  if (LongestWord(text) > kMaxPageWordLength) setWordWrapMode(QTextOption::WrapAnywhere);
  setPlainText(text);
}

QVariant PageViewer::loadResource(int type, const QUrl& name) {
  const QByteArray bytes = Load(name);
  if (type != QTextDocument::ImageResource) return bytes;
  // A picture that does not decode is read by its name by the document's
  // image handler itself: it always gets one, if only an empty one.
  QImage image = QImage::fromData(bytes);
  if (image.isNull()) {
    image = QImage(1, 1, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
  }
  return image;
}

QByteArray PageViewer::Load(const QUrl& name) const {
  const QString scheme = name.scheme().toLower();
  // Web addresses are never fetched from here.
  if (!scheme.isEmpty() && scheme != u"file") return {};
  QString path = scheme.isEmpty() ? plat::ToSlashes(name.path(QUrl::FullyDecoded)) : name.toLocalFile();
  if (path.isEmpty()) return {};
  if (folder_.isEmpty()) {
    Refused(name, PageFileFault::Outside);
    return {};
  }
  if (QDir::isRelativePath(path)) path = folder_ + u'/' + path;
  QByteArray bytes;
  const PageFileFault fault = ReadPageFile(path, folder_, bytes);
  if (fault != PageFileFault::None && fault != PageFileFault::Missing) Refused(name, fault);
  return bytes;
}

QString PageViewer::PageName() const { return page_.isEmpty() ? objectName() : page_; }

void PageViewer::Refused(const QUrl& name, PageFileFault fault) const {
  WriteErrorLog(QStringLiteral("網頁>") + PageName() + QStringLiteral(" 不載入 ") + name.toString() + QStringLiteral(" (") +
                FaultText(fault) + u')');
}

}  // namespace common
