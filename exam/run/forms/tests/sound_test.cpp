// A test whose sound fails: the proctor is called before the clock starts,
// and the error report says which parts were not heard and why.
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QThread>
#include <QWindow>

#include "common/errorlog.h"
#include "platform/core/clock.h"
#include "exam/run/forms/nosoundbox.h"
#include "platform/media/transport_bar.h"
#include "exam/record/testrecord.h"
#include "exam/run/forms/pausedialog.h"
#include "exam/run/forms/volumetest.h"
#include "exam/run/forms/tests/run_fixture.h"
#include "testsupport/core/seams.h"

namespace runtest {
namespace {

using run::正式測驗;

// The lines of the error report that hold `part`.
QStringList LogLinesWith(const QString& part) {
  QStringList lines;
  plat::readTextLines(common::ErrorReportPath(), lines);
  return lines.filter(part);
}

// A proctor who mends the output at the first box and presses 重試.
class MendingPrompt : public plat::FakePrompt {
 public:
  plat::FakeAudioDevice* device = nullptr;
  plat::Answer Ask(const QString& text, const QString& title, plat::Buttons buttons, plat::Icon icon) override {
    FakePrompt::Ask(text, title, buttons, icon);
    if (device) device->restoreOutput();
    return plat::Answer::Retry;
  }
};

QString Part(const QString& root, int n) {
  return (root + QString("Data/T0001-%1.wma").arg(n, 2, 10, QChar('0'))).toLower();
}

// The parts played from their start, in order.
QStringList StartsOf(const plat::FakeAudioDevice& a) {
  QStringList files;
  for (const auto& p : a.plays)
    if (p.fromMs == 0) files << p.file;
  return files;
}

bool BoxUp() { return plat::forms::exists<run::NoSoundBox>() && plat::forms::get<run::NoSoundBox>().isVisible(); }

class SoundTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    common::Setting705.set(0);
    common::Setting704.set(1);
    common::Setting208.set(0);
    common::ProductTitle.set("電腦聽打測驗系統");
    run::SetupScreenValues().minutes = "1";
  }

  // The screen before it shows, so its device can be set up first.
  正式測驗& Screen() {
    NameRecord();
    return plat::forms::get<正式測驗>();
  }
};

TEST_F(SoundTest, NoOutputCallsTheProctorBeforeTheClockAndListsThePartsNotHeard) {
  LoadText(1, {2000, 2000, 2000});
  正式測驗& s = Screen();
  Audio(s).noOutput = "沒有音效卡";
  prompt.answers = {plat::Answer::Cancel};  // go on without sound
  s.Show();
  ASSERT_EQ(prompt.calls.size(), 1);
  EXPECT_TRUE(prompt.calls[0].text.contains("沒有音效卡"));
  EXPECT_TRUE(prompt.calls[0].text.contains("監考人員"));
  EXPECT_TRUE(prompt.calls[0].text.contains("重試"));
  EXPECT_EQ(prompt.calls[0].title, "電腦聽打測驗系統");
  EXPECT_EQ(prompt.calls[0].buttons, plat::Buttons::RetryCancel);
  EXPECT_EQ(LogLinesWith("無法放音>沒有音效卡").size(), 1);
  EXPECT_TRUE(s.Timer1->Enabled());  // the test goes on when the proctor says so

  ASSERT_TRUE(sched.RunUntil([&] { return s.HandedOver; }, 100000));
  EXPECT_EQ(Audio(s).plays.size(), 3);
  EXPECT_EQ(prompt.calls.size(), 1);  // no box over the running test
  // One line for each part as it was played, and the list at the end.
  for (const char* part : {"第1段", "第2段", "第3段"})
    EXPECT_EQ(LogLinesWith(QString("音效>") + part).size(), 1) << part;
  const QStringList summary = LogLinesWith("未聽到的段落");
  ASSERT_EQ(summary.size(), 1);
  EXPECT_TRUE(summary[0].contains("第1段(沒有音效卡) 第2段(沒有音效卡) 第3段(沒有音效卡)")) << summary[0].toStdString();
}

TEST_F(SoundTest, WaitingForTheFirstPlayTheProctorIsCalledBeforeIt) {
  common::Setting705.set(1);
  LoadText(1, {2000, 2000, 2000});
  正式測驗& s = Screen();
  Audio(s).noOutput = "沒有音效卡";
  prompt.answers = {plat::Answer::Cancel};
  s.Show();
  ASSERT_EQ(prompt.calls.size(), 1);
  EXPECT_FALSE(s.Timer1->Enabled());  // the clock waits for Play as ever
  EXPECT_TRUE(LogLinesWith("音效>第1段").isEmpty());
  s.Mci->pressPlay();
  EXPECT_TRUE(s.Timer1->Enabled());
  EXPECT_EQ(LogLinesWith("音效>第1段").size(), 1);
  EXPECT_EQ(prompt.calls.size(), 1);
}

