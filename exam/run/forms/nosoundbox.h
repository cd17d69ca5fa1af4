#pragma once
// NoSoundBox: the sound output went away during the test. The candidate is
// asked to call the proctor, who mends it and presses 重試, or goes on
// without sound (取消). The box stands over the test screen, which waits
// meanwhile, and goes by itself once the sound is back.
//
// A candidate typing blind does not see the box come: the keys that reach it
// while it stands over a typing box are the candidate's, never an answer.
// They are held, in order, and typed into the test screen's typing box once
// the box goes, with the gaps they were typed at, before any key typed
// after. The proctor answers with the mouse; a box that came up while no
// typing box had the focus takes its keys as any box does.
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

  void SetReason(const QString& why);
  void Retry_Click();
  void Cancel_Click();

  // The keys reaching the box are the candidate's (it came up over a typing
  // box with the focus).
  bool HoldsTyping() const { return holding_; }
  // Key presses and commits held, not yet typed.
  int HeldKeys() const;

 protected:
  void Form_Load() override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  class KeyCatcher;
  struct Held {
    qint64 atMs;  // monotonic, when it came
    std::unique_ptr<QEvent> event;
  };
  // Whether an event on its way to `to` is held (and now owned here).
  bool Catch(QObject* to, QEvent* e);
  void Watch(bool on);
  void StartTyping(int afterMs);
  // The replay's tick: the next held key into the typing box, and the
  // releases right after it; then waits the gap to the next press.
  void TypeNext();
  void DropHeld(const QString& why);

  bool holding_ = false;
  bool typing_ = false;  // inside a held key's delivery
  std::deque<Held> held_;
  KeyCatcher* catcher_;
  plat::FormTimer* replay_;
};

}  // namespace run
