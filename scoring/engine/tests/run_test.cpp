/*
 * Drives the scorer end to end against real files in temporary folders, with fakes behind seams
 * for the clock, prompts, launcher, printer, log, progress, settings and host. Each fixture test
 * first writes a test text and a record file, loads it with xZet_LoadData, then calls
 * ProcessScoring. It then checks the sheet, the results and the files left on disk: answer report,
 * score record, result line and the copy of the marked lines. Later tests cover what goes wrong:
 * missing or empty records, unwritable, full or read-only folders, missing locks and links planted
 * in a shared temporary folder. The fixture state is reset before and after every test.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include "common/accessors.h"
#include "common/scramble.h"
#include "common/store.h"
#include "platform/core/clock.h"
#include "platform/core/codec.h"
#include "platform/core/compat.h"
#include "platform/core/filelock.h"
#include "platform/core/launcher.h"
#include "platform/core/paths.h"
#include "platform/core/prompt.h"
#include "platform/core/textfile.h"
#include "scoring/engine/recordlist.h"
#include "scoring/engine/resultline.h"
#include "scoring/engine/scorer.h"
#include "scoring/engine/scorerecord.h"
#include "scoring/engine/tests/handworked.h"
#include "testsupport/core/linerecorder.h"
#include "testsupport/core/fakes.h"
#include "testsupport/core/fulldisk.h"
#include "testsupport/core/readonlyfolder.h"
#include "testsupport/core/recordingsinks.h"
#include "testsupport/core/seams.h"

using namespace scoring;

namespace {

// Builds the check test text by slicing the pool into twelve consecutive 10-character lines, 120
// characters in all; the pool must hold at least 120 characters or the last lines come out short.
QStringList CheckText() {
  const QString pool = QStringLiteral(
      "的一是在不了有和人這中大為上個國我以要他時來用們生到作地於出就分對成會可主發年動同工也能下過子說產種面而方後多定行學法所民得經"
      "十三之進著等部度家電力裡如水化高自二理起小物現實加量都兩體制機當使點從業本去把性好應開它合還因由其些然前外天政四日那社義事平形相");
  QStringList lines;
  for (int i = 0; i < 12; ++i) lines << pool.mid(i * 10, 10);
  return lines;
}

// Gives the check typing: the whole test text with one extra character inserted after the fourth
// character of every even line. That makes six extras over 120 correct characters.
QStringList CheckTyped() {
  QStringList typed = CheckText();
  // Even indices 0, 2, 4, 6, 8 and 10 each get one extra character, so every test character is
  // still typed. The expected results 120,3,117 fit six wrong characters counted as half an error
  // each.
  for (int i = 0; i < 12; i += 2) typed[i].insert(4, QChar(u'鬱'));
  return typed;
}

// Fixture that points the program folder, the data path and TMP at fresh temporary folders. It
// installs fakes through seams and resets the scorer, so each test starts from an empty run and a
// known clock.
class ScorerRun : public ::testing::Test {
 protected:
  // Order matters: common state is cleared before the folders are set, and the seams are installed
  // before ResetScorer. Anything the reset reads then comes from the fakes.
  void SetUp() override {
    common::ResetCommonState();
    plat::SetProgramFolder(program.path());
    common::ProgramFolder.set(program.path() + u'/');
    common::DataPath.set(data());
    // TMP is recorded as set-or-unset, not only by value, so TearDown can tell an empty TMP from a
    // missing one.
    hadTmp = qEnvironmentVariableIsSet("TMP");
    oldTmp = qgetenv("TMP");
    oldTmpdir = qgetenv("TMPDIR");
    // Work files (report listing, marked lines) are placed under TMP, so every test gets its own
    // temporary folder for them.
    qputenv("TMP", temp.path().toLocal8Bit());
    clock.Set(QDateTime(QDate(2026, 3, 5), QTime(9, 5, 30)));
    // A fixed clock makes the scored-at text, the result file name and the log's time prefix the
    // same on every run.
    seams.Set(plat::SetClock, &clock);
    seams.Set(plat::SetPrompt, &prompt);
    seams.Set(plat::SetLauncher, &launcher);
    // Text table by message id. The scorer reads its labels through settings.score.text, so report
    // lines and log messages are compared with these exact strings. Id 12701 is also the text that
    // marks a batch summary.
    texts = {{13921, QStringLiteral("行過長:")},  {13922, QStringLiteral("行過多:")},
             {13931, QStringLiteral("產品:")},    {13932, QStringLiteral("第")},
             {13933, QStringLiteral("次")},       {13934, QStringLiteral("姓名:")},
             {13935, QStringLiteral("生日:")},    {13936, QStringLiteral("證號:")},
             {13937, QStringLiteral("班級:")},    {13938, QStringLiteral("日期:")},
             {13939, QStringLiteral("測驗:")},    {13940, QStringLiteral("時間:")},
             {13941, QStringLiteral("正確:")},    {13942, QStringLiteral("錯誤:")},
             {13943, QStringLiteral("淨字:")},    {13944, QStringLiteral("正確率:")},
             {13945, QStringLiteral("錯誤率:")},  {13946, QStringLiteral("速度:")},
             {13951, QStringLiteral("行")},       {13952, QStringLiteral(":")},
             {12701, QStringLiteral("平均值")}};
    settings.score.text = [this](int id) { return texts.value(id); };
    settings.writeFiles = true;
    settings.productName = QStringLiteral("Nuvo");
    settings.productTitle = QStringLiteral("Tavrel");
    // The settings source captures `this` and returns a copy of `settings` on each call. A test
    // may therefore change `settings` after SetUp, and the next call picks up the change.
    seams.Set(SetSettingsSource, [this] { return settings; });
    seams.Set(SetHostInfoSource, [] { return HostInfo{QStringLiteral("10.1.2.3"), QStringLiteral("pc7")}; });
    seams.Set(SetEngineLog, &log);
    seams.Set(SetEngineProgress, &progress);
    seams.Set(plat::SetPrinter, &printer);
    // Clears any run left by a previous test, so CurrentRun and the file names start empty.
    ResetScorer();
  }
  // Resets the scorer before restoring the environment, so nothing it still holds refers to this
  // test's folders.
  void TearDown() override {
    ResetScorer();
    if (hadTmp)
      qputenv("TMP", oldTmp);
    else
      qunsetenv("TMP");
    // TMPDIR is only put back when it held a value. A test that unsets it leaves it unset when it
    // was empty before.
    if (!oldTmpdir.isEmpty()) qputenv("TMPDIR", oldTmpdir);
    plat::SetSystemTempFolder(QString());
    plat::SetProgramFolder(QString());
    common::ResetCommonState();
  }

  // The data folder lives under the temporary program folder. It is where answer and score names
  // fall when a record names none.
  QString data() const { return program.path() + QStringLiteral("/Data"); }
  // Path of a file in the work folder, where records, test texts and their outputs are written.
  QString At(const QString& name) const { return work.filePath(name); }

  // ASSERT inside a void helper only returns from the helper. The calling test carries on unless
  // it checks HasFatalFailure.
  void WriteLines(const QString& path, const QStringList& lines) { ASSERT_TRUE(plat::writeTextLines(path, lines)); }

  // A record with the usual keys; `extra` lines go after them, then typed.
  QString WriteRecord(const QStringList& typed, const QStringList& extraKeys = {}, const QString& name = "~T012345.txt",
                      bool withFiles = true) {
    // Usual header keys in a fixed order: test file, optional answer and score files, then
    // candidate, timing, test number and input method. The start and end values are 300 apart,
    // which the check test shows as 05:00.
    QStringList l;
    l << QStringLiteral("[測驗檔名]=") + At(QStringLiteral("T01.txt"));
    // Callers pass false when they supply their own answer or score file in extraKeys, so the
    // record holds only one of each.
    if (withFiles) {
      l << QStringLiteral("[答案檔案]=") + At(QStringLiteral("A123.T01"));
      l << QStringLiteral("[成績檔案]=") + At(QStringLiteral("A123.R01"));
    }
    l << QStringLiteral("[檢定姓名]=王小明") << QStringLiteral("[檢定生日]=1990/5/3")
      << QStringLiteral("[身分證號]=A123456789") << QStringLiteral("[開始時間]=032400")
      << QStringLiteral("[終止時間]=032700") << QStringLiteral("[測驗次數]=1") << QStringLiteral("[指輸入法]=注音");
    // Extra keys come after the usual ones. A later valid key such as a second test number or
    // start time replaces the earlier value, as the hand-worked and duration tests rely on.
    l << extraKeys << typed;
    const QString path = At(name);
    WriteLines(path, l);
    return path;
  }

  // Three separate temporary folders: program (with Data), temp (TMP for the work files) and work
  // (records, tests, outputs).
  QTemporaryDir program, temp, work;
  QByteArray oldTmp, oldTmpdir;
  bool hadTmp = false;
  plat::FakeClock clock;
  plat::FakePrompt prompt;
  plat::FakeLauncher launcher;
  plat::LineRecorder printer;
  RecordingLog log;
  RecordingProgress progress;
  // Read by the settings' text function through `this`, so a test can add ids here and reinstall
  // the function.
  QHash<int, QString> texts;
  ScorerSettings settings;
  testsupport::Seams seams;  // last: gives the seams back before the doubles go
};

}  // namespace

// The whole pipeline on the check text with matching expected results. Load leaves state 1 and
// processing ends in state 99 with progress at 100. No sheet field is flagged, and every output
// file is checked.
TEST_F(ScorerRun, CheckRecordScoresWritesEveryFileAndFlagsNothing) {
  WriteLines(At("T01.txt"), CheckText());
  // Expected results in order: correct, errors, net, accuracy, error rate, speed. 120 correct and
  // 3 errors give net 117. Accuracy is 120/123 = 97.56, error rate 3/123 = 2.44, and speed is 117
  // over five minutes = 23.4.
  const QString rec = WriteRecord(CheckTyped(), {QStringLiteral("[錯誤經驗]=120,3,117,97.56,2.44,23.4")});
  const LoadOutcome load = xZet_LoadData(rec);
  ASSERT_TRUE(load.ok);
  EXPECT_DOUBLE_EQ(load.elapsedSeconds, 30.0);
  // State 1 means loaded and not yet scored; 99 means scored.
  EXPECT_EQ(ScoreState(), 1);
  const ProcessOutcome done = ProcessScoring();
  EXPECT_TRUE(done.ok) << done.failures.join(u',').toStdString();
  EXPECT_EQ(ScoreState(), 99);
  EXPECT_EQ(progress.last, 100);

  const ScoringRun* run = CurrentRun();
  ASSERT_TRUE(run->checkMode());
  // All six result flags false: every computed result matched the expected one.
  EXPECT_EQ(run->sheet().red, (std::array<bool, 6>{}));
  EXPECT_EQ(run->sheet().Text6, QStringLiteral("120"));
  EXPECT_EQ(run->sheet().Text9, QStringLiteral("97.56"));
  EXPECT_EQ(run->sheet().Text11, QStringLiteral("23.4"));
  // The duration split into minutes and seconds, from the 300-second gap between the start and end
  // keys.
  EXPECT_EQ(run->sheet().Text5A, QStringLiteral("05"));
  EXPECT_EQ(run->sheet().Text5B, QStringLiteral("00"));
  EXPECT_EQ(run->sheet().TEXT4B, QStringLiteral("T01"));

  // The score record.
  QList<ScoreRecord> records;
  ASSERT_TRUE(ReadScoreRecordFile(At("A123.R01"), records));
  ASSERT_EQ(records.size(), 1);
  EXPECT_EQ(records[0].testNumber, 1);
  EXPECT_EQ(records[0].name, QStringLiteral("王小明"));
  EXPECT_EQ(records[0].duration, QStringLiteral("05:00"));
  // Results are stored as floats, so the expected array uses float literals for the fractional
  // values.
  EXPECT_EQ(records[0].results, (std::array<float, 6>{120, 3, 117, 97.56f, 2.44f, 23.4f}));
  EXPECT_EQ(records[0].answerFile, At("A123.T01"));
  // The scored-at text comes from the fixed clock and must be 24 bytes once encoded as CP950,
  // which is the width the record keeps for it.
  EXPECT_EQ(records[0].scoredAt, QStringLiteral("2026/03/05 上午 09:05:30"));
  EXPECT_EQ(plat::cp950Length(records[0].scoredAt), 24);

  // The report in the answer file.
  QStringList report;
  ASSERT_TRUE(plat::readTextLines(At("A123.T01"), report));
  EXPECT_EQ(report[0], QStringLiteral("產品:Tavrel[1.0.0]"));
  EXPECT_EQ(report[1], QStringLiteral("第1次"));
  // The name line is padded with trailing spaces. Here that is 17 for this name.
  EXPECT_EQ(report[2], QStringLiteral("姓名:王小明") + QString(17, u' '));
  EXPECT_TRUE(report.contains(QStringLiteral("證號:A123456789")));
  EXPECT_TRUE(report.contains(QStringLiteral("時間:05:00")));
  EXPECT_TRUE(report.contains(QStringLiteral("正確率:97.56％")));
  EXPECT_TRUE(report.contains(QStringLiteral("速度:23.4")));
  EXPECT_GT(report.size(), 16);  // the listing follows

  // The result line.
  const QString resultFile = At("A123_03050101.Sco");
  // The result file name is built from the answer file's base name plus fields derived from the
  // run. The same name appears in the no-write test.
  EXPECT_EQ(ResultFileName(), resultFile);
  QStringList line;
  ASSERT_TRUE(plat::readTextLines(resultFile, line));
  ASSERT_EQ(line.size(), 1);
  // The result line has 24 separators, with the fields ending in accuracy, error rate, net,
  // errors, correct, host, time and input method.
  EXPECT_EQ(line[0].count(u'|'), 24);
  EXPECT_TRUE(line[0].startsWith(QStringLiteral("RudaZO__|Nuvo|")));
  EXPECT_TRUE(line[0].endsWith(QStringLiteral("|97.56|2.44|117|3|120|10.1.2.3|pc7|2026/03/05 上午 09:05:30|注音|")));

  // Work files: the listing is gone, the marked lines have their copy.
  EXPECT_FALSE(QFileInfo::exists(ReportWorkFile()));
  // Every test character was typed: no marked lines, no copy.
  EXPECT_EQ(MarkedLinesFileName(), At("A123.E01"));
  // Nothing in the marked-lines file means no copy is made beside the answer file, though its name
  // is still reported.
  EXPECT_FALSE(QFileInfo::exists(At("A123.E01")));
}

// Every hand-worked record as a record file that carries its own expected
// results: check mode must flag nothing.
TEST_F(ScorerRun, HandWorkedRecordsPassTheirOwnCheck) {
  // Each fixture carries its own start, end and expected results, so the scorer must reproduce the
  // hand-worked numbers exactly when they are fed back as the check line.
  for (const handworked::Fixture& f : handworked::kFixtures) {
    SCOPED_TRACE(f.name);
    WriteLines(At("T01.txt"), f.test);
    const handworked::Expected& e = f.expect;
    QStringList expected;
    // Each expected value is written with up to seven significant digits, so it parses back to the
    // same float the scorer compares against.
    for (float v : {e.correct, e.errors, e.net, e.accuracy, e.errorRate, e.speed})
      expected << plat::NumberText(double(v), 7);
    // Start and end appended after the defaults replace them, giving each fixture its own
    // duration.
    const QString rec = WriteRecord(f.typed, {QStringLiteral("[開始時間]=") + plat::NumberText(f.start),
                                              QStringLiteral("[終止時間]=") + plat::NumberText(f.end),
                                              QStringLiteral("[錯誤經驗]=") + expected.join(u',')});
    ASSERT_TRUE(xZet_LoadData(rec).ok);
    ProcessScoring();
    ASSERT_TRUE(CurrentRun()->checkMode());
    EXPECT_EQ(CurrentRun()->sheet().red, (std::array<bool, 6>{}));
    QList<ScoreRecord> records;
    ASSERT_TRUE(ReadScoreRecordFile(At("A123.R01"), records));
    // The last record is read because the fixtures share one score file across iterations.
    EXPECT_EQ(records.last().results, (std::array<float, 6>{e.correct, e.errors, e.net, e.accuracy, e.errorRate, e.speed}));
  }
}

// A record whose typed lines include bytes that do not decode, a 300-character line and a blank
// line still scores. Decoding problems are logged as "undecodable" and never as an internal error.
TEST_F(ScorerRun, UndecodableBytesAndOddLinesStillScore) {
  WriteLines(At("T01.txt"), {QStringLiteral("ABCDEFGHIJ")});
  QByteArray bytes = plat::toCp950(QStringLiteral("[測驗檔名]=") + At("T01.txt")) + "\r\n";
  // After the test-file key come three typed lines: the undecodable one, the long one and the
  // blank one. That gives typedLineCount 3.
  bytes += QByteArray("AB\xC8\x7F\xFF", 5) + "\r\n" + QByteArray(300, 'Z') + "\r\n\r\n";
  QFile f(At("odd.txt"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  f.close();
  ASSERT_TRUE(xZet_LoadData(At("odd.txt")).ok);
  EXPECT_TRUE(ProcessScoring().ok);
  EXPECT_EQ(ScoreState(), 99);
  // The trailing blank line counts as a typed line.
  EXPECT_EQ(CurrentRun()->tables().typedLineCount, 3);
  EXPECT_FALSE(log.errors.filter(QStringLiteral("undecodable")).isEmpty());
  for (const QString& e : log.errors) EXPECT_FALSE(e.contains(QStringLiteral("內部錯誤"))) << e.toStdString();
}

// Only a result that differs from a given expected value is flagged. A blank expected field is
// left unchecked, and a record with no expected results is not in check mode.
TEST_F(ScorerRun, CheckModeMarksOnlyResultsThatDiffer) {
  WriteLines(At("T01.txt"), CheckText());
  // 97.5609 does not equal the computed 97.56, so the fourth flag is set. The empty fifth field
  // marks error rate as not given.
  const QString rec = WriteRecord(CheckTyped(), {QStringLiteral("[錯誤經驗]=120,3,117,97.5609,,23.4")});
  ASSERT_TRUE(xZet_LoadData(rec).ok);
  ProcessScoring();
  // Accuracy differs; the blank error-rate field is not checked.
  EXPECT_EQ(CurrentRun()->sheet().red, (std::array<bool, 6>{false, false, false, true, false, false}));
  // The second record is loaded after a reset, so no check data from the first run carries over.
  ResetScorer();
  const QString plain = WriteRecord(CheckTyped());
  ASSERT_TRUE(xZet_LoadData(plain).ok);
  ProcessScoring();
  EXPECT_FALSE(CurrentRun()->checkMode());
  EXPECT_EQ(CurrentRun()->sheet().red, (std::array<bool, 6>{}));
}

// Fields are read in order. Missing trailing fields are marked not given, and fields past the
// sixth are ignored, as the seven-field case shows.
TEST_F(ScorerRun, ExpectedResultsParse) {
  const ExpectedResults e = ParseErrData(QStringLiteral("120,3,117"));
  EXPECT_EQ(e.given, (std::array<bool, 6>{true, true, true, false, false, false}));
  EXPECT_EQ(e.values[2], 117.0f);
  const ExpectedResults f = ParseErrData(QStringLiteral("1,2,3,4,5,6,7"));
  EXPECT_EQ(f.values[5], 6.0f);
}

// With writeFiles off, scoring still fills the sheet and reaches state 99. No output file is
// created and an existing score file is left alone, yet the planned file names are still reported.
TEST_F(ScorerRun, WithoutTheWriteSwitchNothingIsWrittenButTheSheetIsFilled) {
  settings.writeFiles = false;
  WriteLines(At("T01.txt"), CheckText());
  ASSERT_TRUE(xZet_LoadData(WriteRecord(CheckTyped())).ok);
  // Creates an older score file, only to show it is neither replaced nor removed.
  QFile::copy(At("T01.txt"), At("A123.R01"));  // an older score file stays
  EXPECT_TRUE(ProcessScoring().ok);
  EXPECT_FALSE(QFileInfo::exists(At("A123.T01")));
  EXPECT_TRUE(QFileInfo::exists(At("A123.R01")));
  EXPECT_FALSE(QFileInfo::exists(At("A123.E01")));
  EXPECT_EQ(MarkedLinesFileName(), At("A123.E01"));
  EXPECT_EQ(ResultFileName(), At("A123_03050101.Sco"));
  EXPECT_FALSE(QFileInfo::exists(ResultFileName()));
  EXPECT_EQ(CurrentRun()->sheet().Text8, QStringLiteral("117"));
  EXPECT_EQ(ScoreState(), 99);
}

// The test program holds a run's result name as an empty file from its
// start. A scorer that writes no report gives it back, so that numbering
// does not climb past names nobody wrote; one that writes keeps it.
TEST_F(ScorerRun, TheHeldResultNameIsGivenBackOnlyWhenNoReportIsWritten) {
  // The record holds no answer file other than the held one, so the answer file is the held empty
  // .S01 file.
  WriteLines(At("T01.txt"), CheckText());
  const QStringList files = {QStringLiteral("[答案檔案]=") + At("A123.S01"),
                             QStringLiteral("[成績檔案]=") + At("A123.R01")};
  // First pass writes nothing and the held file must be removed. Second pass writes, and the file
  // must exist with the report in it.
  for (bool write : {false, true}) {
    SCOPED_TRACE(write ? "writes" : "writes nothing");
    settings.writeFiles = write;
    QFile held(At("A123.S01"));
    ASSERT_TRUE(held.open(QIODevice::WriteOnly));
    held.close();
    // Reset between passes so the second load does not see the first run's names.
    ResetScorer();
    ASSERT_TRUE(xZet_LoadData(WriteRecord(CheckTyped(), files, "~T012345.txt", false)).ok);
    EXPECT_TRUE(ProcessScoring().ok);
    EXPECT_EQ(QFileInfo::exists(At("A123.S01")), write);
    EXPECT_EQ(QFileInfo(At("A123.S01")).size() > 0, write);
  }
}

// Typed text starts at the first line that is not a known header key. An unknown key and a
// repeated known key are typed text. A 61-character line is cut to 60 and logged with the record
// path.
TEST_F(ScorerRun, HeaderRulesLongLinesAndParagraphs) {
  WriteLines(At("T01.txt"), {QStringLiteral("x")});
  const QString sixtyOne(61, u'字');
  // Six typed lines: the unknown key, the repeated name key, the long line, two paragraph lines
  // and an empty line.
  const QString rec = WriteRecord({QStringLiteral("[TESTNAME]=x"), QStringLiteral("[檢定姓名]=later"), sixtyOne,
                                   QStringLiteral("　甲"), QStringLiteral("乙"), QString()});
  ASSERT_TRUE(xZet_LoadData(rec).ok);
  const ScoringRun* run = CurrentRun();
  const CompareTables& t = run->tables();
  EXPECT_EQ(run->sheet().Text1, QStringLiteral("王小明"));  // the later key line is typed text
  EXPECT_EQ(t.typedLineCount, 6);
  EXPECT_EQ(t.Line(Side::Typed, 1), QStringLiteral("[TESTNAME]=x"));
  EXPECT_EQ(t.Line(Side::Typed, 3).size(), 60);
  EXPECT_TRUE(log.errors.contains(QStringLiteral("行過長:") + rec));
  EXPECT_EQ(t.lines.Get(4, kTypedParagraph), 1);
  EXPECT_EQ(t.lines.Get(5, kTypedParagraph), 1);
  EXPECT_EQ(t.lines.Get(6, kTypedLength), 0);
}

// An empty line ends the header: the name key after it is typed text and never reaches the sheet.
TEST_F(ScorerRun, ABlankLineEndsTheHeader) {
  WriteLines(At("T01.txt"), {QStringLiteral("x")});
  QStringList l = {QStringLiteral("[測驗檔名]=") + At("T01.txt"), QString(), QStringLiteral("[檢定姓名]=王")};
  WriteLines(At("r.txt"), l);
  ASSERT_TRUE(xZet_LoadData(At("r.txt")).ok);
  EXPECT_TRUE(CurrentRun()->sheet().Text1.isEmpty());
  // Two typed lines: the empty one and the key line after it.
  EXPECT_EQ(CurrentRun()->tables().typedLineCount, 2);
}

// A missing record or test text ends the load with ok false. The outcome names the missing file,
// state stays 0, and the prompt names the missing file. ProcessScoring then fails without leaving
// state 0.
TEST_F(ScorerRun, MissingFilesGiveTheMessageAndStateZero) {
  LoadOutcome out = xZet_LoadData(At("none.txt"));
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.missingFile, At("none.txt"));
  EXPECT_EQ(ScoreState(), 0);
  ASSERT_EQ(prompt.calls.size(), 1);
  EXPECT_TRUE(prompt.calls[0].text.contains(At("none.txt")));
  // The record is there but its test text is not.
  out = xZet_LoadData(WriteRecord({QStringLiteral("abc")}));
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.missingFile, At("T01.txt"));
  EXPECT_EQ(ScoreState(), 0);
  EXPECT_FALSE(ProcessScoring().ok);
  EXPECT_EQ(ScoreState(), 0);
}

// A test file passed to the load replaces the record's test file. The sheet shows the full path
// and the base name without extension.
TEST_F(ScorerRun, TestFileBoxOverridesTheRecordsTestFile) {
  WriteLines(At("other.txt"), {QStringLiteral("abc")});
  ASSERT_TRUE(xZet_LoadData(WriteRecord({QStringLiteral("abc")}), At("other.txt")).ok);
  EXPECT_EQ(CurrentRun()->sheet().TEXT4, At("other.txt"));
  EXPECT_EQ(CurrentRun()->sheet().TEXT4B, QStringLiteral("other"));
  // Two characters or fewer do not override.
  WriteLines(At("T01.txt"), {QStringLiteral("abc")});
  // A box value of two characters or fewer is ignored, and the record's test file stands.
  ASSERT_TRUE(xZet_LoadData(WriteRecord({QStringLiteral("abc")}), QStringLiteral("ab")).ok);
  EXPECT_EQ(CurrentRun()->testFileName(), At("T01.txt"));
}

// With setting905 at 1 and no file keys, the answer and score files go in the data folder, named
// after the candidate with .S01 and .R01.
TEST_F(ScorerRun, AnswerFileNamedAfterTheCandidateWhenTheRecordHasNone) {
  settings.setting905 = 1;
  WriteLines(At("T01.txt"), {QStringLiteral("abc")});
  ASSERT_TRUE(xZet_LoadData(WriteRecord({QStringLiteral("abc")}, {}, "~T1.txt", false)).ok);
  EXPECT_EQ(AnswerFileName(), data() + QStringLiteral("/王小明.S01"));
  EXPECT_EQ(ScoreFileName(), data() + QStringLiteral("/王小明.R01"));
  // A name that is not a safe file name never leaves the data folder.
  WriteLines(At("r2.txt"), {QStringLiteral("[測驗檔名]=") + At("T01.txt"), QStringLiteral("[檢定姓名]=../../x"),
                            QStringLiteral("abc")});
  // A candidate name carrying parent-folder parts still yields a name inside the data folder with
  // no ".." in it.
  ASSERT_TRUE(xZet_LoadData(At("r2.txt")).ok);
  EXPECT_TRUE(AnswerFileName().startsWith(data() + u'/'));
  EXPECT_FALSE(AnswerFileName().contains(QStringLiteral("..")));
}

// A record and a test text in binary-scrambled form are unscrambled line by line.
TEST_F(ScorerRun, ScrambledRecordAndTestTextAreReadLineByLine) {
  WriteLines(At("T01.ttt"), {common::ToBinaryScramble(QStringLiteral("ABCDEFGHIJ"))});
  QStringList l = {QStringLiteral("[測驗檔名]=") + At("T01.ttt"), QStringLiteral("[開始時間]=000000"),
                   QStringLiteral("[終止時間]=000120"), QStringLiteral("ABCDXFGHIJ")};
  // Every record line is scrambled on its own, keys included, matching the line-by-line reading.
  for (QString& s : l) s = common::ToBinaryScramble(s);
  WriteLines(At("~T012345.T1"), l);
  ASSERT_TRUE(xZet_LoadData(At("~T012345.T1")).ok);
  ProcessScoring();
  EXPECT_EQ(CurrentRun()->results().correct, 9);
  // One wrong character out of ten over 120 seconds: nine correct and half an error leave net 8.5.
  // That is 4.25 a minute, shown as 4.3.
  EXPECT_EQ(CurrentRun()->results().speed, 4.3f);
}

// A bad attribute list and an out-of-range test number are logged and skipped, and the load still
// succeeds. The expected values for settings 904 and 908 are taken from the attribute line.
TEST_F(ScorerRun, BadAttributeAndTestCountFieldsAreSkippedNotFatal) {
  WriteLines(At("T01.txt"), {QStringLiteral("abc")});
  const QString rec = WriteRecord({QStringLiteral("abc")}, {QStringLiteral("[系統屬性]=3,1,3,300,0,1,1,3,2"),
                                                           QStringLiteral("[測驗次數]=999")});
  ASSERT_TRUE(xZet_LoadData(rec).ok);
  EXPECT_EQ(common::Setting904.get(), 3);
  EXPECT_EQ(common::Setting908.get(), 2);
  // 測驗次數=1 came first and stays; 999 was logged.
  EXPECT_EQ(common::TestNumber.get(), 1);
  EXPECT_TRUE(log.errors.filter(QStringLiteral("測驗次數")).size() == 1);
}

// Test number 1 replaces the score file and a later test appends. The file is preset to 504 bytes,
// two 252-byte records, and is left with one.
TEST_F(ScorerRun, FirstTestReplacesTheScoreFileLaterTestsAppend) {
  WriteLines(At("T01.txt"), CheckText());
  {
    QFile f(At("A123.R01"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Filler bytes only. Their size proves the old file was replaced, not added to.
    f.write(QByteArray(504, 'x'));
  }
  ASSERT_TRUE(xZet_LoadData(WriteRecord(CheckTyped())).ok);
  ProcessScoring();
  // One record of 252 bytes after the first test.
  EXPECT_EQ(QFileInfo(At("A123.R01")).size(), 252);
  ASSERT_TRUE(xZet_LoadData(WriteRecord(CheckTyped(), {QStringLiteral("[測驗次數]=2")})).ok);
  ProcessScoring();
  QList<ScoreRecord> records;
  ASSERT_TRUE(ReadScoreRecordFile(At("A123.R01"), records));
  ASSERT_EQ(records.size(), 2);
  EXPECT_EQ(records[1].testNumber, 2);
}

// When an old score series for test 1 cannot be deleted, the run fails with the reason and logs it
// once. The old bytes stay as they were, and a later test still appends to them.
TEST_F(ScorerRun, AnOldSeriesThatCannotBeDeletedIsToldAndTheFirstTestIsNotAddedToIt) {
  WriteLines(At("T01.txt"), CheckText());
  // The score file stays writable in a folder that is not: a user's folder
  // without write permission, or for root a read-only bind mount.
  QTemporaryDir series;
  const QString score = series.filePath("A123.R01");
  // Two default records make an old series of known bytes to compare with after the failed run.
  QByteArray old = EncodeScoreRecord(ScoreRecord{}) + EncodeScoreRecord(ScoreRecord{});
  {
    QFile f(score);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(old), old.size());
    ASSERT_TRUE(f.flush());
  }
  // Makes the folder read-only while the score file inside stays writable, so deletion fails but
  // appending works.
  const testing_fs::ReadOnlyFolder readOnly(series.path(), {score});
  ASSERT_TRUE(readOnly.ok()) << readOnly.error().toStdString();
  auto run = [&](int testNumber) {
    const QString rec = WriteRecord(
        CheckTyped(), {QStringLiteral("[答案檔案]=") + At("A123.T01"), QStringLiteral("[成績檔案]=") + score},
        "~T012345.txt", false);
    QStringList lines;
    EXPECT_TRUE(plat::readTextLines(rec, lines));
    // Rewrites the record's test number in place, so test 1 and test 2 use the same record name
    // and files.
    lines.replaceInStrings(QStringLiteral("[測驗次數]=1"), QStringLiteral("[測驗次數]=%1").arg(testNumber));
    WriteLines(rec, lines);
    EXPECT_TRUE(xZet_LoadData(rec).ok);
    return ProcessScoring();
  };
  // Test 1 tries to start a new series, fails on the delete, and must not add its record to the
  // old one.
  const ProcessOutcome first = run(1);
  EXPECT_FALSE(first.ok);
  EXPECT_FALSE(first.failures.filter(score + QStringLiteral(" (舊的成績無法刪除: ")).isEmpty())
      << first.failures.join(u',').toStdString();
  EXPECT_EQ(log.errors.filter(QStringLiteral("無法刪除舊的成績檔,不寫成績紀錄>") + score).size(), 1);
  QByteArray now;
  ASSERT_TRUE(plat::readAllBytes(score, now));
  EXPECT_EQ(now, old);
  // A later test of the series still appends to the same file.
  run(2);
  ASSERT_TRUE(plat::readAllBytes(score, now));
  // The two old records plus the one appended by test 2.
  EXPECT_EQ(now.size(), 3 * kScoreRecordSize);
}

// A test file whose name holds the batch-summary text, with test number 0, gets its answer report
// but never a score record.
TEST_F(ScorerRun, NeverWritesWhatLooksLikeABatchSummary) {
  WriteLines(At("平均值x.txt"), {QStringLiteral("abc")});
  QStringList l = {QStringLiteral("[測驗檔名]=平均值x.txt"), QStringLiteral("[答案檔案]=") + At("A.T01"),
                   QStringLiteral("[成績檔案]=") + At("A.R01"), QStringLiteral("[測驗次數]=0"), QStringLiteral("abc")};
  WriteLines(At("r.txt"), l);
  // The record names its test file relative to the current folder.
  const QString cwd = QDir::currentPath();
  // The record names its test file without a folder, so the current folder must be the work folder
  // while loading and scoring.
  QDir::setCurrent(work.path());
  const bool loaded = xZet_LoadData(At("r.txt")).ok;
  if (loaded) ProcessScoring();
  // The current folder is restored before the ASSERT, so a failed load cannot leave it changed for
  // later tests.
  QDir::setCurrent(cwd);
  ASSERT_TRUE(loaded);
  EXPECT_FALSE(QFileInfo::exists(At("A.R01")));
  EXPECT_TRUE(QFileInfo::exists(At("A.T01")));
}

// With the pass mark on, an error rate at or above the mark zeroes net and speed. Below it they
// stand.
TEST_F(ScorerRun, PassMarkZeroesNetAndSpeedFromTheMarkOn) {
  // 19 right, 2 wrong: errors 1, error rate exactly 5.
  WriteLines(At("T01.txt"), {QStringLiteral("ABCDEFGHIJ"), QStringLiteral("KLMNOPQRST"), QStringLiteral("x")});
  const QStringList typed = {QStringLiteral("ABCDXFGHIJ"), QStringLiteral("KLMNXPQRST"), QStringLiteral("x")};
  settings.applyPassMark = true;
  // The error rate is exactly 5: one error over 19 + 1. A mark of 5 zeroes net and speed; a mark
  // of 6 leaves net 18 and speed 18/5 = 3.6.
  for (int mark : {5, 6}) {
    settings.passMark = float(mark);
    ASSERT_TRUE(xZet_LoadData(WriteRecord(typed)).ok);
    ProcessScoring();
    const Results& r = CurrentRun()->results();
    EXPECT_EQ(r.errorRate, 5.0f);
    EXPECT_EQ(r.net, mark == 5 ? 0.0f : 18.0f);
    EXPECT_EQ(r.speed, mark == 5 ? 0.0f : 3.6f);
  }
  // The characters not typed, one test line a line, beside the answer file.
  QStringList marked;
  ASSERT_TRUE(plat::readTextLines(At("A123.E01"), marked));
  // The marked-lines file lists the test characters that were not typed, one line for each test
  // line that had any: E from the first line, O from the second.
  EXPECT_EQ(marked, (QStringList{QStringLiteral("E"), QStringLiteral("O")}));
}

// Duration is rounded to whole seconds before it is split into minutes and seconds, and an end
// before the start wraps past midnight.
TEST_F(ScorerRun, DurationRoundsTheSecondsFirst) {
  WriteLines(At("T01.txt"), {QStringLiteral("abc")});
  struct Case {
    const char* start;
    const char* end;
    const char16_t* mm;
    const char16_t* ss;
  } cases[] = {{"0", "125", u"02", u"05"}, {"0", "59.6", u"01", u"00"}, {"0", "605", u"10", u"05"},
               {"86340", "60", u"02", u"00"}};
  // 125 s gives 02:05. 59.6 s rounds to 60 and gives 01:00 rather than 00:60. 605 s gives 10:05.
  // 86340 to 60 wraps by a day to 120 s, which gives 02:00.
  for (const Case& c : cases) {
    const QString rec = WriteRecord({QStringLiteral("abc")}, {QStringLiteral("[開始時間]=") + QString::fromLatin1(c.start),
                                                             QStringLiteral("[終止時間]=") + QString::fromLatin1(c.end)});
    ASSERT_TRUE(xZet_LoadData(rec).ok);
    ProcessScoring();
    EXPECT_EQ(CurrentRun()->sheet().Text5A, QString::fromUtf16(c.mm)) << c.end;
    EXPECT_EQ(CurrentRun()->sheet().Text5B, QString::fromUtf16(c.ss)) << c.end;
  }
}

// Loading a second record clears the first run's sheet fields, file names and end time.
TEST_F(ScorerRun, ASecondRecordKeepsNothingOfTheFirst) {
  WriteLines(At("T01.txt"), {QStringLiteral("abc")});
  ASSERT_TRUE(xZet_LoadData(WriteRecord({QStringLiteral("abc")}, {QStringLiteral("[班級座號]=3-05")})).ok);
  ProcessScoring();
  EXPECT_EQ(CurrentRun()->sheet().Text15, QStringLiteral("3-05"));
  WriteLines(At("r2.txt"), {QStringLiteral("[測驗檔名]=") + At("T01.txt"), QStringLiteral("[身分證號]=B2"),
                            QStringLiteral("abd")});
  ASSERT_TRUE(xZet_LoadData(At("r2.txt")).ok);
  // The second record has no class-seat or name key, so these fields must be empty, not left over.
  EXPECT_TRUE(CurrentRun()->sheet().Text15.isEmpty());
  EXPECT_TRUE(CurrentRun()->sheet().Text1.isEmpty());
  EXPECT_NE(AnswerFileName(), At("A123.T01"));
  EXPECT_EQ(CurrentRun()->endTime(), 0.0f);
}

// A marked-lines work file left by an earlier run is never copied as this run's marks. It is gone
// after scoring.
TEST_F(ScorerRun, AStaleMarkedLinesFileIsNeverCopied) {
  WriteLines(MarkedLinesWorkFile(), {QStringLiteral("stale")});
  WriteLines(At("T01.txt"), {QStringLiteral("abc")});
  ASSERT_TRUE(xZet_LoadData(WriteRecord({QStringLiteral("abc")})).ok);
  ProcessScoring();
  EXPECT_FALSE(QFileInfo::exists(At("A123.E01")));
  EXPECT_FALSE(QFileInfo::exists(MarkedLinesWorkFile()));
}

// A score file in a folder that does not exist makes the outcome fail. State still reaches 99, the
// results stand and the answer report is written.
TEST_F(ScorerRun, AFailedWriteStillLeavesTheResultsAndTheDoneState) {
  WriteLines(At("T01.txt"), {QStringLiteral("abc")});
  const QString rec = WriteRecord({QStringLiteral("abc")}, {QStringLiteral("[成績檔案]=") + work.path() +
                                                           QStringLiteral("/no/such/folder/A.R01")});
  ASSERT_TRUE(xZet_LoadData(rec).ok);
  const ProcessOutcome out = ProcessScoring();
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(ScoreState(), 99);
  EXPECT_EQ(CurrentRun()->results().correct, 3);
  EXPECT_TRUE(QFileInfo::exists(At("A123.T01")));
}

// CleanUpAfterRun(true) keeps score files in the program folder but removes test records. With
// false it removes score files too. From test number 2 on it removes nothing.
TEST_F(ScorerRun, CleanUpAfterUseKeepsScoreFilesWhoseDeliveryFailed) {
  WriteLines(program.filePath("K.R01"), {QStringLiteral("x")});
  WriteLines(program.filePath("~T000001.txt"), {QStringLiteral("x")});
  WriteLines(At("T01.txt"), {QStringLiteral("abc")});
  ASSERT_TRUE(xZet_LoadData(WriteRecord({QStringLiteral("abc")})).ok);
  ProcessScoring();
  // The argument says whether delivery failed; a failed delivery keeps the score files.
  CleanUpAfterRun(true);
  EXPECT_TRUE(QFileInfo::exists(program.filePath("K.R01")));
  EXPECT_FALSE(QFileInfo::exists(program.filePath("~T000001.txt")));
  CleanUpAfterRun(false);
  EXPECT_FALSE(QFileInfo::exists(program.filePath("K.R01")));
  // From the setting-306th test on nothing is cleaned.
  WriteLines(program.filePath("K.R02"), {QStringLiteral("x")});
  // The K.R02 file survives because the loaded record's test number is 2.
  ASSERT_TRUE(xZet_LoadData(WriteRecord({QStringLiteral("abc")}, {QStringLiteral("[測驗次數]=2")})).ok);
  CleanUpAfterRun(false);
  EXPECT_TRUE(QFileInfo::exists(program.filePath("K.R02")));
}

// An empty message starts the scorer log over with one start line holding the clock time and date.
// Later messages are appended with the time and ">" in front.
TEST_F(ScorerRun, ScorerLogBeginsAnewWithOneLine) {
  WriteCrsError(QStringLiteral("old"));
  WriteCrsError(QStringLiteral("older"));
  // The empty message drops the two earlier lines.
  WriteCrsError(QString());
  QStringList lines;
  ASSERT_TRUE(plat::readTextLines(CrsErrorPath(), lines));
  ASSERT_EQ(lines.size(), 1);
  EXPECT_EQ(lines[0], QStringLiteral("09:05:30>開始> 2026/3/5"));
  WriteCrsError(QStringLiteral("row"));
  ASSERT_TRUE(plat::readTextLines(CrsErrorPath(), lines));
  EXPECT_EQ(lines.last(), QStringLiteral("09:05:30>row"));
}

// ScoreState stores a value only when it is below 250. 250 and 255 leave the stored 99 in place,
// and each call returns the current state.
TEST_F(ScorerRun, ScoreStateStoresBelow250Only) {
  EXPECT_EQ(ScoreState(99), 99);
  EXPECT_EQ(ScoreState(250), 99);
  EXPECT_EQ(ScoreState(255), 99);
  EXPECT_EQ(ScoreState(120), 120);
}

// Launches nothing when neither typing program exists. With both present, argument 2 starts the
// one under the settings base with the record, score file and a number. Argument 0 starts the one
// in the program folder with the record and the settings base. Each return is logged.
TEST_F(ScorerRun, ReturnToTypingProgramStartsTheRightProgramWithOneArgument) {
  WriteLines(At("T01.txt"), {QStringLiteral("abc")});
  ASSERT_TRUE(xZet_LoadData(WriteRecord({QStringLiteral("abc")})).ok);
  // The settings base path is also the path of the first program that is looked for.
  common::SettingsBase.set(work.path() + QStringLiteral("/Tavrel"));
  ReturnToTypingProgram(2);
  // Neither program file exists yet, so no launch is recorded.
  EXPECT_TRUE(launcher.calls.isEmpty());  // not installed: nothing happens
  for (const QString& exe : {At("Tavrel"), program.filePath("Tallisk")}) {
    WriteLines(exe, {QStringLiteral("#!/bin/sh")});
    QFile::setPermissions(exe, QFile::permissions(exe) | QFile::ExeOwner);
  }
  ReturnToTypingProgram(2);
  ReturnToTypingProgram(0);
  ASSERT_EQ(launcher.calls.size(), 2);
  EXPECT_EQ(launcher.calls[0].program.toStdString(), At("Tavrel").toStdString());
  // One argument joined with commas, not several arguments.
  EXPECT_EQ(launcher.calls[0].arguments, QStringList{At("~T012345.txt") + u',' + At("A123.R01") + QStringLiteral(",123")});
  EXPECT_EQ(launcher.calls[1].program, program.filePath("Tallisk"));
  EXPECT_EQ(launcher.calls[1].arguments, QStringList{At("~T012345.txt") + u',' + work.path() + QStringLiteral("/Tavrel")});
  EXPECT_TRUE(log.errors.filter(QStringLiteral("正在返回打字的程式>")).size() == 2);
}

// Printing before scoring prompts with the answer file's name. After scoring, one document with
// the report lines is sent and ended once. A printer failure prompts with text 13962 and logs an
// internal error.
TEST_F(ScorerRun, PrintSendsTheReportLineByLineAndReportsPrinterErrors) {
  WriteLines(At("T01.txt"), {QStringLiteral("abc")});
  ASSERT_TRUE(xZet_LoadData(WriteRecord({QStringLiteral("abc")})).ok);
  // No report has been written yet, so the prompt names the answer file that is missing.
  Test_Print();  // no report yet
  ASSERT_EQ(prompt.calls.size(), 1);
  EXPECT_TRUE(prompt.calls[0].text.contains(At("A123.T01")));
  ProcessScoring();
  Test_Print();
  ASSERT_EQ(printer.docs.size(), 1);
  EXPECT_EQ(printer.docs[0], CurrentRun()->reportLines());
  EXPECT_EQ(printer.ended, 1);
  texts[13962] = QStringLiteral("印表機錯誤");
  // Reinstalled so the settings source returns the new text for id 13962.
  settings.score.text = [this](int id) { return texts.value(id); };
  common::SystemIniValue(13962, QStringLiteral("印表機錯誤"));
  // The fake printer fails on the second line of the document.
  printer.failAtLine = 2;
  Test_Print();
  EXPECT_EQ(prompt.calls.last().text, QStringLiteral("印表機錯誤"));
  EXPECT_TRUE(log.errors.last().startsWith(QStringLiteral("內部錯誤發生於檔案 Test_Print 的 >482")));
}

// Record list entries are test file name, candidate name, birth date, ID, test number and record
// name, joined with '-'. Only header keys count, and an entry is made for each record file
// matching the pattern.
TEST_F(ScorerRun, RecordListSummarisesHeadersOnly) {
  common::SystemIniValue(13901, QStringLiteral("測驗檔名"));
  common::SystemIniValue(13904, QStringLiteral("檢定姓名"));
  common::SystemIniValue(13905, QStringLiteral("檢定生日"));
  common::SystemIniValue(13906, QStringLiteral("身分證號"));
  common::SystemIniValue(13911, QStringLiteral("測驗次數"));
  // A name key after the typed text is not header, so the entry keeps the header's name.
  WriteRecord({QStringLiteral("abc"), QStringLiteral("[檢定姓名]=typed")}, {}, "~T000001.txt");
  // A record with only a test file path and a padded test number. Its entry shows the bare file
  // name, four empty fields and the number 2. The ".TXT" extension matches the lower-case pattern.
  WriteLines(At("~T000002.TXT"), {QStringLiteral("[測驗檔名]=C:\\T\\T02.txt"), QStringLiteral("[測驗次數]=02")});
  const QStringList entries = ScanTestRecordFiles(work.path() + QStringLiteral("/~T*.txt"));
  ASSERT_EQ(entries.size(), 2);
  EXPECT_EQ(entries[0], QStringLiteral("T01.txt-王小明-1990/5/3-A123456789-1-~T000001.txt"));
  EXPECT_EQ(entries[1], QStringLiteral("T02.txt----2-~T000002.TXT"));
  EXPECT_TRUE(ScanTestRecordFiles(work.path() + QStringLiteral("/~Q*.txt")).isEmpty());
}

// CopyTestRecordFiles with no removable drive asks Retry or Cancel: Cancel returns 0. Retry with a
// drive present on the second look returns 1.
TEST_F(ScorerRun, CopyToARemovableDriveOrCancel) {
  WriteLines(At("T01.txt"), CheckText());
  ASSERT_TRUE(xZet_LoadData(WriteRecord(CheckTyped())).ok);
  settings.writeFiles = true;
  ProcessScoring();
  seams.Set(SetDriveSource, [] { return QStringList(); });
  prompt.answers = {plat::Answer::Cancel};
  // Cancel on the first prompt ends the copy with 0.
  EXPECT_EQ(CopyTestRecordFiles(), 0);
  EXPECT_EQ(prompt.calls.last().buttons, plat::Buttons::RetryCancel);

  QTemporaryDir stick;
  int asked = 0;
  // The drive source reports nothing on the first call and the stick folder after that, so the
  // single Retry finds it.
  seams.Set(SetDriveSource, [&] { return asked++ == 0 ? QStringList() : QStringList{stick.path()}; });
  prompt.answers = {plat::Answer::Retry};
  EXPECT_EQ(CopyTestRecordFiles(), 1);
  for (const char* name : {"A123.T01", "A123.E01", "A123.R01", "A123_03050101.Sco"})
    EXPECT_EQ(QFileInfo::exists(QDir(stick.path()).filePath(QString::fromLatin1(name))),
              QFileInfo::exists(At(QString::fromLatin1(name))))
        << name;
  EXPECT_TRUE(QFileInfo::exists(QDir(stick.path()).filePath("A123.R01")));
  EXPECT_FALSE(QFileInfo::exists(QDir(stick.path()).filePath("Err")));
  // An empty string from CheckDriveWritable means drive 1 can be written.
  EXPECT_EQ(CheckDriveWritable(1), QString());
}

// Replaces the third character from the end, which turns an answer name into a marked-lines or
// score name. Names shorter than three characters come back unchanged.
TEST(RunFiles, CopyAndScoreNamesChangeTheThirdCharacterFromTheEnd) {
  EXPECT_EQ(WithThirdFromEnd(QStringLiteral("D:\\X\\K01.T05"), u'E'), QStringLiteral("D:\\X\\K01.E05"));
  EXPECT_EQ(WithThirdFromEnd(QStringLiteral("/d/111.S01"), u'R'), QStringLiteral("/d/111.R01"));
  EXPECT_EQ(WithThirdFromEnd(QStringLiteral("ab"), u'R'), QStringLiteral("ab"));
}

// Each errno maps to a fixed runtime file-error number. EACCES and EROFS share one number.
TEST(RuntimeFileError, ErrnoValuesMapToTheRuntimeNumbers) {
  EXPECT_EQ(RuntimeFileError(ENOSPC), 61);
  EXPECT_EQ(RuntimeFileError(ENODEV), 68);
  EXPECT_EQ(RuntimeFileError(EACCES), 70);
  EXPECT_EQ(RuntimeFileError(EROFS), 70);
  EXPECT_EQ(RuntimeFileError(ENOMEDIUM), 71);
  EXPECT_EQ(RuntimeFileError(ENOENT), 53);
  EXPECT_EQ(RuntimeFileError(EIO), 75);
}

namespace {

// True when any line contains `part` as a substring, so messages can be matched without their
// trailing details.
bool Logged(const QStringList& lines, const QString& part) {
  for (const QString& l : lines)
    if (l.contains(part)) return true;
  return false;
}

}  // namespace

namespace {
int NoLocks(int, int) {
  errno = ENOLCK;
  return -1;
}
}  // namespace

// The data folder on a mount without a lock service: the score record is
// written all the same, and the log says it went without the lock.
TEST_F(ScorerRun, WithoutLocksTheScoreRecordIsWrittenAndTheLogSaysSo) {
  // One wrong character, so there are results to write.
  WriteLines(At("T01.txt"), {QStringLiteral("ABCDEFGHIJ")});
  ASSERT_TRUE(xZet_LoadData(WriteRecord({QStringLiteral("ABCDXFGHIJ")})).ok);
  // Installed through the seams after loading, so only the writes in ProcessScoring meet the
  // failing lock.
  seams.Set(plat::SetFlockFunction, &NoLocks);
  const ProcessOutcome out = ProcessScoring();
  // Restored at once so the assertions below read the score file with normal locking.
  plat::SetFlockFunction(nullptr);
  EXPECT_TRUE(out.ok) << out.failures.join(u'\n').toStdString();
  QList<ScoreRecord> records;
  ASSERT_TRUE(ReadScoreRecordFile(At("A123.R01"), records));
  EXPECT_EQ(records.size(), 1);
  EXPECT_TRUE(Logged(log.errors, QStringLiteral("成績檔無法上鎖,不加鎖寫入>") + At("A123.R01")))
      << log.errors.join(u'\n').toStdString();
  EXPECT_FALSE(Logged(log.errors, QStringLiteral("無法寫入成績檔")));
}

// Another account's ~TEMP.Dat that this run can neither remove nor replace
// (here: on a read-only tmpfs) is never copied as this candidate's marks.
TEST_F(ScorerRun, AWorkFileThatCouldNotBeWrittenIsNeverCopiedAsTheMarks) {
  // FullDisk supplies a mounted file system of its own, which here is made read-only rather than
  // filled.
  testing_support::FullDisk tmp;
  ASSERT_TRUE(tmp.Ok());
  // Without a mount of its own, the read-only state cannot be made, so the test is skipped.
  if (!tmp.Mounted()) GTEST_SKIP() << "needs a read-only file system of its own (tmpfs, as root)";
  qputenv("TMP", tmp.Path().toLocal8Bit());
  // Written before the mount turns read-only, so this run can neither replace nor delete the marks
  // file.
  WriteLines(MarkedLinesWorkFile(), {QStringLiteral("another run's marks")});
  ASSERT_TRUE(tmp.MakeReadOnly());
  WriteLines(At("T01.txt"), {QStringLiteral("ABCDEFGHIJ")});
  ASSERT_TRUE(xZet_LoadData(WriteRecord({QStringLiteral("ABCDXFGHIJ")})).ok);
  const ProcessOutcome out = ProcessScoring();
  EXPECT_FALSE(out.ok);
  EXPECT_FALSE(QFileInfo::exists(At("A123.E01")));
  ASSERT_FALSE(out.failures.isEmpty());
  // The file and the reason the system gave, in words a desk reads.
  EXPECT_TRUE(Logged(out.failures, MarkedLinesWorkFile() + u' ' + plat::systemReason(EROFS)))
      << out.failures.join(u'\n').toStdString();
  EXPECT_TRUE(Logged(log.errors, QStringLiteral("ProcessScoring 未能寫入>") + MarkedLinesWorkFile()));
  EXPECT_FALSE(Logged(log.errors, QStringLiteral("成績出來正常")));
}

// The exam room's shared temporary folder (1777): links another account
// planted at the work files' names, to two files of the candidate's, are
// never written through, each is told, and the score is written all the
// same; without links the folder serves.
TEST_F(ScorerRun, LinksPlantedAtTheWorkFilesAreNeverWrittenThrough) {
  // Sticky, world-writable temporary folder, as a shared room folder would be.
  ASSERT_EQ(::chmod(QFile::encodeName(temp.path()).constData(), 01777), 0);
  const QString essay = At("essay.txt"), notes = At("notes.txt");
  WriteLines(At("T01.txt"), {QStringLiteral("ABCDEFGHIJ")});
  // With links planted, both work files must fail and no marks copy is made. Without links the
  // same run succeeds.
  for (bool planted : {true, false}) {
    SCOPED_TRACE(planted ? "links planted" : "no links");
    WriteLines(essay, {QStringLiteral("mine")});
    WriteLines(notes, {QStringLiteral("mine too")});
    // Clears the previous pass's marks copy so its existence reflects this pass only.
    QFile::remove(At("A123.E01"));
    log.errors.clear();
    if (planted) {
      // Links at the report and marks work file names point to the candidate's own files.
      ASSERT_EQ(::symlink(QFile::encodeName(essay).constData(), QFile::encodeName(ReportWorkFile()).constData()), 0);
      ASSERT_EQ(::symlink(QFile::encodeName(notes).constData(), QFile::encodeName(MarkedLinesWorkFile()).constData()),
                0);
    }
    ASSERT_TRUE(xZet_LoadData(WriteRecord({QStringLiteral("ABCDXFGHIJ")})).ok);
    const ProcessOutcome out = ProcessScoring();
    QByteArray bytes;
    // writeTextLines ends each line with CRLF, so unchanged files read back with "\r\n".
    EXPECT_TRUE(plat::readAllBytes(essay, bytes) && bytes == "mine\r\n") << bytes.toStdString();
    EXPECT_TRUE(plat::readAllBytes(notes, bytes) && bytes == "mine too\r\n") << bytes.toStdString();
    QList<ScoreRecord> records;
    ASSERT_TRUE(ReadScoreRecordFile(At("A123.R01"), records));
    EXPECT_EQ(records.size(), 1);
    // A planted link makes the outcome fail; the score record is still written either way.
    EXPECT_EQ(out.ok, !planted) << out.failures.join(u'\n').toStdString();
    EXPECT_EQ(Logged(log.errors, QStringLiteral("ComputeScore cannot write ") + ReportWorkFile()), planted)
        << log.errors.join(u'\n').toStdString();
    EXPECT_EQ(Logged(log.errors, QStringLiteral("ProcessScoring 未能寫入>") + MarkedLinesWorkFile()), planted);
    // The copy of the marks is made only from marks this run wrote.
    EXPECT_EQ(QFileInfo::exists(At("A123.E01")), !planted);
    // Removes the marks work file or link so the next pass starts without it.
    QFile::remove(MarkedLinesWorkFile());
  }
}

// Without TMP and TMPDIR, a "Tavrel-<uid>" folder another account made
// first (here the test's own folder given to nobody) takes no work file.
TEST_F(ScorerRun, AnotherAccountsOwnFolderTakesNoWorkFile) {
  // chown to another account needs root.
  if (::geteuid() != 0) GTEST_SKIP() << "gives a folder to another account: needs root";
  qunsetenv("TMP");
  qunsetenv("TMPDIR");
  plat::SetSystemTempFolder(work.path());
  // With TMP and TMPDIR unset, the work folder is a per-user folder under the system temp folder,
  // named with the user id.
  const QString own = work.filePath(QStringLiteral("Tavrel-%1").arg(::geteuid()));
  ASSERT_EQ(::mkdir(QFile::encodeName(own).constData(), 0700), 0);
  // The folder is handed to the nobody account, so it is not owned by this user.
  ASSERT_EQ(::chown(QFile::encodeName(own).constData(), 65534, 65534), 0);
  ASSERT_EQ(plat::TempFolder(), own);
  WriteLines(At("T01.txt"), {QStringLiteral("ABCDEFGHIJ")});
  ASSERT_TRUE(xZet_LoadData(WriteRecord({QStringLiteral("ABCDXFGHIJ")})).ok);
  const ProcessOutcome out = ProcessScoring();
  EXPECT_FALSE(out.ok);
  EXPECT_TRUE(QDir(own).isEmpty());
  EXPECT_FALSE(QFileInfo::exists(At("A123.E01")));
  EXPECT_TRUE(Logged(out.failures, MarkedLinesWorkFile() + QStringLiteral(" 暫存資料夾不是本帳號專用的")))
      << out.failures.join(u'\n').toStdString();
  EXPECT_TRUE(Logged(log.errors, QStringLiteral("ComputeScore cannot write ") + ReportWorkFile()));
  // The score itself goes to the data folder as ever.
  QList<ScoreRecord> records;
  ASSERT_TRUE(ReadScoreRecordFile(At("A123.R01"), records));
  EXPECT_EQ(records.size(), 1);
}

// The data folder on a full disk: the report, the score record and the
// result line each fail with the system's reason, the earlier files stay
// as they were, and the log never says the scores came out.
TEST_F(ScorerRun, AFullDataFolderKeepsTheEarlierFilesAndNamesEachFailure) {
  // FullDisk gives a small file system that can be filled, so each write of the run meets ENOSPC.
  testing_support::FullDisk disk;
  ASSERT_TRUE(disk.Ok());
  SCOPED_TRACE(disk.Kind().toStdString());
  const QString answer = disk.Path() + QStringLiteral("/A123.T02");
  const QString score = disk.Path() + QStringLiteral("/A123.R01");
  const QString result = disk.Path() + QStringLiteral("/A123_03050202.Sco");
  // Sixteen records fill the score file's page: the next one needs a new one.
  const QByteArray records(16 * 252, 'r');
  // The earlier answer, score and result files are written before the disk is filled, so their
  // contents can be checked unchanged.
  ASSERT_TRUE(plat::writeBytesAtomic(score, records));
  ASSERT_TRUE(plat::writeBytesAtomic(result, "earlier line\r\n"));
  ASSERT_TRUE(plat::writeBytesAtomic(answer, "earlier report\r\n"));
  // From here on, writes on this file system fail with ENOSPC.
  ASSERT_TRUE(disk.Fill());
  WriteLines(At("T01.txt"), {QStringLiteral("abc")});
  ASSERT_TRUE(xZet_LoadData(WriteRecord({QStringLiteral("abc")},
                                        {QStringLiteral("[答案檔案]=") + answer, QStringLiteral("[成績檔案]=") + score,
                                         QStringLiteral("[測驗次數]=2")},
                                        "~T012345.txt", false))
                  .ok);
  const ProcessOutcome out = ProcessScoring();
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(ScoreState(), 99);  // the results stand on the sheet
  const QString full = plat::systemReason(ENOSPC);
  for (const QString& file : {answer, score, result})
    EXPECT_TRUE(Logged(out.failures, file)) << file.toStdString() << "\n" << out.failures.join(u'\n').toStdString();
  EXPECT_TRUE(Logged(out.failures, full));
  QByteArray bytes;
  ASSERT_TRUE(plat::readAllBytes(answer, bytes));
  EXPECT_EQ(bytes, QByteArray("earlier report\r\n"));
  ASSERT_TRUE(plat::readAllBytes(result, bytes));
  EXPECT_EQ(bytes, QByteArray("earlier line\r\n"));
  ASSERT_TRUE(plat::readAllBytes(score, bytes));
  // A partial record left by the failed append would not count as whole. The sixteen earlier
  // records must be intact byte for byte.
  EXPECT_EQ(WholeRecordCount(bytes.size()), 16);
  EXPECT_EQ(bytes.left(16 * 252), records);
  EXPECT_TRUE(Logged(log.errors, QStringLiteral("ProcessScoring 未能寫入>") + score));
  EXPECT_FALSE(Logged(log.errors, QStringLiteral("成績出來正常")));
}

// What a full disk left before writes were checked: a record of 0 bytes.
TEST_F(ScorerRun, AnEmptyRecordIsNamedAndNotScored) {
  // A zero-byte record: the load fails, names the record as the missing file, prompts that it has
  // no test file name, and logs the record path.
  const QString rec = At("~T045310.txt");
  ASSERT_TRUE(plat::writeBytesAtomic(rec, QByteArray()));
  const LoadOutcome out = xZet_LoadData(rec);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.missingFile, rec);
  ASSERT_EQ(prompt.calls.size(), 1);
  EXPECT_TRUE(prompt.calls[0].text.contains(QStringLiteral("測驗記錄 ") + rec + QStringLiteral(" 沒有測驗檔名")))
      << prompt.calls[0].text.toStdString();
  EXPECT_TRUE(Logged(log.errors, rec));
}
