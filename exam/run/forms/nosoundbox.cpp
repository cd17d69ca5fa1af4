#include "exam/run/forms/nosoundbox.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

#include "common/accessors.h"
#include "common/errorlog.h"
#include "platform/core/clock.h"
#include "platform/gui/buttonkeys.h"
#include "platform/gui/formtimer.h"
#include "platform/gui/handler.h"
#include "platform/gui/x11window.h"
#include "exam/run/forms/testscreen.h"

namespace run {

namespace {

// The held keys are typed with the gaps they came at, so that the rhythm
// watch sees typing, not a burst; a long gap (the candidate waiting for the
// box to go) is cut short, so the replay never lags long behind.
constexpr int kMinGapMs = 20;
constexpr int kMaxGapMs = 250;
// Once the box is gone: the clock runs again and the caret is back first.
constexpr int kFirstMs = 50;
// A screen paused meanwhile is looked at again this often.
constexpr int kWaitMs = 200;

constexpr Qt::WindowFlags kFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// A key or a commit: what the candidate typed, counted when it is not typed.
bool IsTyping(const QEvent* e) {
  return e->type() == QEvent::KeyPress ||
         (e->type() == QEvent::InputMethod && !static_cast<const QInputMethodEvent*>(e)->commitString().isEmpty());
}

// Typed at its own time: a key, a commit, or a composition's change (each a
// key the input method took).
bool IsPaced(const QEvent* e) { return e->type() == QEvent::KeyPress || e->type() == QEvent::InputMethod; }

bool IsClick(const QEvent* e) {
  return e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease ||
         e->type() == QEvent::MouseButtonDblClick;
}

}  // namespace

// Sees every event of the program while the box holds typing or has some
// still to type.
class NoSoundBox::KeyCatcher : public QObject {
 public:
  explicit KeyCatcher(NoSoundBox* box) : QObject(box), box_(box) {}

 protected:
  bool eventFilter(QObject* to, QEvent* e) override { return box_->Catch(to, e); }

 private:
  NoSoundBox* box_;
};

QString NoSoundMessage(const QString& why, bool clockWaits) {
  return QStringLiteral("無法播放測驗的聲音:") + why + QStringLiteral("\n\n請舉手通知監考人員。") +
         (clockWaits ? QStringLiteral("聲音恢復前測驗時間暫停。") : QString()) + QStringLiteral("\n\n") +
         QStringLiteral("監考人員修好後請按「重試」;按「取消」則不放聲音繼續測驗。");
}

NoSoundBox::NoSoundBox() : Form(QStringLiteral("NoSoundBox")) {
  setWindowFlags(kFlags);
  // Only the proctor's answer or the sound coming back ends it.
  SetRefusesWindowManagerClose(true);
  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("Icon"));
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
  icon->setAlignment(Qt::AlignTop);
  Message = new QLabel(this);
  Message->setObjectName(QStringLiteral("Message"));
  Message->setWordWrap(true);
  Message->setMinimumWidth(380);
  Retry = new QPushButton(QStringLiteral("重試"), this);
  Retry->setObjectName(QStringLiteral("Retry"));
  Retry->setDefault(true);
  Cancel = new QPushButton(QStringLiteral("取消"), this);
  Cancel->setObjectName(QStringLiteral("Cancel"));
  auto* top = new QHBoxLayout;
  top->addWidget(icon);
  top->addWidget(Message, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Retry);
  buttons->addWidget(Cancel);
  auto* all = new QVBoxLayout(this);
  all->addLayout(top);
  all->addLayout(buttons);
  all->setSizeConstraint(QLayout::SetFixedSize);
  connect(Retry, &QPushButton::clicked, this, [this] { Retry_Click(); });
  connect(Cancel, &QPushButton::clicked, this, [this] { Cancel_Click(); });
  plat::PlainKeysPressButtons(this);
  TakeFocus(true);
  catcher_ = new KeyCatcher(this);
  replay_ = new plat::FormTimer(this, QStringLiteral("HeldKeys"));
  replay_->SetEnabled(false);
  replay_->Tick = [this] { plat::RunHandler(QStringLiteral("HeldKeys_Timer"), [this] { TypeNext(); }); };
}

