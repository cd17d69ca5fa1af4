// Pages that name what no page should, or cost too much to show: the test
// program shows them without it, or as their text, and goes on. The notice page that the exam room's server hands out after
// Start, and the set-up screen's panel page, each naming /dev/zero (read
// whole, it would end the program) and the panel also a FIFO (opened, it
// would hang it before any window). Real processes on loopback servers, their
// address space bounded so that a fault fails here instead of eating memory.
#include <QDateTime>
#include <QDir>
#include <QTime>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/core/codec.h"
#include "platform/core/textfile.h"
#include "tests/e2e/installation.h"
#include "testsupport/core/fakeservers.h"
#include "testsupport/core/memorybound.h"

namespace e2e {
namespace {

using testing_net::FakeReceiver;
using testing_net::HttpRoute;
using testing_net::HttpServer;

const QString kParticulars = QStringLiteral("王小明,A123456789,1990/5/3");

class HostilePage : public ::testing::Test {
 protected:
  void SetUp() override {
    const QStringList missing = MissingPrograms(QStringLiteral(BIN_DIR));
    if (!missing.isEmpty())
      GTEST_SKIP() << "not built yet in " BIN_DIR ": " << missing.join(QStringLiteral(", ")).toStdString();
    if (QTime::currentTime().msecsSinceStartOfDay() > (86400 - 300) * 1000)
      GTEST_SKIP() << "too close to midnight for a test";
    QString error;
    ASSERT_TRUE(inst.Make(QStringLiteral(BIN_DIR), &error)) << error.toStdString();
    inst.SetAddressSpaceBound(testsupport::kBoundedAddressSpace);
  }
  void TearDown() override { inst.StopAll(); }

  QStringList PageLines() const {
    QStringList lines, out;
    plat::readTextLines(inst.Folder() + QStringLiteral("ZetError.Txt"), lines);
    for (const QString& l : lines)
      if (l.contains(QStringLiteral(">網頁"))) out << l;
    return out;
  }
  bool Running() const { return inst.StartedPid() != 0; }

  // Starts the test program and presses Start (or plays `script`): the
  // receiver names T0002.TXT, has it and its parts, and hands out the notice
  // page's address, where `notice` is. True once the page has been fetched.
  bool StartWithNotice(const QByteArray& notice, qint64 deadline,
                       const QString& script = QStringLiteral("[Tavrel]\nclick 輸入資料表面/Command1\nwait 正式測驗\n")) {
    QByteArray test;
    if (!plat::readAllBytes(QStringLiteral(SOURCE_ROOT "/data/Data/T0001.txt"), test)) {
      ADD_FAILURE() << "no sample test";
      return false;
    }
    http.Route("/ad.htm", HttpRoute(200, notice));
    receiver.script = [this, test](QTcpSocket* s, const QString& req) {
      const QStringList words = req.split(u' ');
      if (req.startsWith(QStringLiteral("GETQUS"))) return FakeReceiver::Reply(s, "QUSSET T0002.TXT");
      if (req.startsWith(QStringLiteral("GETDEF 027")))
        return FakeReceiver::Reply(s, "DEFLST 127.0.0.1,21,dunro,kelpa,exam");
      if (req.startsWith(QStringLiteral("GETDEF 005"))) return FakeReceiver::Reply(s, "DEFLST " + http.Url("/ad.htm"));
      const QString name = words.value(2);
      const QByteArray body = name == u"T0002.TXT" ? test : QByteArray(6000, 'a');
      if (words.value(0) == u"FILSIZ") return FakeReceiver::Reply(s, "FILSIZ " + QByteArray::number(body.size()));
      if (words.value(0) == u"FILBIN") FakeReceiver::Reply(s, body);
    };
    QString error;
    const bool set = inst.SetSettings(
        {
            {989, "4312000001112"},  // the test named by the receiver, fetched at Start over its own link
            {293, "127.0.0.1"},
            {5902, receiver.Port()},
            {5951, "0"},  // plain requests
            {933, "0"},   // no confirmation box at Start
            {201, "1"},
        },
        &error);
    inst.WriteScript(script);
    if (!set || !inst.Start(QStringLiteral("Tavrel"), {kParticulars}, deadline + 15000, &error)) {
      ADD_FAILURE() << error.toStdString();
      return false;
    }
    if (WaitUntil([&] { return http.requests.contains("GET /ad.htm HTTP/1.1") || !Running(); }, deadline)) return true;
    ADD_FAILURE() << "the notice page was not fetched\n" << inst.Describe().toStdString();
    return false;
  }

