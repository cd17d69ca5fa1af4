// The sound server lost in the middle of a part while the candidate types
// on, blind: the box stands over the test screen without taking the focus,
// nor does a click on its buttons take it; what is typed meanwhile, through
// the keyboard or an input method, answers none of its buttons and reaches
// the record, in order, once the box goes.
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <iostream>
#include <memory>

#include "exam/record/testrecord.h"
#include "tests/desktop/imsession.h"
#include "tests/desktop/testprogram.h"

namespace desktop {
namespace {

const QString kSetup = QStringLiteral("輸入資料表面");
const QString kScreen = QStringLiteral("正式測驗");
const QString kLost = QStringLiteral("NoSoundBox");
const QString kPause = QStringLiteral("是否暫離");

class NoSoundBoxTest : public TestProgramTest {
 protected:
  void SetUp() override {
    SOUND_SERVER_OR_SKIP();
    TestProgramTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(sound(), nullptr);
  }

  // From the set-up screen to the test screen, part 01 and the clock started.
  void StartTest() {
    ASSERT_TRUE(StartSetup(true));
    ASSERT_TRUE(InFrontAndActive(kSetup, 300));
    ASSERT_TRUE(ClickWidget(kSetup + QStringLiteral("/Command1")));
    ASSERT_TRUE(WaitForWindow(kScreen)) << Describe();
    ASSERT_TRUE(InFrontAndActive(kScreen, 500));
    ASSERT_TRUE(CaretAt(0, 0));
    ASSERT_TRUE(ClickWidget(kScreen + QStringLiteral("/MMControl1/Play")));
  }

  // The box stands over the test screen, which keeps the focus in that
  // typing box, checked over a while.
  ::testing::AssertionResult StandsOverTheTyping(int box, int forMs = 500) {
    const QString want = kScreen + QStringLiteral("/TB(%1)").arg(box);
    auto why = [&]() -> QString {
      const quint64 id = WindowId(kLost), screen = WindowId(kScreen);
      const QList<quint64> stack = desk.Stacking();
      if (!id || !stack.contains(id)) return kLost + QStringLiteral(" is not shown");
      if (stack.indexOf(screen) > stack.indexOf(id)) return kScreen + QStringLiteral(" stands above the box");
      if (desk.Active() != screen) return kScreen + QStringLiteral(" is not the active window");
      const Widgets w = Probe();
      if (w.focus != want) return QStringLiteral("the focus is in ") + w.focus;
      return {};
    };
    return ComesAndHolds(why, forMs);
  }

  // 6 s into part 01 the server goes.
  void LoseTheServer() {
    QThread::msleep(6000);
    sound()->Kill();
    ASSERT_TRUE(WaitForWindow(kLost, 10000)) << Describe();
  }

  void BringTheServerBack() {
    QString error;
    ASSERT_TRUE(sound()->Start(&error)) << error.toStdString();
    ASSERT_TRUE(WaitForHidden(kLost, 10000)) << Describe();
    ASSERT_TRUE(InFrontAndActive(kScreen, 300));
  }

