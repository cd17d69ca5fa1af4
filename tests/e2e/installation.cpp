/*
 * Sets up a throwaway programs' folder for end-to-end tests and drives the real programs in it.
 * The constructor derives every path from a QTemporaryDir. Make copies the shipped files, or
 * Install runs cmake to fill a prefix, and either one sets `folder_`. SetSettings edits
 * Tavrel.Ini, and Start launches programs with an environment that points them at the script, TMP,
 * a deadline and a silent audio setup. The programs' log beside the script is read back by Starts
 * and the counters. AllEnded and StopAll match logged pids against /proc, so they can also find
 * processes that the programs started themselves.
 */
#include "tests/e2e/installation.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>
#include <QTime>
#include <QtEndian>
#include <csignal>
#include <cstring>
#include <sys/types.h>

#include "platform/core/codec.h"
#include "platform/core/textfile.h"
#include "testsupport/core/memorybound.h"

namespace e2e {

namespace {

// `to` must end in "/", because each destination is `to` plus the path relative to `from`: with
// `from` "x/Data/", the file "x/Data/a/b.txt" goes to `to` + "a/b.txt". Only files are walked, so
// empty subfolders are not recreated, and the first failed copy stops the walk.
bool CopyTree(const QString& from, const QString& to, QString* error) {
  if (!QDir().mkpath(to)) {
    *error = QStringLiteral("cannot make ") + to;
    return false;
  }
  QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString src = it.next();
    const QString dst = to + QDir(from).relativeFilePath(src);
    QDir().mkpath(QFileInfo(dst).path());
    if (!QFile::copy(src, dst)) {
      *error = QStringLiteral("cannot copy ") + src;
      return false;
    }
  }
  return true;
}

// The process's own view of itself; empty once it is gone. A zombie counts
// as gone: it no longer runs, only waits for its parent.
QString LiveCommandLine(qint64 pid) {
  // The stat line reads "pid (comm) state …". The command name can itself hold ")" or blanks, so
  // the last ")" marks its end and the state letter sits two bytes after it.
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return {};
  const QByteArray s = stat.readAll();
  const qsizetype close = s.lastIndexOf(')');
  if (close < 0 || close + 2 >= s.size() || s[close + 2] == 'Z' || s[close + 2] == 'X') return {};
  QFile cmd(QStringLiteral("/proc/%1/cmdline").arg(pid));
  if (!cmd.open(QIODevice::ReadOnly)) return {};
  // Arguments in cmdline are separated by NULs, so replacing them with blanks yields "<path>
  // <args…>". Callers test whether this starts with `folder_`, which rejects a reused pid that
  // belongs to some other program.
  return QString::fromLocal8Bit(cmd.readAll().replace('\0', ' '));
}

// Each call moves `at` past a fixed-width field whatever the field holds, so successive calls walk
// the record in layout order.
QString Field(const QByteArray& record, int& at, int width) {
  const QString text = plat::fromCp950(record.mid(at, width));
  at += width;
  return plat::trimTrailingBlanks(text);
}

}  // namespace

QStringList MissingPrograms(const QString& folder) {
  QStringList missing;
  for (const QString& p : kPrograms)
    if (!QFileInfo(QDir(folder).filePath(p)).isExecutable()) missing << p;
  return missing;
}

QString SkipReason(const QString& folder, int seconds) {
  const QStringList missing = MissingPrograms(folder);
  if (!missing.isEmpty()) return QStringLiteral("not built yet in ") + folder + QStringLiteral(": ") + missing.join(QStringLiteral(", "));
  // With `seconds` 300 the cut-off is 86100 s, 23:55:00 local time. From then on the tests are
  // skipped.
  if (QTime::currentTime().msecsSinceStartOfDay() > (86400 - seconds) * 1000LL)
    return QStringLiteral("too close to midnight for %1 s of tests").arg(seconds);
  return QString();
}

QStringList WrittenRecords(const QString& folder) {
  QStringList names;
  for (const QFileInfo& f : QDir(folder).entryInfoList({QStringLiteral("~T*")}, QDir::Files, QDir::Name))
    if (f.size() > 0) names << f.fileName();
  return names;
}

Installation::Installation() {
  // The programs name their folder as the system resolves it.
  root_ = QFileInfo(dir_.path()).canonicalFilePath();
  // Every folder path ends in "/" so file names can be appended directly. Start chops that slash
  // off again for TMP.
  folder_ = root_ + QStringLiteral("/programs/");
  tmp_ = root_ + QStringLiteral("/tmp/");
  script_ = root_ + QStringLiteral("/script.txt");
  output_ = root_ + QStringLiteral("/output.txt");
}

