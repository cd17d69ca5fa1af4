// A wait for a file's lock on the main thread keeps the windows answering,
// yet no typing reaches a box in the middle of the handler that writes: an
// input method's commit (a queued call or a D-Bus delivery) and a key sent
// by a call are held, and delivered in order once the wait is over.
#include <sys/file.h>

#include <QApplication>
#include <QFile>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/core/filelock.h"
#include "testsupport/core/seams.h"

namespace {

void Commit(QObject* to, const QString& text) {
  QInputMethodEvent e;
  e.setCommitString(text);
  QCoreApplication::sendEvent(to, &e);
}

void Key(QObject* to, Qt::Key key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(to, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(to, &release);
}

template <class F>
void Later(F f) {
  QMetaObject::invokeMethod(qApp, f, Qt::QueuedConnection);
}

TEST(LockWait, InputThatComesDuringTheWaitReachesItsBoxAfterItInOrder) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("A123456789.R01"));
  QFile held(path), mine(path);
  ASSERT_TRUE(held.open(QIODevice::ReadWrite) && mine.open(QIODevice::ReadWrite));
  // Another open of the file: flock makes it wait as another program would.
  ASSERT_EQ(::flock(held.handle(), LOCK_EX), 0);

  QLineEdit box;
  box.setObjectName(QStringLiteral("TB(0)"));
  box.show();
  auto* gone = new QLineEdit;
  gone->show();
  QPointer<QLineEdit> goneWatch(gone);

  QString duringWait = QStringLiteral("not run");
  bool queryAnswered = false;
  testsupport::Seams seams;
  seams.Set(plat::SetFileLockWaitHook, [&] {
    Later([&] { Commit(&box, QStringLiteral("許")); });
    Later([&] { Key(&box, Qt::Key_A, QStringLiteral("a")); });
    Later([&] {
      Commit(gone, QStringLiteral("丟"));
      delete gone;  // nothing may reach it after the wait
    });
    Later([&] { Commit(&box, QStringLiteral("功")); });
    // Not input: runs during the wait, as the windows keep answering.
    Later([&] {
      QInputMethodQueryEvent query(Qt::ImEnabled);
      QCoreApplication::sendEvent(&box, &query);
      queryAnswered = query.value(Qt::ImEnabled).toBool();
      duringWait = box.text();
      ::flock(held.handle(), LOCK_UN);
    });
  });

  {
    const plat::FileLock lock(mine.handle(), std::chrono::milliseconds(10000));
    EXPECT_TRUE(lock.locked()) << lock.error().toStdString();
    EXPECT_EQ(duringWait, QString());
    EXPECT_TRUE(queryAnswered);
    EXPECT_EQ(box.text(), QString());
  }
  EXPECT_TRUE(goneWatch.isNull());
  QCoreApplication::processEvents();
  EXPECT_EQ(box.text(), QStringLiteral("許a功"));
  // Once each: nothing is held or sent again later.
  QCoreApplication::processEvents();
  EXPECT_EQ(box.text(), QStringLiteral("許a功"));

  // Outside a wait nothing is held.
  Commit(&box, QStringLiteral("蓋"));
  EXPECT_EQ(box.text(), QStringLiteral("許a功蓋"));
}

}  // namespace
