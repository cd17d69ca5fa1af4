// The sound server lost in the middle of a part while the candidate types
// on, blind: the keys typed while the no-sound box stands answer none of
// its buttons and reach the record, in order, once the box goes by itself.
#include <QThread>

#include "exam/record/testrecord.h"
#include "tests/desktop/testprogram.h"

namespace desktop {
namespace {

const QString kSetup = QStringLiteral("輸入資料表面");
const QString kScreen = QStringLiteral("正式測驗");
const QString kLost = QStringLiteral("NoSoundBox");

class NoSoundBoxTest : public TestProgramTest {
 protected:
  void SetUp() override {
    if (!sound::Server::Unavailable().isEmpty()) GTEST_SKIP() << sound::Server::Unavailable().toStdString();
    TestProgramTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(sound(), nullptr);
  }
};

TEST_F(NoSoundBoxTest, KeysTypedWhileTheBoxIsUpReachTheRecord) {
  ASSERT_TRUE(StartSetup(true));
  ASSERT_TRUE(InFrontAndActive(kSetup, 300));
  ASSERT_TRUE(ClickWidget(kSetup + QStringLiteral("/Command1")));
  ASSERT_TRUE(WaitForWindow(kScreen)) << Describe();
  ASSERT_TRUE(InFrontAndActive(kScreen, 500));
  ASSERT_TRUE(CaretAt(0, 0));
  ASSERT_TRUE(ClickWidget(kScreen + QStringLiteral("/MMControl1/Play")));  // part 01 and the clock start
  desk.Type(QStringLiteral("abc"));
  ASSERT_TRUE(CaretAt(0, 3));

  // 6 s into part 01 the server goes; the candidate types on a second later.
  QThread::msleep(6000);
  sound()->Kill();
  ASSERT_TRUE(WaitForWindow(kLost, 10000)) << Describe();
  ASSERT_TRUE(InFrontAndActive(kLost, 300));
  QThread::msleep(1000);
  // A Space and an Enter among them, at the box's focused button.
  desk.Type(QStringLiteral("d e"));
  desk.Key(QStringLiteral("Return"));
  desk.Type(QStringLiteral("f"));
  QThread::msleep(300);
  EXPECT_NE(WindowId(kLost), 0u) << "a key answered the box\n" << Describe();

  // Back 1.5 s after it went: part 01 plays again from its start and the
  // box goes by itself; the held keys are typed, the Enter moving on.
  QString error;
  ASSERT_TRUE(sound()->Start(&error)) << error.toStdString();
  ASSERT_TRUE(WaitForHidden(kLost, 10000)) << Describe();
  ASSERT_TRUE(InFrontAndActive(kScreen, 300));
  ASSERT_TRUE(CaretAt(1, 1, 5000)) << Describe();
  desk.Type(QStringLiteral("ghi"));
  ASSERT_TRUE(CaretAt(1, 4));

  // Time-up, a minute of running clock after Play, writes the record.
  rec::TestRecordContent rc;
  ASSERT_TRUE(WaitFor([&] { return !RecordPath().isEmpty() && rec::ReadTestRecordFile(RecordPath(), rc); }, 100000))
      << Describe();
  ASSERT_GE(rc.typedLines.size(), 2) << rc.typedLines.join(u'|').toStdString();
  EXPECT_EQ(rc.typedLines.mid(0, 2), (QStringList{"abcd e", "fghi"}));
}

}  // namespace
}  // namespace desktop
