// Another program keeps the error report's lock (a stopped process holding
// an flock on ZetError.Txt): the test program still comes up on its set-up
// screen at once, and the lines it logged meanwhile reach the report, in
// order, once the holder lets go.
#include <QDateTime>
#include <gtest/gtest.h>

#include "platform/core/codec.h"
#include "platform/core/textfile.h"
#include "tests/e2e/installation.h"
#include "testsupport/core/lockholder.h"

namespace e2e {
namespace {

QStringList ReportLines(const QString& path) {
  QStringList lines;
  plat::readTextLines(path, lines);
  return lines;
}

TEST(HeldErrorReport, TheSetUpScreenShowsWhileAnotherProgramHoldsTheReport) {
  const QStringList missing = MissingPrograms(QStringLiteral(BIN_DIR));
  if (!missing.isEmpty())
    GTEST_SKIP() << "not built yet in " BIN_DIR ": " << missing.join(QStringLiteral(", ")).toStdString();
  Installation inst;
  QString error;
  ASSERT_TRUE(inst.Make(QStringLiteral(BIN_DIR), &error)) << error.toStdString();
  const QString report = inst.Folder() + QStringLiteral("ZetError.Txt");
  ASSERT_TRUE(plat::appendTextLine(report, QStringLiteral("00:00:00>earlier")));
  testsupport::LockHolder holder(report);
  ASSERT_TRUE(holder.Holding());

  // Started with the particulars, the screen keeps the report it finds.
  inst.WriteScript(QStringLiteral("[Tavrel]\nwait 輸入資料表面\nwait 輸入資料表面/Command1\n"));
  const qint64 started = QDateTime::currentMSecsSinceEpoch();
  ASSERT_TRUE(inst.Start(QStringLiteral("Tavrel"), {QStringLiteral("王小明,A123456789,1990/5/3")}, started + 120000, &error))
      << error.toStdString();
  // Well inside the lock's 30 s wait.
  EXPECT_TRUE(WaitUntil([&] { return inst.Logged(QStringLiteral(": wait 輸入資料表面/Command1")); }, started + 15000))
      << inst.Describe().toStdString();
  EXPECT_EQ(ReportLines(report), QStringList{QStringLiteral("00:00:00>earlier")});

  holder.Release();
  // The start-up's first line, where the settings were read from.
  const QString told = QStringLiteral(">取得INI>") + inst.Folder() + QStringLiteral("Tavrel.Ini");
  EXPECT_TRUE(WaitUntil([&] { return ReportLines(report).join(u'\n').contains(told); },
                        QDateTime::currentMSecsSinceEpoch() + 10000))
      << inst.Describe().toStdString();
  const QStringList lines = ReportLines(report);
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.first(), QStringLiteral("00:00:00>earlier"));
  inst.StopAll();
}

}  // namespace
}  // namespace e2e
