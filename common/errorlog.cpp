#include "common/errorlog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSet>
#include <QStringList>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <thread>

#include "common/accessors.h"
#include "platform/core/clock.h"
#include "platform/core/filelock.h"
#include "platform/core/paths.h"
#include "platform/core/textfile.h"

namespace common {

namespace {

QString contactAddress() {
  // A deployment setting; before the settings are read it may be empty.
  return ContactInfo(1).asText();
}

QString executableName() {
  if (!QCoreApplication::instance()) return QString();
  return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

std::mutex& stderrMutex() {
  static std::mutex m;
  return m;
}

QSet<QString>& toldOnStderr() {
  static QSet<QString> told;
  return told;
}

void toStderr(const QString& what, const QString& line) {
  std::lock_guard g(stderrMutex());
  // Each reason once: a read-only folder would otherwise repeat it per line.
  if (!toldOnStderr().contains(what)) {
    toldOnStderr().insert(what);
    std::fprintf(stderr, "%s\n", what.toLocal8Bit().constData());
  }
  if (!line.isEmpty()) std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

// Tests start from a program that has told nothing yet.
const bool kStderrReset = (AddCommonStateReset([] {
  std::lock_guard g(stderrMutex());
  toldOnStderr().clear();
}), true);

QStringList headerLines() {
  const QDateTime now = plat::clock().Now();
  QStringList h;
  h << QStringLiteral("Dovo 錯誤報告記錄") << QString()
    << QStringLiteral("為了協助解決這個問題，請以電子郵件傳送這個檔案到")
    << contactAddress() + QStringLiteral("。") << QString()
    << QStringLiteral("請儘可能詳細的描述問題發生之前，您正在做什麼，如此我們才能試著在此")
    << QStringLiteral("重現您的問題。特別是，請告訴我們此問題的前導步驟，以及此問題在經過")
    << QStringLiteral("該步驟後是必然出現或是偶爾才出現。") << QString()
    << QStringLiteral("把範式檔和考生檔及結果檔三個檔案送到E-Mail。") << QString()
    << QStringLiteral("範式檔,範例:T01.TXT")
    // Where the candidate's record really is on this machine.
    << QStringLiteral("考生檔,請找你電腦內") + plat::TempFolder() + QStringLiteral("/~T*.T* ")
    << QStringLiteral("結果檔 範例:111.s04") << QString() << QString()
    << QStringLiteral("感謝您") << QString()
    << ProgramFolder.get() + u' ' + executableName() + QStringLiteral("  ") +
           now.toString(QStringLiteral("yyyy/M/d")) + u' ' + now.toString(QStringLiteral("HH:mm:ss"))
    << QString();
  return h;
}

}  // namespace

QString RuntimeErrorText(int number) {
  switch (number) {
    case kInvalidCall: return QStringLiteral("程序呼叫或引數不正確");
    case kOverflow: return QStringLiteral("數值溢位");
    case 7: return QStringLiteral("記憶體不足");
    case 9: return QStringLiteral("陣列索引超出範圍");
    case 11: return QStringLiteral("除數為零");
    case kTypeMismatch: return QStringLiteral("資料型態不符");
    case 52: return QStringLiteral("檔案名稱或代碼不正確");
    case kFileNotFound: return QStringLiteral("找不到檔案");
    case 57: return QStringLiteral("裝置輸入/輸出錯誤");
    case 58: return QStringLiteral("檔案已經存在");
    case 61: return QStringLiteral("磁碟已滿");
    case 62: return QStringLiteral("讀取超過檔案結尾");
    case 70: return QStringLiteral("沒有存取權限");
    case 71: return QStringLiteral("磁碟未就緒");
    case kPathFileAccess: return QStringLiteral("路徑/檔案存取錯誤");
    case kPathNotFound: return QStringLiteral("找不到路徑");
    default: return QString();
  }
}

QString DescribeError(const AppError& err) {
  const QString kind = RuntimeErrorText(err.number);
  if (kind.isEmpty()) return err.text;
  if (err.text.isEmpty()) return kind;
  if (err.text.startsWith(kind)) return err.text;  // the description with its detail
  return kind + QStringLiteral("(") + err.text + u')';
}

AppError MakeAppError(int number, const QString& source, int line) {
  return AppError{number, RuntimeErrorText(number), source, line};
}

AppError CurrentAppError(const QString& source) noexcept {
  try {
    const std::exception_ptr current = std::current_exception();
    if (!current) return AppError{0, QString(), source, 0};
    try {
      std::rethrow_exception(current);
    } catch (const AppError& e) {
      return e;
    } catch (const std::bad_alloc&) {
      return MakeAppError(7, source);
    } catch (const std::exception& e) {
      return AppError{kInvalidCall, QString::fromLocal8Bit(e.what()), source, 0};
    } catch (...) {
      return MakeAppError(kInvalidCall, source);
    }
  } catch (...) {
    return AppError{kInvalidCall, QString(), source, 0};
  }
}

QString ErrorTrapLine(const QString& procedure, const AppError& err) {
  const QString n = QString::number(err.number);
  return QStringLiteral("內部錯誤發生於檔案 ") + procedure + QStringLiteral(" 的 >") + n + u' ' +
         err.text + u' ' + n + u' ' + QString::number(err.line) + u' ' + err.source;
}

QString ErrorReportPath() {
  return plat::FindCaseInsensitive(ProgramFolder.get(), QString::fromUtf16(kErrorReportName));
}

namespace {

// A fresh report or one line for it, made whole on the caller's thread (the
// settings and the clock are read there, never by the writer below).
struct Entry {
  QString path;
  QStringList header;  // written afresh, or first when the report is missing then
  QString line;        // "HH:mm:ss>..."; empty for a fresh report
  bool afresh = false;
};

enum class Outcome { Done, Held };

QSet<QString>& toldUnlocked() {
  static QSet<QString> told;
  return told;
}

// Writes the entry if the report's lock is free now. Held when another
// process keeps it; any other failure goes to stderr, as waiting would not
// mend it.
Outcome writeNow(const Entry& e) {
  QString why;
  if (e.afresh || (!e.header.isEmpty() && !QFileInfo::exists(e.path))) {
    if (!plat::writeTextLines(e.path, e.header, &why))
      toStderr(QStringLiteral("cannot write the error report ") + e.path + QStringLiteral(": ") + why, QString());
    if (e.afresh) return Outcome::Done;
  }
  QString unlocked;
  if (!plat::appendTextLine(e.path, e.line, &why, &unlocked, std::chrono::milliseconds(0))) {
    if (errno == EAGAIN) return Outcome::Held;
    toStderr(QStringLiteral("cannot append to the error report ") + e.path + QStringLiteral(": ") + why, e.line);
  } else if (!unlocked.isEmpty()) {
    // Said once a file: the lines go on without the lock all the same.
    QSet<QString>& told = toldUnlocked();
    if (!told.contains(e.path))
      plat::appendTextLine(e.path, e.line.left(9) + QStringLiteral("錯誤報告檔無法上鎖,不加鎖寫入>") + unlocked,
                           nullptr, nullptr, std::chrono::milliseconds(0));
    told.insert(e.path);
  }
  return Outcome::Done;
}

std::atomic<std::chrono::milliseconds::rep> g_lockWait{0};

std::chrono::milliseconds lockWait() {
  const auto w = g_lockWait.load();
  return w > 0 ? std::chrono::milliseconds(w) : plat::kFileLockWait;
}

// Set once the writer is gone with the program's statics.
std::atomic<bool> g_writerEnded{false};

// What the program has left at its end gets this long for the lock.
constexpr std::chrono::milliseconds kEndWait{3000};

// Entries go out on the caller's thread while the report's lock is free.
// When another process keeps it, the entry and every later one (while any
// waits, so the order holds) go to a writer thread of their own that waits
// for the lock, each entry at most the lock's bound; what waits when the
// bound runs out goes to stderr.
class Writer {
 public:
  ~Writer() {
    try {
      Flush(kEndWait);
      {
        std::lock_guard g(m_);
        ending_ = true;
      }
      wake_.notify_all();
      if (thread_.joinable()) thread_.join();
    } catch (...) {
    }
    g_writerEnded = true;
  }

  // `header` makes the report's header for a line that may find the report
  // missing: one written now when it is, any that waits.
  void Submit(Entry e, QStringList (*header)() = nullptr) {
    std::lock_guard g(m_);
    if (header && (!queue_.empty() || !QFileInfo::exists(e.path))) e.header = header();
    if (queue_.empty() && writeNow(e) == Outcome::Done) return;
    queue_.push_back(std::move(e));
    if (!thread_.joinable()) {
      try {
        thread_ = std::thread([this] { Run(); });
      } catch (...) {
        Drop(QStringLiteral("cannot start the error report's writer"));
        return;
      }
    }
    wake_.notify_all();
  }

  bool Flush(std::chrono::milliseconds bound) {
    std::unique_lock g(m_);
    const int dropped = dropped_;
    flushBy_ = QDeadlineTimer(bound);
    wake_.notify_all();
    // The writer empties the queue by then at the latest.
    drained_.wait(g, [&] { return queue_.empty(); });
    flushBy_ = QDeadlineTimer(QDeadlineTimer::Forever);
    return dropped_ == dropped;
  }

 private:
  void Run() noexcept {
    std::unique_lock g(m_);
    for (;;) {
      wake_.wait(g, [&] { return !queue_.empty() || ending_; });
      if (queue_.empty()) return;
      try {
        WriteFirst(g);
      } catch (...) {
        try {
          Drop(QStringLiteral("cannot append to the error report"));
        } catch (...) {
          queue_.clear();
        }
      }
      if (queue_.empty()) drained_.notify_all();
    }
  }

  // Waits for the lock for the first entry, at most the lock's bound or
  // what a Flush leaves; on the bound everything waiting goes to stderr.
  void WriteFirst(std::unique_lock<std::mutex>& g) {
    const std::chrono::milliseconds wait = lockWait();
    const QDeadlineTimer bound(wait);
    QElapsedTimer waited;
    waited.start();
    Outcome done;
    while ((done = writeNow(queue_.front())) == Outcome::Held && !bound.hasExpired() && !flushBy_.hasExpired())
      wake_.wait_for(g, std::chrono::milliseconds(20));
    if (done == Outcome::Done) {
      queue_.pop_front();
    } else {
      // The program's end may cut the wait short: say how long it was.
      const std::chrono::milliseconds tenths((waited.elapsed() + 50) / 100 * 100);
      Drop(QStringLiteral("cannot append to the error report ") + queue_.front().path + QStringLiteral(": ") +
           plat::HeldReason(bound.hasExpired() ? wait : tenths));
    }
  }

  // Everything waiting goes to stderr, told with the reason.
  void Drop(const QString& why) {
    for (const Entry& e : queue_) toStderr(why, e.line);
    dropped_ += int(queue_.size());
    queue_.clear();
    drained_.notify_all();
  }

  std::mutex m_;
  std::condition_variable wake_, drained_;
  std::deque<Entry> queue_;
  std::thread thread_;
  QDeadlineTimer flushBy_{QDeadlineTimer::Forever};
  int dropped_ = 0;
  bool ending_ = false;
};

Writer& writer();

// A line logged after the writer's end (by another static's destructor) goes
// out at once or to stderr.
void submit(Entry e, QStringList (*header)() = nullptr) {
  if (!g_writerEnded) return writer().Submit(std::move(e), header);
  if (header && !QFileInfo::exists(e.path)) e.header = header();
  if (writeNow(e) == Outcome::Held)
    toStderr(QStringLiteral("cannot append to the error report ") + e.path + QStringLiteral(": ") +
                 plat::HeldReason(std::chrono::milliseconds(0)),
             e.line);
}

Writer& writer() {
  // The writer's end still uses these: made first, they go after it.
  stderrMutex();
  toldOnStderr();
  toldUnlocked();
  static Writer w;
  return w;
}

}  // namespace

void CreateErrorReport() noexcept {
  try {
    submit(Entry{ErrorReportPath(), headerLines(), QString(), true});
  } catch (...) {
    toStderr(QStringLiteral("cannot write the error report"), QString());
  }
}

void WriteErrorLog(const QString& text) noexcept {
  QString line;
  try {
    line = plat::clock().Now().toString(QStringLiteral("HH:mm:ss")) + u'>' + text;
    submit(Entry{ErrorReportPath(), QStringList(), line, false}, headerLines);
  } catch (...) {
    toStderr(QStringLiteral("cannot append to the error report"), line);
  }
}

bool WaitForErrorLog(std::chrono::milliseconds bound) noexcept {
  try {
    return g_writerEnded || writer().Flush(bound);
  } catch (...) {
    return false;
  }
}

void SetErrorLogLockWait(std::chrono::milliseconds wait) { g_lockWait = wait.count(); }

void LogTrappedError(const QString& procedure, const AppError& err) noexcept {
  try {
    WriteErrorLog(ErrorTrapLine(procedure, err));
  } catch (...) {
  }
}

}  // namespace common
