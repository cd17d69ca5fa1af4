/*
 * Runs a private sound server for tests, either PulseAudio alone or PipeWire with its session
 * manager, PulseAudio server and a session bus, all inside one folder with a null sink whose
 * monitor can be recorded. Server::Start makes the folders and client configuration, launches the
 * processes through Spawn, then polls pactl until the sink is listed. End, Hang and Continue
 * signal the launched processes, whose ids are kept in pids_. Recorder runs parec on the sink's
 * monitor through a pipe, and a reader thread places what arrives on a timeline that starts when
 * the Recorder is built. That way silence and stalls of the server land at the right moment.
 */
#include "testsupport/core/sound_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sound {

namespace {

// Starts a program with its own environment, stdin from /dev/null, stdout to
// `out` (-1: the log) and stderr to the log; its id, or 0.
qint64 Spawn(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
             const QString& log, int out, QString* error) {
  // posix_spawn does not search PATH, so the program is resolved here; an empty result means it is
  // not installed.
  const QString path = QStandardPaths::findExecutable(program);
  if (path.isEmpty()) {
    *error = program + QStringLiteral(" is not installed; run scripts/setup --tests");
    return 0;
  }
  // The byte arrays in args and vars own the strings, so the char pointers in argv and envp stay
  // valid through the posix_spawn call.
  std::vector<QByteArray> args{QFile::encodeName(path)};
  for (const QString& a : arguments) args.push_back(a.toLocal8Bit());
  std::vector<char*> argv;
  for (QByteArray& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<QByteArray> vars;
  for (const QString& v : env.toStringList()) vars.push_back(v.toLocal8Bit());
  std::vector<char*> envp;
  for (QByteArray& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The actions run in the child in order: stdin from /dev/null, then stderr appended to the log,
  // then stdout as a copy of `out` or of that freshly opened stderr, which is why fd 2 is opened
  // before the dup2.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  const QByteArray logName = QFile::encodeName(log);
  posix_spawn_file_actions_addopen(&actions, 2, logName.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (out >= 0)
    posix_spawn_file_actions_adddup2(&actions, out, 1);
  else
    posix_spawn_file_actions_adddup2(&actions, 2, 1);
  pid_t pid = 0;
  // posix_spawn returns an error number instead of setting errno, so rc goes straight to strerror.
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    *error = program + QStringLiteral(" did not start: ") + QString::fromLocal8Bit(strerror(rc));
    return 0;
  }
  return pid;
}

// Looks without reaping: only EndProcess reaps, so an id is never reused
// while we still hold it.
bool Alive(qint64 pid) {
  if (pid <= 0) return false;
  siginfo_t info{};
  // A zombie reports its exit here and so counts as dead; an id that is not our child makes waitid
  // fail and also gives false.
  if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
  return info.si_pid == 0;
}

// Ends a process of ours by its id: the signal, then SIGKILL if it stays.
void EndProcess(qint64 pid, int signal) {
  if (pid <= 0) return;
  ::kill(static_cast<pid_t>(pid), signal);
  // Up to 60 polls 50 ms apart, about three seconds; waitpid returns nonzero once it has reaped
  // the process or when the id is not our child, and either way the wait ends.
  for (int i = 0; i < 60; ++i) {
    if (::waitpid(static_cast<pid_t>(pid), nullptr, WNOHANG) != 0) return;
    QThread::msleep(50);
  }
  ::kill(static_cast<pid_t>(pid), SIGKILL);
  ::waitpid(static_cast<pid_t>(pid), nullptr, 0);
}

bool MakePrivate(const QString& dir) {
  // The folder ends up with owner-only permissions, 0700.
  return QDir().mkpath(dir) &&
         QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

bool WriteFile(const QString& path, const QByteArray& text) {
  QFile f(path);
  // Success needs every byte written, a flush and a close without error.
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size() && f.flush() &&
         (f.close(), f.error() == QFileDevice::NoError);
}

}  // namespace

// Client configuration that keeps libpulse clients from launching a daemon of their own when they
// cannot reach the server.
bool WriteNoAutospawnConfig(const QString& path) { return WriteFile(path, "autospawn = no\n"); }

// ---- server -------------------------------------------------------------------

Server::Server(const QString& folder)
    : folder_(QDir(folder).absolutePath()),
      socket_(folder_ + (Chosen() == Kind::PipeWire ? QStringLiteral("/runtime/pulse/native") : QStringLiteral("/native"))) {}

Server::~Server() {
  Stop();
  // Stop ends only the sound server's processes; the session bus lasts across restarts and is
  // ended here alone.
  EndProcess(bus_, SIGTERM);
}

namespace {

bool Installed(const char* program) { return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty(); }

bool PipeWireInstalled() { return Installed("pipewire") && Installed("pipewire-pulse"); }

}  // namespace

Kind Server::Chosen() {
  const QByteArray named = qgetenv("SOUND_SERVER");
  if (named == "pipewire") return Kind::PipeWire;
  if (named == "pulseaudio") return Kind::PulseAudio;
  // PulseAudio wins whenever it is installed; PipeWire is chosen only when pulseaudio is missing
  // and both pipewire and pipewire-pulse are present. With neither installed the answer is
  // PulseAudio, which Unavailable then reports as missing.
  return Installed("pulseaudio") || !PipeWireInstalled() ? Kind::PulseAudio : Kind::PipeWire;
}

// An empty string means the chosen server and the pactl and parec clients are all installed.
QString Server::Unavailable() {
  const QByteArray named = qgetenv("SOUND_SERVER");
  if (!named.isEmpty() && named != "pipewire" && named != "pulseaudio")
    return QStringLiteral("SOUND_SERVER names neither pulseaudio nor pipewire: ") + QString::fromLocal8Bit(named);
  if (!Installed("pactl") || !Installed("parec"))
    return QStringLiteral("pactl or parec is not installed; run scripts/setup --tests");
  if (Chosen() == Kind::PipeWire)
    return PipeWireInstalled() ? QString()
                               : QStringLiteral("pipewire or pipewire-pulse is not installed; run scripts/setup --tests");
  return Installed("pulseaudio") ? QString() : QStringLiteral("pulseaudio is not installed; run scripts/setup --tests");
}

QString Server::Address() const { return QStringLiteral("unix:") + socket_; }

// Points a client at the private socket and at the no-autospawn configuration; removing PULSE_SINK
// and PULSE_SOURCE keeps device names from the caller's environment from overriding the server's
// defaults.
void Server::Prepare(QProcessEnvironment& env) const {
  env.insert(QStringLiteral("PULSE_SERVER"), Address());
  env.insert(QStringLiteral("PULSE_CLIENTCONFIG"), ClientConfig());
  env.remove(QStringLiteral("PULSE_SINK"));
  env.remove(QStringLiteral("PULSE_SOURCE"));
}

QString Server::Log() const {
  QFile f(folder_ + QStringLiteral("/server.log"));
  return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll().right(3000)) : QString();
}

bool Server::Running() const {
  // False with no processes, and false as soon as any one has exited, even if it is not yet
  // reaped.
  return !pids_.empty() && std::all_of(pids_.begin(), pids_.end(), [](qint64 p) { return Alive(p); });
}

bool Server::Pactl(const QStringList& args, int timeoutMs, QByteArray* output) const {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  Prepare(env);
  p.setProcessEnvironment(env);
  // Merged channels put pactl's error text into output too; on a timeout the process is killed and
  // output is left untouched.
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral("pactl"), args);
  if (!p.waitForFinished(timeoutMs)) {
    p.kill();
    p.waitForFinished(1000);
    return false;
  }
  if (output) *output = p.readAll();
  return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool Server::Answers() const {
  QByteArray sinks;
  // The server counts as answering once a line of pactl's sink list contains the private sink's
  // name.
  return Pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")}, 3000, &sinks) &&
         sinks.contains(Sink().toUtf8());
}

bool Server::Start(QString* error) {
  if (Running()) return true;
  // Clears whatever is left of an earlier start, such as the survivors when one of several
  // processes has died.
  End(SIGKILL);
  if (!MakePrivate(folder_) || !MakePrivate(folder_ + QStringLiteral("/home")) ||
      !MakePrivate(folder_ + QStringLiteral("/runtime")) || !WriteNoAutospawnConfig(ClientConfig())) {
    *error = QStringLiteral("cannot make the sound server's folder ") + folder_;
    return false;
  }
  const QString why = Unavailable();
  if (!why.isEmpty()) {
    *error = why;
    return false;
  }
  const bool ok = Chosen() == Kind::PipeWire ? StartPipeWire(error) : StartPulse(error);
  if (!ok) {
    End(SIGKILL);
    return false;
  }
  // Up to 100 tries 100 ms apart, about ten seconds, giving up early once any process has exited;
  // on failure the log tail goes into the error and everything is killed.
  for (int i = 0; i < 100; ++i) {
    if (Answers()) return true;
    if (!Running()) break;
    QThread::msleep(100);
  }
  *error = QStringLiteral("the sound server did not answer at ") + socket_ + u'\n' + Log();
  End(SIGKILL);
  return false;
}

bool Server::StartPulse(QString* error) {
  const QString script = folder_ + QStringLiteral("/server.pa");
  // The script makes the null sink, serves the native protocol on socket_ without authentication
  // and sets the sink as the default.
  const QByteArray text = "load-module module-null-sink sink_name=" + Sink().toUtf8() +
                          "\nload-module module-native-protocol-unix auth-anonymous=1 socket=" +
                          QFile::encodeName(socket_) + "\nset-default-sink " + Sink().toUtf8() + "\n";
  if (!WriteFile(script, text)) {
    *error = QStringLiteral("cannot write ") + script;
    return false;
  }
  // A socket left by a server that was killed would be taken for a live one.
  QFile::remove(socket_);
  // HOME and the runtime and configuration folders all point inside the private folder, and the
  // display and session-bus variables are removed, so the server reaches nothing of the user's
  // session.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HOME"), folder_ + QStringLiteral("/home"));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder_ + QStringLiteral("/runtime"));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder_ + QStringLiteral("/home/.config"));
  env.insert(QStringLiteral("PULSE_CLIENTCONFIG"), ClientConfig());
  for (const char* v : {"PULSE_SERVER", "PULSE_RUNTIME_PATH", "PULSE_STATE_PATH", "DISPLAY", "WAYLAND_DISPLAY",
                        "DBUS_SESSION_BUS_ADDRESS"})
    env.remove(QString::fromLatin1(v));
  // -n skips the default script, so only the one written above is loaded; the other options keep
  // it in the foreground, never exiting when idle, with no pid file or raised priority, logging to
  // stderr, which Spawn sends to server.log.
  const qint64 pid = Spawn(QStringLiteral("pulseaudio"),
                           {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                            QStringLiteral("--disallow-exit"), QStringLiteral("--use-pid-file=no"),
                            QStringLiteral("--realtime=no"), QStringLiteral("--high-priority=no"),
                            QStringLiteral("--log-target=stderr"), QStringLiteral("-F"), script},
                           env, folder_ + QStringLiteral("/server.log"), -1, error);
  if (!pid) return false;
  pids_ = {pid};
  return true;
}

// A desktop that runs PipeWire: the daemon, its session manager and its
// PulseAudio server on a runtime folder and session bus of our own, the
// sink made over it. The session manager looks at no device of the
// machine's: the null sink is all it has.
bool Server::StartPipeWire(QString* error) {
  const QString runtime = folder_ + QStringLiteral("/runtime");
  const QString config = folder_ + QStringLiteral("/home/.config");
  QFile::remove(socket_);
  if (!QDir().mkpath(config + QStringLiteral("/wireplumber/main.lua.d")) ||
      !QDir().mkpath(config + QStringLiteral("/wireplumber/bluetooth.lua.d")) ||
      !WriteFile(config + QStringLiteral("/wireplumber/main.lua.d/51-private.lua"),
                 "alsa_monitor.enabled = false\nv4l2_monitor.enabled = false\nlibcamera_monitor.enabled = false\n") ||
      !WriteFile(config + QStringLiteral("/wireplumber/bluetooth.lua.d/51-private.lua"),
                 "bluez_monitor.enabled = false\n")) {
    *error = QStringLiteral("cannot write the session manager's configuration in ") + config;
    return false;
  }
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HOME"), folder_ + QStringLiteral("/home"));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
  env.insert(QStringLiteral("XDG_STATE_HOME"), folder_ + QStringLiteral("/home/.state"));
  for (const char* v : {"PULSE_SERVER", "PIPEWIRE_REMOTE", "DISPLAY", "WAYLAND_DISPLAY"})
    env.remove(QString::fromLatin1(v));
  const QString log = folder_ + QStringLiteral("/server.log");
  // The session's bus outlives a restart of the sound server, as a
  // desktop's does; the session manager does not run without one.
  const QString bus = folder_ + QStringLiteral("/bus");
  // When the bus is gone, its process is reaped and its stale socket removed before a new one
  // starts; up to 50 waits of 20 ms then give it a second to make its socket.
  if (!Alive(bus_)) {
    EndProcess(bus_, SIGKILL);
    QFile::remove(bus);
    bus_ = Spawn(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                  QStringLiteral("--address=unix:path=") + bus},
                 env, log, -1, error);
    if (!bus_) return false;
    for (int i = 0; i < 50 && !QFileInfo::exists(bus); ++i) QThread::msleep(20);
  }
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + bus);
  // Each process goes into pids_ as soon as it starts, so a failure part way leaves the earlier
  // ones there for Start to kill.
  pids_.clear();
  auto start = [&](const QString& program) {
    const qint64 pid = Spawn(program, {}, env, log, -1, error);
    if (pid) pids_.push_back(pid);
    return pid != 0;
  };
  // pipewire must have made its pipewire-0 socket before the session manager and the PulseAudio
  // server connect; each socket wait is up to 100 times 20 ms, two seconds.
  if (!start(QStringLiteral("pipewire"))) return false;
  const QString daemonSocket = runtime + QStringLiteral("/pipewire-0");
  for (int i = 0; i < 100 && !QFileInfo::exists(daemonSocket); ++i) QThread::msleep(20);
  if (!start(QStringLiteral("wireplumber")) || !start(QStringLiteral("pipewire-pulse"))) return false;
  for (int i = 0; i < 100 && !QFileInfo::exists(socket_); ++i) QThread::msleep(20);
  auto pactl = [this](const QStringList& args) { return Pactl(args, 5000); };
  // The default sink is the session manager's to keep: it may still be
  // starting.
  const QStringList sink{QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                         QStringLiteral("sink_name=") + Sink()};
  const QStringList byDefault{QStringLiteral("set-default-sink"), Sink()};
  // The sink is loaded once, then set-default-sink is retried up to 50 times 100 ms apart, about
  // five seconds; the error names whichever command failed.
  bool made = pactl(sink), isDefault = made && pactl(byDefault);
  for (int i = 0; made && !isDefault && i < 50; ++i) {
    QThread::msleep(100);
    isDefault = pactl(byDefault);
  }
  if (!isDefault) {
    *error = QStringLiteral("pactl ") + (made ? byDefault : sink).join(u' ') +
             QStringLiteral(" failed at the private PipeWire\n") + Log();
    return false;
  }
  return true;
}

