/*
 * Simulates an audio backend on the injected clock: a file's position is base_ plus the time since
 * playFrom_, capped at the file's length, and endTimer_ fires when that reaches the end. Each do*
 * hook either starts playing (playFrom_ set to now) or freezes it (elapsed time folded into base_,
 * playFrom_ = -1). The fault setters leave flags that doOpen, doPlay and the timer consult, so a
 * stream fails through failed() or stands still without ending. plays, ends and log keep what a
 * test checks afterwards.
 */
#include "testsupport/gui/fake_audio_device.h"

#include <utility>

#include "platform/core/clock.h"
#include "platform/gui/formtimer.h"

namespace plat {

namespace {
// Lowercased, with backslashes turned to slashes, so "A\\B.WAV" and "a/b.wav" are one entry in
// every table.
QString Key(const QString& name) { return name.toLower().replace(u'\\', u'/'); }
}  // namespace

FakeAudioDevice::FakeAudioDevice(QObject* parent) : AudioDevice(parent), endTimer_(std::make_unique<FormTimer>()) {
  endTimer_->SetEnabled(false);
  endTimer_->Tick = [this] {
    endTimer_->SetEnabled(false);
    if (playFrom_ < 0) return;
    const Entry& e = files_.value(current_);
    // The timer may fire before the clock reaches the end; re-arming for the rest keeps endReached
    // from coming early.
    if (backendPosition() < e.length) {
      armEnd();  // woken early
      return;
    }
    // A play begun at the end (base_ == length) ends through doPlay's 1 ms timer without being
    // added to ends.
    if (base_ < e.length) ends << current_;  // not a play that found it at its end
    base_ = e.length;
    playFrom_ = -1;
    endReached();
  };
}

FakeAudioDevice::~FakeAudioDevice() = default;

void FakeAudioDevice::addFile(const QString& name, qint64 lengthMs, qint64 appearsAtMs) {
  files_.insert(Key(name), Entry{lengthMs, appearsAtMs});
}

void FakeAudioDevice::removeFile(const QString& name) { files_.remove(Key(name)); }

void FakeAudioDevice::breakFile(const QString& name, const QString& why) { broken_.insert(Key(name), why); }

void FakeAudioDevice::refuseFile(const QString& name, const QString& why) { refused_.insert(Key(name), why); }

void FakeAudioDevice::stallFile(const QString& name) { stalling_.insert(Key(name)); }

void FakeAudioDevice::misreadEndAfterAPause(const QString& name) { misreadEnd_.insert(Key(name)); }

void FakeAudioDevice::loseOutput(const QString& why) {
  noOutput = why;
  outputLost_ = true;
  breakStream(why);
}

void FakeAudioDevice::restoreOutput() {
  noOutput.clear();
  outputLost_ = false;
  hung_ = false;
}

void FakeAudioDevice::restartOutput(const QString& why) {
  restoreOutput();
  breakStream(why);
}

void FakeAudioDevice::breakStream(const QString& why) {
  // A paused player finds out at its next play.
  if (mode() == kModePaused) failsAtPlay_ = why;
  // Only a playing stream fails now: its position stays in base_, and startsOver_ makes its next
  // play start from 0.
  if (mode() != kModePlaying) return;
  base_ = backendPosition();
  playFrom_ = -1;
  endTimer_->SetEnabled(false);
  startsOver_ = true;
  failed(why);
}

void FakeAudioDevice::hangOutput(const QString& why) {
  noOutput = why;
  hung_ = true;
  // The position reached is frozen and stalled_ set, so that continueOutput can resume it from the
  // present moment.
  if (playFrom_ < 0) return;
  base_ = backendPosition();
  playFrom_ = -1;
  endTimer_->SetEnabled(false);
  stalled_ = true;
}

void FakeAudioDevice::continueOutput() {
  noOutput.clear();
  hung_ = false;
  // Resumes only a stream the hang froze that is still playing; if nothing was playing, only the
  // fault is cleared.
  if (!std::exchange(stalled_, false) || mode() != kModePlaying) return;
  playFrom_ = now();
  armEnd();
}

bool FakeAudioDevice::exists(const QString& name) const {
  auto it = files_.constFind(Key(name));
  return it != files_.constEnd() && now() >= it->appearsAt;
}

void FakeAudioDevice::commandIssued(const QString& cmd) {
  const QString c = cmd.trimmed();
  log << (c.compare(u"open", Qt::CaseInsensitive) == 0 ? c + u' ' + fileName() : c);
}

qint64 FakeAudioDevice::now() const { return clock().MonotonicMs(); }

bool FakeAudioDevice::doOpen(const QString& path) {
  if (!exists(path)) {
    setLastError(QStringLiteral("file not found: %1").arg(path));
    return false;
  }
  if (outputLost_ || hung_ || refused_.contains(Key(path))) {
    setLastError(outputLost_ || hung_ ? noOutput : refused_.value(Key(path)));
    return false;
  }
  current_ = Key(path);
  startsOver_ = stalled_ = readsZero_ = false;
  failsAtPlay_.clear();
  openedAt_ = now();
  base_ = 0;
  playFrom_ = -1;
  // The tick checks that the file is still current, so a close or another open before it fires
  // emits nothing for the old file.
  if (lengthDelay_ > 0) {
    // The length arrives a little later, as from a real backend.
    auto* t = new FormTimer(this);
    t->SetInterval(static_cast<int>(lengthDelay_));
    const QString file = current_;
    t->Tick = [this, t, file] {
      t->SetEnabled(false);
      if (file == current_) emit lengthChanged();
      t->deleteLater();
    };
    t->SetEnabled(true);
  } else {
    emit lengthChanged();
  }
  return true;
}

void FakeAudioDevice::doClose() {
  stalled_ = readsZero_ = false;
  endTimer_->SetEnabled(false);
  current_.clear();
  base_ = 0;
  playFrom_ = -1;
}

void FakeAudioDevice::doPlay() {
  const Entry& e = files_.value(current_);
  // left is 0 here, so armEnd uses 1 ms and the end comes at once through the timer.
  if (base_ >= e.length) {
    // Nothing left to play: done at once, as the real device.
    playFrom_ = now();
    armEnd();
    return;
  }
  // The reason comes from lost output first, then a stream lost while paused, then the file's own
  // break.
  if (outputLost_ || !failsAtPlay_.isEmpty() || broken_.contains(current_)) {
    const QString why = outputLost_ ? noOutput : !failsAtPlay_.isEmpty() ? failsAtPlay_ : broken_.value(current_);
    failsAtPlay_.clear();
    startsOver_ = true;
    failed(why);
    return;
  }
  if (std::exchange(startsOver_, false)) base_ = 0;
  // Example: a 3000 ms file paused at 2600 has 400 ms left, so this play reads position 0 and
  // stands; paused at 2400 it plays normally.
  readsZero_ = misreadEnd_.contains(current_) && base_ > 0 && e.length - base_ <= 500;
  // A stalled play is still recorded, but playFrom_ stays -1, so the position never moves and no
  // end timer runs.
  if (hung_ || stalling_.contains(current_) || readsZero_) {
    stalled_ = true;  // plays into a server that does not take it
    plays.append({current_, now(), base_, openedAt_});
    return;
  }
  plays.append({current_, now(), base_, openedAt_});
  playFrom_ = now();
  armEnd();
}

void FakeAudioDevice::doPause() {
  stalled_ = readsZero_ = false;
  base_ = backendPosition();
  playFrom_ = -1;
  endTimer_->SetEnabled(false);
}

void FakeAudioDevice::doStop() {
  stalled_ = readsZero_ = false;
  noteEndReached();
  base_ = backendPosition();
  playFrom_ = -1;
  endTimer_->SetEnabled(false);
}

void FakeAudioDevice::noteEndReached() {
  // Stopped or rewound on its last moment: it was heard to its end.
  if (playFrom_ >= 0 && backendPosition() >= files_.value(current_).length) ends << current_;
}

void FakeAudioDevice::doRewind() {
  noteEndReached();
  readsZero_ = false;
  base_ = 0;
  if (playFrom_ >= 0) {
    playFrom_ = now();
    armEnd();
  }
}

void FakeAudioDevice::armEnd() {
  const qint64 left = files_.value(current_).length - backendPosition();
  // At least 1 ms, so that a file already at its end still ends through the timer.
  endTimer_->SetInterval(static_cast<int>(left > 0 ? left : 1));
  endTimer_->SetEnabled(true);
}

qint64 FakeAudioDevice::backendLength() const {
  if (current_.isEmpty()) return 0;
  // Returns -1 until lengthDelay_ ms after the open, the moment the delayed lengthChanged fires.
  if (now() - openedAt_ < lengthDelay_) return -1;
  return files_.value(current_).length;
}

qint64 FakeAudioDevice::backendPosition() const {
  if (current_.isEmpty() || readsZero_) return 0;
  const qint64 len = files_.value(current_).length;
  qint64 p = base_;
  // The cap keeps a timer that fires late from reporting a position past the end.
  if (playFrom_ >= 0) p += now() - playFrom_;
  return p < len ? p : len;
}

}  // namespace plat
