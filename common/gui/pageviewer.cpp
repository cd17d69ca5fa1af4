#include "common/gui/pageviewer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QTimer>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "common/errorlog.h"
#include "common/pagemarkup.h"
#include "platform/core/codec.h"
#include "platform/core/paths.h"

namespace common {

namespace {

QString Megabytes(qint64 bytes) { return QString::number(bytes / 1048576.0, 'g', 3) + QStringLiteral(" MB"); }

QString FaultText(PageFileFault fault) {
  switch (fault) {
    case PageFileFault::Outside: return QStringLiteral("不在網頁的資料夾內");
    case PageFileFault::NotRegular: return QStringLiteral("不是一般檔案");
    case PageFileFault::TooBig: return QStringLiteral("超過 ") + Megabytes(kMaxPageFileBytes);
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

PageFileFault OpenFault(int error) {
  switch (error) {
    case ENOENT: return PageFileFault::Missing;
    case ELOOP:    // a link where the look-up found none
    case ENOTDIR:  // or where it found a folder
      return PageFileFault::Outside;
    default: return PageFileFault::Unreadable;
  }
}

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  void Reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  int Get() const { return fd_; }

 private:
  int fd_;
};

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

// What a refused picture shows.
QPixmap Blank() {
  QPixmap blank(1, 1);
  blank.fill(Qt::transparent);
  return blank;
}

}  // namespace

PageFileFault PageFolder::Open(const QString& path) {
  Close();
  const int fd = ::open(QFile::encodeName(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return OpenFault(errno);
  fd_ = fd;
  path_ = path;
  return PageFileFault::None;
}

void PageFolder::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  path_.clear();
}

PageFileFault PageFolder::Read(const QString& real, QByteArray& bytes) const {
  bytes.clear();
  if (fd_ < 0) return PageFileFault::Outside;
  const QString inside = path_.endsWith(u'/') ? path_ : path_ + u'/';
  if (!real.startsWith(inside)) return PageFileFault::Outside;
  const QStringList parts = real.mid(inside.size()).split(u'/', Qt::SkipEmptyParts);
  if (parts.isEmpty()) return PageFileFault::NotRegular;
  // The path has every link followed already: a link met on the way down was
  // put there since.
  Fd folder;
  int at = fd_;
  for (qsizetype k = 0; k + 1 < parts.size(); ++k) {
    const int next = ::openat(at, QFile::encodeName(parts[k]).constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) return OpenFault(errno);
    folder.Reset(next);
    at = next;
  }
  const QByteArray name = QFile::encodeName(parts.last());
  // Looked at before it is opened: opening some devices does something.
  struct stat looked {};
  if (::fstatat(at, name.constData(), &looked, AT_SYMLINK_NOFOLLOW) != 0) return OpenFault(errno);
  if (S_ISLNK(looked.st_mode)) return PageFileFault::Outside;
  if (!S_ISREG(looked.st_mode)) return PageFileFault::NotRegular;
  if (looked.st_size > kMaxPageFileBytes) return PageFileFault::TooBig;
  // Without waiting for a writer, and only the file looked at.
  const Fd file(::openat(at, name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
  if (file.Get() < 0) return OpenFault(errno);
  struct stat opened {};
  if (::fstat(file.Get(), &opened) != 0) return PageFileFault::Unreadable;
  if (opened.st_dev != looked.st_dev || opened.st_ino != looked.st_ino) return PageFileFault::Outside;
  if (!S_ISREG(opened.st_mode)) return PageFileFault::NotRegular;
  // One byte past the bound tells a file that grew since.
  QByteArray buffer(kMaxPageFileBytes + 1, Qt::Uninitialized);
  qint64 got = 0;
  while (got < buffer.size()) {
    const ssize_t n = ::read(file.Get(), buffer.data() + got, static_cast<size_t>(buffer.size() - got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return PageFileFault::Unreadable;
    if (n == 0) break;
    got += n;
  }
  if (got > kMaxPageFileBytes) return PageFileFault::TooBig;
  bytes = buffer.left(got);
  return PageFileFault::None;
}

PageFileFault ReadPageFile(const QString& path, const QString& folder, QByteArray& bytes) {
  bytes.clear();
  const QString real = QFileInfo(path).canonicalFilePath();
  if (real.isEmpty()) return PageFileFault::Missing;
  PageFolder open;
  const PageFileFault fault = open.Open(folder.isEmpty() ? QFileInfo(real).path() : folder);
  return fault != PageFileFault::None ? fault : open.Read(real, bytes);
}

PageViewer::PageViewer(QWidget* parent) : QTextBrowser(parent), wrap_(wordWrapMode()) {
  setOpenLinks(false);
  setOpenExternalLinks(false);
}

void PageViewer::SetPictureBounds(qint64 picture, qint64 page) {
  pictureBound_ = picture > 0 ? picture : kMaxPagePictureBytes;
  pageBound_ = page > 0 ? page : kMaxPagePicturesBytes;
}

void PageViewer::Begin(const QString& page) {
  TellOmitted();  // anything the page before asked for late
  page_ = page;
  folder_.Close();
  loaded_.clear();
  spent_ = 0;
  // Emptied first: the page before, laid out again under another wrap mode,
  // could take long.
  clear();
  setWordWrapMode(wrap_);
}

bool PageViewer::ShowFile(const QString& path) {
  Begin(path);
  const QString real = QFileInfo(path).canonicalFilePath();
  QByteArray bytes;
  PageFileFault fault = real.isEmpty() ? PageFileFault::Missing : folder_.Open(QFileInfo(real).path());
  if (fault == PageFileFault::None) fault = folder_.Read(real, bytes);
  if (fault != PageFileFault::None) {
    if (fault != PageFileFault::Missing)
      WriteErrorLog(QStringLiteral("網頁無法顯示>") + path + QStringLiteral(" (") + FaultText(fault) + u')');
    page_.clear();
    folder_.Close();
    clear();
    return false;
  }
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
  showing_ = true;
  PageExcess excess = rich ? CheckPageMarkup(text) : PageExcess::None;
  if (rich && excess == PageExcess::None) {
    // Parsed once without a layout and without the files it names, to see
    // what the layout would make of it.
    Unloaded parsed;
    parsed.setHtml(text);
    excess = CheckPageLayout(parsed);
  }
  if (!rich || excess != PageExcess::None) {
    omitted_.clear();  // a page shown as its text shows none of its files
    omittedKeys_.clear();
    ShowPlain(text);
    if (excess != PageExcess::None)
      WriteErrorLog(QStringLiteral("網頁>") + PageName() + QStringLiteral(" 以純文字顯示 (") + ExcessText(excess) + u')');
    showing_ = false;
    return;
  }
  setHtml(text);
  // The pictures are asked for now rather than by the layout, so that what
  // the page goes without is known, and told, before it shows.
  QTextDocument* doc = document();
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat format = it.fragment().charFormat();
      if (!format.isImageFormat()) continue;
      QString name = format.toImageFormat().name();
      if (name.startsWith(QStringLiteral(":/"))) name.prepend(QStringLiteral("qrc"));
      doc->resource(QTextDocument::ImageResource, QUrl(name));
    }
  }
  showing_ = false;
  TellOmitted();
}

void PageViewer::ShowPlain(const QString& text) {
  // A line with no place to break is laid out again for every line it
  // spans: such a text breaks anywhere.
  if (LongestWord(text) > kMaxPageWordLength) setWordWrapMode(QTextOption::WrapAnywhere);
  setPlainText(text);
}

QVariant PageViewer::loadResource(int type, const QUrl& name) {
  const bool picture = type == QTextDocument::ImageResource;
  const QVariant got = Load(name, picture);
  // A picture that does not decode is read by its name by the document's
  // image handler itself: it always gets one, if only an empty one.
  if (picture && !got.isValid()) return Blank();
  return got.isValid() ? got : QVariant(QByteArray());
}

QVariant PageViewer::Load(const QUrl& name, bool picture) {
  const QString scheme = name.scheme().toLower();
  // Web addresses are never fetched from here.
  if (!scheme.isEmpty() && scheme != u"file") return {};
  QString path = scheme.isEmpty() ? plat::ToSlashes(name.path(QUrl::FullyDecoded)) : name.toLocalFile();
  if (path.isEmpty()) return {};
  if (!folder_.IsOpen()) {
    Omit(name.toString(), name.toString(), FaultText(PageFileFault::Outside));
    return {};
  }
  if (QDir::isRelativePath(path)) path = folder_.Path() + u'/' + path;
  // Once a file, whatever the names it goes by.
  const QString real = QFileInfo(path).canonicalFilePath();
  if (real.isEmpty()) return {};
  if (const auto it = loaded_.constFind(real); it != loaded_.cend()) return *it;
  QByteArray bytes;
  const PageFileFault fault = folder_.Read(real, bytes);
  QVariant got;
  if (fault != PageFileFault::None) {
    if (fault != PageFileFault::Missing) Omit(real, name.toString(), FaultText(fault));
  } else if (picture) {
    got = Decode(bytes, real, name.toString());
  } else if (bytes.size() > pageBound_ - spent_) {
    Omit(real, name.toString(), QStringLiteral("網頁的檔案合計超過 ") + Megabytes(pageBound_));
  } else {
    spent_ += bytes.size();
    got = bytes;
  }
  loaded_.insert(real, got);
  return got;
}

QVariant PageViewer::Decode(const QByteArray& bytes, const QString& key, const QString& name) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const qint64 left = pageBound_ - spent_;
  // Charged as the screen holds it, four bytes a pixel; told from the
  // picture's header before anything is decoded.
  auto fits = [&](QSize size) {
    const qint64 cost = qint64{size.width()} * size.height() * 4;
    if (cost > pictureBound_) {
      Omit(key, name, QStringLiteral("圖片超過 ") + Megabytes(pictureBound_));
      return false;
    }
    if (cost > left) {
      Omit(key, name, QStringLiteral("網頁的圖片合計超過 ") + Megabytes(pageBound_));
      return false;
    }
    return true;
  };
  const QSize header = reader.size();
  if (header.isValid() && !fits(header)) return {};
  // A format whose header does not tell its size is bounded while it decodes.
  reader.setAllocationLimit(static_cast<int>(qMax<qint64>(1, qMin(pictureBound_, left) >> 20)));
  QImage image = reader.read();
  if (image.isNull() || !fits(image.size())) return {};
  spent_ += qint64{image.width()} * image.height() * 4;
  // As a pixmap, the form the document draws: every name of the file then
  // shares these pixels instead of converting a copy of its own.
  return QPixmap::fromImage(std::move(image));
}

void PageViewer::Omit(const QString& key, const QString& name, const QString& reason) {
  if (omittedKeys_.contains(key)) return;
  omittedKeys_.insert(key);
  auto it = std::find_if(omitted_.begin(), omitted_.end(), [&](const Omission& o) { return o.reason == reason; });
  if (it == omitted_.end()) {
    // A name is shown whole only up to a point: a page makes up what it likes.
    omitted_.append({reason, name.size() > 200 ? name.left(200) + QStringLiteral("…") : name, 0});
    it = omitted_.end() - 1;
  }
  ++it->count;
  // Asked for after the page came up: told once the events of now are done.
  if (!showing_ && !tellPending_) {
    tellPending_ = true;
    QTimer::singleShot(0, this, [this] {
      tellPending_ = false;
      TellOmitted();
    });
  }
}

void PageViewer::TellOmitted() {
  if (omitted_.isEmpty()) return;
  QStringList parts;
  for (const Omission& o : omitted_)
    parts << o.first + QStringLiteral(" (") + o.reason +
                 (o.count > 1 ? QStringLiteral("，共 %1 個").arg(o.count) : QString()) + u')';
  omitted_.clear();
  omittedKeys_.clear();
  WriteErrorLog(QStringLiteral("網頁>") + PageName() + QStringLiteral(" 不載入 ") + parts.join(QStringLiteral(", ")));
}

QString PageViewer::PageName() const { return page_.isEmpty() ? objectName() : page_; }

}  // namespace common
