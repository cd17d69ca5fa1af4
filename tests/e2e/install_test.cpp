// cmake --install gives one programs' folder that runs as it stands, and a
// desktop entry that starts the test program from it; the programs there
// carry no scripted user.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/codec.h"
#include "platform/core/textfile.h"
#include "tests/e2e/installation.h"

namespace e2e {
namespace {

QByteArray Bytes(const QString& path) {
  QByteArray b;
  plat::readAllBytes(path, b);
  return b;
}

// An account of the desktop, by its ids.
struct Account {
  uid_t uid;
  gid_t gid;
};
const Account kInstaller{0, 0};
const Account kCandidate{65534, 65534};  // nobody
const Account kOther{54321, 54321};      // anyone else at the desktop

// Runs `sh -c script` with the arguments as the account (no other groups);
// true when it ends with 0.
bool RunAs(const Account& who, const QString& script, const QStringList& arguments = {}) {
  QProcess p;
  p.setChildProcessModifier([who] {
    if (::setgroups(0, nullptr) != 0 || ::setgid(who.gid) != 0 || ::setuid(who.uid) != 0) ::_exit(127);
  });
  p.start(QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"), script, QStringLiteral("sh")} + arguments);
  return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

struct stat Stat(const QString& path) {
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) st.st_uid = st.st_gid = ~0u;
  return st;
}

TEST(Install, OneFolderReadyToRunAndADesktopEntry) {
  const QStringList missing = MissingPrograms(QStringLiteral(BIN_DIR));
  if (!missing.isEmpty())
    GTEST_SKIP() << "not built yet in " BIN_DIR ": " << missing.join(QStringLiteral(", ")).toStdString();
  Installation inst;
  QString error;
  ASSERT_TRUE(inst.Install(QStringLiteral(CMAKE_COMMAND_PATH), QStringLiteral(BUILD_TREE), &error))
      << error.toStdString();

  // The folder: the three programs, the shipped files as they are in the
  // source tree, the sample test, NOTE/.
  const QString bin = inst.Folder();
  for (const QString& p : kPrograms) EXPECT_TRUE(QFileInfo(bin + p).isExecutable()) << p.toStdString();
  const QString data = QStringLiteral(SOURCE_ROOT "/data/");
  for (const char* f : {"Tavrel.Ini", "Key.Ini", "Data/T0001.txt", "Data/T0001-01.wma", "Data/T0001-02.wma",
                        "Data/T0001-03.wma"}) {
    SCOPED_TRACE(f);
    ASSERT_TRUE(QFileInfo::exists(bin + f));
    EXPECT_EQ(Bytes(bin + f), Bytes(data + f));
  }
  EXPECT_TRUE(QFileInfo(bin + "NOTE").isDir());
  EXPECT_FALSE(QFileInfo::exists(bin + "CMakeLists.txt"));

  // The desktop entry starts the installed program in its folder.
  QStringList entry;
  ASSERT_TRUE(plat::readTextLines(inst.Prefix() + "/share/applications/Tavrel.desktop", entry));
  EXPECT_EQ(entry.value(0), QStringLiteral("[Desktop Entry]"));
  EXPECT_TRUE(entry.contains(QStringLiteral("Type=Application")));
  EXPECT_TRUE(entry.contains(QStringLiteral("Name=Tavrel")));
  EXPECT_TRUE(entry.contains(QStringLiteral("Exec=\"%1Tavrel\"").arg(bin)));
  EXPECT_TRUE(entry.contains(QStringLiteral("Path=%1").arg(bin.chopped(1))));
  // Menus in a Traditional Chinese desktop show the Chinese name (the entry
  // is UTF-8, as desktop entries are).
  QFile entryFile(inst.Prefix() + "/share/applications/Tavrel.desktop");
  ASSERT_TRUE(entryFile.open(QIODevice::ReadOnly));
  const QStringList utf8 = QString::fromUtf8(entryFile.readAll()).split(u'\n');
  EXPECT_TRUE(utf8.contains(QStringLiteral("Name[zh_TW]=聽打測驗系統")));
  EXPECT_FALSE(utf8.filter(QRegularExpression(QStringLiteral("^Comment\\[zh_TW\\]=.*聽打"))).isEmpty());

  // Ready to run from there with the shipped settings: the test program
  // starts on its set-up screen, having read the installed settings and
  // written its error report beside itself. It carries no scripted user:
  // the script a variable names is never played (its log, written before
  // the first window shows, never begins) and the screen stays up.
  inst.SetEnvironment(QStringLiteral("TAVREL_E2E_WIDGETS"), inst.WidgetsPrefix());
  inst.WriteScript(QStringLiteral("[Tavrel]\nwait 輸入資料表面\nclick 輸入資料表面/Command2\n"));
  const qint64 deadline = QDateTime::currentMSecsSinceEpoch() + 60000;
  ASSERT_TRUE(inst.Start(QStringLiteral("Tavrel"), {QStringLiteral("王小明,A123456789,1990/5/3")}, deadline,
                         &error))
      << error.toStdString();
  const qint64 pid = inst.StartedPid();
  ASSERT_NE(pid, 0);
  const QString probe = inst.WidgetsPrefix() + u'.' + QString::number(pid);
  const auto setupShown = [&] {
    QFile f(probe);
    return f.open(QIODevice::ReadOnly) &&
           QString::fromUtf8(f.readAll()).contains(QRegularExpression(QStringLiteral("^window\t輸入資料表面\t\\d+\t1\t"),
                                                                      QRegularExpression::MultilineOption));
  };
  ASSERT_TRUE(WaitUntil(setupShown, deadline)) << inst.Describe().toStdString();
  const auto reportRead = [&] {
    QStringList report;
    return plat::readTextLines(bin + "ZetError.Txt", report) &&
           report.join(u'\n').contains(QStringLiteral(">") + bin + QStringLiteral("Tavrel.Ini"));
  };
  ASSERT_TRUE(WaitUntil(reportRead, deadline)) << inst.Describe().toStdString();
  EXPECT_FALSE(inst.Logged(QStringLiteral("start"))) << inst.Describe().toStdString();
  EXPECT_TRUE(inst.Starts().isEmpty());
  EXPECT_EQ(inst.StartedPid(), pid);  // the script's exit button was never clicked
  inst.StopAll();
}

// The programs' folder holds the candidates' reports (name, identity number,
// birthday; 0644 so that their copies stay readable by the proctor): an
// install gives it to the candidate's account and closes it, and installing
// again, to put the shipped files back, keeps it so, whoever closed it and to
// whatever mode. What the install writes is the candidate's, so the candidate
// can still replace the settings file.
TEST(Install, AReinstallKeepsTheFolderTheCandidatesAndClosed) {
  const QStringList missing = MissingPrograms(QStringLiteral(BIN_DIR));
  if (!missing.isEmpty())
    GTEST_SKIP() << "not built yet in " BIN_DIR ": " << missing.join(QStringLiteral(", ")).toStdString();
  if (::geteuid() != 0) GTEST_SKIP() << "giving the folder to another account needs root";
  const struct {
    const char* what;
    bool named;  // the account named to the first install, else handed over by hand
    mode_t mode;
  } cases[] = {{"handed over by hand", false, 0750}, {"named at the first install", true, 0700}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Installation inst;
    QString error;
    const QMap<QString, QString> account{{QStringLiteral("TAVREL_ACCOUNT"), QStringLiteral("nobody")}};
    ASSERT_TRUE(inst.Install(QStringLiteral(CMAKE_COMMAND_PATH), QStringLiteral(BUILD_TREE), &error,
                             c.named ? account : QMap<QString, QString>{}))
        << error.toStdString();
    const QString bin = inst.Folder();
    // Other accounts may come as far as the prefix, as to /opt.
    ASSERT_EQ(::chmod(QFile::encodeName(QFileInfo(inst.Prefix()).path()).constData(), 0711), 0);
    if (!c.named) {
      ASSERT_TRUE(RunAs(kInstaller, QStringLiteral("chown -R nobody: \"$1\" && chmod 750 \"$1\""), {bin}));
    }
    EXPECT_EQ(Stat(bin).st_mode & 07777, c.mode);
    // The candidate takes a test: a report; and edits the settings.
    ASSERT_TRUE(RunAs(kCandidate,
                      QStringLiteral("umask 022 && printf '王小明 A123456789 1990/5/3\\n' > \"$1A123456789.S01\" && "
                                     "printf '201,x=99\\r\\n' >> \"$1Tavrel.Ini\""),
                      {bin}));
    const QByteArray report = Bytes(bin + "A123456789.S01");
    ASSERT_FALSE(report.isEmpty());

    // Installed again the same way (the account named or not): the shipped
    // settings are back, and the folder is as the candidate had it.
    ASSERT_TRUE(inst.Install(QStringLiteral(CMAKE_COMMAND_PATH), QStringLiteral(BUILD_TREE), &error,
                             c.named ? account : QMap<QString, QString>{}))
        << error.toStdString();
    EXPECT_EQ(Bytes(bin + "Tavrel.Ini"), Bytes(QStringLiteral(SOURCE_ROOT "/data/Tavrel.Ini")));
    EXPECT_EQ(Stat(bin).st_mode & 07777, c.mode);
    for (const char* f : {"", "Tavrel", "score", "Tallisk", "Tavrel.Ini", "Key.Ini", "Data", "Data/T0001.txt",
                          "Data/T0001-01.wma", "NOTE", "A123456789.S01"}) {
      SCOPED_TRACE(f);
      const struct stat st = Stat(bin + f);
      EXPECT_EQ(st.st_uid, kCandidate.uid);
      EXPECT_EQ(st.st_gid, kCandidate.gid);
    }
    EXPECT_EQ(Stat(bin + "Tavrel.Ini").st_mode & 0777, 0644u);  // files keep their modes
    EXPECT_EQ(Bytes(bin + "A123456789.S01"), report);
    EXPECT_TRUE(RunAs(kCandidate, QStringLiteral(": >> \"$1Tavrel.Ini\" && cat \"$1A123456789.S01\" >/dev/null"), {bin}));
    // Another account of the desktop reads neither the report nor the list.
    EXPECT_FALSE(RunAs(kOther, QStringLiteral("cat \"$1A123456789.S01\""), {bin}));
    EXPECT_FALSE(RunAs(kOther, QStringLiteral("ls \"$1\""), {bin}));
    EXPECT_TRUE(RunAs(kOther, QStringLiteral("ls \"$1\""), {inst.Prefix()}));  // the account itself works
  }
}

// The candidate's account owns the folder and may put links where the
// install writes, to have root write elsewhere: the install takes them away
// and writes its own files in their place; what they pointed to is left as
// it was, and stays root's.
TEST(Install, LinksPlantedInTheFolderAreNotFollowedByTheNextInstall) {
  const QStringList missing = MissingPrograms(QStringLiteral(BIN_DIR));
  if (!missing.isEmpty())
    GTEST_SKIP() << "not built yet in " BIN_DIR ": " << missing.join(QStringLiteral(", ")).toStdString();
  if (::geteuid() != 0) GTEST_SKIP() << "giving the folder to another account needs root";
  Installation inst;
  QString error;
  const QMap<QString, QString> account{{QStringLiteral("TAVREL_ACCOUNT"), QStringLiteral("nobody")}};
  const QString cmake = QStringLiteral(CMAKE_COMMAND_PATH), tree = QStringLiteral(BUILD_TREE);
  ASSERT_TRUE(inst.Install(cmake, tree, &error, account)) << error.toStdString();
  const QString bin = inst.Folder();
  ASSERT_EQ(::chmod(QFile::encodeName(QFileInfo(inst.Prefix()).path()).constData(), 0711), 0);
  QTemporaryDir elsewhere;  // root's
  const QString victim = elsewhere.filePath(QStringLiteral("victim")), folder = elsewhere.filePath(QStringLiteral("dir"));
  ASSERT_TRUE(plat::writeBytesAtomic(victim, "root's own\n"));
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(RunAs(kCandidate,
                    QStringLiteral("rm -rf \"$1Tavrel.Ini\" \"$1Data\" \"$1score\" && ln -s \"$2\" \"$1Tavrel.Ini\" && "
                                   "ln -s \"$2\" \"$1score\" && ln -s \"$3\" \"$1Data\""),
                    {bin, victim, folder}));

  ASSERT_TRUE(inst.Install(cmake, tree, &error, account)) << error.toStdString();
  EXPECT_EQ(Bytes(victim), QByteArray("root's own\n"));
  EXPECT_EQ(Stat(victim).st_uid, kInstaller.uid);
  EXPECT_TRUE(QDir(folder).isEmpty());
  EXPECT_EQ(Stat(folder).st_uid, kInstaller.uid);
  for (const char* f : {"Tavrel.Ini", "score", "Data/T0001.txt"}) {
    SCOPED_TRACE(f);
    EXPECT_TRUE(S_ISREG(Stat(bin + f).st_mode));
    EXPECT_EQ(Stat(bin + f).st_uid, kCandidate.uid);
  }
  EXPECT_TRUE(S_ISDIR(Stat(bin + "Data").st_mode));
  EXPECT_EQ(Bytes(bin + "Tavrel.Ini"), Bytes(QStringLiteral(SOURCE_ROOT "/data/Tavrel.Ini")));
  EXPECT_EQ(Stat(bin).st_mode & 07777, 0700u);
  EXPECT_EQ(Stat(bin).st_uid, kCandidate.uid);
}

}  // namespace
}  // namespace e2e