NoSoundBox::~NoSoundBox() {
  Watch(false);
  if (!held_.empty()) DropHeld(QStringLiteral("程式結束"));
}

void NoSoundBox::Form_Load() { setWindowTitle(common::ProductTitle.get()); }

int NoSoundBox::HeldKeys() const {
  return static_cast<int>(std::count_if(held_.cbegin(), held_.cend(), [](const Held& h) { return IsTyping(h.event.get()); }));
}

bool NoSoundBox::TypingHasFocus() { return dynamic_cast<TypingBox*>(QApplication::focusWidget()) != nullptr; }

void NoSoundBox::ShowOver(QWidget* screen) {
  if (!isVisible()) {
    holding_ = TypingHasFocus();
    TakeFocus(!holding_);
  }
  Show(plat::ShowMode::Modeless, screen);
}

void NoSoundBox::TakeFocus(bool on) {
  // Set while hidden: new flags make the window anew, and the show gives it
  // its owner.
  const Qt::WindowFlags flags = on ? kFlags : kFlags | Qt::WindowDoesNotAcceptFocus;
  if (windowFlags() != flags) setWindowFlags(flags);
  setAttribute(Qt::WA_ShowWithoutActivating, !on);
  // Taking the focus it is closed to the screen: nothing is typed while the
  // clock waits. Leaving it, it must not be: a window a modal one blocks
  // gets no keys, and the input method would lose the candidate's box.
  // Modeless either way, so no handler waits inside it.
  setWindowModality(on ? Qt::WindowModal : Qt::NonModal);
  // A click on a button must not move the focus inside either.
  for (QPushButton* b : {Retry, Cancel}) b->setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
}

bool NoSoundBox::event(QEvent* e) {
  // A window system that gives it the focus all the same (one that
  // activates every window it shows): the focus goes back to the screen,
  // where the caret is.
  if (e->type() == QEvent::WindowActivate && holding_ && isVisible() && plat::forms::exists<正式測驗>()) {
    正式測驗& screen = plat::forms::get<正式測驗>();
    if (screen.isVisible()) {
      plat::x11::MoveFocusTo(&screen);
      screen.activateWindow();
    }
  }
  return Form::event(e);
}

void NoSoundBox::showEvent(QShowEvent* e) {
  Form::showEvent(e);
  if (e->spontaneous()) return;
  replay_->SetEnabled(false);
  Watch(holding_ || !held_.empty());
}

void NoSoundBox::hideEvent(QHideEvent* e) {
  Form::hideEvent(e);
  if (e->spontaneous()) return;
  holding_ = false;
  if (held_.empty()) {
    Watch(false);
  } else {
    StartTyping(kFirstMs);
  }
}

void NoSoundBox::Watch(bool on) {
  if (on) {
    qApp->installEventFilter(catcher_);
  } else {
    qApp->removeEventFilter(catcher_);
  }
}

bool NoSoundBox::Catch(QObject* to, QEvent* e) {
  if (typing_) return false;
  const bool typed = e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease ||
                     e->type() == QEvent::ShortcutOverride || e->type() == QEvent::InputMethod;
  if (!typed && !(holding_ && IsClick(e))) return false;
  // Clicks come to the screen's window before its widgets (where Qt moves
  // the focus before any filter sees them); keys and commits to the widget
  // with the focus.
  QWidget* window = to->isWidgetType() ? static_cast<QWidget*>(to)->window() : nullptr;
  const bool atScreen = plat::forms::exists<正式測驗>() &&
                        (window ? window == &plat::forms::get<正式測驗>()
                                : to == plat::forms::get<正式測驗>().windowHandle());
  if (!typed) {
    // While it holds, the screen takes no click: the caret stays where the
    // candidate was typing, and the screen is as closed to the mouse as a
    // modal box would make it.
    if (!atScreen) return false;
    e->accept();
    return true;
  }
  if (!window) return false;
  // While it holds typing: at the screen, where the focus stays, and at the
  // box should a window manager give it the focus after all; then at the
  // screen while the held ones are still being typed, so that what comes
  // after follows them.
  if (!(holding_ && (atScreen || window == this)) && !(atScreen && !held_.empty())) return false;
  if (e->type() == QEvent::ShortcutOverride) {
    e->accept();  // no shortcut: it comes as a key press, held too
    return true;
  }
  // Compositions too: the box shows each when it comes in turn.
  held_.push_back({plat::clock().MonotonicMs(), std::unique_ptr<QEvent>(e->clone())});
  e->accept();
  return true;
}

