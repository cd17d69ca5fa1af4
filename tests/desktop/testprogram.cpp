/*
 * Gives the desktop tests their shared steps: fixed settings at set-up, starting the set-up screen
 * or the scorer from a written record, and checks that poll the probe and the window manager.
 * Stacking checks compare indexes in desk.Stacking(), where a higher index stands above a lower
 * one. WhyNotInFront turns a window's state into a reason that is empty when the window is in
 * front and active. ComesAndHolds waits for such a reason to become empty and then requires it to
 * stay empty for a span. RecordPath and ErrorReport read what the program left in its temporary
 * and install folders.
 */
#include "tests/desktop/testprogram.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QThread>

#include "platform/core/codec.h"
#include "platform/core/textfile.h"
#include "exam/record/testrecord.h"

namespace desktop {

void TestProgramTest::SetUp() {
  DesktopTest::SetUp();
  // After a fatal failure in the base set-up the settings below are not written, so the test stops
  // on that first failure.
  if (HasFatalFailure()) return;
  // Whatever the shipped file says: no question without particulars, no
  // required fields, no confirmation box, a one-minute test whose clock
  // starts with the first Play, parts played one by one.
  Settings({{199, "0"},
            {197, "0"},
            {901, "0"},
            {902, "0"},
            {917, "0"},
            {932, "0"},
            {933, "0"},
            {903, "1"},
            {201, "1"},
            {701, "2"},
            {705, "1"},
            {181, "0"},
            {149, "0"},
            {202, ""}});
}

bool TestProgramTest::StartScorer(int seconds, int testNumber) {
  const QString folder = inst.Folder();
  // The test text and the record's last line carry the same sentence; a failed write returns false
  // before anything is started.
  if (!plat::writeTextLines(folder + QStringLiteral("T9001.txt"), {QStringLiteral("　　今天天氣很好，我們去公園散步。")}))
    return false;
  // The record goes in the program's temporary folder, the same folder RecordPath searches.
  const QString record = inst.Tmp() + QStringLiteral("~T032400.txt");
  const QStringList lines = {QStringLiteral("[測驗檔名]=") + folder + QStringLiteral("T9001.txt"),
                             QStringLiteral("[答案檔案]=") + folder + QStringLiteral("A123456789.T01"),
                             QStringLiteral("[成績檔案]=") + folder + QStringLiteral("A123456789.R01"),
                             QStringLiteral("[檢定姓名]=王小明"),
                             QStringLiteral("[身分證號]=A123456789"),
                             QStringLiteral("[開始時間]=031800"),
                             QStringLiteral("[終止時間]=032400"),
                             QStringLiteral("[測驗次數]=") + QString::number(testNumber),
                             QStringLiteral("[指定主機]=127.0.0.1"),
                             QStringLiteral("　　今天天氣很好，我們去公園散步。")};
  if (!rec::WriteRecordLines(record, lines, false)) return false;
  // The program gets one argument: the record path and the set-up program's path joined by a
  // comma.
  return StartProgram(QStringLiteral("score"), {record + u',' + folder + QStringLiteral("Tavrel")}, seconds);
}

::testing::AssertionResult TestProgramTest::StartWithMinutesRefused() {
  // Each step that fails returns a failure naming that step, so a missing box and a missing
  // refusal are told apart.
  if (!ClickWidget(QStringLiteral("輸入資料表面/Text4"))) return ::testing::AssertionFailure() << "no minutes box";
  desk.Key(QStringLiteral("ctrl+a"));
  desk.Type(QStringLiteral("3x"));
  // Waiting for "3x" to show before clicking Start means a lost keystroke is reported as such, not
  // as a missing refusal.
  if (!WaitFor([&] { return Probe().focusText == QStringLiteral("3x"); }, 3000))
    return ::testing::AssertionFailure() << "the minutes were not typed\n" << Describe();
  if (!ClickWidget(QStringLiteral("輸入資料表面/Command1"))) return ::testing::AssertionFailure() << "no Start";
  if (!WaitForWindow(QStringLiteral("MessageBox"), 5000))
    return ::testing::AssertionFailure() << "no refusal\n" << Describe();
  return ::testing::AssertionSuccess();
}

bool TestProgramTest::StartSetup(bool particulars) {
  if (!StartProgram(QStringLiteral("Tavrel"), particulars ? QStringList{kParticulars} : QStringList{}, 150))
    return false;
  // The result is a bool, so ADD_FAILURE records why; the caller's ASSERT then stops the test.
  if (!WaitForWindow(QStringLiteral("輸入資料表面"))) {
    ADD_FAILURE() << "the set-up screen did not show";
    return false;
  }
  return true;
}

QList<quint64> TestProgramTest::Backdrops() const {
  // Both titles' windows are joined in one list; BackdropsHoldAgainstAClose requires exactly two
  // in it.
  return WindowIds(QStringLiteral("背景")) + WindowIds(QStringLiteral("全螢幕黑景"));
}

QString TestProgramTest::WhyNotInFront(const QString& name) const {
  const quint64 id = WindowId(name);
  const QList<quint64> stack = desk.Stacking();
  // An id of 0 means no window has that name.
  if (!id || !stack.contains(id)) return name + QStringLiteral(" is not shown");
  // A backdrop above the window fails it before the focus is looked at.
  for (quint64 b : Backdrops())
    if (stack.indexOf(b) > stack.indexOf(id)) return QStringLiteral("a backdrop stands above ") + name;
  if (desk.Active() != id) return name + QStringLiteral(" is not the active window");
  return {};
}

::testing::AssertionResult TestProgramTest::BackdropsHoldAgainstAClose() {
  const QList<quint64> ids = Backdrops();
  if (ids.size() != 2) return ::testing::AssertionFailure() << "backdrops: " << ids.size() << "\n" << Describe();
  for (quint64 id : ids) {
    const Window w = desk.Describe(id);
    if (!w.Has(QStringLiteral("SKIP_TASKBAR")) || !w.types.contains(QStringLiteral("DESKTOP")) || w.transientFor)
      return ::testing::AssertionFailure() << "backdrop " << w.title.toStdString() << " states "
                                           << w.states.join(u',').toStdString() << " types "
                                           << w.types.join(u',').toStdString() << " owner " << w.transientFor;
  }
  for (quint64 id : ids) desk.CloseByWindowManager(id);
  // The window manager gets 800 ms to act on the closes before each backdrop must still be
  // viewable and in the stacking.
  QThread::msleep(800);
  for (quint64 id : ids)
    if (!desk.Describe(id).viewable || !desk.Stacking().contains(id))
      return ::testing::AssertionFailure() << "a backdrop went at the window manager's close\n" << Describe();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult TestProgramTest::ComesAndHolds(const std::function<QString()>& whyNot, int forMs) {
  // The window manager may take a moment; from then on it must stay so.
  QString why;
  // The WaitFor result is ignored: if five seconds pass without an empty reason, the loop below is
  // skipped and the last reason is reported. With forMs 300 and a window already settled, the
  // window is rechecked about twice, at 150 ms intervals.
  WaitFor([&] { return (why = whyNot()).isEmpty(); }, 5000, 100);
  const qint64 until = QDateTime::currentMSecsSinceEpoch() + forMs;
  while (why.isEmpty() && QDateTime::currentMSecsSinceEpoch() < until) {
    QThread::msleep(150);
    why = whyNot();
  }
  if (why.isEmpty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << why.toStdString() << "\n" << Describe();
}

::testing::AssertionResult TestProgramTest::WaitsOver(const QString& name, const QString& below, int forMs) {
  return ComesAndHolds(
      [&]() -> QString {
        const QString front = WhyNotInFront(name);
        if (!front.isEmpty()) return front;
        const QList<quint64> stack = desk.Stacking();
        // A window missing from the stacking gives index -1, so a missing window below never
        // counts as standing above.
        if (stack.indexOf(WindowId(below)) > stack.indexOf(WindowId(name)))
          return below + QStringLiteral(" stands above ") + name;
        return {};
      },
      forMs);
}

::testing::AssertionResult TestProgramTest::InFrontAndActive(const QString& name, int forMs) {
  return ComesAndHolds([&] { return WhyNotInFront(name); }, forMs);
}

::testing::AssertionResult TestProgramTest::CaretAt(int box, int at, int timeoutMs) {
  Widgets w;
  // Box 1 gives "正式測驗/TB(1)"; the focus must be there, at the caret position, with nothing
  // selected.
  const QString want = QStringLiteral("正式測驗/TB(%1)").arg(box);
  const bool ok = WaitFor(
      [&] {
        // The last probe is kept so the failure message shows what was seen.
        w = Probe();
        return w.focus == want && w.caret == at && w.selected == 0;
      },
      timeoutMs);
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "want the caret in " << want.toStdString() << " at " << at << ", have "
                                       << w.focus.toStdString() << " at " << w.caret << " with " << w.selected
                                       << " selected";
}

QString TestProgramTest::RecordPath() const {
  const QStringList found = e2e::WrittenRecords(inst.Tmp());
  // Returns an empty string when no record is written yet; callers test for that before reading
  // the record.
  return found.isEmpty() ? QString() : inst.Tmp() + found.last();
}

QString TestProgramTest::ErrorReport() const {
  QFile f(inst.Folder() + QStringLiteral("ZetError.Txt"));
  // The report is read as CP950; an unopenable file gives an empty string, so a contains check on
  // it is false.
  return f.open(QIODevice::ReadOnly) ? plat::fromCp950(f.readAll()) : QString();
}

}  // namespace desktop
