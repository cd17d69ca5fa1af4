// The operating notes at a real display. A page naming one large picture
// under forty addresses shows it forty times, at once, within a bound on the
// program's memory that one decoded copy of it per address would pass
// (every copy is 120 MB): before, the copies past the bound were left blank.
#include <QImage>
#include <QThread>

#include "platform/core/codec.h"
#include "platform/core/textfile.h"
#include "tests/desktop/testprogram.h"
#include "testsupport/core/memorybound.h"

namespace desktop {
namespace {

using OperatingNotesTest = TestProgramTest;

TEST_F(OperatingNotesTest, OnePictureUnderFortyNamesShowsFortyTimesUnderABound) {
  QImage picture(6000, 5000, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(inst.Folder() + QStringLiteral("NOTE/big.png"), "PNG"));
  QString page = QStringLiteral("<html><body><p>操作說明</p>");
  for (int i = 0; i < 40; ++i) page += QStringLiteral("<img src=\"big.png?%1\" width=\"60\" height=\"50\"> ").arg(i);
  ASSERT_TRUE(plat::writeBytesAtomic(inst.Folder() + QStringLiteral("NOTE/readme.htm"), plat::toCp950(page + "</body></html>")));
  ASSERT_TRUE(Settings({{978, QStringLiteral("1")}}));  // the set-up screen's 操作說明 button
  if (testsupport::kAddressSanitized) GTEST_SKIP() << "no address-space bound under AddressSanitizer";
  inst.SetAddressSpaceBound(qint64{3} << 30);
  ASSERT_TRUE(StartSetup(true));
  ASSERT_TRUE(ClickWidget(QStringLiteral("輸入資料表面/Command11")));
  ASSERT_TRUE(WaitForWindow(QStringLiteral("Operation"))) << Describe();

  // Every picture on the screen: 40 red areas of 60 x 50.
  const qint64 wanted = 40 * 60 * 50;
  qint64 red = 0;
  const QString shot = OutputFolder() + QStringLiteral("/operating-notes.png");
  WaitFor([&] {
    const auto view = Probe().widgets.value(QStringLiteral("Operation/WebBrowser1"));
    QImage screen;
    if (!desk.Screenshot(shot) || !screen.load(shot)) return false;
    const QImage area = screen.copy(view.rect).convertToFormat(QImage::Format_RGB32);
    red = 0;
    for (int y = 0; y < area.height(); ++y)
      for (int x = 0; x < area.width(); ++x) red += area.pixel(x, y) == qRgb(255, 0, 0);
    return red >= wanted;
  }, 10000, 500);
  EXPECT_GE(red, wanted) << "pictures missing: " << shot.toStdString() << "\n" << Describe();
  EXPECT_NE(inst.StartedPid(), 0) << Describe();
  EXPECT_FALSE(ErrorReport().contains(QStringLiteral(">網頁"))) << ErrorReport().toStdString();
}

}  // namespace
}  // namespace desktop