TEST_F(SoundTest, TheProctorMendsItAndTriesAgainAndTheTestIsANormalOne) {
  LoadText(1, {2000, 2000, 2000});
  MendingPrompt mending;
  seams.Set(plat::SetPrompt, &mending);
  正式測驗& s = Screen();
  mending.device = &Audio(s);
  Audio(s).noOutput = "沒有音效卡";
  sched.Advance(5000);  // the box stays up a while; the clock has not started
  s.Show();
  EXPECT_EQ(mending.calls.size(), 1);  // asked again after 重試, and sound is there now
  EXPECT_TRUE(s.Timer1->Enabled());
  ASSERT_TRUE(sched.RunUntil([&] { return s.HandedOver; }, 100000));
  EXPECT_EQ(Audio(s).plays.size(), 3);
  EXPECT_TRUE(LogLinesWith("未聽到的段落").isEmpty());
  EXPECT_TRUE(LogLinesWith("音效>第").isEmpty());
  seams.Set(plat::SetPrompt, &prompt);
}

TEST_F(SoundTest, WithSoundThereIsNoBoxAndNoLine) {
  LoadText(1, {2000, 2000, 2000});
  正式測驗& s = StartScreen();
  ASSERT_TRUE(sched.RunUntil([&] { return s.HandedOver; }, 100000));
  EXPECT_TRUE(prompt.calls.isEmpty());
  EXPECT_TRUE(LogLinesWith("音效>").isEmpty());
}

TEST_F(SoundTest, ABrokenPartIsReportedAndTheOthersPlay) {
  LoadText(1, {2000, 2000, 2000});
  正式測驗& s = Screen();
  Audio(s).breakFile(root + "Data/T0001-02.wma", "無法解碼");
  s.Show();
  ASSERT_TRUE(sched.RunUntil([&] { return s.HandedOver; }, 100000));
  EXPECT_TRUE(prompt.calls.isEmpty());
  const QStringList lines = LogLinesWith("音效>第2段");
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].contains("T0001-02.wma>無法播放>無法解碼")) << lines[0].toStdString();
  const QStringList summary = LogLinesWith("未聽到的段落");
  ASSERT_EQ(summary.size(), 1);
  EXPECT_TRUE(summary[0].endsWith("第2段(無法解碼)")) << summary[0].toStdString();
}

TEST_F(SoundTest, APartThatNeverCameIsListedWhenTheCandidateLeaves) {
  LoadText(1, {2000});
  // The second part is named by the text but its file never arrives.
  FakeFiles().append({root + "Data/T0001-02.wma", 2000, plat::clock().MonotonicMs() + 10000000});
  正式測驗& s = StartScreen();
  sched.Advance(8000);
  ASSERT_EQ(s.PartNo, 2);
  s.Image2_Click();
  plat::forms::get<run::是否暫離>().Command1_Click();  // leave
  ASSERT_TRUE(sched.RunUntil([&] { return app.ends > 0; }, 20000));
  const QStringList summary = LogLinesWith("未聽到的段落");
  ASSERT_EQ(summary.size(), 1);
  EXPECT_TRUE(summary[0].contains("第2段(")) << summary[0].toStdString();
  EXPECT_FALSE(summary[0].contains("第1段"));
}

// Both volume buttons: without a mixer program a message in Chinese says so
// and the report names the button's handler; with one, it starts quietly.
TEST_F(SoundTest, AVolumeButtonWithoutAMixerSaysSo) {
  LoadText(1, {2000, 2000, 2000});
  struct Case {
    const char* handler;
    std::function<void()> click;
  };
  const QList<Case> cases = {
      {"Command1_Click", [&] { StartScreen().Command1_Click(); }},
      {"Command2_Click", [&] { plat::forms::get<run::音量測試>().Command2_Click(); }},
  };
  for (const Case& c : cases) {
    prompt.calls.clear();
    mixer.available = false;
    c.click();
    ASSERT_EQ(prompt.calls.size(), 1) << c.handler;
    EXPECT_TRUE(prompt.calls[0].text.contains("找不到音量控制程式")) << prompt.calls[0].text.toStdString();
    EXPECT_EQ(prompt.calls[0].title, "電腦聽打測驗系統");
    EXPECT_EQ(LogLinesWith(QString(c.handler) + ">找不到音量控制程式").size(), 1) << c.handler;
    mixer.available = true;
    const int starts = mixer.starts;
    c.click();
    EXPECT_EQ(mixer.starts, starts + 1);
    EXPECT_EQ(prompt.calls.size(), 1) << c.handler;
  }
}

// ---------------------------------------------------------------------------
// The output goes away during the test

