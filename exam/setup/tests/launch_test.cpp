// The start button: every check with its message, the record and result
// names, the test text and the hand-over to the test run.
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRadioButton>

#include "common/filenames.h"
#include "platform/gui/x11window.h"
#include "exam/run/forms/countdown.h"
#include "net/forms/frmdownload3.h"
#include "exam/run/forms/processing.h"
#include "exam/run/forms/testscreen.h"
#include "exam/setup/advanced.h"
#include "exam/setup/downloadlink.h"
#include "exam/setup/smallwindows.h"
#include "exam/setup/tests/setup_fixture.h"
#include "testsupport/core/seams.h"

namespace setuptest {
namespace {

using setup::輸入資料表面;

class LaunchTest : public SetupTest {
 protected:
  // The shipped settings check the particulars and ask for a confirmation;
  // each of those is switched on by the test about it.
  void SetUp() override {
    SetupTest::SetUp();
    ChecksOff();
  }
  void ChecksOff() {
    // Setting 901 is the name length, 902 the identity length, 917 the identity check, 932 the
    // required birthday and 933 the confirmation, as the tests that turn each one on show.
    for (int n : {901, 902, 917, 932, 933}) Set(n, "0");
  }
  bool HandedOver() const {
    // A hand-over means a test screen form that exists and is shown; a refused start leaves
    // neither true.
    return plat::forms::exists<run::正式測驗>() && plat::forms::get<run::正式測驗>().isVisible();
  }
  run::處理下& Processing() { return plat::forms::get<run::處理下>(); }
  // Only the time of day matters to the record names and the midnight checks: 09:00:00 gives the
  // second count 32400 that appears in ~T032400.
  void At(int h, int m, int s) { sched.Clock().Set(QDateTime(QDate(2026, 3, 5), QTime(h, m, s))); }
  // The start was refused with this text, and the screen is usable.
  void ExpectRefused(輸入資料表面& s, const QString& text) {
    // A refusal leaves the screen shown and enabled, so the candidate can correct the field and
    // press Start again.
    EXPECT_EQ(LastMessage(), text);
    EXPECT_FALSE(HandedOver());
    EXPECT_TRUE(s.isVisible());
    EXPECT_TRUE(s.isEnabled());
  }
};

TEST_F(LaunchTest, TheSampleTestStartsOnTheTestScreen) {
  auto& s = Screen();
  // Start with the fixture's own particulars and sample test: nothing is asked and no message is
  // shown.
  s.Command1_Click();
  EXPECT_TRUE(prompt.calls.isEmpty()) << LastMessage().toStdString();
  ASSERT_TRUE(HandedOver());
  EXPECT_FALSE(s.isVisible());
  EXPECT_FALSE(s.isEnabled());
  // With these settings no countdown window comes between Start and the test.
  EXPECT_FALSE(plat::forms::exists<run::FrmToWait>() && plat::forms::get<run::FrmToWait>().isVisible());
  // 09:00:00 is 32400 s; the shipped settings scramble the record (".ttt").
  EXPECT_EQ(Processing().Text1->text(), root + "tmp/~T032400.ttt");
  // The result name is the identity number with the first number of its series, S01 here.
  EXPECT_EQ(Processing().Text2->text(), root + "A123456789.S01");
  EXPECT_FALSE(Processing().Timer1->Enabled());
  rec::TestRecordModule& m = rec::testRecordModule();
  EXPECT_EQ(m.TestFilePath, root + "Data/T0001.txt");
  EXPECT_EQ(m.lines.ParagraphCount, 3);
  // The test text has three paragraphs, and each paragraph's audio file is named after the test
  // file with a two-digit paragraph number.
  EXPECT_EQ(m.ParagraphAudioFile(1), root + "Data/T0001-01.wma");
  // Start stores the layout value; with the fixture's choices it is 1.
  EXPECT_EQ(common::Setting208.get(), 1);
  // These copied values, not the controls, carry the particulars, the minutes and the chosen test
  // to the run.
  const rec::SetupValues& v = run::SetupScreenValues();
  EXPECT_EQ(v.name, "王小明");
  EXPECT_EQ(v.minutes, "10");
  EXPECT_EQ(v.label7, "T0001.txt");
  EXPECT_TRUE(v.option1);
}

TEST_F(LaunchTest, RecordExtensionAndResultNameBySettings) {
  struct Case {
    int s181, s905;
    QString name, identity;
    QString record, result;
  } const cases[] = {
      {1, 2, "王小明", "A123456789", "tmp/~T032400.txt", "A123456789.S01"},
      {2, 2, "王小明", "A123456789", "tmp/~T032400.ttt", "A123456789.S01"},
      {3, 2, "王小明", "A123456789", "tmp/~T032400.ttt", "A123456789.S01"},
      {0, 2, "王小明", "", "tmp/~T032400.txt", "T0001.S01"},
      {0, 1, "王小明", "", "tmp/~T032400.txt", "王小明.S01"},
      {0, 0, "王小明", "A1", "tmp/~T032400.txt", "T0001.S01"},
      {0, 1, "../../etc/x", "", "tmp/~T032400.txt", "_.._etc_x.S01"},
  };
  // Setting 181 picks the record's extension: 0 and 1 give .txt, 2 and 3 give .ttt. Setting 905
  // picks the result's base: 2 the identity, or the test file's name when the identity is empty; 1
  // the name; 0 the test file's name even when an identity is given.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result.toStdString());
    // Each case starts from empty settings, so the checks are switched off again and only 181 and
    // 905 differ.
    settings.clear();
    ChecksOff();
    Set(181, QString::number(c.s181));
    Set(905, QString::number(c.s905));
    auto& s = Screen();
    s.Text1->setText(c.name);
    s.Text2->setText(c.identity);
    s.Command1_Click();
    ASSERT_TRUE(HandedOver()) << LastMessage().toStdString();
    EXPECT_EQ(Processing().Text1->text(), root + c.record);
    const QString result = Processing().Text2->text();
    // Whatever the name holds, the result file stays directly in the root folder; the last case's
    // name with path separators loses its slashes.
    EXPECT_TRUE(result.startsWith(root)) << result.toStdString();
    EXPECT_FALSE(result.mid(root.size()).contains(u'/')) << result.toStdString();
    // Destroying every form lets the next case load a fresh screen from its own settings.
    plat::FormRegistry::DestroyAll();
    QFile::remove(root + c.record);  // held by the run this case started
  }
}

TEST_F(LaunchTest, EachCheckRefusesWithItsMessage) {
  struct Case {
    const char* what;
    std::function<void(QStringList&)> settings;
    std::function<void(輸入資料表面&)> fields;
    int text;
  };
  const QList<Case> cases = {
      {"folder ticked, none assigned", nullptr, [](輸入資料表面& s) { s.SetCheckValue(s.Check1, true); }, 10150},
      {"host ticked, none assigned", nullptr, [](輸入資料表面& s) { s.SetCheckValue(s.Check2, true); }, 10151},
      {"host of blanks", [](QStringList& lines) { lines << "293,=[   ]"; },
       [](輸入資料表面& s) { s.SetCheckValue(s.Check2, true); }, 10151},
      {"year 0", nullptr, [](輸入資料表面& s) { s.Text6A->setText("0"); }, 10152},
      {"year pasted as text", nullptr, [](輸入資料表面& s) { s.Text6A->setText("abc"); }, 10152},
      {"year pasted negative", nullptr, [](輸入資料表面& s) { s.Text6A->setText("-1"); }, 10152},
      {"month 0", nullptr, [](輸入資料表面& s) { s.Text6B->setText("0"); }, 10153},
      {"month 13", nullptr, [](輸入資料表面& s) { s.Text6B->setText("13"); }, 10153},
      {"day 32", nullptr, [](輸入資料表面& s) { s.Text6C->setText("32"); }, 10154},
      {"name too short", [](QStringList& lines) { lines << "901,=3"; },
       [](輸入資料表面& s) { s.Text1->setText("王小"); }, 10157},
      {"identity too short", [](QStringList& lines) { lines << "902,=10"; },
       [](輸入資料表面& s) { s.Text2->setText("A12345678"); }, 10158},
      {"birthday required", [](QStringList& lines) { lines << "932,=1"; },
       [](輸入資料表面& s) { s.Text6C->clear(); }, 10159},
      {"no test named", nullptr, [](輸入資料表面& s) { s.Text3->clear(); }, 10169},
      {"test missing", nullptr, [](輸入資料表面& s) { s.Text3->setText("Data/T0002.txt"); }, 10170},
      {"a pattern is no file", nullptr, [](輸入資料表面& s) { s.Text3->setText("Data/T*.txt"); }, 10170},
      {"a folder is no file", nullptr, [](輸入資料表面& s) { s.Text3->setText("Data/"); }, 10170},
  };
  // A case may add setting lines in the form number, then ",=", then the value. It then changes
  // fields of the freshly loaded screen; values set from code bypass the typing filter, so text,
  // negative and zero years must still be caught at Start.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settings.clear();
    prompt.calls.clear();
    if (c.settings) c.settings(settings);
    auto& s = Screen();
    if (c.fields) c.fields(s);
    s.Command1_Click();
    ExpectRefused(s, T(c.text));
    // Every refusal carries the same title, text 14001, whatever check made it.
    EXPECT_EQ(prompt.calls.last().title, T(14001));
    plat::FormRegistry::DestroyAll();
  }
}