  Installation inst;
  HttpServer http;
  FakeReceiver receiver;
};

TEST_F(HostilePage, ANoticePageNamingADeviceShowsWithoutItAfterStart) {
  const qint64 deadline = QDateTime::currentMSecsSinceEpoch() + 60000;
  ASSERT_TRUE(StartWithNotice("<p>notice</p><img src=\"/dev/zero\">", deadline));
  // The page is shown as it arrives; the program is still there a moment
  // later, on its test screen, and the report says what the page lacked.
  ASSERT_TRUE(WaitUntil([&] { return !PageLines().isEmpty() || !Running(); }, deadline)) << inst.Describe().toStdString();
  WaitUntil([] { return false; }, QDateTime::currentMSecsSinceEpoch() + 2000);
  EXPECT_TRUE(Running()) << inst.Describe().toStdString();
  EXPECT_TRUE(inst.Logged(QStringLiteral(": wait 正式測驗"))) << inst.Describe().toStdString();
  const QStringList lines = PageLines();
  ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
  EXPECT_TRUE(lines[0].contains(QStringLiteral("WebBrowser1 不載入 /dev/zero"))) << lines[0].toStdString();
}

// A notice page of 24 nested tables (824 bytes) would keep the layout busy
// for good: it shows as its text, and the test screen comes and still takes
// its steps once the page is there.
TEST_F(HostilePage, ANoticePageOfNestedTablesShowsAsTextAndTheTestScreenGoesOn) {
  const qint64 deadline = QDateTime::currentMSecsSinceEpoch() + 60000;
  const QString shown = inst.Folder() + QStringLiteral("shown");
  ASSERT_TRUE(StartWithNotice(QByteArray("<table><tr><td>").repeated(24) + "notice" +
                                  QByteArray("</td></tr></table>").repeated(24),
                              deadline,
                              QStringLiteral("[Tavrel]\nclick 輸入資料表面/Command1\nwait 正式測驗\nuntil ") + shown +
                                  QStringLiteral("\nwait 正式測驗\n")));
  // A moment for the page to be shown, then a step the program takes only
  // if its events still run.
  WaitUntil([] { return false; }, QDateTime::currentMSecsSinceEpoch() + 2000);
  ASSERT_TRUE(plat::writeBytesAtomic(shown, "1"));
  EXPECT_TRUE(WaitUntil([&] { return inst.CountLogged(QStringLiteral(": wait 正式測驗")) == 2 || !Running(); }, deadline))
      << inst.Describe().toStdString();
  EXPECT_TRUE(Running()) << inst.Describe().toStdString();
  const QStringList lines = PageLines();
  ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
  EXPECT_TRUE(lines[0].contains(QStringLiteral("WebBrowser1 以純文字顯示 (表格巢狀超過 8 層)"))) << lines[0].toStdString();
}

TEST_F(HostilePage, APanelPageNamingADeviceAndAFifoStillLetsTheSetUpScreenUp) {
  ASSERT_TRUE(QDir().mkpath(inst.Folder() + QStringLiteral("NOTE")));
  ASSERT_EQ(mkfifo(QFile::encodeName(inst.Folder() + QStringLiteral("NOTE/pipe.gif")).constData(), 0600), 0);
  ASSERT_TRUE(plat::writeBytesAtomic(inst.Folder() + QStringLiteral("NOTE/panel.htm"),
                                     "<p>panel</p><img src=\"/dev/zero\"><img src=\"pipe.gif\">"));
  QString error;
  ASSERT_TRUE(inst.SetSettings({{980, "3"}, {981, "NOTE/panel.htm"}}, &error)) << error.toStdString();
  inst.WriteScript(QStringLiteral("[Tavrel]\nwait 輸入資料表面/Command1\n"));
  const qint64 deadline = QDateTime::currentMSecsSinceEpoch() + 30000;
  ASSERT_TRUE(inst.Start(QStringLiteral("Tavrel"), {kParticulars}, deadline + 15000, &error)) << error.toStdString();

  ASSERT_TRUE(WaitUntil([&] { return inst.Logged(QStringLiteral(": wait 輸入資料表面/Command1")) || !Running(); },
                        deadline))
      << inst.Describe().toStdString();
  EXPECT_TRUE(Running()) << inst.Describe().toStdString();
  ASSERT_TRUE(WaitUntil([&] { return !PageLines().isEmpty(); }, deadline)) << inst.Describe().toStdString();
  // One line for all the page went without.
  const QString page = inst.Folder() + QStringLiteral("NOTE/panel.htm");
  const QStringList lines = PageLines();
  ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
  EXPECT_TRUE(lines[0].contains(page + QStringLiteral(" 不載入 /dev/zero (不在網頁的資料夾內), pipe.gif (不是一般檔案)")))
      << lines[0].toStdString();
}

}  // namespace
}  // namespace e2e
