#pragma once
// A wait in the middle of a handler that keeps the windows alive (paints,
// the window manager's messages: a lock wait on the main thread) runs none of
// the program's own steps. A window's activation or a close that the window
// manager sends meanwhile is held here and taken up once the handler that
// waited has returned, so no handler of a form runs again inside it, not
// even inside a box that handler asks after the wait.
#include <QObject>
#include <functional>

namespace plat {

// Marks such a wait for as long as it lives (main thread only; waits nest).
class AliveWait {
 public:
  AliveWait();
  ~AliveWait();
  AliveWait(const AliveWait&) = delete;
  AliveWait& operator=(const AliveWait&) = delete;
};

// Marks a handler of the program's for as long as it runs (RunHandler).
class HandlerScope {
 public:
  HandlerScope();
  ~HandlerScope();
  HandlerScope(const HandlerScope&) = delete;
  HandlerScope& operator=(const HandlerScope&) = delete;
};

// True while an AliveWait is in progress.
bool InAliveWait();

// Holds `step` until the outermost wait is over and the handler that waited
// has returned, then posts it (PostStep), in the order held; a step whose
// context is gone by then is dropped. Outside a wait it is posted at once.
void AfterAliveWait(QObject* context, std::function<void()> step);

// Posts a step to the event loop; one that comes up inside a wait is held
// as AfterAliveWait holds it.
void PostStep(QObject* context, std::function<void()> step);

}  // namespace plat