TEST_F(LaunchTest, FolderAndHostTickedTogetherAreBothCheckedFolderFirst) {
  // Setting 908 at 6 ticks both the folder box and the host box at load.
  Set(908, "6");
  auto& s = Screen();
  ASSERT_TRUE(s.Check1->isChecked() && s.Check2->isChecked());
  s.Command1_Click();
  // With nothing assigned, the folder's message comes first, though the host is unassigned too.
  ExpectRefused(s, T(10150));
  QDir().mkpath(root + "scores");
  common::AssignedPath.set(root + "scores");
  prompt.calls.clear();
  s.Command1_Click();
  // With a folder assigned, Start gets as far as the host check and fails there, after the probe
  // was already written.
  ExpectRefused(s, T(10151));
  EXPECT_TRUE(QFileInfo(root + "scores/TESTSCORE.TXT").isFile());  // the folder passed first
  // With a host assigned as well, both checks pass.
  common::AssignedHost.set("127.0.0.1");
  prompt.calls.clear();
  s.Command1_Click();
  EXPECT_TRUE(HandedOver()) << LastMessage().toStdString();
}

TEST_F(LaunchTest, EmptyBirthdayBoxesPassUnlessRequired) {
  auto& s = Screen();
  // All three birthday boxes are empty, and 932 is off, so no birthday is asked for.
  for (QLineEdit* e : {s.Text6A, s.Text6B, s.Text6C}) e->clear();
  s.Command1_Click();
  EXPECT_TRUE(HandedOver()) << LastMessage().toStdString();
  EXPECT_TRUE(prompt.calls.isEmpty());
}