TEST_F(SoundTest, TheOutputGoesAwayInAPartAndTheTestWaitsUntilItIsBack) {
  LoadText(1, {3000, 3000, 3000});
  正式測驗& s = StartScreen();
  plat::FakeAudioDevice& a = Audio(s);
  ASSERT_TRUE(sched.RunUntil([&] { return a.plays.size() == 2; }, 20000));
  sched.Advance(1000);
  Type(Box(s), "abc");
  a.loseOutput("音效伺服器停止了");

  // The proctor is told over the test screen, and the clock waits.
  ASSERT_TRUE(BoxUp());
  auto& box = plat::forms::get<run::NoSoundBox>();
  EXPECT_TRUE(box.Message->text().contains("音效伺服器停止了"));
  EXPECT_TRUE(box.Message->text().contains("監考人員"));
  EXPECT_TRUE(box.Message->text().contains("測驗時間暫停"));
  EXPECT_EQ(box.windowTitle(), "電腦聽打測驗系統");
  EXPECT_EQ(box.Retry->text(), "重試");
  EXPECT_EQ(box.Cancel->text(), "取消");
  EXPECT_TRUE(s.ClockHeld());
  EXPECT_FALSE(s.Timer1->Enabled());
  const float elapsed = s.Elapsed;
  const int opens = a.log.filter("OPEN").size();
  const int probes = a.probes;
  sched.Advance(5000);
  // Asked about once a second meanwhile, no more; not opened while it is
  // away.
  EXPECT_GE(a.probes - probes, 4);
  EXPECT_LE(a.probes - probes, 6);
  EXPECT_EQ(a.log.filter("OPEN").size(), opens);
  box.Retry_Click();  // not mended yet
  EXPECT_TRUE(BoxUp());
  box.close();  // nor closed away
  EXPECT_TRUE(BoxUp());
  EXPECT_TRUE(prompt.calls.isEmpty());

  // Back: part 2 plays again from its start, opened anew, and the box goes.
  a.restoreOutput();
  sched.Advance(1000);
  EXPECT_FALSE(BoxUp());
  EXPECT_FALSE(s.ClockHeld());
  EXPECT_TRUE(s.Timer1->Enabled());
  ASSERT_EQ(StartsOf(a), (QStringList{Part(root, 1), Part(root, 2), Part(root, 2)}));
  EXPECT_EQ(a.plays.last().openedAtMs, a.plays.last().atMs);
  sched.Advance(200);
  EXPECT_NEAR(s.Elapsed, elapsed, 1.5f);  // the time without sound did not count
  EXPECT_EQ(s.TB[0]->text(), "abc");

  ASSERT_TRUE(sched.RunUntil([&] { return s.HandedOver; }, 100000));
  EXPECT_EQ(StartsOf(a).last(), Part(root, 3));
  EXPECT_EQ(a.ends, (QStringList{Part(root, 1), Part(root, 2), Part(root, 3)}));
  EXPECT_EQ(LogLinesWith("音效>第2段").size(), 1);
  EXPECT_EQ(LogLinesWith("聲音恢復>第2段").size(), 1);
  EXPECT_TRUE(LogLinesWith("未聽到的段落").isEmpty());  // heard whole after all
}

TEST_F(SoundTest, GoingOnWithoutSoundThePartStillPlaysOnceTheOutputIsBack) {
  LoadText(1, {3000, 3000, 3000});
  正式測驗& s = StartScreen();
  plat::FakeAudioDevice& a = Audio(s);
  ASSERT_TRUE(sched.RunUntil([&] { return a.plays.size() == 2; }, 20000));
  sched.Advance(500);
  a.loseOutput("音效伺服器停止了");
  ASSERT_TRUE(BoxUp());
  plat::forms::get<run::NoSoundBox>().Cancel_Click();
  EXPECT_FALSE(BoxUp());
  EXPECT_TRUE(s.Timer1->Enabled());  // the test goes on
  EXPECT_TRUE(s.SoundHeld());
  sched.Advance(4000);
  EXPECT_EQ(a.plays.size(), 2);  // part 3 does not come before part 2
  EXPECT_FALSE(BoxUp());         // not asked again meanwhile

  a.restoreOutput();
  sched.Advance(1000);
  ASSERT_EQ(a.plays.size(), 3);
  EXPECT_EQ(StartsOf(a).last(), Part(root, 2));
  EXPECT_FALSE(s.SoundHeld());

  // The proctor's choice stands for the rest of the test: a later loss,
  // with the sound back meanwhile, neither stops the clock nor asks again;
  // the part still plays once the output is back.
  ASSERT_TRUE(sched.RunUntil([&] { return a.plays.size() == 4; }, 20000));
  a.loseOutput("耳機拔掉了");
  sched.Advance(3000);
  EXPECT_FALSE(BoxUp());
  EXPECT_FALSE(s.ClockHeld());
  EXPECT_TRUE(s.Timer1->Enabled());
  EXPECT_TRUE(s.SoundHeld());
  a.restoreOutput();
  sched.Advance(1000);
  EXPECT_FALSE(s.SoundHeld());
  EXPECT_EQ(StartsOf(a).last(), Part(root, 3));
  EXPECT_EQ(LogLinesWith("監考人員選擇不放聲音繼續測驗").size(), 1);
}