void Server::End(int signal) {
  // The PulseAudio server of PipeWire first, the daemon last; a hung one
  // is let go on so that it can end.
  for (auto it = pids_.rbegin(); it != pids_.rend(); ++it) {
    if (signal != SIGKILL) ::kill(static_cast<pid_t>(*it), SIGCONT);
    EndProcess(*it, signal);
  }
  pids_.clear();
}

void Server::Hang() {
  // SIGSTOP freezes every server process so that it stops answering; Continue resumes them with
  // SIGCONT.
  for (qint64 pid : pids_) ::kill(static_cast<pid_t>(pid), SIGSTOP);
}

void Server::Continue() {
  for (qint64 pid : pids_) ::kill(static_cast<pid_t>(pid), SIGCONT);
}

bool Server::SuspendSink(bool on) {
  // Suspends (true) or resumes (false) the private sink; true when pactl succeeds within three
  // seconds.
  return Pactl({QStringLiteral("suspend-sink"), Sink(), on ? QStringLiteral("1") : QStringLiteral("0")}, 3000);
}

void Server::Stop() { End(SIGTERM); }
void Server::Kill() { End(SIGKILL); }

// ---- recorder -----------------------------------------------------------------

Recorder::Recorder() { clock_.start(); }

// Stop ends parec and joins the reader thread, so the thread never outlives the members it writes.
Recorder::~Recorder() { Stop(); }

