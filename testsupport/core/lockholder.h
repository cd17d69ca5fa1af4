#pragma once
// Another process holding a file's lock (flock of util-linux) until its
// input is closed, as a scorer in the middle of its append would.
#include <sys/file.h>

#include <QFile>
#include <QProcess>
#include <QString>
#include <QThread>

namespace testsupport {

class LockHolder {
 public:
  explicit LockHolder(const QString& path) : path_(path) {
    p_.start(QStringLiteral("flock"), {QStringLiteral("-o"), path, QStringLiteral("cat")});
  }
  ~LockHolder() {
    if (p_.state() == QProcess::NotRunning) return;
    p_.kill();
    p_.waitForFinished(5000);
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  // Bounded: true once the lock is seen held.
  bool Holding() {
    if (!p_.waitForStarted(5000)) return false;
    QFile f(path_);
    if (!f.open(QIODevice::ReadWrite)) return false;
    for (int i = 0; i < 1000; ++i) {
      if (::flock(f.handle(), LOCK_EX | LOCK_NB) != 0) return true;
      ::flock(f.handle(), LOCK_UN);
      QThread::msleep(10);
    }
    return false;
  }
  void Release() {
    p_.closeWriteChannel();
    p_.waitForFinished(5000);
  }

 private:
  QString path_;
  QProcess p_;
};

}  // namespace testsupport