TEST_F(LaunchTest, RowsTheLayoutHidesAreNotAskedFor) {
  // Name and birthday rows hidden, lengths and the birthday still configured.
  Set(915, "31241001");
  Set(901, "3");
  Set(932, "1");
  auto& s = Screen();
  // Both rows are emptied although 901 asks for three characters and 932 for a birthday.
  s.Text1->clear();
  s.Text6A->clear();
  s.Command1_Click();
  EXPECT_TRUE(HandedOver()) << LastMessage().toStdString();
}

TEST_F(LaunchTest, TheTestTimeMustBeWholeMinutes) {
  auto& s = Screen();
  // A unit or a fraction would pass a reading of the leading number only,
  // and the test screen would then run another length.
  for (const char* bad : {"", "abc", "0", "3x", "5分", "1.5", "1441"}) {
    SCOPED_TRACE(bad);
    prompt.calls.clear();
    s.Text4->setText(QString::fromUtf8(bad));
    s.Command1_Click();
    // Each refusal's text is the time box's own tooltip.
    ExpectRefused(s, s.Text4->toolTip());
  }
  // Blanks around a whole number are allowed: 3 minutes gives a duration of 180 seconds.
  s.Text4->setText(" 3 ");
  s.Command1_Click();
  ASSERT_TRUE(HandedOver()) << LastMessage().toStdString();
  EXPECT_FLOAT_EQ(plat::forms::get<run::正式測驗>().Duration, 180.0f);
}

TEST_F(LaunchTest, ATestThatWouldRunPastMidnightIsRefused) {
  auto& s = Screen();
  s.Text4->setText("120");
  // At 22:00:00 there are 7200 seconds to midnight, exactly the 120-minute test, and the start is
  // refused; the message carries the test's 7200 seconds.
  At(22, 0, 0);
  s.Command1_Click();
  ExpectRefused(s, T(10160) + "7200" + T(10161));
  // At 21:59:49 there are 7211 seconds left, eleven more than the test needs, and the test starts.
  At(21, 59, 49);
  prompt.calls.clear();
  s.Command1_Click();
  EXPECT_TRUE(HandedOver()) << LastMessage().toStdString();
}