TEST_F(SoundTest, AnOutputThatNeverComesBackListsEveryPartNotHeard) {
  LoadText(1, {3000, 3000, 3000});
  正式測驗& s = StartScreen();
  plat::FakeAudioDevice& a = Audio(s);
  ASSERT_TRUE(sched.RunUntil([&] { return a.plays.size() == 2; }, 20000));
  a.loseOutput("音效伺服器停止了");
  plat::forms::get<run::NoSoundBox>().Cancel_Click();
  ASSERT_TRUE(sched.RunUntil([&] { return s.HandedOver; }, 100000));
  EXPECT_EQ(a.plays.size(), 2);
  EXPECT_FALSE(BoxUp());
  const QStringList summary = LogLinesWith("未聽到的段落");
  ASSERT_EQ(summary.size(), 1);
  // Part 3 was never tried: it is named all the same.
  EXPECT_TRUE(summary[0].endsWith("第2段(音效伺服器停止了) 第3段(未播放)")) << summary[0].toStdString();
}

TEST_F(SoundTest, TheOutputLostInAPauseIsTriedAgainAtTheContinue) {
  LoadText(1, {3000, 3000, 3000});
  正式測驗& s = StartScreen();
  plat::FakeAudioDevice& a = Audio(s);
  ASSERT_TRUE(sched.RunUntil([&] { return a.plays.size() == 2; }, 20000));
  sched.Advance(500);
  s.Image2_Click();
  a.loseOutput("耳機拔掉了");
  EXPECT_FALSE(BoxUp());  // the candidate is away
  sched.Advance(3000);
  plat::forms::get<run::是否暫離>().Command2_Click();
  // Still lost when part 2 is due again: now the proctor is told.
  sched.Advance(1200);
  ASSERT_TRUE(BoxUp());
  a.restoreOutput();
  sched.Advance(1000);
  EXPECT_FALSE(BoxUp());
  EXPECT_EQ(StartsOf(a), (QStringList{Part(root, 1), Part(root, 2), Part(root, 2)}));
}

TEST_F(SoundTest, AnOutputLostAndBackInAPausePlaysThePartWholeFromItsStart) {
  LoadText(1, {3000, 3000, 3000});
  正式測驗& s = StartScreen();
  plat::FakeAudioDevice& a = Audio(s);
  ASSERT_TRUE(sched.RunUntil([&] { return a.plays.size() == 2; }, 20000));
  sched.Advance(1500);
  s.Image2_Click();
  a.loseOutput("耳機拔掉了");
  sched.Advance(2000);
  a.restoreOutput();
  plat::forms::get<run::是否暫離>().Command2_Click();
  EXPECT_FALSE(BoxUp());
  ASSERT_TRUE(sched.RunUntil([&] { return s.HandedOver; }, 100000));
  EXPECT_EQ(StartsOf(a), (QStringList{Part(root, 1), Part(root, 2), Part(root, 2), Part(root, 3)}));
  // Not cut short by the play time counted before the pause.
  EXPECT_EQ(a.ends, (QStringList{Part(root, 1), Part(root, 2), Part(root, 3)}));
}

// After 取消 at the start, a part due once the output is back plays: one
// that could not even open (false), and one that played into the void.
class CancelAtTheStart : public SoundTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CancelAtTheStart, APartDueLaterPlaysOnceTheOutputIsBack) {
  const bool opens = GetParam();
  LoadText(1, {2000, 2000, 2000});
  正式測驗& s = Screen();
  plat::FakeAudioDevice& a = Audio(s);
  if (opens) {
    a.noOutput = "沒有音效卡";
  } else {
    a.loseOutput("沒有音效卡");
  }
  prompt.answers = {plat::Answer::Cancel};
  s.Show();
  EXPECT_TRUE(s.Timer1->Enabled());
  sched.Advance(1500);  // part 1 fell due at 1 s
  EXPECT_EQ(a.plays.size(), opens ? 1 : 0);
  a.restoreOutput();
  ASSERT_TRUE(sched.RunUntil([&] { return s.HandedOver; }, 100000));
  EXPECT_EQ(StartsOf(a), (QStringList{Part(root, 1), Part(root, 2), Part(root, 3)}));
  EXPECT_EQ(prompt.calls.size(), 1);
  EXPECT_FALSE(BoxUp());
  const QStringList summary = LogLinesWith("未聽到的段落");
  if (opens) {
    ASSERT_EQ(summary.size(), 1);
    EXPECT_TRUE(summary[0].endsWith(">第1段(沒有音效卡)")) << summary[0].toStdString();
  } else {
    EXPECT_TRUE(summary.isEmpty());  // held until it could be heard
  }
}

INSTANTIATE_TEST_SUITE_P(OpenOrNot, CancelAtTheStart, ::testing::Bool());

TEST_F(SoundTest, RetryAtTheStartOpensTheFirstPartAnewForItsPlay) {
  common::Setting705.set(1);
  LoadText(1, {2000, 2000, 2000});
  MendingPrompt mending;
  seams.Set(plat::SetPrompt, &mending);
  正式測驗& s = Screen();
  mending.device = &Audio(s);
  Audio(s).loseOutput("沒有音效卡");
  s.Show();
  EXPECT_EQ(mending.calls.size(), 1);
  // Opened after the mend, so there is a Play to press.
  EXPECT_TRUE(s.MMControl1->PlayButton->isEnabled());
  EXPECT_FALSE(s.Timer1->Enabled());
  sched.Advance(5400);
  s.MMControl1->PlayButton->click();
  ASSERT_EQ(Audio(s).plays.size(), 1);
  EXPECT_EQ(Audio(s).plays[0].openedAtMs, Audio(s).plays[0].atMs);
  EXPECT_TRUE(s.Timer1->Enabled());
  seams.Set(plat::SetPrompt, &prompt);
}

