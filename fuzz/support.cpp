/*
 * Shared scaffolding for the fuzz targets. One Run, made on first use and kept until exit, holds
 * an application object (only if none exists), a scratch temp folder and a fake prompt. BeginInput
 * resets common state, points the program folder and the prompt at the run's own, empties the
 * scratch folder and returns an Input that makes that folder the current directory until it is
 * destroyed. WriteInput puts files there and aborts on any failure. Inside, BaseName, Arrivals and
 * Settle let targets check paths, split one input into several, and pump events.
 */
#include "fuzz/support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

#include "common/store.h"
#include "platform/core/paths.h"
#include "platform/core/prompt.h"
#include "testsupport/core/fakes.h"

namespace fuzz {

namespace {

// Qt's warnings for odd input would flood the fuzzer's output; FUZZ_VERBOSE
// brings them back when a finding is being looked at.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& msg) {
  // Only fatal messages are printed, and they still abort so the fuzzer records a crash; every
  // other message is dropped.
  if (type == QtFatalMsg) {
    fprintf(stderr, "%s\n", qPrintable(msg));
    abort();
  }
}

struct Run {
  int argc = 1;
  char name[8] = "fuzz";
  char* argv[2] = {name, nullptr};
  // A target that shows windows makes its own application object first.
  std::unique_ptr<QCoreApplication> app{QCoreApplication::instance() ? nullptr
                                                                     : new QCoreApplication(argc, argv)};
  QTemporaryDir dir{plat::TempFolder() + QStringLiteral("/fuzz-XXXXXX")};
  plat::FakePrompt prompt;

  Run() {
    if (!std::getenv("FUZZ_VERBOSE")) qInstallMessageHandler(quietMessages);
    // Without a scratch folder no input could be written, so the run ends at once.
    if (!dir.isValid()) {
      fprintf(stderr, "fuzz: no scratch folder under %s\n", qPrintable(plat::TempFolder()));
      abort();
    }
    // Work files of the readers land in the scratch folder too.
    qputenv("TMP", QFile::encodeName(dir.path()));
  }
};

Run* theRun = nullptr;

Run& run() {
  if (!theRun) {
    theRun = new Run;  // never deleted: the fuzzer may end the process from any point
    // On a normal exit the scratch folder is removed; an abort leaves it behind.
    std::atexit([] { theRun->dir.remove(); });
  }
  return *theRun;
}

}  // namespace

QString Folder() { return run().dir.path() + u'/'; }

Input::Input() : before_(QDir::currentPath()) { QDir::setCurrent(run().dir.path()); }
Input::~Input() { QDir::setCurrent(before_); }

Input BeginInput() {
  Run& r = run();
  common::ResetCommonState();
  plat::SetProgramFolder(Folder());
  r.prompt.calls.clear();
  r.prompt.answers.clear();
  r.prompt.files.clear();
  r.prompt.colours.clear();
  plat::SetPrompt(&r.prompt);
  QDir d(r.dir.path());
  for (const QFileInfo& f : d.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
    // A symlink to a folder is removed as a link rather than followed, so the cleanup stays inside
    // the scratch folder.
    if (f.isDir() && !f.isSymLink())
      QDir(f.filePath()).removeRecursively();
    else
      d.remove(f.fileName());
  }
  return Input();
}

QString WriteInput(const QString& name, const QByteArray& bytes) {
  const QString path = Folder() + name;
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
    fprintf(stderr, "fuzz: cannot write %s\n", qPrintable(path));
    abort();
  }
  return path;
}

QString WriteInput(const QString& name, const std::uint8_t* data, std::size_t size) {
  return WriteInput(name, Bytes(data, size));
}

QByteArray Bytes(const std::uint8_t* data, std::size_t size) {
  // fromRawData does not copy, so the array is only valid while the fuzzer's data buffer lives.
  return QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

bool Inside(const QString& path) {
  // An empty path counts as inside.
  if (path.isEmpty()) return true;
  const QString full = QDir::cleanPath(QFileInfo(plat::ToSlashes(path)).absoluteFilePath());
  const QString root = QDir::cleanPath(run().dir.path());
  // The added slash stops a sibling such as fuzz-abcX from matching the root fuzz-abc; the root
  // itself counts as outside.
  return full.startsWith(root + u'/');
}

QString BaseName(const QString& path) {
  const QString p = plat::ToSlashes(path);
  return p.mid(p.lastIndexOf(u'/') + 1);
}

// Splits on a line holding only %%: "a\n%%\nb" gives ["a","b"], input without the cut gives one
// element, and a trailing cut gives a final empty element.
QList<QByteArray> Arrivals(const QByteArray& bytes) {
  QList<QByteArray> out;
  static const QByteArray cut = "\n%%\n";
  qsizetype from = 0;
  for (;;) {
    const qsizetype at = bytes.indexOf(cut, from);
    if (at < 0) break;
    out << bytes.mid(from, at - from);
    from = at + cut.size();
  }
  out << bytes.mid(from);
  return out;
}

void Settle(const std::function<bool()>& done, int rounds) {
  // Stops as soon as done() returns true, or after the given number of event rounds if it never
  // does.
  for (int i = 0; i < rounds && !done(); ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace fuzz
