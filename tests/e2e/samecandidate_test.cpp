// Two copies of the test program started for the same candidate in one
// folder (a launcher double-clicked), and a third for another candidate, all
// three pressing Start in the same second and under way at once: each run
// keeps a record of its own typing and is scored into files of its own, and
// no run's record or scores overwrite another's. Real processes, offscreen.
#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>
#include <algorithm>

#include "platform/core/codec.h"
#include "platform/core/textfile.h"
#include "tests/e2e/installation.h"

namespace e2e {
namespace {

const QString kLine1 = QStringLiteral("　清晨的公園裡，空氣格外清新。");
const QString kLine2 = QStringLiteral("許多老人在樹下打太極拳，動作緩慢而有力。");

// Each run types its own lines (so its score tells it apart) and leaves the
// scorer's sheet. Every run presses Start once `gate` is there.
QString Script(const QList<QStringList>& runs, const QString& gate) {
  QString s;
  for (const QStringList& lines : runs) {
    s += QStringLiteral("[Tavrel]\nwait 輸入資料表面/Command1\nuntil ") + gate +
         QStringLiteral("\nclick 輸入資料表面/Command1\nwait 正式測驗\nclick 正式測驗/MMControl1/Play\n");
    for (const QString& l : lines) s += QStringLiteral("type ") + l + QStringLiteral("\nkey Return\n");
  }
  for (qsizetype i = 0; i < runs.size(); ++i) s += QStringLiteral("[score]\nclick 成績單/Command3\n");
  return s;
}

TEST(SameCandidate, StartedTwiceInOneFolderEachRunKeepsItsOwnScores) {
  if (const QString why = SkipReason(QStringLiteral(BIN_DIR), 300); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  Installation inst;
  QString error;
  ASSERT_TRUE(inst.Make(QStringLiteral(BIN_DIR), &error)) << error.toStdString();
  ASSERT_TRUE(inst.SetSettings(
      {
          {201, "1"},   // one minute
          {7999, "1"},  // the scorer writes its files
          {149, "0"},   // and deletes nothing on exit
          {803, "0"},   // leaving the scorer ends the run
          {306, "1"},   // one test to the series
          {307, "0"},   // left without asking
          {701, "2"},   // audio part by part
          {705, "1"},   // the clock starts with the first Play
          {905, "2"},   // result files named by the identity number
          {202, ""},    // kept in the programs' folder
          {801, "0"},
          {301, "0.5"},
          {302, "1"},
          {901, "0"}, {902, "0"}, {917, "0"}, {932, "0"}, {933, "0"},  // no checks, no confirmation
      },
      &error))
      << error.toStdString();
  // Runs 1 and 2: the same candidate; run 3: another one.
  const QString gate = inst.Folder() + QStringLiteral("start-now");
  inst.WriteScript(Script({{kLine1}, {kLine1, kLine2}, {kLine1}}, gate));
  const QStringList particulars = {QStringLiteral("王小明,A123456789,1990/5/3"),
                                   QStringLiteral("王小明,A123456789,1990/5/3"),
                                   QStringLiteral("李大同,B223456789,1991/6/4")};

  const qint64 deadline = QDateTime::currentMSecsSinceEpoch() + 300 * 1000;
  auto stage = [&](const char* what, const std::function<bool()>& done) {
    return WaitUntil(done, deadline) ? ::testing::AssertionSuccess()
                                     : ::testing::AssertionFailure() << "stuck before: " << what << "\n"
                                                                     << inst.Describe().toStdString();
  };
  // All three on their set-up screens, then Start pressed together early in
  // a second (the records in TMP are named by the second, rounded).
  for (int run = 0; run < 3; ++run) {
    ASSERT_TRUE(inst.Start(QStringLiteral("Tavrel"), {particulars[run]}, deadline + 15000, &error))
        << error.toStdString();
    ASSERT_TRUE(stage("a set-up screen", [&] { return inst.CountLogged(QStringLiteral(": wait 輸入資料表面")) > run; }));
  }
  while (QDateTime::currentMSecsSinceEpoch() % 1000 > 50) QThread::msleep(5);
  ASSERT_TRUE(plat::writeBytesAtomic(gate, ""));
  ASSERT_TRUE(stage("three test screens", [&] { return inst.CountLogged(QStringLiteral(": wait 正式測驗")) >= 3; }));
  EXPECT_EQ(inst.CountStarts(QStringLiteral("score")), 0);
  ASSERT_TRUE(stage("three scorers", [&] { return inst.CountStarts(QStringLiteral("score")) >= 3; }));
  ASSERT_TRUE(stage("every program ended by its own exit", [&] { return inst.AllEnded(); }));

  // The three presses fell in one second, or this test tried nothing.
  QList<qint64> pressed;
  for (const QString& l : inst.LogLines())
    if (l.endsWith(QStringLiteral(": click 輸入資料表面/Command1"))) pressed << (l.section(u' ', 0, 0).toLongLong() + 500) / 1000;
  ASSERT_EQ(pressed.size(), 3);
  EXPECT_TRUE(pressed[0] == pressed[1] && pressed[1] == pressed[2]) << inst.Describe().toStdString();

  // Three records in TMP, each of its own run.
  const QStringList records = WrittenRecords(inst.Tmp());
  EXPECT_EQ(records.size(), 3) << records.join(u' ').toStdString();

  // Each run: its report, its score file with its one record, its result
  // line. Which of the candidate's two runs took S01 is the order of the
  // presses; each keeps the score of its own typing.
  const QString folder = inst.Folder();
  const QString date = QDate::currentDate().toString(QStringLiteral("MMdd"));
  QList<float> got;
  for (const char* files : {"A123456789.S01", "A123456789.S02", "B223456789.S01"}) {
    SCOPED_TRACE(files);
    const QString answer = folder + QString::fromUtf8(files);
    const QString number = answer.right(2);
    EXPECT_GT(QFileInfo(answer).size(), 0);  // the printed report
    QList<ScoreRecord> rs;
    ASSERT_TRUE(ReadScoreRecords(answer.chopped(3) + QStringLiteral("R") + number, rs));
    ASSERT_EQ(rs.size(), 1) << inst.Describe().toStdString();
    EXPECT_EQ(rs[0].testNumber, 1);
    EXPECT_EQ(rs[0].answerFile, answer);
    const QStringList f = ReadResultFields(answer.chopped(4) + u'_' + date + QStringLiteral("01") + number + ".Sco");
    ASSERT_EQ(f.size(), 24);
    EXPECT_FLOAT_EQ(f[19].toFloat(), rs[0].results[0]);
    got << rs[0].results[0];
  }
  ASSERT_EQ(got.size(), 3);
  EXPECT_EQ(std::min(got[0], got[1]), 14);
  EXPECT_EQ(std::max(got[0], got[1]), 34);
  EXPECT_EQ(got[2], 14);
  EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("A123456789.S03")));
  EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("B223456789.S02")));

  QByteArray report;
  ASSERT_TRUE(plat::readAllBytes(folder + QStringLiteral("ZetError.Txt"), report));
  EXPECT_EQ(plat::fromCp950(report).count(QStringLiteral("成績出來正常")), 3);
}

}  // namespace
}  // namespace e2e