TEST_F(LaunchTest, NoResultNameNoStart) {
  // Every number of the series is taken, and the candidate will not have
  // the first overwritten.
  ASSERT_TRUE(plat::writeBytesAtomic(root + "A123456789.S99", "x"));
  auto& s = Screen();
  s.Command1_Click();
  ExpectRefused(s, T(10171));
  EXPECT_TRUE(Processing().Text2->text().isEmpty());
  // The record's name, held before, is given back.
  EXPECT_EQ(Processing().Text1->text(), root + "tmp/~T032400.ttt");
  // The given-back name has no file behind it, though the record box still shows it.
  EXPECT_FALSE(QFileInfo::exists(root + "tmp/~T032400.ttt"));
}

// Every record name of the next seconds is taken in the temporary folder
// (left there by other accounts): the start is refused as for a result
// name, and no result name is held for it.
TEST_F(LaunchTest, NoRecordNameNoStart) {
  // Folders ~T032400 to ~T032409 take the ten record names from 09:00:00 on.
  for (int i = 0; i < 10; ++i)
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("tmp/~T%1.ttt").arg(32400 + i, 6, 10, QLatin1Char('0'))));
  auto& s = Screen();
  s.Command1_Click();
  ExpectRefused(s, T(10171));
  EXPECT_TRUE(Processing().Text1->text().isEmpty());
  // No result file is made when no record name was found.
  EXPECT_FALSE(QFileInfo::exists(root + "A123456789.S01"));
  // One name free again: the start goes on under it.
  ASSERT_TRUE(QDir().rmdir(root + "tmp/~T032405.ttt"));
  prompt.calls.clear();
  s.Command1_Click();
  ASSERT_TRUE(HandedOver()) << LastMessage().toStdString();
  EXPECT_EQ(Processing().Text1->text(), root + "tmp/~T032405.ttt");
}

TEST_F(LaunchTest, AFolderTheRunCannotUseIsSaidAtStartUpAndNoTestStarts) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    QString folder;  // as the message names it
    QString fault;
  };
  const QList<Case> cases = {
      {"data folder that cannot be made",
       [this] {
         // A plain file named blocked stands where the data folder's parent would be, so
         // blocked/scores can never be made.
         ASSERT_TRUE(plat::writeBytesAtomic(root + "blocked", "x"));
         Set(202, root + "blocked/scores");
       },
       "成績資料夾:" + root + "blocked/scores", "不存在"},
      {"temporary folder missing", [this] { qputenv("TMP", (root + "gone").toLocal8Bit()); },
       "暫存資料夾:" + root + "gone", "不存在"},
      {"temporary folder that takes no file", [] { qputenv("TMP", "/proc"); }, "暫存資料夾:/proc",
       "無法"},
      {"temporary folder the record cannot name",
       [this] {
         // No record can be named under this folder; the message gives CP950 as the fault.
         ASSERT_TRUE(QDir().mkpath(root + "张"));
         qputenv("TMP", (root + "张").toUtf8());
       },
       "暫存資料夾:" + root + "张", "CP950"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settings.clear();
    prompt.calls.clear();
    // TMP is reset to a usable folder before each case, so only the case's own arrangement is at
    // fault.
    qputenv("TMP", (root + "tmp").toLocal8Bit());
    c.arrange();
    auto& s = Screen();
    // Loading the screen gives exactly one exclamation message naming the folder and its fault.
    ASSERT_EQ(prompt.calls.size(), 1);
    EXPECT_TRUE(prompt.calls[0].text.contains(c.folder)) << prompt.calls[0].text.toStdString();
    EXPECT_TRUE(prompt.calls[0].text.contains(c.fault)) << prompt.calls[0].text.toStdString();
    EXPECT_EQ(prompt.calls[0].icon, plat::Icon::Exclamation);
    s.Command1_Click();
    ASSERT_EQ(prompt.calls.size(), 2);
    // Start repeats the load's message word for word and does not hand over.
    EXPECT_EQ(prompt.calls[1].text, prompt.calls[0].text);
    EXPECT_FALSE(HandedOver());
    EXPECT_TRUE(s.isEnabled());
    plat::FormRegistry::DestroyAll();
  }
}

