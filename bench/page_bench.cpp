// What a page costs to show at each bound the viewer sets (common/
// pagemarkup.h, common/gui/pageviewer.h), offscreen: the markup check of the
// largest page, pages just inside each bound shown and painted, and a page
// past one shown as its text. The bounds were chosen so that a page inside
// all of them shows in well under a second here.
//
// Run: page_bench [--benchmark_filter=...] (offscreen unless QT_QPA_PLATFORM
// says otherwise).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "common/gui/pageviewer.h"
#include "common/pagemarkup.h"

namespace {

QString Tables(int depth, const QString& inside) {
  return QStringLiteral("<table><tr><td>").repeated(depth) + inside + QStringLiteral("</td></tr></table>").repeated(depth);
}

struct Page {
  const char* name;
  QString html;
};

const QList<Page>& Pages() {
  static const QList<Page> pages = {
      {"ordinary", QStringLiteral("<h1>考場公告</h1>") + QStringLiteral("<p>請準時入場，關閉手機。</p>").repeated(20)},
      {"tables 8 deep, layout work at the bound",
       Tables(7, QStringLiteral("<table>") + QStringLiteral("<tr><td>x</td></tr>").repeated(150) +
                     QStringLiteral("</table>"))},
      {"paragraphs at the tag bound", QStringLiteral("<p>考場</p>").repeated(common::kMaxPageTags / 2)},
      {"pictures at the bound", QStringLiteral("<img src=\"logo.png\">").repeated(common::kMaxPagePictures)},
      {"list items at the bound",
       QStringLiteral("<ul>") + QStringLiteral("<li>x").repeated(common::kMaxPageListItems) + QStringLiteral("</ul>")},
      {"a word at the bound", QStringLiteral("<p>") + QString(common::kMaxPageWordLength, u'a')},
      {"1 MB past the bounds, as text", Tables(common::kMaxPageTableDepth + 1, QString()).repeated(1024 * 1024 / 297)},
  };
  return pages;
}

void ShowPage(benchmark::State& state) {
  const Page& page = Pages()[state.range(0)];
  state.SetLabel(page.name);
  QTemporaryDir dir;
  QImage logo(64, 32, QImage::Format_RGB32);
  logo.fill(Qt::red);
  logo.save(dir.filePath(QStringLiteral("logo.png")), "PNG");
  QFile file(dir.filePath(QStringLiteral("page.htm")));
  if (!file.open(QIODevice::WriteOnly) || file.write(page.html.toUtf8().prepend("\xEF\xBB\xBF")) < 0) {
    state.SkipWithError("cannot write the page");
    return;
  }
  file.close();
  common::PageViewer viewer;
  viewer.resize(624, 400);
  for (auto _ : state) {
    viewer.ShowFile(file.fileName());
    benchmark::DoNotOptimize(viewer.grab());
  }
}
BENCHMARK(ShowPage)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

void CheckLargestPage(benchmark::State& state) {
  // 4 MB of Big5 text in paragraphs, inside every bound.
  const QString html = (QStringLiteral("<p>") + QStringLiteral("考場公告，請準時入場。").repeated(35) +
                        QStringLiteral("</p>"))
                           .repeated(4 * 1024 * 1024 / 800);
  if (common::CheckPageMarkup(html) != common::PageExcess::None) state.SkipWithError("past a bound");
  for (auto _ : state) benchmark::DoNotOptimize(common::CheckPageMarkup(html));
  state.SetBytesProcessed(state.iterations() * html.size() * 2);
}
BENCHMARK(CheckLargestPage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
