// Pages the programs show, from a server or from a folder others fill: the
// input as a page of NOTE/, beside a logo, a photograph and a larger picture,
// and as a page fetched from a server, each shown by the viewer offscreen
// and painted. Whatever a page holds, it must show within the fuzzer's time
// and memory bounds.
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>

#include "common/gui/pageviewer.h"
#include "fuzz/support.h"

namespace {

QByteArray Picture(int width, int height, Qt::GlobalColor colour, const char* format) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, format)) abort();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  new QApplication(*argc, *argv);  // lives as long as the process
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::Input input = fuzz::BeginInput();
  static const QByteArray logo = Picture(64, 32, Qt::red, "PNG");
  static const QByteArray photo = Picture(320, 240, Qt::blue, "JPG");
  static const QByteArray large = Picture(1000, 800, Qt::green, "PNG");
  QDir().mkpath(fuzz::Folder() + QStringLiteral("NOTE/sub"));
  fuzz::WriteInput(QStringLiteral("NOTE/logo.png"), logo);
  fuzz::WriteInput(QStringLiteral("NOTE/sub/photo.jpg"), photo);
  fuzz::WriteInput(QStringLiteral("NOTE/large.png"), large);
  fuzz::WriteInput(QStringLiteral("NOTE/page.css"), QByteArrayLiteral("p { color: navy } td { border: 1px solid }"));
  const QString page = fuzz::WriteInput(QStringLiteral("NOTE/page.htm"), data, size);

  common::PageViewer viewer;
  viewer.resize(624, 400);
  viewer.ShowFile(page);
  viewer.grab();
  viewer.ShowHtml(QString::fromUtf8(fuzz::Bytes(data, size)));
  viewer.grab();
  return 0;
}
