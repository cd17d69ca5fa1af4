/*
 * Implements the test doubles: a clock moved by hand, a random source that cycles through given
 * values, and a launcher and a prompt that record each call and return preset results. The prompt
 * takes its answers from its queues front first and falls back to defaults when a queue is empty.
 */
#include "testsupport/core/fakes.h"

#include <utility>

namespace plat {

FakeClock::FakeClock(QDateTime start) : now_(std::move(start)) {}

// Only the wall time counts: at 09:00:00.500 this gives 32400.5.
double FakeClock::SecondsSinceMidnight() const { return now_.time().msecsSinceStartOfDay() / 1000.0; }

QDateTime FakeClock::Now() const { return now_; }

// Advance moves both the wall clock and the monotonic counter, while Set moves only the wall
// clock.
void FakeClock::Advance(qint64 ms) {
  now_ = now_.addMSecs(ms);
  mono_ += ms;
}

double FakeRandom::Next() {
  if (values_.isEmpty()) return 0.0;
  // Cycles through the list: with {0.1, 0.7} calls return 0.1, 0.7, 0.1 and so on.
  double v = values_[pos_ % values_.size()];
  ++pos_;
  return v;
}

bool FakeLauncher::Start(const QString& program, const QStringList& arguments, WindowStyle style) {
  // The program is recorded after ResolveProgram, not as passed.
  calls.append({ResolveProgram(program), arguments, style});
  return result;
}

Answer FakePrompt::Ask(const QString& text, const QString& title, Buttons buttons, Icon icon) {
  calls.append({text, BoxTitle(title), buttons, icon});
  // std::exchange empties whileUp before calling it, so it runs once even if it leads to another
  // Ask.
  if (whileUp) std::exchange(whileUp, {})();
  if (!answers.isEmpty()) return answers.takeFirst();
  return fallback;
}

QString FakePrompt::OpenFile(const QString& title, const QString&, const QString&) {
  calls.append({QString(), BoxTitle(title), Buttons::OkCancel, Icon::None});
  return files.isEmpty() ? QString() : files.takeFirst();
}

QString FakePrompt::PickFolder(const QString& title, const QString&) {
  calls.append({QString(), BoxTitle(title), Buttons::OkCancel, Icon::None});
  return folders.isEmpty() ? QString() : folders.takeFirst();
}

int FakePrompt::Choose(const QString& text, const QString& title, const QStringList&, Icon icon) {
  calls.append({text, BoxTitle(title), Buttons::Ok, icon});
  return choices.isEmpty() ? -1 : choices.takeFirst();
}

// PickColour is the one prompt call that is not recorded.
int FakePrompt::PickColour(int) { return colours.isEmpty() ? -1 : colours.takeFirst(); }

QString FakePrompt::InputText(const QString& text, const QString& title, const QString&) {
  calls.append({text, BoxTitle(title), Buttons::OkCancel, Icon::None});
  return inputs.isEmpty() ? QString() : inputs.takeFirst();
}

}  // namespace plat
