/*
 * File-scope counters track waits in progress and how deeply handlers are nested. Steps that
 * arrive meanwhile are queued in held() and posted once no wait remains and the handler that
 * waited has returned. PostStep checks again when its step runs, so a step queued before a wait
 * but delivered inside one is held too.
 */
#include "platform/core/alivewait.h"

#include <QPointer>
#include <algorithm>
#include <utility>
#include <vector>

namespace plat {

namespace {

int g_waits = 0;     // AliveWaits in progress
int g_handlers = 0;  // handlers running, nested
int g_holdAt = 0;    // the depth of the handler that waited (0: none)

struct Held {
  QPointer<QObject> context;
  std::function<void()> step;
};

std::vector<Held>& held() {
  static std::vector<Held> h;
  return h;
}

void ReleaseIfDue() {
  // For example, a wait inside one handler sets g_holdAt to 1. After the wait g_handlers is still
  // 1, so steps stay held until that HandlerScope ends and the depth drops to 0.
  if (g_waits > 0 || held().empty() || (g_holdAt > 0 && g_handlers >= g_holdAt)) return;
  std::vector<Held> steps;
  steps.swap(held());
  for (Held& h : steps)
    if (h.context) PostStep(h.context, std::move(h.step));
}

}  // namespace

AliveWait::AliveWait() {
  // The handler that waits, the outermost one when steps are held already.
  g_holdAt = held().empty() ? g_handlers : std::min(g_holdAt, g_handlers);
  ++g_waits;
}

AliveWait::~AliveWait() {
  --g_waits;
  ReleaseIfDue();
}

HandlerScope::HandlerScope() { ++g_handlers; }

HandlerScope::~HandlerScope() {
  --g_handlers;
  ReleaseIfDue();
}

bool InAliveWait() { return g_waits > 0; }

void AfterAliveWait(QObject* context, std::function<void()> step) {
  if (!context) return;
  // Posts at once only when nothing is held, so a new step never overtakes held ones.
  if (g_waits == 0 && held().empty()) {
    PostStep(context, std::move(step));
    return;
  }
  held().push_back(Held{context, std::move(step)});
  ReleaseIfDue();
}

void PostStep(QObject* context, std::function<void()> step) {
  if (!context) return;
  QMetaObject::invokeMethod(
      context,
      [context, step = std::move(step)] {
        if (InAliveWait())
          AfterAliveWait(context, step);
        else
          step();
      },
      Qt::QueuedConnection);
}

}  // namespace plat