Installation::~Installation() { StopAll(); }

bool Installation::Make(const QString& from, QString* error) {
  if (!dir_.isValid()) {
    *error = QStringLiteral("no temporary folder");
    return false;
  }
  // The trailing slash lets each file name be appended. QFile::copy does not overwrite, so an
  // existing destination fails the copy.
  const QString src = QDir(from).absolutePath() + u'/';
  QDir().mkpath(folder_);
  for (const QString& f : kPrograms + QStringList{QStringLiteral("Tavrel.Ini"), QStringLiteral("Key.Ini")}) {
    if (!QFile::copy(src + f, folder_ + f)) {
      *error = QStringLiteral("cannot copy ") + src + f;
      return false;
    }
  }
  if (!CopyTree(src + QStringLiteral("Data/"), folder_ + QStringLiteral("Data/"), error)) return false;
  QDir().mkpath(folder_ + QStringLiteral("NOTE"));
  QDir().mkpath(tmp_ + QStringLiteral("runtime"));
  // The runtime folder is owner-only, as an XDG_RUNTIME_DIR is expected to be.
  QFile::setPermissions(tmp_ + QStringLiteral("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                              QFileDevice::ExeOwner);
  return true;
}

bool Installation::Install(const QString& cmake, const QString& buildTree, QString* error,
                           const QMap<QString, QString>& environment) {
  if (!dir_.isValid()) {
    *error = QStringLiteral("no temporary folder");
    return false;
  }
  prefix_ = root_ + QStringLiteral("/prefix");
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (auto it = environment.cbegin(); it != environment.cend(); ++it) env.insert(it.key(), it.value());
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(cmake, {QStringLiteral("--install"), buildTree, QStringLiteral("--prefix"), prefix_});
  // Allows two minutes. On any failure the process is killed and its merged output becomes the
  // error text.
  if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    p.kill();
    p.waitForFinished(5000);
    *error = QStringLiteral("cmake --install failed: ") + QString::fromLocal8Bit(p.readAll());
    return false;
  }
  // Later starts and settings use the installed bin folder instead of a copied one.
  folder_ = prefix_ + QStringLiteral("/bin/");
  QDir().mkpath(tmp_ + QStringLiteral("runtime"));
  QFile::setPermissions(tmp_ + QStringLiteral("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                              QFileDevice::ExeOwner);
  return true;
}

bool Installation::SetSettings(const QMap<int, QString>& values, QString* error) {
  const QString path = folder_ + QStringLiteral("Tavrel.Ini");
  QStringList lines;
  if (!plat::readTextLines(path, lines)) {
    *error = QStringLiteral("cannot read ") + path;
    return false;
  }
  // "  7999 , label=old" gives captured(0) "  7999 , label=" and number 7999, so the line becomes
  // "  7999 , label=1". Every line carrying a requested number is rewritten.
  static const QRegularExpression setting(QStringLiteral("^\\s*(\\d+)\\s*,([^=]*)="));
  QMap<int, QString> left = values;
  for (QString& line : lines) {
    const QRegularExpressionMatch m = setting.match(line);
    if (!m.hasMatch()) continue;
    const int number = m.captured(1).toInt();
    if (!values.contains(number)) continue;
    line = m.captured(0) + values[number];
    left.remove(number);
  }
  while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  for (auto it = left.cbegin(); it != left.cend(); ++it)
    lines << QStringLiteral("%1,e2e=%2").arg(it.key()).arg(it.value());
  if (!plat::writeTextLines(path, lines)) {
    *error = QStringLiteral("cannot write ") + path;
    return false;
  }
  return true;
}

void Installation::WriteScript(const QString& text) {
  QFile f(script_);
  // Any earlier script is replaced. The text is written as UTF-8.
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(text.toUtf8());
}

bool Installation::Start(const QString& program, const QStringList& arguments, qint64 deadlineEpochMs,
                         QString* error) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("TMP"), QDir::toNativeSeparators(tmp_.chopped(1)));
  env.insert(QStringLiteral("TMPDIR"), QDir::toNativeSeparators(tmp_.chopped(1)));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), tmp_ + QStringLiteral("runtime"));
  env.insert(QStringLiteral("TAVREL_E2E_SCRIPT"), script_);
  env.insert(QStringLiteral("TAVREL_E2E_DEADLINE"), QString::number(deadlineEpochMs));
  // The test machines have no sound card: the parts play into the void
  // without the message that calls the proctor.
  env.insert(QStringLiteral("TAVREL_E2E_SILENT_AUDIO"), QStringLiteral("1"));
  // No sound server but one a test starts itself: the machine's is not
  // reached, and libpulse may not start one by itself.
  const QString noAutospawn = root_ + QStringLiteral("/pulse-client.conf");
  // The file is written once and reused by later starts. A partial file is removed so the next
  // Start tries again.
  if (!QFileInfo::exists(noAutospawn)) {
    QFile conf(noAutospawn);
    const QByteArray text = "autospawn = no\n";
    if (!conf.open(QIODevice::WriteOnly) || conf.write(text) != text.size() || !conf.flush()) {
      conf.remove();
      *error = QStringLiteral("cannot write ") + noAutospawn;
      return false;
    }
  }
  env.insert(QStringLiteral("PULSE_CLIENTCONFIG"), noAutospawn);
  env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + root_ + QStringLiteral("/no-sound-server"));
  // Applied after the defaults above, so SetEnvironment and UnsetEnvironment can override even
  // QT_QPA_PLATFORM or TMP. The setters keep each name in at most one of the two lists.
  for (auto it = environment_.cbegin(); it != environment_.cend(); ++it) env.insert(it.key(), it.value());
  for (const QString& name : unset_) env.remove(name);
  // Each start is kept: a QProcess ends its program when it goes.
  started_.push_back(std::make_unique<QProcess>());
  QProcess& p = *started_.back();
  p.setProcessEnvironment(env);
  p.setWorkingDirectory(folder_);
  p.setProcessChannelMode(QProcess::MergedChannels);
  // Appending gathers every program's output in one file for Describe.
  p.setStandardOutputFile(output_, QIODevice::Append);
  if (addressSpace_ > 0) {
    const auto bytes = static_cast<rlim_t>(addressSpace_);
    // The modifier runs in the child before the program is executed, so the bound applies only to
    // that program. The byte count is captured by value.
    p.setChildProcessModifier([bytes] { testsupport::BoundAddressSpace(bytes); });
  }
  p.start(folder_ + program, arguments);
  // A process that failed to start still stays in `started_`.
  if (!p.waitForStarted(10000)) {
    *error = program + QStringLiteral(" did not start: ") + p.errorString();
    return false;
  }
  return true;
}