TEST_F(SoundTest, APlayPressedWhileTheOutputIsAwayWaitsWithTheClockForTheSound) {
  common::Setting705.set(1);
  LoadText(1, {2000, 2000, 2000});
  正式測驗& s = StartScreen();
  plat::FakeAudioDevice& a = Audio(s);
  sched.Advance(3000);
  a.loseOutput("耳機拔掉了");
  s.MMControl1->PlayButton->click();
  EXPECT_TRUE(BoxUp());
  EXPECT_TRUE(s.ClockStarted);
  EXPECT_TRUE(s.ClockHeld());
  EXPECT_TRUE(a.plays.isEmpty());
  sched.Advance(4000);
  a.restoreOutput();
  sched.Advance(1000);
  EXPECT_FALSE(BoxUp());
  EXPECT_TRUE(s.Timer1->Enabled());
  ASSERT_EQ(StartsOf(a), QStringList{Part(root, 1)});
  EXPECT_LT(s.Elapsed, 1.5f);  // the clock ran only since the sound came
}

TEST_F(SoundTest, WaitingForPlayWithNothingOpenTheClockStartsAndThePartPlaysWhenItCan) {
  common::Setting705.set(1);
  LoadText(1, {2000, 2000, 2000});
  正式測驗& s = Screen();
  Audio(s).loseOutput("沒有音效卡");
  prompt.answers = {plat::Answer::Cancel};
  s.Show();
  // No Play could be pressed: the test does not wait for one.
  EXPECT_FALSE(s.MMControl1->PlayButton->isEnabled());
  EXPECT_TRUE(s.Timer1->Enabled());
  sched.Advance(3000);
  EXPECT_TRUE(Audio(s).plays.isEmpty());
  Audio(s).restoreOutput();
  sched.Advance(1100);
  EXPECT_EQ(StartsOf(Audio(s)), QStringList{Part(root, 1)});
}

TEST_F(SoundTest, APartThatWillNotOpenIsPassedOver) {
  LoadText(1, {2000, 2000, 2000});
  正式測驗& s = Screen();
  Audio(s).refuseFile(root + "Data/T0001-02.wma", "檔案損毀");
  s.Show();
  ASSERT_TRUE(sched.RunUntil([&] { return s.HandedOver; }, 100000));
  EXPECT_EQ(StartsOf(Audio(s)), (QStringList{Part(root, 1), Part(root, 3)}));
  EXPECT_TRUE(prompt.calls.isEmpty());
  EXPECT_FALSE(BoxUp());
  const QStringList summary = LogLinesWith("未聽到的段落");
  ASSERT_EQ(summary.size(), 1);
  EXPECT_TRUE(summary[0].endsWith(">第2段(檔案損毀)")) << summary[0].toStdString();
}

// ---------------------------------------------------------------------------
// Keys typed while the no-sound box is up

// The candidate types on, blind, while the box stands: every key is typed
// into the line once the box goes, before what is typed after, and none
// answers the box.
class HeldKeysTest : public SoundTest {
 protected:
  // Part 1 plays for 10 s; "abc" typed into the first box (and an input
  // method composing there, when given), then the server is lost 6 s into
  // part 1.
  正式測驗& LoseTheServerWhileTyping(const QString& composing = {}) {
    LoadText(1, {10000, 3000, 3000});
    正式測驗& s = StartScreen();
    plat::FakeAudioDevice& a = Audio(s);
    EXPECT_TRUE(sched.RunUntil([&] { return a.plays.size() == 1; }, 5000));
    Type(Box(s), "abc");
    sched.Advance(6000);
    if (!composing.isEmpty()) SendInputMethod(Box(s), composing, {});
    a.loseOutput("音效伺服器停止了");
    EXPECT_TRUE(BoxUp());
    auto& box = plat::forms::get<run::NoSoundBox>();
    QObject::connect(box.Retry, &QPushButton::clicked, [this] { ++answers; });
    QObject::connect(box.Cancel, &QPushButton::clicked, [this] { ++answers; });
    return s;
  }

  // Keys as a keyboard sends them: each to whatever has the focus then.
  void TypeAtFocus(const QString& text, int gapMs = 100) {
    for (QChar c : text) {
      sched.Advance(gapMs);
      QCoreApplication::processEvents();
      QWidget* to = QApplication::focusWidget();
      ASSERT_NE(to, nullptr);
      if (c == u'\r') {
        Key(to, Qt::Key_Return, Qt::NoModifier, "\r");
      } else {
        Key(to, QtKeyOf(c), Qt::NoModifier, QString(c));
      }
    }
  }

