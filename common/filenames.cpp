/*
 * Chooses numbered file names, finds the test data folder on a CD, and deletes work, score, result
 * and log files. numbered() scans a folder for names that share a stem and an extension letter and
 * takes the highest two-digit number. NextResultFileName builds on that by claiming the next
 * ".Snn" as an empty file, moving on to the following number when that one is already taken.
 * ReleaseResultFileName gives such a claimed file back. CleanTempFiles turns its switches into
 * calls of deleteSeries and deleteNamed. Failures are written to the error report, except failures
 * to delete the reports themselves, which go to stderr.
 */
#include "common/filenames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "common/accessors.h"
#include "common/errorlog.h"
#include "platform/core/compat.h"
#include "platform/core/paths.h"
#include "platform/core/prompt.h"
#include "platform/core/reasons.h"
#include "platform/core/textfile.h"

namespace common {

namespace {

// Pads to two digits, so 7 gives "07" and 12 gives "12".
QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// The number in the last two characters of a name whose third-last is X;
// -1 when that character is not X.
int seriesNumber(const QString& name, QChar x) {
  // Names shorter than three characters cannot carry a letter and two digits.
  if (name.size() < 3) return -1;
  const QStringView last3 = QStringView(name).right(3);
  if (last3[0].toUpper() != x) return -1;
  // For "A.R07" with x 'R' the result is 7. When rounding yields no value the result is 0, which
  // never beats a found maximum.
  return static_cast<int>(plat::RoundHalfEven(plat::ValNumber(last3.mid(1))).value_or(0));
}

// An extension that starts with X: some "." followed by X, as "*.X*" means.
bool hasExtensionLetter(const QString& name, QChar x) {
  // Tries every dot that has a character after it. For "a.b.Txt" with x 'T', the second dot
  // matches.
  for (qsizetype i = name.indexOf(u'.'); i >= 0 && i + 1 < name.size(); i = name.indexOf(u'.', i + 1))
    if (name[i + 1].toUpper() == x) return true;
  return false;
}

// NumberedFileName; `startedOver` tells that a full series was let start
// again at 01 (the person agreed to overwrite it).
QString numbered(const QString& path, int mode, bool* startedOver) {
  try {
    const QString p = plat::ToSlashes(path);
    const qsizetype sep = p.lastIndexOf(u'/');
    const qsizetype dot = p.lastIndexOf(u'.');
    // Empty when there is no dot, when the last dot belongs to a folder name ("v.1/file"), or when
    // the dot is the last character.
    if (dot < 0 || dot < sep || dot + 1 >= p.size()) return QString();
    const QChar x = p[dot + 1].toUpper();

    QString folder = p.left(sep + 1);  // "" or ending with "/"
    const QString listFolder = folder.isEmpty() ? QStringLiteral(".") : folder;
    // A folder that does not exist as written is tried once more through plat::ResolvePath before
    // giving up.
    if (!QFileInfo(listFolder).isDir()) {
      const QString found = plat::ResolvePath(plat::WithoutTrailingSlash(folder));
      if (!QFileInfo(found).isDir()) return QString();
      folder = found + u'/';
    }
    // The stem keeps its dot: for "data/111.txt" the stem is "111.", x is 'T', the prefix is
    // "111.T" and the base is "data/111.".
    const QString stem = p.mid(sep + 1, dot + 1 - (sep + 1));  // "111."
    const QString prefix = stem + x;
    const QString base = folder + stem;

    int max = 0;
    QString best;
    // With "111.T03" and "111.t07" in the folder, max is 7. Mode 1 then gives "…111.T07" and mode
    // 0 gives "…111.T08".
    for (const QString& name : plat::FindFiles(folder.isEmpty() ? QStringLiteral(".") : folder,
                                               u"*")) {
      const bool inSeries = mode == 2 ? hasExtensionLetter(name, x)
                                      : name.startsWith(prefix, Qt::CaseInsensitive);
      if (!inSeries) continue;
      const int n = seriesNumber(name, x);
      if (n > max) {
        max = n;
        best = name;
      }
    }

    if (mode == 1) return base + x + twoDigits(max);
    // When no file is numbered 1 or more, best stays empty and only the folder is returned.
    if (mode == 2) return folder + best;
    // A max of 98 still gives 99. A max of 99 leads to the question below.
    if (max + 1 <= 99) return base + x + twoDigits(max + 1);
    const plat::Answer a = plat::prompt().Ask(
        QStringLiteral("滿了99個檔案,是否蓋上.") + x + QStringLiteral("01檔案"), QStringLiteral("警告"),
        plat::Buttons::RetryCancel, plat::Icon::Critical);
    // Only an explicit yes overwrites an earlier candidate's 01 file.
    if (a != plat::Answer::Retry && a != plat::Answer::Yes) return QString();
    // Tells NextResultFileName that 01 may already exist and is to be overwritten.
    if (startedOver) *startedOver = true;
    return base + x + QStringLiteral("01");
  } catch (...) {
    return QString();
  }
}

}  // namespace

QString NumberedFileName(const QString& path, int mode) { return numbered(path, mode, nullptr); }

QString NextResultFileName(QString& name, ResultBase kind) {
  try {
    QString base = name;
    if (kind == ResultBase::FileName) {
      const qsizetype dot = base.lastIndexOf(u'.');
      if (dot >= 0) base.truncate(dot);
    }
    base = plat::SanitizeFileBase(base);
    // Sanitising can remove every character; "_" keeps the base from being empty.
    if (base.isEmpty()) base = QStringLiteral("_");
    base += QStringLiteral(".S00");

    const QString data = DataPath.get();
    // An empty DataPath or "0" leaves the name in the current folder. A folder that cannot be made
    // is logged here, and numbered() then returns empty because the folder is missing.
    if (!data.isEmpty() && data != u"0") {
      const QString folder = plat::WithoutTrailingSlash(data);
      if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        WriteErrorLog(QStringLiteral("NextResultFileName>") + folder);
      base = (folder.endsWith(u'/') ? folder : folder + u'/') + base;
    }
    name = base;
    // The name is held from the moment it is chosen: a second run choosing in
    // the same folder (the same candidate started twice) takes the next
    // number instead of overwriting this run's scores when it is scored.
    bool startedOver = false;
    const QString first = numbered(name, 0, &startedOver);
    if (first.isEmpty()) return first;
    QString why;
    // Starts at the number numbered() proposed, or at 1 after a restart. For example, if "A.S04"
    // was taken since the look, "A.S05" is tried next, up to 99.
    for (int n = startedOver ? 1 : first.right(2).toInt(); n <= 99; ++n) {
      const QString next = first.chopped(2) + twoDigits(n);
      switch (plat::makeNewEmptyFile(next, &why)) {
        case plat::NewName::Made: return next;
        case plat::NewName::Failed:
          WriteErrorLog(QStringLiteral("NextResultFileName>") + next + u' ' + why);
          return QString();
        case plat::NewName::Taken:
          // The person chose to overwrite 01 of a full series.
          if (startedOver) return next;
          // Another run took it after the look, or something not a file is
          // there: the next one.
          break;
      }
    }
    // Every number from the proposed one to 99 was taken by the time it was tried.
    WriteErrorLog(QStringLiteral("NextResultFileName>號碼都已佔用>") + first);
    return QString();
  } catch (...) {
    return QString();
  }
}

void ReleaseResultFileName(const QString& name) {
  const QFileInfo f(name);
  // A name of another shape is none of ours; scores written there stay.
  if (f.suffix().size() != 3 || seriesNumber(f.fileName(), u'S') < 1) return;
  QString why;
  if (!plat::giveBackEmptyFile(name, &why)) WriteErrorLog(QStringLiteral("ReleaseResultFileName>") + name + u' ' + why);
}

QList<Volume> MountedVolumes() {
  QList<Volume> out;
  for (const QStorageInfo& s : QStorageInfo::mountedVolumes()) {
    QString root = s.rootPath();
    // Every root ends with "/" so that names can be joined directly onto it.
    if (!root.endsWith(u'/')) root += u'/';
    out.append(Volume{root, s.fileSystemType(), s.device(), s.isReady()});
  }
  return out;
}

QString FirstCdRoot(const QList<Volume>& volumes) {
  const Volume* first = nullptr;
  for (const Volume& v : volumes) {
    const QByteArray fs = v.fileSystem.toLower();
    if (!v.ready || (fs != "iso9660" && fs != "udf")) continue;
    // The lowest device name wins by byte order, so "/dev/sr0" is chosen before "/dev/sr1".
    if (!first || v.device < first->device) first = &v;
  }
  return first ? first->root : QString();
}

QString CdDataPath(const QString& cdRoot, const QString& setting209) {
  if (cdRoot.isEmpty()) return QString();
  QString root = plat::ToSlashes(cdRoot);
  if (!root.endsWith(u'/')) root += u'/';
  if (setting209.size() >= 2) {
    QString sub = plat::ToSlashes(setting209);
    while (sub.startsWith(u'/')) sub.remove(0, 1);
    return root + sub;
  }
  if (setting209 == u"1") return root;
  return QString();
}

QString FindCdDataPath() {
  try {
    const QString v = Setting209.get();
    // The setting is checked first, so volumes are not listed when it selects no path.
    if (v.size() < 2 && v != u"1") return QString();
    return CdDataPath(FirstCdRoot(MountedVolumes()), v);
  } catch (...) {
    return QString();
  }
}

namespace {

enum class Series { Any, WorkFile, ScoreFile, ResultFile };

bool isSeriesName(const QString& name, Series kind) {
  // Names starting with "." are rejected here for every series, Any included.
  if (name.startsWith(u'.')) return false;  // hidden files are never ours
  auto numbered = [&](QChar letter) {
    const qsizetype dot = name.lastIndexOf(u'.');
    // Matches exactly a three-character extension made of the letter and two ASCII digits. ".R00"
    // matches, while ".R1x" and ".R123" do not. A dot at index 0 never counts.
    return dot > 0 && name.size() - dot == 4 && name[dot + 1].toUpper() == letter &&
           name[dot + 2].isDigit() && name[dot + 2].unicode() < 128 && name[dot + 3].isDigit() &&
           name[dot + 3].unicode() < 128;
  };
  switch (kind) {
    case Series::Any: return true;
    case Series::WorkFile: return plat::WildcardMatch(u"~T*.T*", name);
    case Series::ScoreFile: return numbered(u'R');
    case Series::ResultFile: return numbered(u'S') || name.endsWith(QStringLiteral(".Sco"), Qt::CaseInsensitive);
  }
  return false;
}

// Deletes the matching regular files of a folder; failures are logged (or,
// for the error reports themselves, written to stderr).
void deleteSeries(const QString& folder, Series kind, bool logFailures = true) {
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;
  const QString dir = folder.endsWith(u'/') ? folder : folder + u'/';
  for (const QString& name : plat::FindFiles(dir, u"*")) {
    if (!isSeriesName(name, kind)) continue;
    QFile f(dir + name);
    // errno is cleared so that fileReason sees the error of this remove and not a stale one.
    errno = 0;
    if (f.remove()) continue;
    const QString line = QStringLiteral("CleanTempFiles>") + dir + name + u' ' + plat::fileReason(f, errno);
    if (logFailures)
      WriteErrorLog(line);
    else
      std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
  }
}

void deleteNamed(const QString& folder, const QString& name, bool logFailures) {
  const QString path = plat::FindCaseInsensitive(folder, name);
  if (!QFileInfo(path).isFile()) return;
  QFile f(path);
  errno = 0;
  if (f.remove()) return;
  const QString line = QStringLiteral("CleanTempFiles>") + path + u' ' + plat::fileReason(f, errno);
  if (logFailures)
    WriteErrorLog(line);
  else
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

}  // namespace

void CleanTempFiles(CleanSwitches& s) {
  try {
    if (s.dataFolder == 0 && s.tempWork == 0 && s.programWork == 0 && s.scoreFiles == 0 &&
        s.resultFiles == 0) {
      // mid(9, 1) is the tenth character, digit 10 of FeatureDigits.
      if (plat::ValNumber(FeatureDigits.get().mid(9, 1)) == 1) {
        s.dataFolder = s.programWork = s.scoreFiles = s.resultFiles = 1;
        s.tempWork = 0;
      }
    }
    const QString program = ProgramFolder.get();
    const QString temp = plat::TempFolder();
    if (s.dataFolder == 1) deleteSeries(plat::FindCaseInsensitive(program, QStringLiteral("Data")), Series::Any);
    if (s.tempWork == 1) deleteSeries(temp, Series::WorkFile);
    if (s.programWork == 1) deleteSeries(program, Series::WorkFile);
    if (s.scoreFiles == 1) deleteSeries(program, Series::ScoreFile);
    if (s.resultFiles == 1) deleteSeries(program, Series::ResultFile);
    // CopyFil.tmp is deleted on every call, whatever the switches say.
    deleteNamed(temp, QStringLiteral("CopyFil.tmp"), true);
    // Last, so that a failure logged above does not bring the report back.
    if (s.errorLogs == 1) {
      // Failures here go to stderr, because logging them would create the very report being
      // deleted.
      deleteNamed(program, QStringLiteral("CrsError.Txt"), false);
      deleteNamed(program, QString::fromUtf16(kErrorReportName), false);
    }
  } catch (...) {
  }
}

void CleanTempFiles(int dataFolder, int tempWork, int programWork, int scoreFiles, int resultFiles,
                    int errorLogs) {
  // The defaulting of the switches changes only this local copy; the caller's ints stay as given.
  CleanSwitches s{dataFolder, tempWork, programWork, scoreFiles, resultFiles, errorLogs};
  CleanTempFiles(s);
}

}  // namespace common