qint64 Installation::StartedPid() const {
  // Only the last start is checked. It gives 0 both when nothing was started and when that program
  // has ended.
  return !started_.empty() && started_.back()->state() != QProcess::NotRunning ? started_.back()->processId() : 0;
}

QStringList Installation::LogLines() const {
  QFile f(script_ + QStringLiteral(".log"));
  if (!f.open(QIODevice::ReadOnly)) return {};
  // A log that ends in a newline yields a final empty line, which the parsers below skip.
  return QString::fromUtf8(f.readAll()).split(u'\n');
}

QList<Installation::Started> Installation::Starts() const {
  QList<Started> out;
  for (const QString& line : LogLines()) {
    const QStringList p = line.split(u' ');
    // "123 score 4242 start" gives {"score", 4242}. Other kinds of line are ignored.
    if (p.size() >= 4 && p[3] == QStringLiteral("start")) out.append({p[1], p[2].toLongLong()});
  }
  return out;
}

bool Installation::Logged(const QString& text) const {
  QFile f(script_ + QStringLiteral(".log"));
  // The match is against the whole log, so text spanning two lines can match here, though not in
  // CountLogged.
  return f.open(QIODevice::ReadOnly) && QString::fromUtf8(f.readAll()).contains(text);
}

int Installation::CountLogged(const QString& text) const {
  int n = 0;
  // Counts lines that contain the text, not occurrences within a line.
  for (const QString& line : LogLines()) n += line.contains(text);
  return n;
}

int Installation::CountStarts(const QString& program) const {
  int n = 0;
  for (const Started& s : Starts()) n += s.program == program;
  return n;
}

bool Installation::AllEnded() const {
  // Direct children are checked first, then every pid in the log whose command line is still in
  // this folder.
  for (const auto& p : started_)
    if (p->state() != QProcess::NotRunning) return false;
  for (const Started& s : Starts())
    if (LiveCommandLine(s.pid).startsWith(folder_)) return false;
  return true;
}

