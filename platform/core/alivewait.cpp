#include "platform/core/alivewait.h"

#include <QPointer>
#include <utility>
#include <vector>

namespace plat {

namespace {

int g_depth = 0;

struct Held {
  QPointer<QObject> context;
  std::function<void()> step;
};

std::vector<Held>& held() {
  static std::vector<Held> h;
  return h;
}

void Post(QObject* context, std::function<void()> step) {
  QMetaObject::invokeMethod(context, std::move(step), Qt::QueuedConnection);
}

}  // namespace

AliveWait::AliveWait() { ++g_depth; }

AliveWait::~AliveWait() {
  if (--g_depth > 0) return;
  std::vector<Held> steps;
  steps.swap(held());
  for (Held& h : steps)
    if (h.context) Post(h.context, std::move(h.step));
}

bool InAliveWait() { return g_depth > 0; }

void AfterAliveWait(QObject* context, std::function<void()> step) {
  if (!context) return;
  if (g_depth > 0) {
    held().push_back(Held{context, std::move(step)});
    return;
  }
  Post(context, std::move(step));
}

}  // namespace plat
