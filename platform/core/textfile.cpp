#include "platform/core/textfile.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/codec.h"
#include "platform/core/filelock.h"

namespace plat {

QList<QByteArray> splitRawLines(const QByteArray& bytes) {
  QList<QByteArray> lines;
  qsizetype start = 0;
  const qsizetype n = bytes.size();
  for (qsizetype i = 0; i < n; ++i) {
    char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.append(bytes.mid(start, i - start));
      if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < n) lines.append(bytes.mid(start));
  return lines;
}

bool readAllBytes(const QString& path, QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  bytes = f.readAll();
  return true;
}

bool readTextLines(const QString& path, QStringList& lines) {
  lines.clear();
  QByteArray bytes;
  if (!readAllBytes(path, bytes)) return false;
  for (const QByteArray& raw : splitRawLines(bytes)) lines.append(fromCp950(raw));
  return true;
}

namespace {

OpenedForWriteHook g_openedHook = nullptr;

// errno is left holding the cause, for callers that map it to a number.
bool failed(QString* why, const QString& reason, int error) {
  if (why) *why = reason;
  errno = error != 0 ? error : EIO;
  return false;
}

// The reason of a write that stopped short: errno of the failing write(2),
// else the device's own text.
QString shortWriteReason(int error, const QFileDevice& f, qint64 wrote, qint64 wanted) {
  if (error != 0 || f.error() != QFileDevice::NoError) return fileReason(f, error);
  return QStringLiteral("只寫入了 %2 位元組中的 %1 位元組").arg(wrote).arg(wanted);
}

}  // namespace

void setOpenedForWriteHook(OpenedForWriteHook hook) { g_openedHook = hook; }

namespace {

// Every byte to a file just opened unbuffered (so a full disk answers in
// write() itself), synced and its size checked; the caller drops the file
// on failure.
bool writeWhole(QFileDevice& f, const QByteArray& bytes, QString* why) {
  if (g_openedHook) g_openedHook(f.handle());
  errno = 0;
  const qint64 wrote = f.write(bytes);
  if (wrote != bytes.size()) {
    const int error = errno;
    return failed(why, shortWriteReason(error, f, wrote, bytes.size()), error);
  }
  // Some file systems tell of a lack of space only when the data goes out.
  if (::fsync(f.handle()) != 0) {
    const int error = errno;
    return failed(why, systemReason(error), error);
  }
  struct stat st {};
  if (::fstat(f.handle(), &st) != 0 || st.st_size != bytes.size())
    return failed(why, QStringLiteral("磁碟上的檔案大小與寫入的不符"), EIO);
  return true;
}

QByteArray linesBytes(const QStringList& lines) {
  QByteArray out;
  for (const QString& l : lines) {
    out += toCp950(l);
    out += "\r\n";
  }
  return out;
}

}  // namespace

bool writeBytesAtomic(const QString& path, const QByteArray& bytes, QString* why) {
  QSaveFile f(path);
  // A buffered write fails only in the close inside commit(), where Qt may
  // still rename the cut file into place.
  errno = 0;
  if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return failed(why, fileReason(f, errno), errno);
  if (!writeWhole(f, bytes, why)) {
    const int error = errno;
    f.cancelWriting();
    errno = error;
    return false;
  }
  errno = 0;
  if (!f.commit()) return failed(why, fileReason(f, errno), errno);
  return true;
}

bool writeTextLines(const QString& path, const QStringList& lines, QString* why) {
  return writeBytesAtomic(path, linesBytes(lines), why);
}

bool writeWorkFile(const QString& path, const QByteArray& bytes, QString* why) {
  // QSaveFile follows a link to its target: here the file is made under a
  // name of our own (O_EXCL: never an existing one, never a link) and
  // renamed over the work file's name, which replaces a name, never writes
  // through one. The check before only tells the link it finds.
  const QByteArray target = QFile::encodeName(path);
  struct stat st {};
  if (::lstat(target.constData(), &st) == 0 && S_ISLNK(st.st_mode))
    return failed(why, QStringLiteral("這個位置是一個連結,不經由它寫入"), ELOOP);
  QByteArray temp;
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < 16; ++tries) {
    temp = target + '.' + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
    fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    const int error = errno;
    return failed(why, systemReason(error), error);
  }
  bool ok = false;
  {
    QFile f;
    if (f.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
      ok = writeWhole(f, bytes, why);
    } else {
      ::close(fd);
      failed(why, fileReason(f), EIO);
    }
  }
  if (ok && ::rename(temp.constData(), target.constData()) != 0) ok = failed(why, systemReason(errno), errno);
  if (!ok) {
    const int error = errno;
    ::unlink(temp.constData());
    errno = error;
  }
  return ok;
}

NewName makeNewEmptyFile(const QString& path, QString* why) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd >= 0) {
    ::close(fd);
    return NewName::Made;
  }
  const int error = errno;
  if (error == EEXIST) return NewName::Taken;
  failed(why, systemReason(error), error);
  return NewName::Failed;
}

bool giveBackEmptyFile(const QString& path, QString* why) {
  const QByteArray name = QFile::encodeName(path);
  struct stat st {};
  if (::lstat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0 || st.st_uid != ::geteuid())
    return true;
  if (::unlink(name.constData()) == 0 || errno == ENOENT) return true;
  const int error = errno;
  return failed(why, systemReason(error), error);
}

bool writeWorkLines(const QString& path, const QStringList& lines, QString* why) {
  return writeWorkFile(path, linesBytes(lines), why);
}

bool copyFileChecked(const QString& from, const QString& to, QString* why) {
  QFile in(from);
  errno = 0;
  if (!in.open(QIODevice::ReadOnly)) return failed(why, fileReason(in, errno), errno);
  const QByteArray bytes = in.readAll();
  if (in.error() != QFileDevice::NoError) return failed(why, fileReason(in), EIO);
  return writeBytesAtomic(to, bytes, why);
}

bool appendBytes(const QString& path, const QByteArray& bytes, QString* why, QString* unlocked,
                 std::chrono::milliseconds wait) {
  if (unlocked) unlocked->clear();
  QFile f(path);
  errno = 0;
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
    return failed(why, fileReason(f, errno), errno);
  const FileLock lock(f.handle(), wait);
  if (!lock.mayWrite()) return failed(why, lock.error(), EAGAIN);
  if (!lock.locked() && unlocked) *unlocked = lock.error();
  if (g_openedHook) g_openedHook(f.handle());
  const qint64 before = f.size();
  errno = 0;
  const qint64 wrote = f.write(bytes);
  if (wrote != bytes.size()) {
    const int error = errno;
    const QString reason = shortWriteReason(error, f, wrote, bytes.size());
    // A torn tail would pass for a line or a record of its own.
    if (wrote > 0) f.resize(before);
    return failed(why, reason, error);
  }
  return true;
}

bool appendTextLine(const QString& path, const QString& line, QString* why, QString* unlocked,
                    std::chrono::milliseconds wait) {
  return appendBytes(path, toCp950(line) + "\r\n", why, unlocked, wait);
}

QString trimTrailingBlanks(const QString& s) {
  qsizetype n = s.size();
  while (n > 0 && s[n - 1] == QLatin1Char(' ')) --n;
  return s.left(n);
}

QByteArray trimTrailingBlankBytes(QByteArray line) {
  qsizetype n = line.size();
  while (n > 0 && line[n - 1] == ' ') --n;
  line.truncate(n);
  return line;
}

}  // namespace plat