  // What an input method sends the widget with the focus.
  static void SendInputMethod(QWidget* to, const QString& preedit, const QString& commit) {
    QInputMethodEvent e(preedit, {});
    e.setCommitString(commit);
    QCoreApplication::sendEvent(to, &e);
  }

  // A click as the window system brings it: to the window, which hands it
  // to the widget under the pointer.
  static void ClickThroughWindow(QWidget* w) {
    const QPointF local = QRectF(w->rect()).center();
    const QPointF at = w->mapTo(w->window(), local);
    const QPointF global = w->mapToGlobal(local);
    QWindow* window = w->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    QMouseEvent press(QEvent::MouseButtonPress, at, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &release);
  }

  QStringList RecordLines(正式測驗& s) {
    EXPECT_TRUE(sched.RunUntil([&] { return s.HandedOver; }, 200000));
    EXPECT_TRUE(sched.RunUntil([&] { return app.ends > 0; }, 20000));
    rec::TestRecordContent rc;
    EXPECT_TRUE(rec::ReadTestRecordFile(recordPath, rc));
    return rc.typedLines;
  }

  int answers = 0;  // clicks on 重試 or 取消
};

// The box goes by itself once the part plays again, or the proctor answers
// 取消 with the mouse: the held keys (a Space and an Enter among them) go
// to the line in order, and the keys typed right after follow them.
class HeldKeysByItselfOrCancel : public HeldKeysTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HeldKeysByItselfOrCancel, KeysTypedWhileTheBoxIsUpEndInTheRecordInOrder) {
  const bool byItself = GetParam();
  正式測驗& s = LoseTheServerWhileTyping();
  auto& box = plat::forms::get<run::NoSoundBox>();
  sched.Advance(1000);
  QCoreApplication::processEvents();
  // The focus stayed where the candidate types, in a window the box does
  // not close.
  ASSERT_EQ(QApplication::focusWidget(), s.TB[0]);
  EXPECT_EQ(QApplication::activeWindow(), &s);
  EXPECT_EQ(box.windowModality(), Qt::NonModal);
  TypeAtFocus("d e\rf");
  EXPECT_TRUE(BoxUp());
  EXPECT_EQ(answers, 0);
  EXPECT_EQ(box.HeldKeys(), 5);
  EXPECT_EQ(s.TB[0]->text(), "abc");  // nothing typed while the clock waits
  if (byItself) {
    Audio(s).restoreOutput();
    ASSERT_TRUE(sched.RunUntil([&] { return !BoxUp(); }, 2000));
  } else {
    box.Cancel->click();
    --answers;
    EXPECT_FALSE(BoxUp());
  }
  EXPECT_TRUE(s.Timer1->Enabled());
  // At once, while the held keys are still being typed (and before the
  // Enter among them moved the caret on).
  Type(Box(s), "ghi");
  sched.Advance(2000);
  EXPECT_EQ(box.HeldKeys(), 0);
  EXPECT_EQ(s.TB[0]->text(), "abcd e");
  EXPECT_EQ(s.TB[1]->text(), "fghi");
  EXPECT_EQ(s.CurBox, 1);
  EXPECT_EQ(answers, 0);
  EXPECT_EQ(RecordLines(s).mid(0, 2), (QStringList{"abcd e", "fghi"}));
  EXPECT_TRUE(LogLinesWith("未打入").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(ByItselfOrCancel, HeldKeysByItselfOrCancel, ::testing::Bool());

// What reaches a typing box from the keyboard and the input method, in order.
class TypingSpy : public QObject {
 public:
  explicit TypingSpy(QWidget* w) { w->installEventFilter(this); }
  QStringList seen;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::InputMethod) {
      const auto* im = static_cast<QInputMethodEvent*>(e);
      seen << im->preeditString() + u'|' + im->commitString();
    } else if (e->type() == QEvent::KeyPress) {
      seen << QStringLiteral("key ") + static_cast<QKeyEvent*>(e)->text();
    }
    return false;
  }
};