// A Wayland desktop with no X server to go through: the candidate is told
// at start-up, Start says it again and no test begins; on X11 the same
// screen starts the test.
TEST_F(LaunchTest, WithoutAnXDisplayItIsSaidAtStartUpAndNoTestStarts) {
  // The seam makes the X display count as out of reach, as on a Wayland desktop without an X
  // server.
  seams.Set(plat::x11::SetOutOfReachForTests, true);
  auto& s = Screen();
  ASSERT_EQ(prompt.calls.size(), 1);
  EXPECT_TRUE(prompt.calls[0].text.contains("Wayland")) << prompt.calls[0].text.toStdString();
  EXPECT_TRUE(prompt.calls[0].text.contains("不能開始測驗")) << prompt.calls[0].text.toStdString();
  EXPECT_EQ(prompt.calls[0].icon, plat::Icon::Exclamation);
  s.Command1_Click();
  ASSERT_EQ(prompt.calls.size(), 2);
  EXPECT_EQ(prompt.calls[1].text, prompt.calls[0].text);
  EXPECT_FALSE(HandedOver());
  EXPECT_TRUE(s.isVisible());
  EXPECT_TRUE(s.isEnabled());
  // Clearing the seam with nullopt restores the real check; the same screen then starts with no
  // further message.
  plat::x11::SetOutOfReachForTests(std::nullopt);
  s.Command1_Click();
  EXPECT_EQ(prompt.calls.size(), 2) << LastMessage().toStdString();
  EXPECT_TRUE(HandedOver());
}

TEST_F(LaunchTest, IdentityNumberCheck) {
  // Setting 917 turns on the identity check; the lower-case letter is typed on purpose.
  Set(917, "1");
  auto& s = Screen();
  s.Text2->setText("a123456788");
  prompt.answers = {plat::Answer::Cancel};
  s.Command1_Click();
  EXPECT_FALSE(HandedOver());
  ASSERT_EQ(prompt.calls.size(), 1);
  // The question joins a fixed first line with texts 10155 and 10156 and offers OK or Cancel.
  EXPECT_EQ(prompt.calls[0].text, "輸入身分證號錯誤，請再檢查。\n" + T(10155) + "\n" + T(10156));
  EXPECT_EQ(prompt.calls[0].buttons, plat::Buttons::OkCancel);
  EXPECT_EQ(prompt.calls[0].icon, plat::Icon::Question);
  // Even after Cancel the box keeps the upper-cased number.
  EXPECT_EQ(s.Text2->text(), "A123456788");
  // OK: the number as it is, upper-cased.
  prompt.answers = {plat::Answer::Ok};
  s.Command1_Click();
  EXPECT_TRUE(HandedOver());
  EXPECT_EQ(run::SetupScreenValues().identity, "A123456788");
  EXPECT_EQ(Processing().Text2->text(), root + "A123456788.S01");
}

TEST_F(LaunchTest, ALockedParticularTheLauncherDidNotGiveWholeOpensAndSaysSo) {
  using setup::Particular;
  struct Case {
    const char* what;
    const char* arguments;
    int setting;
    const char* value;
    Particular opened;
    int text;  // the check's own text, after the line naming the particular
  };
  const Case cases[] = {
      {"no birthday, birthday required", "王小明,A123456789,", 932, "1", Particular::Birthday, 10159},
      {"identity shorter than 902", "王小明,A12345,1990/5/3", 902, "10", Particular::Identity, 10158},
      {"no name, 901 = 1", ",A123456789,1990/5/3", 901, "1", Particular::Name, 10157},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settings.clear();
    ChecksOff();
    // Setting 197 locks the particulars to the argument, which gives name, identity and birthday
    // separated by commas.
    Set(197, "1");
    Set(c.setting, c.value);
    setup::SetProgramArguments({c.arguments});
    QFile::remove(root + "ZetError.Txt");
    prompt.calls.clear();
    prompt.answers = {plat::Answer::Cancel};  // the identity check's question
    auto& s = Screen();
    const std::pair<Particular, std::vector<QLineEdit*>> rows[] = {
        {Particular::Name, {s.Text1}},
        {Particular::Birthday, {s.Text6A, s.Text6B, s.Text6C}},
        {Particular::Identity, {s.Text2}},
    };
    // Only the particular that fails its check is opened: all its boxes, three for the birthday,
    // become enabled, and the others stay disabled.
    for (const auto& [p, boxes] : rows) {
      EXPECT_EQ(s.ParticularOpened(p), p == c.opened) << setup::ParticularName(p).toStdString();
      for (QLineEdit* e : boxes) EXPECT_EQ(e->isEnabled(), p == c.opened) << e->objectName().toStdString();
    }
    // One line for the exam room, naming the particular.
    QStringList report;
    plat::readTextLines(common::ErrorReportPath(), report);
    const QStringList lines = report.filter(QString("開放考生輸入>") + setup::ParticularName(c.opened));
    EXPECT_EQ(lines.size(), 1) << report.join(" | ").toStdString();
    // The whole load writes exactly one such line, the opened particular's.
    EXPECT_EQ(report.filter(QString("開放考生輸入>")).size(), 1);

    s.Command1_Click();
    EXPECT_FALSE(HandedOver());
    const QString message = LastMessage();
    // Start's refusal begins with the line saying the launcher did not give the particular, then
    // the check's own text, all of it encodable in CP950.
    EXPECT_TRUE(message.startsWith(setup::NotGivenLead(c.opened) + u'\n')) << message.toStdString();
    EXPECT_TRUE(message.contains(T(c.text))) << message.toStdString();
    EXPECT_TRUE(plat::fitsCp950(message));
    plat::FormRegistry::DestroyAll();
  }
}

