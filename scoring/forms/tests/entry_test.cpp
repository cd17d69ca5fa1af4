// The entry form: the command line, the no-arguments notice, the list of
// stored records, the pick buttons, the credits keys.
#include "scorer_fixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <sys/stat.h>
#include <unistd.h>

#include "common/errorlog.h"
#include "common/workfolders.h"
#include "platform/core/paths.h"

namespace {

using namespace scorertest;
using scorer::Form3;
using scorer::輸入資料;

// Fixture for the entry form, with a helper that starts it from a given command line and one that
// sends it a key press.
class Entry : public ScorerFixture {
 protected:
  // The command line is set before the form is fetched and shown, because showing the form is what
  // acts on it; the reference returned is the registry's one instance of the form.
  輸入資料& Start(const QString& line) {
    scorer::SetCommandLine(line);
    輸入資料& f = plat::forms::get<輸入資料>();
    f.Show();
    return f;
  }
  // sendEvent delivers the press synchronously, so its effect, such as a credits count, can be
  // checked on the next line; no key release is sent.
  void Key(QWidget* w, Qt::Key key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
};

// Each case gives a command line, the record name expected in TFILE, and the settings base
// expected to be stored.
TEST_F(Entry, TheCommandLineNamesTheRecordAndTheProgramToStartAgain) {
  const QString base = ProgramFile("Tavrel");
  const QString record = WriteRecord();
  struct Case {
    QString line;
    QString tfile;
    QString settingsBase;
  } cases[] = {
      // No comma: the whole line is the record; the settings file is found
      // in the program folder, and its base stored.
      {record, record, base},
      {record + "," + base, record, base},
      // An empty part 1 stores nothing; part 2 and on are not used.
      {record + ",,/x/other", record, base},
      {record + "," + base + ",a,b,c,d,e,f,g,h,i,j,k,l", record, base},
  };
  // Forms and common state are cleared for each case, and ProgramFolder is set again after the
  // reset so the settings file is looked up in the test's program folder.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.toStdString());
    plat::FormRegistry::DestroyAll();
    common::ResetCommonState();
    common::ProgramFolder.set(program.path() + u'/');
    輸入資料& f = Start(c.line);
    EXPECT_EQ(f.TFILE->text(), c.tfile);
    EXPECT_EQ(common::SettingsBase.get(), c.settingsBase);
    // Once a command-line record is handed to the scoring window, the entry form stays disabled.
    EXPECT_FALSE(f.isEnabled());
    EXPECT_TRUE(plat::forms::exists<Form3>());  // it took the run
  }
  // None of the four lines ends the program.
  EXPECT_EQ(app.ends, 0);
}

TEST_F(Entry, AFolderTheScoreCannotGoToIsSaidAndTheScoringGoesOn) {
  const QString record = WriteRecord();
  // The folder named by TMP is taken as the scoring folder, which is what the first prompt below
  // reports.
  qputenv("TMP", "/proc");  // takes no file
  輸入資料& f = Start(record);
  // First the folder; what the scoring then cannot write it says itself.
  ASSERT_GE(prompt.calls.size(), 1);
  // The first box starts with the scorer-folder lead text and names the folder; any later boxes
  // come from the scoring itself.
  EXPECT_TRUE(prompt.calls[0].text.startsWith(common::ScorerFolderLead()));
  EXPECT_TRUE(prompt.calls[0].text.contains("暫存資料夾:/proc")) << prompt.calls[0].text.toStdString();
  EXPECT_EQ(f.TFILE->text(), record);
  EXPECT_TRUE(plat::forms::exists<Form3>());
  EXPECT_EQ(app.ends, 0);
}

TEST_F(Entry, AMissingSettingsFileEndsTheProgram) {
  // With Tavrel.Ini gone, the settings base from the command line has no file behind it, so the
  // program ends with code 1 and the scoring window is never made.
  QFile::remove(ProgramFile("Tavrel.Ini"));
  Start(QStringLiteral("/r/~T1.txt,") + ProgramFile("Tavrel"));
  EXPECT_EQ(app.ends, 1);
  EXPECT_EQ(app.code, 1);
  EXPECT_FALSE(plat::forms::exists<Form3>());
}

TEST_F(Entry, WithoutArgumentsTheNoticeOffersTheWebPageAndTheProgramEnds) {
  // Key 199 set to "1" turns the no-arguments notice on; the next test sets it to "0" to turn it
  // off.
  IniLines({{199, "1"}});
  // Both answers are tried, and every fake and count is reset for each one.
  for (plat::Answer answer : {plat::Answer::Yes, plat::Answer::No}) {
    SCOPED_TRACE(int(answer));
    plat::FormRegistry::DestroyAll();
    app.Reset();
    app.ends = 0;
    prompt.calls.clear();
    desktop.opened.clear();
    beeper.beeps = 0;
    prompt.answers = {answer};
    Start(QString());
    ASSERT_EQ(prompt.calls.size(), 1);
    const plat::PromptCall& box = prompt.calls.first();
    // The box text is two settings values joined by CRLF.
    EXPECT_EQ(box.text, common::SystemIniValue(12306).asText() + "\r\n" + common::SystemIniValue(12307).asText());
    EXPECT_EQ(box.title, common::SystemIniValue(12308).asText());
    EXPECT_EQ(box.buttons, plat::Buttons::YesNo);
    EXPECT_EQ(box.icon, plat::Icon::Exclamation);
    // Only Yes opens the link from value 198 and beeps once; both answers end the program with
    // code 0.
    if (answer == plat::Answer::Yes) {
      ASSERT_EQ(desktop.opened.size(), 1);
      EXPECT_EQ(desktop.opened.first(), QUrl(common::SystemIniValue(198).asText()));
      EXPECT_EQ(beeper.beeps, 1);
    } else {
      EXPECT_TRUE(desktop.opened.isEmpty());
    }
    EXPECT_EQ(app.ends, 1);
    EXPECT_EQ(app.code, 0);
  }
}

TEST_F(Entry, WithoutArgumentsAndTheNoticeOffTheStoredRecordsAreListed) {
  IniLines({{199, "0"}});
  // The later name is written first, yet the list below puts ~T040000.txt before ~T050000.txt, so
  // the order follows the names and not the write order.
  const QString second = WriteRecord(QStringLiteral("~T050000.txt"), 2);
  const QString first = WriteRecord(QStringLiteral("~T040000.txt"), 1);
  // A file that is not a .txt record must not appear in the list.
  Touch(temp.filePath("~Tnot-a-record.dat"));
  // The name a test still under way holds (empty until its end).
  ASSERT_TRUE(plat::writeBytesAtomic(temp.filePath("~T030000.txt"), ""));
  輸入資料& f = Start(QString());
  EXPECT_TRUE(prompt.calls.isEmpty());
  EXPECT_TRUE(f.isEnabled());
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(f.windowTitle(), common::SystemIniValue(12300).asText());
  EXPECT_EQ(f.Command7->text(), common::SystemIniValue(12304).asText());
  // Two items: the .dat file and the empty ~T030000.txt are both left out.
  ASSERT_EQ(f.Combo1->count(), 2);
  // Each item text joins its fields with hyphens and ends with the record's file name; the item
  // data holds the full path.
  EXPECT_EQ(f.Combo1->itemText(0), "T0001.txt-" + work.filePath("A123456789.R01") + "-王小明-A123456789-1-~T040000.txt");
  EXPECT_EQ(f.Combo1->itemData(0).toString(), first);
  EXPECT_EQ(f.Combo1->itemData(1).toString(), second);
  // The first listed record is entered into TFILE on its own.
  EXPECT_EQ(f.TFILE->text(), first);
  EXPECT_TRUE(QFileInfo::exists(common::ErrorReportPath()));  // a fresh error report
  EXPECT_EQ(app.ends, 0);
  EXPECT_FALSE(plat::forms::exists<Form3>());
}

// Without TMP and TMPDIR, a "Tavrel-<uid>" folder another account made first
// (here the test's folder given to nobody) is said at the start, and the
// records lying in it are not offered as the candidate's.
TEST_F(Entry, AnotherAccountsOwnFolderIsSaidAndItsRecordsAreNotListed) {
  // Handing the folder to another uid with chown needs root.
  if (::geteuid() != 0) GTEST_SKIP() << "gives a folder to another account: needs root";
  IniLines({{199, "0"}});
  const QString own = work.filePath(QStringLiteral("Tavrel-%1").arg(::geteuid()));
  ASSERT_EQ(::mkdir(QFile::encodeName(own).constData(), 0700), 0);
  ASSERT_TRUE(QFile::rename(WriteRecord(QStringLiteral("~T040000.txt")), own + "/~T040000.txt"));
  // Uid 65534 is the owner that the box is expected to name below.
  ASSERT_EQ(::chown(QFile::encodeName(own).constData(), 65534, 65534), 0);
  const QByteArray tmpdir = qgetenv("TMPDIR");
  qunsetenv("TMP");
  qunsetenv("TMPDIR");
  // The system temp folder points at work only for the start, so "Tavrel-<uid>" is looked for
  // there.
  plat::SetSystemTempFolder(work.path());
  輸入資料& f = Start(QString());
  plat::SetSystemTempFolder(QString());
  if (!tmpdir.isEmpty()) qputenv("TMPDIR", tmpdir);
  ASSERT_EQ(prompt.calls.size(), 1);
  EXPECT_TRUE(prompt.calls[0].text.startsWith(common::ScorerFolderLead()));
  EXPECT_TRUE(prompt.calls[0].text.contains("暫存資料夾:" + own)) << prompt.calls[0].text.toStdString();
  EXPECT_TRUE(prompt.calls[0].text.contains("屬於別的帳號(uid 65534)")) << prompt.calls[0].text.toStdString();
  // A folder owned by someone else yields no items and no preselected record.
  EXPECT_EQ(f.Combo1->count(), 0);
  EXPECT_TRUE(f.TFILE->text().isEmpty());
}

TEST_F(Entry, TheProgramFolderListsOnlyItsFirstRecord) {
  IniLines({{199, "0"}});
  // Both records are moved into the program folder, and only one is listed. '-' sorts before '0',
  // so "~T-dash-1.txt" comes ahead of "~T040000.txt".
  for (const char* n : {"~T040000.txt", "~T-dash-1.txt"}) {
    WriteRecord(QString::fromLatin1(n));
    ASSERT_TRUE(QFile::rename(temp.filePath(n), ProgramFile(n)));
  }
  輸入資料& f = Start(QString());
  ASSERT_EQ(f.Combo1->count(), 1);
  EXPECT_TRUE(f.Combo1->itemText(0).endsWith("-~T-dash-1.txt"));
  EXPECT_EQ(f.TFILE->text(), ProgramFile("~T-dash-1.txt"));
  // Choosing it opens it where it is, whole name and all.
  f.TFILE->clear();
  // Picking the item fills TFILE again with its full path in the program folder.
  f.Combo1_Click(0);
  EXPECT_EQ(f.TFILE->text(), ProgramFile("~T-dash-1.txt"));
}

TEST_F(Entry, NoStoredRecordLeavesTheFormEmpty) {
  IniLines({{199, "0"}});
  輸入資料& f = Start(QString());
  EXPECT_EQ(f.Combo1->count(), 0);
  EXPECT_TRUE(f.TFILE->text().isEmpty());
  EXPECT_TRUE(f.isVisible());
}

TEST_F(Entry, PickButtonsFillTheirBoxesAndACancelKeepsTheRecordName) {
  IniLines({{199, "0"}});
  輸入資料& f = Start(QString());
  f.TFILE->setText(temp.filePath("~T1.txt"));
  // The file dialogs use these answers in order, an empty string meaning cancel. Command2 is
  // cancelled and keeps its name, Command1 gets the answer, the second Command1 is cancelled and
  // empties its box, and Command3 gets the score file.
  prompt.files = {QString(), "/x/answer.txt", QString(), "/x/score.R01"};
  f.Command2_Click();  // cancelled: the name the dialog was given
  EXPECT_EQ(f.TFILE->text(), temp.filePath("~T1.txt"));
  f.Command1_Click();
  EXPECT_EQ(f.SFILE->text(), "/x/answer.txt");
  f.SFILE->setText("kept?");
  f.Command1_Click();  // cancelled: empty
  EXPECT_TRUE(f.SFILE->text().isEmpty());
  f.Command3_Click();
  EXPECT_EQ(f.FFILE->text(), "/x/score.R01");
}

TEST_F(Entry, RunScoringNeedsAllThreeFiles) {
  IniLines({{199, "0"}});
  const QString record = WriteRecord();
  輸入資料& f = Start(QString());
  const QString answer = work.filePath("answer.txt"), score = work.filePath("score.R01");
  Touch(answer);
  f.SFILE->setText(answer);
  f.TFILE->setText(record);
  // With one of the three files missing, Command7 does nothing and shows no box.
  f.FFILE->setText(work.filePath("missing.R01"));
  f.Command7_Click();
  EXPECT_FALSE(plat::forms::exists<Form3>());
  EXPECT_TRUE(f.isVisible());
  EXPECT_TRUE(prompt.calls.isEmpty());  // nothing is said
  Touch(score);
  f.FFILE->setText(score);
  // Once all three files exist, the entry form hides, the scoring window shows, and the score
  // state becomes 99.
  f.Command7_Click();
  EXPECT_FALSE(f.isVisible());
  ASSERT_TRUE(plat::forms::exists<Form3>());
  EXPECT_TRUE(plat::forms::get<Form3>().isVisible());
  EXPECT_EQ(scoring::ScoreState(), 99);
}

TEST_F(Entry, F11OnTheRecordBoxAndF12ElsewhereShowTheCredits) {
  IniLines({{199, "0"}});
  輸入資料& f = Start(QString());
  struct Case {
    QWidget* w;
    Qt::Key key;
    int shows;
  } cases[] = {
      {f.TFILE, Qt::Key_F11, 1},    {f.TFILE, Qt::Key_F12, 0},   {f.SFILE, Qt::Key_F12, 1},
      {f.FFILE, Qt::Key_F12, 1},    {f.Command1, Qt::Key_F12, 1}, {f.Command2, Qt::Key_F12, 1},
      {f.Command3, Qt::Key_F12, 1}, {&f, Qt::Key_F12, 1},         {f.SFILE, Qt::Key_F11, 0},
      {f.Command7, Qt::Key_F12, 0}, {f.Combo1, Qt::Key_F12, 0},   {f.SFILE, Qt::Key_F10, 0},
  };
  // Credits are reset for each case. F11 counts only on TFILE, and F12 counts on the other boxes,
  // Command1 to Command3 and the form itself, but not on TFILE, Command7 or Combo1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w->objectName().toStdString() + " " + std::to_string(c.key));
    credits = 0;
    Key(c.w, c.key);
    EXPECT_EQ(credits, c.shows);
  }
}

TEST_F(Entry, EndEndsAtOnce) {
  IniLines({{199, "0"}});
  輸入資料& f = Start(QString());
  // Command8 ends the program straight away, with no box first.
  f.Command8->click();
  EXPECT_EQ(app.ends, 1);
}

}  // namespace