// The candidate types Chinese through an input method. The box leaves the
// focus in the candidate's box, so the method composes on there: what it
// composed before the box came is not cut short, and each composition and
// commit it sends meanwhile (a key among them) is held and reaches the box
// in turn once the box goes. A click on another typing box meanwhile moves
// neither the focus nor the caret; the proctor's click on 重試 answers.
TEST_F(HeldKeysTest, WhatTheInputMethodSendsMeanwhileReachesTheBoxInTurn) {
  正式測驗& s = LoseTheServerWhileTyping(QStringLiteral("ㄋㄧ"));
  auto& box = plat::forms::get<run::NoSoundBox>();
  run::TypingBox* first = s.TB[0];
  QCoreApplication::processEvents();
  EXPECT_TRUE(box.HoldsTyping());
  ASSERT_EQ(QApplication::focusWidget(), first);
  EXPECT_EQ(first->text(), "abc");
  EXPECT_TRUE(first->Composing());  // not committed half-done

  TypingSpy spy(first);
  struct Sent {
    const char* preedit;
    const char* commit;  // null: the key x, passed on by the method
  };
  const Sent sent[] = {{"你", ""}, {"", "你"}, {"ㄏ", ""}, {"好", ""}, {"", "好"}, {"", nullptr}, {"ㄇ", ""}};
  for (const Sent& e : sent) {
    sched.Advance(120);
    QCoreApplication::processEvents();
    QWidget* to = QApplication::focusWidget();
    ASSERT_EQ(to, first);
    if (e.commit) {
      SendInputMethod(to, QString::fromUtf8(e.preedit), QString::fromUtf8(e.commit));
    } else {
      Key(to, Qt::Key_X, Qt::NoModifier, "x");
    }
  }
  // Once the screen takes clicks again (it holds them for a double click's
  // time after it was active again).
  QElapsedTimer held;
  held.start();
  while (s.TB[1]->focusPolicy() != Qt::StrongFocus && held.elapsed() < 3000) {
    QThread::msleep(10);
    QCoreApplication::processEvents();
  }
  ASSERT_EQ(s.TB[1]->focusPolicy(), Qt::StrongFocus);
  ClickThroughWindow(s.TB[1]);
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), first);
  EXPECT_EQ(s.CurBox, 0);
  EXPECT_EQ(first->cursorPosition(), 3);
  EXPECT_EQ(first->text(), "abc");
  EXPECT_TRUE(spy.seen.isEmpty()) << spy.seen.join(u' ').toStdString();
  EXPECT_EQ(box.HeldKeys(), 3);  // two commits and a key
  ClickThroughWindow(box.Retry);  // not mended yet
  EXPECT_EQ(answers, 1);
  EXPECT_TRUE(BoxUp());
  EXPECT_EQ(QApplication::focusWidget(), first);

  Audio(s).restoreOutput();
  ASSERT_TRUE(sched.RunUntil([&] { return !BoxUp(); }, 2000));
  sched.Advance(2000);
  EXPECT_EQ(spy.seen, (QStringList{"你|", "|你", "ㄏ|", "好|", "|好", "key x", "ㄇ|"}));
  EXPECT_EQ(first->text(), "abc你好x");
  EXPECT_TRUE(first->Composing());
  SendInputMethod(first, {}, QStringLiteral("媽"));
  EXPECT_EQ(first->text(), "abc你好x媽");
  EXPECT_EQ(RecordLines(s).value(0), "abc你好x媽");
}

// Space, Enter and Escape reach the box's focused button as the candidate
// types on: none answers it. A box that came up while no typing box had the
// focus takes its keys as any box does (Enter is 重試).
TEST_F(HeldKeysTest, SpaceEnterAndEscapeDoNotAnswerTheBox) {
  正式測驗& s = LoseTheServerWhileTyping();
  auto& box = plat::forms::get<run::NoSoundBox>();
  EXPECT_TRUE(box.HoldsTyping());
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    const char* text;
  };
  const Case keys[] = {{Qt::Key_Space, Qt::NoModifier, " "},
                       {Qt::Key_Return, Qt::NoModifier, "\r"},
                       {Qt::Key_Enter, Qt::KeypadModifier, "\r"},
                       {Qt::Key_Escape, Qt::NoModifier, "\x1b"}};
  for (QPushButton* focused : {box.Retry, box.Cancel}) {
    focused->setFocus();
    for (const Case& c : keys) {
      sched.Advance(100);
      for (QWidget* to : {static_cast<QWidget*>(focused), static_cast<QWidget*>(&box)})
        Key(to, c.key, c.mods, QString::fromLatin1(c.text));
      EXPECT_TRUE(BoxUp()) << c.key;
      EXPECT_EQ(answers, 0) << focused->objectName().toStdString() << " " << c.key;
    }
  }
  EXPECT_TRUE(s.ClockHeld());
  EXPECT_EQ(box.HeldKeys(), 16);
  Audio(s).restoreOutput();
  ASSERT_TRUE(sched.RunUntil([&] { return !BoxUp(); }, 2000));
  sched.Advance(3000);
  // Each Space typed, each Enter on to the next box, Escape nothing.
  EXPECT_EQ(s.TB[0]->text(), "abc  ");
  EXPECT_EQ(s.TB[4]->text(), QString(2, u'　'));  // a line's leading blanks are full-width
  EXPECT_EQ(s.CurBox, 8);
  EXPECT_EQ(answers, 0);

  // Lost again with the focus away from the boxes: the keys are the box's.
  answers = 0;
  Box(s)->clearFocus();
  ASSERT_EQ(QApplication::focusWidget(), nullptr);
  Audio(s).loseOutput("耳機拔掉了");
  ASSERT_TRUE(BoxUp());
  EXPECT_FALSE(box.HoldsTyping());
  QCoreApplication::processEvents();
  EXPECT_EQ(box.windowModality(), Qt::WindowModal);
  EXPECT_EQ(QApplication::activeWindow(), &box);
  box.Retry->setFocus();
  Audio(s).restoreOutput();
  Key(box.Retry, Qt::Key_Return, Qt::NoModifier, "\r");
  EXPECT_EQ(answers, 1);
  EXPECT_FALSE(BoxUp());
  EXPECT_EQ(box.HeldKeys(), 0);
}

