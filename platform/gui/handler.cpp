/*
 * Runs form code so that no exception thrown by it gets out: RunHandler calls the handler and
 * catches anything it throws. The error, with the procedure's name, goes to the report given for
 * the call, else to the program-wide sink set by SetHandlerErrorSink, else to stderr. ConnectClick
 * wires a button's click to RunHandler.
 */
#include "platform/gui/handler.h"

#include <QAbstractButton>
#include <cstdio>
#include <utility>

#include "platform/core/alivewait.h"

namespace plat {

namespace {

HandlerErrorSink& sink() {
  static HandlerErrorSink s;
  return s;
}

// An exception not derived from std::exception keeps the text "unknown error".
void ToStderr(const QString& procedure, std::exception_ptr error) {
  QString what = QStringLiteral("unknown error");
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    what = QString::fromLocal8Bit(e.what());
  } catch (...) {
  }
  std::fprintf(stderr, "%s: %s\n", procedure.toLocal8Bit().constData(), what.toLocal8Bit().constData());
}

}  // namespace

void SetHandlerErrorSink(HandlerErrorSink s) { sink() = std::move(s); }

bool RunHandler(const QString& procedure, const std::function<void()>& handler) {
  return RunHandler(procedure, handler, {});
}

bool RunHandler(const QString& procedure, const std::function<void()>& handler, const HandlerErrorSink& report) {
  // An empty handler counts as run: true, and no scope is opened.
  if (!handler) return true;
  const HandlerScope running;
  try {
    handler();
    return true;
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    try {
      if (report) {
        report(procedure, error);
      } else if (sink()) {
        sink()(procedure, error);
      } else {
        ToStderr(procedure, error);
      }
    } catch (...) {
      ToStderr(procedure, error);  // a sink that fails still reports
    }
    return false;
  }
}

void ConnectClick(QAbstractButton* button, const char* handler, std::function<void()> run, HandlerErrorSink report) {
  QObject::connect(button, &QAbstractButton::clicked, button,
                   [button, name = QLatin1String(handler), run = std::move(run), report = std::move(report)] {
                     // The window's name is read at click time: a button on "CountForm" with
                     // handler "Command1_Click" reports as "CountForm.Command1_Click".
                     RunHandler(button->window()->objectName() + u'.' + name, run, report);
                   });
}

}  // namespace plat