// The check digit is a question at Start that OK goes past: the number the
// launcher gave stays locked, also through the question.
TEST_F(LaunchTest, ALockedIdentityFailingOnlyItsCheckDigitStaysLocked) {
  settings.clear();
  ChecksOff();
  Set(197, "1");
  Set(917, "1");
  // The number passes the length check and fails only the check digit, which is asked about only
  // at Start, so the lock keeps it.
  setup::SetProgramArguments({"王小明,A123456788,1990/5/3"});
  QFile::remove(root + "ZetError.Txt");
  auto& s = Screen();
  EXPECT_FALSE(s.ParticularOpened(setup::Particular::Identity));
  EXPECT_FALSE(s.Text2->isEnabled());
  QStringList report;
  plat::readTextLines(common::ErrorReportPath(), report);
  // No particular was opened, so no line is reported.
  EXPECT_TRUE(report.filter(QString("開放考生輸入>")).isEmpty()) << report.join(" | ").toStdString();

  prompt.calls.clear();
  prompt.answers = {plat::Answer::Cancel};
  s.Command1_Click();
  EXPECT_FALSE(HandedOver());
  ASSERT_FALSE(prompt.calls.isEmpty());
  EXPECT_TRUE(prompt.calls.last().text.contains(T(10155))) << LastMessage().toStdString();
  // Cancel leaves the box locked, still holding the launcher's number.
  EXPECT_FALSE(s.Text2->isEnabled());
  EXPECT_EQ(s.Text2->text(), "A123456788");

  prompt.answers = {plat::Answer::Ok};
  s.Command1_Click();
  EXPECT_TRUE(HandedOver()) << LastMessage().toStdString();
}

TEST_F(LaunchTest, LockedParticularsThatPassStayLockedAndStart) {
  // The shipped checks, all passed by what the launcher gave.
  settings.clear();
  // Only the confirmation is off; the other shipped checks stay on, and the particulars the
  // fixture gives pass them all.
  Set(933, "0");
  Set(197, "1");
  auto& s = Screen();
  for (QLineEdit* e : {s.Text1, s.Text2, s.Text6A, s.Text6B, s.Text6C}) EXPECT_FALSE(e->isEnabled());
  for (auto p : {setup::Particular::Name, setup::Particular::Birthday, setup::Particular::Identity})
    EXPECT_FALSE(s.ParticularOpened(p));
  s.Command1_Click();
  EXPECT_TRUE(HandedOver()) << LastMessage().toStdString();
}

TEST_F(LaunchTest, Setting902UpperCasesWithoutTheCheck) {
  // Setting 902 at 1 asks for at least one character and upper-cases the identity, without the
  // check-digit question.
  Set(902, "1");
  auto& s = Screen();
  s.Text2->setText("b123");
  s.Command1_Click();
  EXPECT_TRUE(HandedOver());
  EXPECT_EQ(s.Text2->text(), "B123");
  EXPECT_TRUE(prompt.calls.isEmpty());
}

TEST_F(LaunchTest, ConfirmationOfTheParticulars) {
  Set(933, "1");
  // Setting 918 holds two captions in brackets, split by |; the confirmation shows the second,
  // 學號:, on the identity line.
  Set(918, "[學號：|學號:]");
  auto& s = Screen();
  prompt.answers = {plat::Answer::Cancel};
  s.Command1_Click();
  EXPECT_FALSE(HandedOver());
  ASSERT_EQ(prompt.calls.size(), 1);
  EXPECT_EQ(prompt.calls[0].title, T(10168));
  // The lines are the lead text, the name, the zero-padded birthday, the identity and the test
  // file.
  EXPECT_EQ(prompt.calls[0].text, QStringList({T(10162), T(10163) + "王小明", T(10164) + "1990/05/03",
                                               "學號:A123456789", T(10167) + "T0001.txt"})
                                      .join("\n"));
  // The class line only when the box holds something.
  s.Text6->setText("三年甲班");
  prompt.calls.clear();
  prompt.answers = {plat::Answer::Ok};
  s.Command1_Click();
  EXPECT_TRUE(prompt.calls[0].text.contains(T(10166) + "三年甲班"));
  EXPECT_TRUE(HandedOver());
}

