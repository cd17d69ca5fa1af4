#include "common/gui/pageviewer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTextDocument>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/errorlog.h"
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

PageViewer::PageViewer(QWidget* parent) : QTextBrowser(parent) {
  setOpenLinks(false);
  setOpenExternalLinks(false);
}

bool PageViewer::ShowFile(const QString& path) {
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
  page_ = path;
  folder_ = QFileInfo(path).absoluteDir().canonicalPath();
  // Pages are Big5 unless they say otherwise.
  const QByteArray head = bytes.left(2048).toLower();
  const bool utf8 = bytes.startsWith("\xEF\xBB\xBF") || head.contains("charset=utf-8") ||
                    head.contains("charset=\"utf-8\"");
  const QString text = utf8 ? QString::fromUtf8(bytes) : plat::fromCp950(bytes);
  if (Qt::mightBeRichText(text))
    setHtml(text);
  else
    setPlainText(text);
  return true;
}

void PageViewer::ShowHtml(const QString& html) {
  page_.clear();
  folder_.clear();
  setHtml(html);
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

void PageViewer::Refused(const QUrl& name, PageFileFault fault) const {
  const QString page = page_.isEmpty() ? objectName() : page_;
  WriteErrorLog(QStringLiteral("網頁>") + page + QStringLiteral(" 不載入 ") + name.toString() + QStringLiteral(" (") +
                FaultText(fault) + u')');
}

}  // namespace common