void NoSoundBox::StartTyping(int afterMs) {
  replay_->SetInterval(std::max(afterMs, 1));
  replay_->SetEnabled(true);
}

void NoSoundBox::TypeNext() {
  replay_->SetEnabled(false);
  if (isVisible()) return;  // up again: the hide starts the typing again
  if (held_.empty() || !plat::forms::exists<正式測驗>()) {
    if (!held_.empty()) DropHeld(QStringLiteral("測驗畫面已關閉"));
    Watch(false);
    return;
  }
  正式測驗& screen = plat::forms::get<正式測驗>();
  if (screen.HandedOver) {
    DropHeld(QStringLiteral("測驗已結束"));
    Watch(false);
    return;
  }
  if (!screen.isVisible() || (screen.RunState != 1 && screen.RunState != 3)) {
    StartTyping(kWaitMs);  // paused: typed once the test goes on
    return;
  }
  const qint64 last = TypeOne(screen);
  if (held_.empty()) {
    Watch(false);
    return;
  }
  if (screen.HandedOver) {
    DropHeld(QStringLiteral("測驗已結束"));
    Watch(false);
    return;
  }
  StartTyping(static_cast<int>(std::clamp<qint64>(held_.front().atMs - last, kMinGapMs, kMaxGapMs)));
}

qint64 NoSoundBox::TypeOne(正式測驗& screen) {
  qint64 last = held_.front().atMs;
  do {
    Held h = std::move(held_.front());
    held_.pop_front();
    last = h.atMs;
    QWidget* box = screen.TB.at(std::clamp<int>(screen.CurBox, 0, 正式測驗::kBoxes - 1));
    typing_ = true;
    QCoreApplication::sendEvent(box, h.event.get());
    typing_ = false;
    if (screen.HandedOver) break;
  } while (!held_.empty() && !IsPaced(held_.front().event.get()));
  return last;
}

bool NoSoundBox::TypeBacklog() {
  if (held_.empty() || !plat::forms::exists<正式測驗>()) return false;
  replay_->SetEnabled(false);
  正式測驗& screen = plat::forms::get<正式測驗>();
  while (!held_.empty() && !screen.HandedOver) TypeOne(screen);
  if (!held_.empty()) DropHeld(QStringLiteral("測驗已結束"));
  if (!holding_) Watch(false);
  return true;
}

void NoSoundBox::DropHeld(const QString& why) {
  // Not typed (the screen is gone, or the record handed over already), but
  // never gone unsaid.
  const int keys = HeldKeys();
  held_.clear();
  replay_->SetEnabled(false);
  if (keys > 0) common::WriteErrorLog(QStringLiteral("音效>聲音中斷時按下的鍵未打入>%1>%2").arg(why).arg(keys));
}

void NoSoundBox::SetReason(const QString& why) { Message->setText(NoSoundMessage(why, true)); }

void NoSoundBox::Retry_Click() {
  // The screen hides the box once the part plays; otherwise it stays up.
  if (plat::forms::exists<正式測驗>()) plat::forms::get<正式測驗>().TrySoundAgain();
}

void NoSoundBox::Cancel_Click() {
  if (plat::forms::exists<正式測驗>()) {
    plat::forms::get<正式測驗>().GoOnWithoutSound();
  } else {
    Hide();
  }
}

}  // namespace run
