/*
 * Works out the program and temporary folders, checks that a folder is private to this account,
 * and matches, finds and resolves file names in any letter case. Two function-local statics hold
 * the overrides that SetProgramFolder and SetSystemTempFolder store and that ProgramFolder and
 * PrivateTempFolder read on every call, so setting one changes all later answers. Paths are turned
 * to "/" by ToSlashes before they are joined or compared.
 */
#include "platform/core/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/reasons.h"

namespace plat {

namespace {
// Built on first call; empty means no override is set.
QString& programFolderOverride() {
  static QString f;
  return f;
}
QString& systemTempOverride() {
  static QString f;
  return f;
}
}  // namespace

QString ProgramFolder() {
  QString f = programFolderOverride();
  if (f.isEmpty()) {
    // Without an application object there is no executable to ask, so the working folder is used.
    if (QCoreApplication::instance())
      f = QCoreApplication::applicationDirPath();
    else
      f = QDir::currentPath();
  }
  if (!f.endsWith(u'/')) f += u'/';
  return f;
}

void SetProgramFolder(const QString& folder) { programFolderOverride() = ToSlashes(folder); }

QString PrivateTempFolder() {
  const QString system = systemTempOverride().isEmpty() ? QDir::tempPath() : systemTempOverride();
  // For example, a system folder "/tmp/" and euid 1000 give "/tmp/Tavrel-1000"; the trailing slash
  // is stripped first, so no double slash appears.
  const QString own = WithoutTrailingSlash(system) + QStringLiteral("/Tavrel-") + QString::number(::geteuid());
  // Made on first use for the account alone; whether an existing one is
  // really the account's is for the start-up check to say.
  ::mkdir(QFile::encodeName(own).constData(), 0700);
  return own;
}

QString TempFolder() {
  QString t = qEnvironmentVariable("TMP");
  if (t.isEmpty()) t = qEnvironmentVariable("TMPDIR");
  if (!t.isEmpty()) return WithoutTrailingSlash(t);
  return PrivateTempFolder();
}

bool TempFolderIsPrivateOne() {
  return qEnvironmentVariable("TMP").isEmpty() && qEnvironmentVariable("TMPDIR").isEmpty();
}

// Empty when TMP or TMPDIR names the folder, since only the account's own folder is checked.
QString TempFolderFault() { return TempFolderIsPrivateOne() ? PrivateFolderFault(PrivateTempFolder()) : QString(); }

void SetSystemTempFolder(const QString& folder) { systemTempOverride() = folder; }

QString PrivateFolderFault(const QString& folder) {
  struct stat st {};
  // lstat rather than stat, so a link is seen as itself and then fails the S_ISDIR test.
  if (::lstat(QFile::encodeName(folder).constData(), &st) != 0)
    return QStringLiteral("無法建立:") + systemReason(errno);
  if (!S_ISDIR(st.st_mode)) return QStringLiteral("不是資料夾本身(是連結或檔案)");
  if (st.st_uid != ::geteuid()) return QStringLiteral("屬於別的帳號(uid %1)").arg(st.st_uid);
  // Any group or other bit fails: mode 0755 keeps 055 here and is reported as "0755", octal padded
  // to four digits.
  if ((st.st_mode & 077) != 0)
    return QStringLiteral("別的帳號也能進入(權限 %1)").arg(st.st_mode & 0777, 4, 8, QLatin1Char('0'));
  return {};
}

QString ToSlashes(QString path) { return path.replace(u'\\', u'/'); }

QString WithoutTrailingSlash(QString path) {
  path = ToSlashes(path);
  while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
  return path;
}

static bool matchFrom(QStringView p, QStringView n) {
  // star holds the last '*' seen and mark the name position it has absorbed up to; on a mismatch
  // the star takes one more character and matching resumes after it.
  qsizetype pi = 0, ni = 0, star = -1, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == u'?' || p[pi].toCaseFolded() == n[ni].toCaseFolded())) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == u'*') {
      star = pi++;
      mark = ni;
    } else if (star >= 0) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == u'*') ++pi;
  return pi == p.size();
}

bool WildcardMatch(QStringView pattern, QStringView name) {
  if (matchFrom(pattern, name)) return true;
  // "*.*" and "x*.*" also take names without an extension.
  if (pattern.endsWith(u".*") && !name.contains(u'.')) return matchFrom(pattern.chopped(2), name);
  return false;
}

QStringList FindFiles(const QString& folder, QStringView pattern) {
  QDir d(folder.isEmpty() ? QStringLiteral(".") : folder);
  QStringList out;
  for (const QFileInfo& fi : d.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort))
    if (fi.isFile() && WildcardMatch(pattern, fi.fileName())) out.append(fi.fileName());
  // Names equal apart from case fall back to a case-sensitive order so the sort is total, e.g.
  // "A.txt" before "a.txt".
  std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
    int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
  });
  return out;
}

QString FindCaseInsensitive(const QString& folder, const QString& name) {
  QString dir = ToSlashes(folder);
  if (!dir.isEmpty() && !dir.endsWith(u'/')) dir += u'/';
  // An exact hit avoids listing the folder.
  if (QFileInfo::exists(dir + name)) return dir + name;
  QDir d(dir.isEmpty() ? QStringLiteral(".") : dir);
  const QStringList entries = d.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
  for (const QString& e : entries)
    if (e.compare(name, Qt::CaseInsensitive) == 0) return dir + e;
  return dir + name;
}

QString ResolvePath(const QString& path) {
  QString p = ToSlashes(path);
  if (p.isEmpty() || QFileInfo::exists(p)) return p;
  qsizetype slash = p.lastIndexOf(u'/');
  // With no folder part the name is sought in the current folder and comes back without a prefix.
  if (slash < 0) return FindCaseInsensitive(QString(), p).mid(0);
  QString folder = p.left(slash);
  // An empty folder means the path is "/name"; a missing folder is itself resolved recursively,
  // one component at a time.
  if (!QFileInfo::exists(folder.isEmpty() ? QStringLiteral("/") : folder)) {
    QString rf = ResolvePath(folder);
    if (QFileInfo::exists(rf)) folder = rf;
  }
  return FindCaseInsensitive(folder.isEmpty() ? QStringLiteral("/") : folder, p.mid(slash + 1));
}

QString SanitizeFileBase(const QString& base, int maxLength) {
  QString out;
  for (QChar c : base) {
    if (c.unicode() < 0x20 || QStringView(u"/\\:*?\"<>|,").contains(c))
      out += u'_';
    else
      out += c;
  }
  while (out.startsWith(u'.')) out.remove(0, 1);
  // Runs after leading dots go, so ".." alone ends empty and an inner ".." becomes "_".
  out.replace(QStringLiteral(".."), QStringLiteral("_"));
  if (out.size() > maxLength) {
    out.truncate(maxLength);
    // Truncating by UTF-16 units can split a surrogate pair; the orphaned high half is dropped,
    // leaving one unit fewer.
    if (!out.isEmpty() && out.back().isHighSurrogate()) out.chop(1);
  }
  return out;
}

}  // namespace plat