TEST_F(LaunchTest, AssignedFolderMustTakeTheProbeFile) {
  QDir().mkpath(root + "scores");
  // An older probe file is already in the folder; a start that passes replaces it with three
  // lines, the last naming the candidate.
  ASSERT_TRUE(plat::writeTextLines(root + "scores/TESTSCORE.TXT", {"an earlier probe"}));
  Set(908, "1");
  Set(292, root + "scores");
  auto& s = Screen();
  ASSERT_TRUE(s.Check1->isChecked());
  s.Command1_Click();
  ASSERT_TRUE(HandedOver()) << LastMessage().toStdString();
  QStringList probe;
  ASSERT_TRUE(plat::readTextLines(root + "scores/TESTSCORE.TXT", probe));
  EXPECT_EQ(probe, QStringList({T(10180), T(10181), T(10182) + "王小明"}));
  plat::FormRegistry::DestroyAll();

  // A folder where the probe cannot be written: the reminder, no start.
  QDir().mkpath(root + "locked/TESTSCORE.TXT");  // a folder in the probe's place
  settings.clear();
  Set(908, "1");
  Set(292, root + "locked");
  auto& t = Screen();
  t.Command1_Click();
  EXPECT_FALSE(HandedOver());
  // A probe that cannot be written shows the reminder dialog instead of starting the test.
  EXPECT_TRUE(plat::forms::exists<setup::Dialog>() && plat::forms::get<setup::Dialog>().isVisible());
  plat::FormRegistry::DestroyAll();

  settings.clear();
  Set(908, "1");
  // A folder that does not exist gets the same reminder.
  Set(292, root + "missing");
  auto& u = Screen();
  u.Command1_Click();
  EXPECT_FALSE(HandedOver());
  EXPECT_TRUE(plat::forms::get<setup::Dialog>().isVisible());
}

TEST_F(LaunchTest, LayoutFromTheAdvancedDialog) {
  auto& s = Screen();
  // Option button 4 of the advanced dialog, chosen before Start, is stored as layout 4.
  setup::進階修定& adv = plat::forms::loaded<setup::進階修定>();
  adv.Option1[4]->setChecked(true);
  adv.Show();
  s.Command1_Click();
  EXPECT_EQ(common::Setting208.get(), 4);
  EXPECT_FALSE(adv.isVisible());  // not left over the test
  plat::FormRegistry::DestroyAll();

  auto& t = Screen();
  // Choosing Option2 on the screen itself stores 0.
  t.SetOptionValue(t.Option2);
  t.Command1_Click();
  EXPECT_EQ(common::Setting208.get(), 0);
  plat::FormRegistry::DestroyAll();

  // A stored layout without a button of the dialog: layout 1.
  settings.clear();
  Set(208, "7");
  auto& u = Screen();
  u.Command1_Click();
  EXPECT_TRUE(HandedOver());
  EXPECT_EQ(common::Setting208.get(), 1);
}

class DownloadLaunchTest : public LaunchTest {
 protected:
  void SetUp() override {
    LaunchTest::SetUp();
    // The download window as the network exchange will run it: it brings
    // `fetched` and closes.
    seams.Set(plat::SetModalDriver, [this](plat::Form& f) {
      if (auto* d = dynamic_cast<run::FrmDownload3*>(&f)) {
        // Each modal show records the window's task, so a test can count the fetches made and tell
        // them apart.
        shows << d->UserSw;
        // The fetched path lands in the field the screen reads back after the window closes.
        setup::DownloadFields().text4 = fetched;
      }
      f.Hide();
    });
  }
  QList<int> shows;
  QString fetched;
};