void Installation::StopAll() {
  for (const auto& p : started_) {
    if (p->state() == QProcess::NotRunning) continue;
    p->kill();
    // Each kill is followed by a wait of up to five seconds, so the child has ended before the
    // log-driven pass below.
    p->waitForFinished(5000);
  }
  // The programs started by the programs are not our children: each is
  // stopped by its id, once it is known to be one of this folder's.
  for (const Started& s : Starts())
    if (LiveCommandLine(s.pid).startsWith(folder_)) ::kill(static_cast<pid_t>(s.pid), SIGKILL);
}

QString Installation::Describe() const {
  QString out = QStringLiteral("--- script log ---\n");
  QFile log(script_ + QStringLiteral(".log"));
  if (log.open(QIODevice::ReadOnly)) out += QString::fromUtf8(log.readAll());
  QFile report(folder_ + QStringLiteral("ZetError.Txt"));
  if (report.open(QIODevice::ReadOnly)) {
    // The error report is decoded with fromCp950, split on CRLF, and only its last 30 lines are
    // kept.
    const QStringList lines = plat::fromCp950(report.readAll()).split(QStringLiteral("\r\n"));
    out += QStringLiteral("--- error report (end) ---\n") + lines.mid(qMax(0, lines.size() - 30)).join(u'\n');
  }
  QFile output(output_);
  if (output.open(QIODevice::ReadOnly)) {
    const QByteArray all = output.readAll();
    // Only the last 3000 bytes of the combined output are shown.
    out += QStringLiteral("\n--- programs' output (end) ---\n") + QString::fromLocal8Bit(all.right(3000));
  }
  QStringList files;
  // Lists only the top-level files of the programs' folder and TMP, with their sizes.
  for (const QString& d : {folder_, tmp_})
    for (const QFileInfo& fi : QDir(d).entryInfoList(QDir::Files))
      files << QStringLiteral("%1 (%2)").arg(fi.filePath()).arg(fi.size());
  return out + QStringLiteral("\n--- files ---\n") + files.join(u'\n');
}

// The condition is tested before the deadline, so it gets at least one check even when the
// deadline has already passed. processEvents lets QProcess update its children's states between
// polls.
bool WaitUntil(const std::function<bool()>& condition, qint64 deadlineEpochMs) {
  for (;;) {
    QCoreApplication::processEvents();
    if (condition()) return true;
    if (QDateTime::currentMSecsSinceEpoch() > deadlineEpochMs) return false;
    QThread::msleep(200);
  }
}

bool ReadScoreRecords(const QString& path, QList<ScoreRecord>& out) {
  QByteArray bytes;
  if (!plat::readAllBytes(path, bytes)) return false;
  out.clear();
  // Layout: 2 + 20 + 20 + 24 + 24 + 46 + 12 = 148, plus 6 × 4 result bytes = 172, plus 80 = 252.
  // Trailing bytes short of a whole record are ignored.
  for (qsizetype at = 0; at + 252 <= bytes.size(); at += 252) {
    const QByteArray r = bytes.mid(at, 252);
    ScoreRecord s;
    // The test number is a signed 16-bit little-endian value.
    s.testNumber = qFromLittleEndian<qint16>(r.constData());
    int i = 2;
    s.name = Field(r, i, 20);
    s.identity = Field(r, i, 20);
    s.birthday = Field(r, i, 24);
    s.when = Field(r, i, 24);
    s.testFile = Field(r, i, 46);
    s.duration = Field(r, i, 12);
    for (float& v : s.results) {
      // Each float is read as little-endian bits and then copied into place, which works whatever
      // the host's byte order.
      const quint32 bits = qFromLittleEndian<quint32>(r.constData() + i);
      std::memcpy(&v, &bits, sizeof v);
      i += 4;
    }
    s.answerFile = Field(r, i, 80);
    out << s;
  }
  return true;
}

QStringList ReadResultFields(const QString& path) {
  QStringList lines;
  if (!plat::readTextLines(path, lines) || lines.isEmpty()) return {};
  QStringList fields = lines.first().split(u'|');
  // "a|b|" splits to ["a", "b", ""]. Only one empty entry is removed, so "a||" still keeps an
  // empty second field.
  if (!fields.isEmpty() && fields.last().isEmpty()) fields.removeLast();  // the last field's "|"
  return fields;
}

}  // namespace e2e