bool Recorder::Start(const Server& server, QString* error) {
  // An earlier recording is stopped, but its samples are kept: new ones append to the same
  // timeline, which runs from the Recorder's construction.
  Stop();
  int fds[2];
  // Both ends are close-on-exec so that parec does not keep the read end open; its stdout comes
  // from dup2, which leaves fd 1 without that flag.
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    *error = QStringLiteral("no pipe for parec");
    return false;
  }
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  server.Prepare(env);
  pid_ = Spawn(QStringLiteral("parec"),
               {QStringLiteral("--device=") + server.Monitor(), QStringLiteral("--format=s16le"),
                QStringLiteral("--channels=1"), QStringLiteral("--rate=%1").arg(kRate), QStringLiteral("--raw"),
                QStringLiteral("--latency-msec=20")},
               env, QDir::tempPath() + QStringLiteral("/parec-%1.log").arg(::getpid()), fds[1], error);
  ::close(fds[1]);
  // The parent's write end was closed just above, so once parec exits the reader sees end of file.
  if (!pid_) {
    ::close(fds[0]);
    return false;
  }
  fd_ = fds[0];
  reading_ = true;
  // The thread takes the descriptor by value and closes it itself when reading ends.
  reader_ = std::thread([this, fd = fd_] { Read(fd); });
  return true;
}