TEST_F(DownloadLaunchTest, TheTestComesWithTheStart) {
  Set(989, "4312000011110");  // download at start, test choice locked after it
  fetched = root + "Data/T0001.txt";
  auto& s = Screen();
  s.Text3->clear();
  s.Command1_Click();
  // Exactly one modal fetch, the test's, runs at Start.
  EXPECT_EQ(shows, QList<int>{setup::kDownloadTest});
  EXPECT_EQ(s.Text3->text(), fetched);
  // The fetched test is locked: its box and the find button are disabled.
  EXPECT_FALSE(s.Text3->isEnabled());
  EXPECT_FALSE(s.Command3->isEnabled());
  // The parts follow in the background.
  ASSERT_TRUE(plat::forms::exists<run::FrmDownload3>());
  // After the hand-over the download window keeps the parts' task.
  EXPECT_EQ(plat::forms::get<run::FrmDownload3>().UserSw, setup::kDownloadParts);
  EXPECT_TRUE(HandedOver());
  EXPECT_EQ(setup::DownloadFields().t6, "5568");
  EXPECT_EQ(setup::DownloadFields().text5, "1");
  EXPECT_EQ(setup::DownloadFields().check1, 1);
}

TEST_F(DownloadLaunchTest, NothingFetchedStartsNoBackgroundFetch) {
  Set(989, "4312000001110");
  // Nothing is set in `fetched`, so the fetch brings no test and the start is refused for the
  // empty test box.
  auto& s = Screen();
  s.Text3->clear();
  s.Command1_Click();
  EXPECT_EQ(shows, QList<int>{setup::kDownloadTest});
  ExpectRefused(s, T(10169));
  // No background fetch of the parts follows that refusal.
  EXPECT_NE(plat::forms::get<run::FrmDownload3>().UserSw, setup::kDownloadParts);
}

TEST_F(DownloadLaunchTest, NoSecondFetchWhileThePartsStillCome) {
  Set(989, "4312000001110");
  auto& s = Screen();
  // The window is in the background with the parts of an earlier fetch.
  auto& w = plat::forms::get<run::FrmDownload3>();
  w.UserSTOP = -1;  // its own tasks held off
  w.UserSw = setup::kDownloadParts;
  w.NetLinkStatus = 2;
  w.setVisible(true);
  s.Text3->clear();
  // Start finds the window still busy with parts: no fetch window is shown, the refusal is text
  // 10609, and the window's task is left as it was.
  s.Command1_Click();
  EXPECT_TRUE(shows.isEmpty());
  ExpectRefused(s, T(10609));
  EXPECT_EQ(w.UserSw, setup::kDownloadParts);
}

TEST_F(DownloadLaunchTest, CountdownAfterTheFirstActivationsDownload) {
  Set(989, "4311000001110");
  fetched = root + "Data/T0001.txt";
  auto& s = Screen();  // activation fetches the test
  EXPECT_EQ(shows, QList<int>{setup::kDownloadTest});
  EXPECT_EQ(s.Text3->text(), fetched);
  // Here Start shows the countdown window instead of the test screen and hides the set-up screen.
  s.Command1_Click();
  ASSERT_TRUE(plat::forms::exists<run::FrmToWait>());
  EXPECT_TRUE(plat::forms::get<run::FrmToWait>().isVisible());
  EXPECT_FALSE(s.isVisible());
}

TEST_F(DownloadLaunchTest, TheCountdownCountsTowardsMidnight) {
  Set(989, "4311000001110");
  fetched = root + "Data/T0001.txt";
  auto& s = Screen();
  // 23:49:20 + 10 s + 10 min is before midnight; a minute's countdown more is not.
  At(23, 49, 20);
  s.Command1_Click();
  // The message carries 600, the test's length in seconds.
  ExpectRefused(s, T(10160) + "600" + T(10161));
  EXPECT_FALSE(plat::forms::exists<run::FrmToWait>() && plat::forms::get<run::FrmToWait>().isVisible());
  // The start refused after its result name was chosen gives the name back:
  // the start that goes on takes the same number.
  EXPECT_FALSE(QFileInfo::exists(root + "A123456789.S01"));
  // The record name held is the second count, 23×3600 + 49×60 + 20 = 85760, with no file made for
  // it.
  EXPECT_EQ(Processing().Text1->text(), root + "tmp/~T085760.ttt");
  EXPECT_FALSE(QFileInfo::exists(root + "tmp/~T085760.ttt"));
  // At 23:40:00, 1200 seconds remain and the countdown starts; the result takes S01, the number
  // given back.
  At(23, 40, 0);
  s.Command1_Click();
  EXPECT_TRUE(plat::forms::get<run::FrmToWait>().isVisible()) << LastMessage().toStdString();
  EXPECT_EQ(Processing().Text2->text(), root + "A123456789.S01");
}

}  // namespace
}  // namespace setuptest
