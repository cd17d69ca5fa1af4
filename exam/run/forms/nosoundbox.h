#pragma once
// NoSoundBox: the sound output went away during the test. The candidate is
// asked to call the proctor, who mends it and presses 重試, or goes on
// without sound (取消). The box stands over the test screen, which waits
// meanwhile, and goes by itself once the sound is back.
//
// A candidate typing blind does not see the box come. Over a typing box with
// the focus the box takes no focus (nor closes the screen to it): the focus
// stays in the candidate's box, so the input method composes on there with
// its own state, and what it and the keyboard send the screen meanwhile is
// held, in order, and typed into the typing box once the box goes, with the
// gaps it came at, before anything typed after. The screen takes no click
// meanwhile, so the caret stays put; the proctor answers with the mouse,
// which needs no focus. A box that comes up while no typing box has the
// focus takes the focus and its keys as any box does.
#include <QString>
#include <deque>
#include <memory>

#include "platform/gui/form.h"

class QEvent;
class QLabel;
class QPushButton;

namespace plat {
class FormTimer;
}

namespace run {

class 正式測驗;

// The text of the no-sound boxes, at the start and during the test (where
// the candidate is also told that the clock waits).
QString NoSoundMessage(const QString& why, bool clockWaits = false);

class NoSoundBox : public plat::Form {
 public:
  NoSoundBox();
  ~NoSoundBox() override;

  QLabel* Message;
  QPushButton* Retry;   // 重試
  QPushButton* Cancel;  // 取消

  // Shows it over the test screen, holding typing when a typing box has the
  // focus.
  void ShowOver(QWidget* screen);
  // A typing box has the focus: a box shown now holds typing.
  static bool TypingHasFocus();

  void SetReason(const QString& why);
  void Retry_Click();
  void Cancel_Click();

  // It came up over a typing box with the focus: it takes no focus and what
  // is typed meanwhile is held.
  bool HoldsTyping() const { return holding_; }
  // Key presses and commits held, not yet typed.
  int HeldKeys() const;
  // Anything held, not yet typed (a composition's steps too).
  bool HoldsBacklog() const { return !held_.empty(); }
  // The test ends (time-up or leave): what is still held is typed at once,
  // in order, before the record is written; the keys came while the clock
  // waited, so they cost no test time. True when there was any.
  bool TypeBacklog();

 protected:
  void Form_Load() override;
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  class KeyCatcher;
  struct Held {
    qint64 atMs;  // monotonic, when it came
    std::unique_ptr<QEvent> event;
  };
  // Whether an event on its way to `to` is held (and now owned here) or
  // dropped.
  bool Catch(QObject* to, QEvent* e);
  // Focus and modality for a box that takes the focus, or one that leaves
  // it where the candidate types.
  void TakeFocus(bool on);
  void Watch(bool on);
  void StartTyping(int afterMs);
  // The replay's tick: the next held key into the typing box, and the
  // releases right after it; then waits the gap to the next press.
  void TypeNext();
  // One key (or commit, or composition), and the releases that came right
  // after it, as typed: to the box the caret is in, which the key before
  // may have moved. The moment the last of them came.
  qint64 TypeOne(正式測驗& screen);
  void DropHeld(const QString& why);

  bool holding_ = false;
  bool typing_ = false;  // inside a held key's delivery
  std::deque<Held> held_;
  KeyCatcher* catcher_;
  plat::FormTimer* replay_;
};

}  // namespace run