// Keys held when the candidate pauses right after 取消: typed once the test
// goes on; or, when the candidate leaves instead, typed before the record is
// written (they came before the pause), and none is reported dropped.
class HeldKeysOverAPause : public HeldKeysTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HeldKeysOverAPause, HeldKeysWaitForAPauseAndReachTheRecordWhenTheCandidateLeaves) {
  const bool leaves = GetParam();
  正式測驗& s = LoseTheServerWhileTyping();
  auto& box = plat::forms::get<run::NoSoundBox>();
  TypeAtFocus("xyz");
  box.Cancel->click();
  s.Image2_Click();
  ASSERT_FALSE(s.isVisible());
  sched.Advance(2000);
  EXPECT_EQ(box.HeldKeys(), 3);  // the candidate is away
  EXPECT_EQ(s.TB[0]->text(), "abc");
  auto& pause = plat::forms::get<run::是否暫離>();
  if (leaves) {
    pause.Command1_Click();
  } else {
    pause.Command2_Click();
  }
  sched.Advance(2000);
  EXPECT_EQ(box.HeldKeys(), 0);
  EXPECT_EQ(s.TB[0]->text(), "abcxyz");
  EXPECT_EQ(RecordLines(s).value(0), "abcxyz");
  EXPECT_TRUE(LogLinesWith("聲音中斷時按下的鍵未打入").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(GoesOnOrLeaves, HeldKeysOverAPause, ::testing::Bool());

// The sound lost 54 s into a one-minute test, 40 keys (an Enter among them)
// and an input method's composition and commit typed while the box stands,
// at a pace that takes longer to type again than the 6 s then left: at
// time-up or when the candidate leaves (right after the box went) the rest
// is typed into the boxes, in order, before the record is written.
class HeldKeysAtTheEnd : public HeldKeysTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HeldKeysAtTheEnd, EveryHeldKeyReachesTheRecord) {
  const bool leaves = GetParam();
  LoadText(1, {70000});
  正式測驗& s = StartScreen();
  plat::FakeAudioDevice& a = Audio(s);
  ASSERT_TRUE(sched.RunUntil([&] { return a.plays.size() == 1; }, 5000));
  Type(Box(s), "abc");
  ASSERT_TRUE(sched.RunUntil([&] { return s.Elapsed > 54.0f; }, 60000));
  a.loseOutput("音效伺服器停止了");
  ASSERT_TRUE(BoxUp());
  auto& box = plat::forms::get<run::NoSoundBox>();
  const QString first = "defghijklmnopqrst", second = "uvwxyz0123456789abcdef";
  TypeAtFocus(first + u'\r' + second, 200);
  SendInputMethod(QApplication::focusWidget(), QStringLiteral("ㄋㄧ"), {});
  sched.Advance(200);
  SendInputMethod(QApplication::focusWidget(), {}, QStringLiteral("你"));
  EXPECT_EQ(box.HeldKeys(), 41);
  EXPECT_EQ(s.TB[0]->text(), "abc");
  a.restoreOutput();
  ASSERT_TRUE(sched.RunUntil([&] { return !BoxUp(); }, 2000));
  if (leaves) {
    sched.Advance(500);
  } else {
    ASSERT_TRUE(sched.RunUntil([&] { return s.Elapsed > 59.8f; }, 20000));
  }
  EXPECT_GT(box.HeldKeys(), 5);  // still held as the test ends
  if (leaves) {
    s.Image2_Click();
    plat::forms::get<run::是否暫離>().Command1_Click();
  }
  EXPECT_EQ(RecordLines(s).mid(0, 2), (QStringList{"abc" + first, second + "你"}));
  EXPECT_EQ(box.HeldKeys(), 0);
  EXPECT_TRUE(LogLinesWith("未打入").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(TimeUpOrLeave, HeldKeysAtTheEnd, ::testing::Bool());

// Many keys held at a typist's pace are typed at that pace: the rhythm
// watch sees them and takes them for typing, not a burst.
TEST_F(HeldKeysTest, TheRhythmWatchSeesTheHeldKeysAsTyped) {
  common::SystemIniValue(7495, "1");
  common::SystemIniValue(7494, "1");
  common::Setting208.set(1);
  正式測驗& s = LoseTheServerWhileTyping();
  const QString keys(30, u'k');
  TypeAtFocus(keys, 130);
  Audio(s).restoreOutput();
  ASSERT_TRUE(sched.RunUntil([&] { return !BoxUp(); }, 2000));
  const QString seen = s.Label7->text();
  sched.Advance(6000);
  // A full box moves on to the next.
  QString typed;
  for (int i = 0; i <= s.LastBox(); ++i) typed += s.TB[i]->text();
  EXPECT_EQ(typed, "abc" + keys);
  EXPECT_TRUE(prompt.calls.isEmpty());
  EXPECT_TRUE(LogLinesWith("WatchKeystrokeRhythm>").isEmpty());
  EXPECT_NE(s.Label7->text(), seen);  // it did see them
}

}  // namespace
}  // namespace runtest