void Recorder::Read(int fd) {
  char buffer[8192];
  int carry = -1;  // a byte of a sample split between reads
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    const qint64 now = clock_.nsecsElapsed();
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<qint16> got;
    ssize_t at = 0;
    // The carried byte is the low half of a sample whose high half opens this buffer; a read of
    // 8191 bytes gives 4095 samples and carries one byte.
    if (carry >= 0) {
      got.push_back(static_cast<qint16>(static_cast<quint8>(carry) | (static_cast<quint8>(buffer[0]) << 8)));
      at = 1;
      carry = -1;
    }
    for (; at + 1 < n; at += 2)
      got.push_back(static_cast<qint16>(static_cast<quint8>(buffer[at]) | (static_cast<quint8>(buffer[at + 1]) << 8)));
    if (at < n) carry = static_cast<quint8>(buffer[at]);
    // The monitor sends nothing while nothing plays: what comes after such
    // a stretch belongs at the moment it came.
    const qint64 due = now / 1000 * kRate / 1000000;
    const qint64 end = static_cast<qint64>(samples_.size() + got.size());
    auto note = [&](const char* what, qint64 samples) {
      adjustments_ << QStringLiteral("%1 s %2 at %3 s")
                          .arg(double(samples) / kRate, 0, 'f', 2)
                          .arg(QLatin1String(what))
                          .arg(double(samples_.size()) / kRate, 0, 'f', 2);
    };
    if (due - end > kRate * 6 / 100) {
      note("filled", due - end);
      samples_.resize(static_cast<size_t>(due - static_cast<qint64>(got.size())), 0);
    }
    // A server that hung renders the time it missed all at once when it
    // goes on: nobody heard that then, and it must not push what follows
    // later than it came.
    const qint64 ahead = end - due;
    // More than 200 ms ahead of the clock, samples are cut from the front of this read, at most
    // all of it; after a fill, ahead is negative, so only one of the two cases applies to any
    // read.
    if (ahead > kRate / 5) {
      note("dropped", std::min<qint64>(ahead, static_cast<qint64>(got.size())));
      got.erase(got.begin(), got.begin() + std::min<qint64>(ahead, static_cast<qint64>(got.size())));
    }
    samples_.insert(samples_.end(), got.begin(), got.end());
  }
  ::close(fd);
  reading_ = false;
}