  bool ReadRecord(rec::TestRecordContent& rc, int timeoutMs) {
    return WaitFor([&] { return !RecordPath().isEmpty() && rec::ReadTestRecordFile(RecordPath(), rc); }, timeoutMs);
  }

};

TEST_F(NoSoundBoxTest, KeysTypedWhileTheBoxIsUpReachTheRecord) {
  ASSERT_NO_FATAL_FAILURE(StartTest());
  desk.Type(QStringLiteral("abc"));
  ASSERT_TRUE(CaretAt(0, 3));

  ASSERT_NO_FATAL_FAILURE(LoseTheServer());
  ASSERT_TRUE(StandsOverTheTyping(0, 300));
  QThread::msleep(1000);
  // A Space and an Enter among them; the caret stays until the box goes.
  desk.Type(QStringLiteral("d e"));
  desk.Key(QStringLiteral("Return"));
  desk.Type(QStringLiteral("f"));
  QThread::msleep(300);
  EXPECT_NE(WindowId(kLost), 0u) << "a key answered the box\n" << Describe();
  EXPECT_TRUE(CaretAt(0, 3));
  // The proctor tries again before the server is back: the box stays, and
  // the click took the focus from the typing box neither.
  ASSERT_TRUE(ClickWidget(kLost + QStringLiteral("/Retry")));
  EXPECT_TRUE(StandsOverTheTyping(0));
  // Nor does a click on another typing box.
  ASSERT_TRUE(ClickWidget(kScreen + QStringLiteral("/TB(2)")));
  EXPECT_TRUE(StandsOverTheTyping(0));
  EXPECT_TRUE(CaretAt(0, 3));

  // Back: part 01 plays again from its start and the box goes by itself;
  // the held keys are typed, the Enter moving on.
  ASSERT_NO_FATAL_FAILURE(BringTheServerBack());
  ASSERT_TRUE(CaretAt(1, 1, 5000)) << Describe();
  desk.Type(QStringLiteral("ghi"));
  ASSERT_TRUE(CaretAt(1, 4));

  // Time-up, a minute of running clock after Play, writes the record.
  rec::TestRecordContent rc;
  ASSERT_TRUE(ReadRecord(rc, 100000)) << Describe();
  ASSERT_GE(rc.typedLines.size(), 2) << rc.typedLines.join(u'|').toStdString();
  EXPECT_EQ(rc.typedLines.mid(0, 2), (QStringList{"abcd e", "fghi"}));
}

// The test ends while the keys typed under the box are still being typed
// into the boxes: 70 letters at a slow typist's pace, which take longer to
// type again than the clock has left, and a few more right after the box
// went. Time-up comes (the server killed 6.5 s before it), or the candidate
// leaves at once. Every letter reaches the record, in order.
class NoSoundBoxBacklogTest : public NoSoundBoxTest, public ::testing::WithParamInterface<bool> {};

TEST_P(NoSoundBoxBacklogTest, EveryLetterTypedUnderTheBoxReachesTheRecord) {
  const bool leaves = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartTest());
  QElapsedTimer sincePlay;
  sincePlay.start();
  desk.Type(QStringLiteral("abc"));
  ASSERT_TRUE(CaretAt(0, 3));
  QThread::msleep(static_cast<unsigned long>(std::max<qint64>(0, (leaves ? 6000 : 53500) - sincePlay.elapsed())));
  sound()->Kill();
  ASSERT_TRUE(WaitForWindow(kLost, 10000)) << Describe();
  ASSERT_TRUE(StandsOverTheTyping(0, 300));
  QString held;
  for (int i = 0; i < 70; ++i) held += QChar(u'a' + i % 26);
  desk.Type(held, 500);
  QThread::msleep(300);
  ASSERT_NO_FATAL_FAILURE(BringTheServerBack());
  desk.Type(QStringLiteral("xyz"), 100);
  if (leaves) {
    ASSERT_TRUE(ClickWidget(kScreen + QStringLiteral("/Image2")));
    ASSERT_TRUE(WaitForWindow(kPause)) << Describe();
    ASSERT_TRUE(ClickWidget(kPause + QStringLiteral("/Command1")));
  }
  rec::TestRecordContent rc;
  ASSERT_TRUE(ReadRecord(rc, 30000)) << Describe();
  // A full box moves the caret on to the next.
  EXPECT_EQ(rc.typedLines.join(QString()), QStringLiteral("abc") + held + QStringLiteral("xyz"))
      << rc.typedLines.join(u'|').toStdString();
  const QString report = ErrorReport();
  std::cout << "record: " << rc.typedLines.join(u'|').toStdString() << "\n";
  for (const QString& line : report.split(u'\n'))
    if (line.contains(QStringLiteral("音效>"))) std::cout << "report: " << line.trimmed().toStdString() << "\n";
  EXPECT_FALSE(report.contains(QStringLiteral("未打入"))) << report.toStdString();
}

INSTANTIATE_TEST_SUITE_P(TimeUpOrLeave, NoSoundBoxBacklogTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Leave" : "TimeUp"); });

// What a person may do to the box through the window manager while it holds
// typing: Alt+Tab, minimise it, close it, double-click 重試. The box stays
// over the screen, the screen keeps the focus and the caret, and the keys
// typed meanwhile still reach the record once it goes.
TEST_F(NoSoundBoxTest, TheWindowManagersActionsLeaveTheBoxAndTheTyping) {
  ASSERT_NO_FATAL_FAILURE(StartTest());
  desk.Type(QStringLiteral("ab"));
  ASSERT_NO_FATAL_FAILURE(LoseTheServer());
  ASSERT_TRUE(StandsOverTheTyping(0, 300));
  desk.Type(QStringLiteral("c"));
  desk.Key(QStringLiteral("alt+Tab"));
  QThread::msleep(500);
  EXPECT_TRUE(StandsOverTheTyping(0)) << "after Alt+Tab";
  desk.Minimise(WindowId(kLost));
  QThread::msleep(500);
  EXPECT_TRUE(StandsOverTheTyping(0)) << "after a minimise";
  desk.CloseByWindowManager(WindowId(kLost));
  QThread::msleep(500);
  EXPECT_TRUE(StandsOverTheTyping(0)) << "after a close";
  ASSERT_TRUE(ClickWidget(kLost + QStringLiteral("/Retry"), 2));
  EXPECT_TRUE(StandsOverTheTyping(0)) << "after a double-click on 重試";
  desk.Type(QStringLiteral("d"));
  EXPECT_TRUE(CaretAt(0, 2));
  ASSERT_NO_FATAL_FAILURE(BringTheServerBack());
  ASSERT_TRUE(CaretAt(0, 4, 5000)) << Describe();
  ASSERT_TRUE(ClickWidget(kScreen + QStringLiteral("/Image2")));
  ASSERT_TRUE(WaitForWindow(kPause)) << Describe();
  ASSERT_TRUE(ClickWidget(kPause + QStringLiteral("/Command1")));
  rec::TestRecordContent rc;
  ASSERT_TRUE(ReadRecord(rc, 15000)) << Describe();
  EXPECT_EQ(rc.typedLines.value(0), QStringLiteral("abcd")) << rc.typedLines.join(u'|').toStdString();
}

// The candidate types Chinese through fcitx5 with Chewing. The input method
// composes on in the candidate's box while the box is up, across the box's
// coming and the proctor's clicks on 重試 and 取消 (each amid a syllable):
// the record holds the characters composed, not the keys.
class NoSoundBoxInputMethodTest : public NoSoundBoxTest, public ::testing::WithParamInterface<Framework> {
 protected:
  void SetUp() override {
    NoSoundBoxTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    im = GetParam().make(desk);
    const QString missing = im->Missing();
    ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
    ASSERT_TRUE(im->Start());
    ASSERT_TRUE(im->Prepare(inst));
  }

  void TearDown() override {
    NoSoundBoxTest::TearDown();
    im.reset();
  }

  // Bopomofo keys, a little apart, then a moment for the method.
  void Compose(const QString& keys) {
    desk.Type(keys, 60);
    QThread::msleep(400);
  }

  std::unique_ptr<InputMethod> im;
};

TEST_P(NoSoundBoxInputMethodTest, WhatIsComposedWhileTheBoxIsUpReachesTheRecord) {
  ASSERT_NO_FATAL_FAILURE(StartTest());
  ASSERT_TRUE(im->Chewing(true)) << Describe();
  Compose(QStringLiteral("su3"));  // 你, being composed as the server goes

  ASSERT_NO_FATAL_FAILURE(LoseTheServer());
  ASSERT_TRUE(StandsOverTheTyping(0, 300));
  Compose(QStringLiteral("c"));
  ASSERT_TRUE(ClickWidget(kLost + QStringLiteral("/Retry")));  // not back yet
  ASSERT_TRUE(StandsOverTheTyping(0));
  Compose(QStringLiteral("l3"));
  desk.Key(QStringLiteral("Return"));  // 你好
  Compose(QStringLiteral("s"));
  ASSERT_TRUE(ClickWidget(kLost + QStringLiteral("/Cancel")));
  ASSERT_TRUE(WaitForHidden(kLost, 5000)) << Describe();
  Compose(QStringLiteral("u3"));
  desk.Key(QStringLiteral("Return"));  // 你
  const QString want = QStringLiteral("你好你");
  Widgets w;
  EXPECT_TRUE(WaitFor([&] { return (w = Probe()).focusText == want; }, 5000))
      << "the box holds \"" << w.focusText.toStdString() << "\"\n" << Describe() << im->Log();

  // Handed in at the pause.
  ASSERT_TRUE(ClickWidget(kScreen + QStringLiteral("/Image2")));
  ASSERT_TRUE(WaitForWindow(kPause)) << Describe();
  ASSERT_TRUE(ClickWidget(kPause + QStringLiteral("/Command1")));
  rec::TestRecordContent rc;
  ASSERT_TRUE(ReadRecord(rc, 15000)) << Describe();
  EXPECT_EQ(rc.typedLines.value(0), want) << rc.typedLines.join(u'|').toStdString();
}

// What the method committed under the box, a sentence's worth that takes
// longer to type again than the candidate waits, reaches the record when the
// candidate leaves right after the box went.
TEST_P(NoSoundBoxInputMethodTest, WhatIsComposedUnderTheBoxReachesTheRecordWhenTheCandidateLeavesAtOnce) {
  ASSERT_NO_FATAL_FAILURE(StartTest());
  ASSERT_TRUE(im->Chewing(true)) << Describe();
  ASSERT_NO_FATAL_FAILURE(LoseTheServer());
  ASSERT_TRUE(StandsOverTheTyping(0, 300));
  QString want;
  for (int i = 0; i < 6; ++i) {
    Compose(QStringLiteral("su3cl3"));
    desk.Key(QStringLiteral("Return"));  // 你好
    want += QStringLiteral("你好");
  }
  Compose(QStringLiteral("su3"));  // 你, still composed as the candidate leaves
  ASSERT_NO_FATAL_FAILURE(BringTheServerBack());
  ASSERT_TRUE(ClickWidget(kScreen + QStringLiteral("/Image2")));
  ASSERT_TRUE(WaitForWindow(kPause)) << Describe();
  ASSERT_TRUE(ClickWidget(kPause + QStringLiteral("/Command1")));
  rec::TestRecordContent rc;
  ASSERT_TRUE(ReadRecord(rc, 30000)) << Describe();
  const QString typed = rc.typedLines.join(QString());
  // The composition still open goes in as the candidate saw it, once.
  EXPECT_EQ(typed, want + QStringLiteral("你")) << rc.typedLines.join(u'|').toStdString();
  EXPECT_FALSE(ErrorReport().contains(QStringLiteral("未打入"))) << ErrorReport().toStdString();
}

INSTANTIATE_TEST_SUITE_P(, NoSoundBoxInputMethodTest, EveryFramework(), FrameworkName);

}  // namespace
}  // namespace desktop
