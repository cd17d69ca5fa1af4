// The device contract, on the fake driven by virtual time.
#include <gtest/gtest.h>

#include "platform/gui/formtimer.h"
#include "testsupport/gui/fake_audio_device.h"
#include "testsupport/gui/virtualtime.h"

namespace {

using plat::AudioDevice;
using plat::FakeAudioDevice;

// sched is declared before dev, so it is constructed first and destroyed last.
class FakeAudioTest : public ::testing::Test {
 protected:
  plat::VirtualScheduler sched;
  FakeAudioDevice dev;
};

// Trace: the file is 2500 ms and reports come every 1000 ms. At 1200 ms one report has come (at
// 1000). At 2600 ms playback has stopped at the 2500 end, and two reports have come (1000, 2000).
// done stays 0 because notify is off by default.
TEST_F(FakeAudioTest, PlaysToTheEndAndStops) {
  dev.addFile("/d/T0001A-01.wma", 2500);
  int done = 0;
  QObject::connect(&dev, &plat::AudioDevice::done, [&] { ++done; });
  int status = 0;
  QObject::connect(&dev, &plat::AudioDevice::statusUpdate, [&] { ++status; });
  dev.setFileName("/d/T0001A-01.wma");
  ASSERT_TRUE(dev.command("open"));
  EXPECT_EQ(dev.length(), 2500);
  dev.setUpdateInterval(1000);
  ASSERT_TRUE(dev.command("PLAY"));
  EXPECT_EQ(dev.mode(), plat::kModePlaying);
  sched.Advance(1200);
  EXPECT_EQ(dev.position(), 1200);
  EXPECT_EQ(status, 1);
  sched.Advance(1400);
  EXPECT_EQ(dev.mode(), plat::kModeStopped);
  EXPECT_EQ(dev.position(), 2500);
  EXPECT_EQ(done, 0);  // notify is off
  EXPECT_EQ(status, 2);
  // Reports go on while the file is open, whatever the play state.
  sched.Advance(3000);
  // The clock runs from 2600 to 5600 ms, which adds the reports at 3000, 4000 and 5000 while
  // stopped, for 5 in all.
  EXPECT_EQ(status, 5);
  // An interval of 0 turns reports off, so the next 3000 ms add none.
  dev.setUpdateInterval(0);
  sched.Advance(3000);
  EXPECT_EQ(status, 5);
}

// With notify on, done fires exactly when the 500 ms end is reached: not at 499, but at 500.
TEST_F(FakeAudioTest, DoneOnlyWithNotify) {
  dev.addFile("a.wma", 500);
  dev.setNotify(true);
  int done = 0;
  QObject::connect(&dev, &plat::AudioDevice::done, [&] { ++done; });
  dev.setFileName("a.wma");
  dev.command("OPEN");
  dev.command("play");
  sched.Advance(499);
  EXPECT_EQ(done, 0);
  sched.Advance(1);
  EXPECT_EQ(done, 1);
  // At the end play finds nothing left: done at once, nothing replayed.
  dev.command("play");
  sched.Advance(1);
  EXPECT_EQ(done, 2);
  EXPECT_EQ(dev.mode(), plat::kModeStopped);
  EXPECT_EQ(dev.position(), 500);
  // plays still holds one entry, so the second play started no new playback.
  EXPECT_EQ(dev.plays.size(), 1);
  // Rewound, it plays again.
  dev.command("prev");
  dev.command("play");
  sched.Advance(250);
  EXPECT_EQ(dev.position(), 250);
}

// A pause freezes the position at 1000 through 10000 ms. Play resumes from there (1500). Prev
// rewinds without stopping, and stop holds through later time.
TEST_F(FakeAudioTest, PauseKeepsThePositionAndPrevRewinds) {
  dev.addFile("a.wma", 5000);
  dev.setFileName("a.wma");
  dev.command("OPEN");
  dev.command("play");
  sched.Advance(1000);
  dev.command("PAUSE");
  EXPECT_EQ(dev.mode(), plat::kModePaused);
  sched.Advance(10000);
  EXPECT_EQ(dev.position(), 1000);
  dev.command("play");
  sched.Advance(500);
  EXPECT_EQ(dev.position(), 1500);
  dev.command("Prev");
  EXPECT_EQ(dev.position(), 0);
  dev.command("STOP");
  EXPECT_EQ(dev.mode(), plat::kModeStopped);
  sched.Advance(10000);
  EXPECT_EQ(dev.mode(), plat::kModeStopped);
}

// A backend that misreads its position as 0 after a continue at its end:
// the position stays where the stream stood; a rewind, a fresh open and a
// broken stream played again start it over.
TEST_F(FakeAudioTest, ThePositionDoesNotRunBackUnlessTheStreamStartsOver) {
  dev.addFile("a.wma", 3000);
  dev.misreadEndAfterAPause("a.wma");
  dev.setFileName("a.wma");
  ASSERT_TRUE(dev.command("OPEN"));
  dev.command("play");
  sched.Advance(2800);
  dev.command("pause");
  dev.command("play");
  sched.Advance(1000);
  // The fake's misread after the continue is not taken. The position stays at 2800, neither 0 nor
  // advanced.
  EXPECT_EQ(dev.position(), 2800);
  dev.command("stop");
  dev.command("prev");
  EXPECT_EQ(dev.position(), 0);

  dev.command("play");
  sched.Advance(1500);
  EXPECT_EQ(dev.position(), 1500);
  // Breaking the output keeps the position where it stood. The next play starts the stream over
  // (400 after 400 ms), and a fresh OPEN resets it to 0.
  dev.restartOutput("Connection terminated");
  EXPECT_EQ(dev.position(), 1500);  // where it broke
  dev.command("play");
  sched.Advance(400);
  EXPECT_EQ(dev.position(), 400);
  dev.command("OPEN");
  EXPECT_EQ(dev.position(), 0);
}

TEST_F(FakeAudioTest, AFileThatIsNotThereYetOpensOnceItArrives) {
  // The file is registered to appear 5000 ms from now. Until then OPEN fails, the name is kept,
  // and play is refused.
  dev.addFile("late.wma", 1000, plat::clock().MonotonicMs() + 5000);
  dev.setFileName("late.wma");
  EXPECT_FALSE(dev.command("OPEN"));
  EXPECT_FALSE(dev.isOpen());
  EXPECT_EQ(dev.fileName(), "late.wma");  // the name stays, the device is not open
  EXPECT_FALSE(dev.command("play"));
  EXPECT_EQ(dev.mode(), plat::kModeNotOpen);
  sched.Advance(5000);
  EXPECT_TRUE(dev.command("OPEN"));
  EXPECT_EQ(dev.openFile(), "late.wma");
}

TEST_F(FakeAudioTest, LengthIsUnknownUntilTheBackendKnowsIt) {
  dev.addFile("a.wma", 3000);
  // With the length known only after 80 ms, length() is kLengthUnknown right after OPEN. By 100 ms
  // it is 3000, and lengthChanged has fired once.
  dev.setLengthDelay(80);
  int len = 0;
  QObject::connect(&dev, &plat::AudioDevice::lengthChanged, [&] { ++len; });
  dev.setFileName("a.wma");
  dev.command("OPEN");
  EXPECT_EQ(dev.length(), AudioDevice::kLengthUnknown);
  sched.Advance(100);
  EXPECT_EQ(dev.length(), 3000);
  EXPECT_EQ(len, 1);
}

TEST_F(FakeAudioTest, CommandsOnAClosedDeviceDoNothing) {
  // On a closed device every command returns false except CLOSE. Every command, including the
  // unknown "rewind", is logged in order with its case as given.
  for (const char* c : {"play", "PAUSE", "prev", "stop"}) EXPECT_FALSE(dev.command(c)) << c;
  EXPECT_TRUE(dev.command("CLOSE"));
  EXPECT_FALSE(dev.command("rewind"));
  EXPECT_EQ(dev.mode(), plat::kModeNotOpen);
  EXPECT_EQ(dev.length(), 0);
  EXPECT_EQ(dev.log, QStringList({"play", "PAUSE", "prev", "stop", "CLOSE", "rewind"}));
}

TEST_F(FakeAudioTest, ButtonsSignalBeforeTheDeviceActs) {
  dev.addFile("a.wma", 3000);
  dev.setFileName("a.wma");
  dev.command("OPEN");
  int modeAtPress = 0;
  // The handler records the mode at the moment playPressed is emitted. Seeing stopped there shows
  // the signal comes before the device changes mode.
  QObject::connect(&dev, &AudioDevice::playPressed, [&] { modeAtPress = dev.mode(); });
  dev.pressPlay();
  EXPECT_EQ(modeAtPress, plat::kModeStopped);
  EXPECT_EQ(dev.mode(), plat::kModePlaying);
}

}  // namespace