void Recorder::Stop() {
  // parec must end before the join: the reader is blocked in read and returns only once parec's
  // exit closes the pipe's write end.
  if (pid_) EndProcess(pid_, SIGTERM);
  pid_ = 0;
  if (reader_.joinable()) reader_.join();
  fd_ = -1;
}

double Recorder::Now() const { return clock_.nsecsElapsed() / 1e9; }

std::vector<qint16> Recorder::Samples() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<qint16> out = samples_;
  // Silence sends nothing, so the copy is padded with zeros up to the present: 2.5 s after
  // construction, a recording holding 1 s returns 2.5 s of samples.
  const size_t now = static_cast<size_t>(Now() * kRate);
  if (out.size() < now) out.resize(now, 0);
  return out;
}

std::vector<qint16> Recorder::Last(double seconds) const {
  const std::vector<qint16> all = Samples();
  // Asking for more than has been recorded returns everything.
  const size_t n = std::min(all.size(), static_cast<size_t>(seconds * kRate));
  return {all.end() - static_cast<std::ptrdiff_t>(n), all.end()};
}

double Recorder::LevelDb(double seconds) const {
  const std::vector<qint16> s = Last(seconds);
  double sum = 0;
  for (qint16 v : s) sum += double(v) * v;
  if (s.empty() || sum <= 0) return -100;
  // Mean square relative to full scale: a steady value of 16384 gives 10·log10(0.25), about −6 dB;
  // silence or an empty recording gives −100.
  return 10 * std::log10(sum / s.size() / (32768.0 * 32768.0));
}

QString Recorder::Adjustments() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return adjustments_.isEmpty() ? QStringLiteral("none") : adjustments_.join(QStringLiteral(", "));
}

bool Recorder::Save(const QString& path) const {
  const std::vector<qint16> s = Samples();
  QByteArray bytes;
  bytes.reserve(static_cast<qsizetype>(s.size() * 2));
  // Raw little-endian 16-bit samples with no header, padded to the present as Samples does.
  for (qint16 v : s) {
    bytes.append(static_cast<char>(v & 0xff));
    bytes.append(static_cast<char>((v >> 8) & 0xff));
  }
  return WriteFile(path, bytes);
}

}  // namespace sound
