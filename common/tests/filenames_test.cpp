/*
 * Tests for choosing, holding and giving back numbered result file names, for cleaning up the
 * program's leftover files, and for finding a CD's data folder. The Files fixture points the
 * program folder at one temporary folder and the TMP variable at another, resets the shared common
 * state, and puts a FakePrompt in place of the real message box. Tests set DataPath or
 * FeatureDigits, call the functions, and check what exists on disk afterwards. TearDown restores
 * TMP and resets the state again, so no setting carries over to the next test.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "common/accessors.h"
#include "common/filenames.h"
#include "common/store.h"
#include "platform/core/paths.h"
#include "platform/core/prompt.h"
#include "platform/core/textfile.h"
#include "testsupport/core/fakes.h"
#include "testsupport/core/readonlyfolder.h"
#include "testsupport/core/seams.h"

using namespace common;

namespace {

// Creates the parent folders, then a one-byte file. A failed ASSERT here leaves only this helper,
// not the calling test.
void touch(const QString& path) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write("x");
}

// The data folder is named, not created, in SetUp, so the tests can check which calls make it.
class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetProgramFolder(program.path());
    ResetCommonState();
    // Prompts are recorded in prompt.calls and answered in turn from prompt.answers.
    seams.Set(plat::SetPrompt, &prompt);
    oldTmp = qgetenv("TMP");
    // qgetenv gives an empty value both for an unset TMP and for an empty one, so TearDown needs
    // this flag to choose between restoring and unsetting.
    hadTmp = qEnvironmentVariableIsSet("TMP");
    qputenv("TMP", temp.path().toLocal8Bit());
    data = program.filePath(QStringLiteral("成績"));
  }
  void TearDown() override {
    if (hadTmp)
      qputenv("TMP", oldTmp);
    else
      qunsetenv("TMP");
    // Clears settings such as DataPath and FeatureDigits that a test may have set.
    ResetCommonState();
  }
  QString in(const QString& folder, const char* name) const { return folder + u'/' + QString::fromUtf8(name); }
  QStringList names(const QString& folder) const {
    // Hidden files are included so that names starting with a dot are counted too.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
  }

  QTemporaryDir program, temp;
  QString data;
  plat::FakePrompt prompt;
  QByteArray oldTmp;
  bool hadTmp = false;
  testsupport::Seams seams;  // last: gives the seams back before the doubles go
};

}  // namespace

TEST_F(Files, FirstResultNameCreatesTheDataFolder) {
  // The trailing slash on the setting does not double the slash in the result. The name argument
  // is rewritten to the .S00 base of the series.
  DataPath.set(data + u'/');
  QString name = QStringLiteral("111.txt");
  EXPECT_EQ(NextResultFileName(name), data + QStringLiteral("/111.S01"));
  EXPECT_EQ(name, data + QStringLiteral("/111.S00"));
  EXPECT_TRUE(QFileInfo(data).isDir());
}

TEST_F(Files, NumberingFindsTheHighestOfTheSeries) {
  DataPath.set(data);
  // The S series of 111 holds 01, 02 and 07. R09 has another letter, Sco has no two digits, and
  // 1111 and 222 are other bases, so the next number is 08.
  for (const char* n : {"111.S01", "111.S02", "111.S07", "111.R09", "111.Sco", "1111.S30", "222.S20"})
    touch(in(data, n));
  QString name = QStringLiteral("111.txt");
  EXPECT_EQ(NextResultFileName(name), in(data, "111.S08"));
  // Mode 1 gives the highest existing number. S08 counts because NextResultFileName created it to
  // hold it.
  EXPECT_EQ(NumberedFileName(in(data, "111.S00"), 1), in(data, "111.S08"));  // held now
  ReleaseResultFileName(in(data, "111.S08"));
  // After the release, mode 0 gives the lowest number above the highest (08 again) and mode 1
  // drops back to 07.
  EXPECT_EQ(NumberedFileName(in(data, "111.S00"), 0), in(data, "111.S08"));
  EXPECT_EQ(NumberedFileName(in(data, "111.S00"), 1), in(data, "111.S07"));
  // Another extension letter is another series; X is written upper case.
  EXPECT_EQ(NumberedFileName(in(data, "111.r00"), 0), in(data, "111.R10"));
  // With no file in the series, mode 1 gives the .S00 base unchanged.
  EXPECT_EQ(NumberedFileName(in(data, "333.S00"), 1), in(data, "333.S00"));
  // Lower-case numbered files count too.
  touch(in(data, "111.s12"));
  // Worked example: s12 is now the highest, so mode 0 gives S13.
  EXPECT_EQ(NumberedFileName(in(data, "111.S00"), 0), in(data, "111.S13"));
  // Windows-made paths with "\".
  EXPECT_EQ(NumberedFileName(QString(data).replace(u'/', u'\\') + QStringLiteral("\\111.S00"), 1),
            in(data, "111.s12").replace(QStringLiteral(".s12"), QStringLiteral(".S12")));
}

// Mode 2 ignores the base name and searches every base for the letter. For an empty folder it
// gives the folder path with a slash.
TEST_F(Files, ModeTwoGivesTheHighestNumberedFileOfTheLetter) {
  QDir().mkpath(data);
  // 222.S06 beats 111.S04 for S, and 333.R08 is the only R, whatever the base Abcdefg.
  EXPECT_EQ(NumberedFileName(in(data, "Abcdefg.R00"), 2), data + u'/');
  touch(in(data, "111.S04"));
  touch(in(data, "222.S06"));
  touch(in(data, "333.R08"));
  EXPECT_EQ(NumberedFileName(in(data, "Abcdefg.S00"), 2), in(data, "222.S06"));
  EXPECT_EQ(NumberedFileName(in(data, "Abcdefg.R00"), 2), in(data, "333.R08"));
}

// S99 is taken, so no number above the highest is left. The user is asked about S01, and Retry
// accepts overwriting it.
TEST_F(Files, NinetyNineFilesAskBeforeOverwritingNumberOne) {
  DataPath.set(data);
  touch(in(data, "111.S01"));
  touch(in(data, "111.S99"));
  prompt.answers = {plat::Answer::Retry, plat::Answer::Cancel};
  QString name = QStringLiteral("111.txt");
  EXPECT_EQ(NextResultFileName(name), in(data, "111.S01"));
  ASSERT_EQ(prompt.calls.size(), 1);
  EXPECT_EQ(prompt.calls[0].text, QStringLiteral("滿了99個檔案,是否蓋上.S01檔案"));
  EXPECT_EQ(prompt.calls[0].title, QStringLiteral("警告"));
  EXPECT_EQ(prompt.calls[0].buttons, plat::Buttons::RetryCancel);
  EXPECT_EQ(prompt.calls[0].icon, plat::Icon::Critical);
  // Cancel (or a closed box) must not overwrite an earlier candidate's file.
  name = QStringLiteral("111.txt");
  EXPECT_EQ(NextResultFileName(name), QString());
}

// Only files of the exact sanitised base count: a_b.S02 makes a*b and a?b give S03.
TEST_F(Files, UserDerivedNamesAreSanitisedAndMatchedLiterally) {
  DataPath.set(data);
  touch(in(data, "ab.S05"));
  touch(in(data, "a_b.S02"));
  // A wildcard in the name is no pattern: "ab.S05" is not in "a?.S" series.
  EXPECT_EQ(NumberedFileName(in(data, "a?.S00"), 0), in(data, "a?.S01"));
  struct Case {
    const char* entry;
    ResultBase kind;
    const char* result;
  };
  const Case cases[] = {
      {"a*b", ResultBase::UserEntry, "a_b.S03"},
      {"a?b", ResultBase::FileName, "a_b.S03"},
      {"../../etc/passwd", ResultBase::UserEntry, "___etc_passwd.S01"},
      {"J. Smith", ResultBase::UserEntry, "J. Smith.S01"},
      {"J. Smith", ResultBase::FileName, "J.S01"},
      {"A123456789", ResultBase::UserEntry, "A123456789.S01"},
      {"王小明", ResultBase::UserEntry, "王小明.S01"},
      {"", ResultBase::UserEntry, "_.S01"},
      {"...", ResultBase::UserEntry, "_.S01"},
  };
  for (const Case& c : cases) {
    QString name = QString::fromUtf8(c.entry);
    const QString got = NextResultFileName(name, c.kind);
    EXPECT_EQ(got, in(data, c.result)) << c.entry << " gave " << got.toStdString();
    EXPECT_EQ(QFileInfo(got).absolutePath(), data) << c.entry;
    ReleaseResultFileName(got);  // each case on the folder as it was
  }
}

// Each of these gives an empty name: a folder that does not exist, no extension, a dot only in the
// folder part, or a trailing dot.
TEST_F(Files, NoNameWithoutAFolderOrAnExtension) {
  EXPECT_EQ(NumberedFileName(in(program.path(), "missing/111.S00"), 0), QString());
  EXPECT_EQ(NumberedFileName(in(program.path(), "missing/111.S00"), 1), QString());
  EXPECT_EQ(NumberedFileName(in(program.path(), "111"), 0), QString());
  EXPECT_EQ(NumberedFileName(in(program.path(), "a.b/111"), 0), QString());
  EXPECT_EQ(NumberedFileName(in(program.path(), "111."), 0), QString());
  // A data folder that cannot be made gives no name.
  QFile plain(program.filePath(QStringLiteral("plain")));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  // The folder cannot be created below a plain file, so no name is given.
  DataPath.set(program.filePath(QStringLiteral("plain/data")));
  QString name = QStringLiteral("111.txt");
  EXPECT_EQ(NextResultFileName(name), QString());
}

TEST_F(Files, DataPathEmptyOrZeroKeepsTheBareName) {
  // A DataPath of 0 keeps the bare name, so the held file is created in the process's current
  // folder.
  DataPath.set(QStringLiteral("0"));
  QString name = QStringLiteral("zz_common2_probe.txt");
  const QString got = NextResultFileName(name);
  EXPECT_EQ(got, QStringLiteral("zz_common2_probe.S01"));
  EXPECT_EQ(name, QStringLiteral("zz_common2_probe.S00"));
  EXPECT_TRUE(QFileInfo(got).isFile());  // held in the current folder
  // The release removes the held empty file, leaving no file behind in the current folder.
  ReleaseResultFileName(got);
  EXPECT_FALSE(QFileInfo::exists(got));
}

// The same candidate's test started twice in one folder: both choose before
// either is scored, so the name must be held when it is chosen.
TEST_F(Files, AChosenResultNameIsHeldSoASecondRunTakesTheNext) {
  DataPath.set(data);
  QString first = QStringLiteral("A123456789"), second = first, other = QStringLiteral("B223456789");
  // Each call creates its file at once, so the second call sees S01 taken and takes S02.
  const QString a = NextResultFileName(first, ResultBase::UserEntry);
  const QString b = NextResultFileName(second, ResultBase::UserEntry);
  EXPECT_EQ(a, in(data, "A123456789.S01"));
  EXPECT_EQ(b, in(data, "A123456789.S02"));
  for (const QString& held : {a, b}) {
    EXPECT_TRUE(QFileInfo(held).isFile()) << held.toStdString();
    // Held files are empty: that is how a release tells an unused number from a written report.
    EXPECT_EQ(QFileInfo(held).size(), 0) << held.toStdString();
  }
  // Another candidate in the same folder has a series of its own.
  EXPECT_EQ(NextResultFileName(other, ResultBase::UserEntry), in(data, "B223456789.S01"));

  // The first run is scored (its report goes over the held file); the second
  // never started and gives its number back; the next test of the series
  // then takes it.
  ASSERT_TRUE(plat::writeTextLines(a, {QStringLiteral("report")}));
  ReleaseResultFileName(a);
  ReleaseResultFileName(b);
  // The written report survives its release, while the empty held S02 is removed.
  EXPECT_GT(QFileInfo(a).size(), 0);
  EXPECT_FALSE(QFileInfo::exists(b));
  QString next = QStringLiteral("A123456789");
  // S01 is still there, so the freed S02 is the next name.
  EXPECT_EQ(NextResultFileName(next, ResultBase::UserEntry), b);
}

// What is at a number and is no regular file (a link to nowhere, a folder)
// is not counted by the look, but its number is not free: it is passed over
// and nothing is made through it.
TEST_F(Files, ANumberHeldByALinkOrAFolderIsPassedOver) {
  DataPath.set(data);
  // A folder at S02 and a dangling link at S01: neither is a regular file, yet both numbers are
  // skipped, giving S03.
  ASSERT_TRUE(QDir().mkpath(in(data, "T0001.S02")));
  const QString target = in(temp.path(), "planted");
  ASSERT_TRUE(QFile::link(target, in(data, "T0001.S01")));
  QString name = QStringLiteral("T0001.txt");
  EXPECT_EQ(NextResultFileName(name), in(data, "T0001.S03"));
  // The link's target never appears, so nothing was created through the link.
  EXPECT_FALSE(QFileInfo::exists(target));
  // Giving back touches only an empty file of its own.
  ReleaseResultFileName(in(data, "T0001.S01"));
  ReleaseResultFileName(in(data, "T0001.S02"));
  EXPECT_TRUE(QFileInfo(in(data, "T0001.S01")).isSymLink());
  EXPECT_TRUE(QFileInfo(in(data, "T0001.S02")).isDir());
}

// A data folder the run cannot write: no name, rather than a test whose
// scores are lost when it is scored.
TEST_F(Files, ANameThatCannotBeHeldIsNoName) {
  DataPath.set(data);
  ASSERT_TRUE(QDir().mkpath(data));
  // The result is undone when readOnly goes out of scope.
  testing_fs::ReadOnlyFolder readOnly(data);
  ASSERT_TRUE(readOnly.ok()) << readOnly.error().toStdString();
  QString name = QStringLiteral("111.txt");
  EXPECT_EQ(NextResultFileName(name), QString());
  EXPECT_FALSE(QFileInfo::exists(in(data, "111.S01")));
  QStringList log;
  // The failed hold is written to ZetError.Txt in the program folder, with the function name and
  // the path.
  ASSERT_TRUE(plat::readTextLines(in(program.path(), "ZetError.Txt"), log));
  EXPECT_TRUE(log.join(u'\n').contains(QStringLiteral("NextResultFileName>") + in(data, "111.S01")))
      << log.join(u'\n').toStdString();
}

TEST_F(Files, CleanUpDeletesOnlyTheSystemsOwnFiles) {
  const QString p = program.path();
  // Deleted: the top-level files in Data, ~T work files, two-digit S and R numbered files, .Sco,
  // and both error logs.
  const char* deleted[] = {"Data/T0001.txt", "Data/T0001-01.wma", "Data/dl", "~T123456.ttt", "~TEMP.txt",
                           "111.S01", "111.s02", "王小明.S99", "111.Sco", "111.R03", "A.r99",
                           "ZetError.Txt", "crserror.txt"};
  // Kept: numbers that are not two digits, other extensions, a dot-led name, a file in a subfolder
  // of Data, and ~T.xyz.
  const char* kept[] = {"libQt6Core.so.6", "start.sh", "icon.svg", "app.rcc", "x.S1", "x.Sab", "x.S123",
                        "x.R1x", "Tavrel.Ini", "Key.Ini", ".hidden.S01", "Data/sub/inner.txt", "~T.xyz"};
  for (const char* n : deleted) touch(in(p, n));
  for (const char* n : kept) touch(in(p, n));
  touch(in(temp.path(), "~T000001.ttt"));
  touch(in(temp.path(), "other.txt"));
  touch(in(temp.path(), "CopyFil.tmp"));

  CleanTempFiles(1, 1, 1, 1, 1, 1);
  for (const char* n : deleted) EXPECT_FALSE(QFileInfo::exists(in(p, n))) << n;
  for (const char* n : kept) EXPECT_TRUE(QFileInfo::exists(in(p, n))) << n;
  // In the TMP folder only other.txt is left.
  EXPECT_EQ(names(temp.path()), QStringList{QStringLiteral("other.txt")});
  // The Data folder itself stays; only its files go.
  EXPECT_TRUE(QFileInfo(in(p, "Data")).isDir());
}

TEST_F(Files, AllSwitchesOffTakeTheFeatureDigit) {
  const QString p = program.path();
  for (const char* n : {"Data/T01.txt", "~T1.ttt", "1.S01", "1.R01", "ZetError.Txt"}) touch(in(p, n));
  touch(in(temp.path(), "~T2.ttt"));
  touch(in(temp.path(), "CopyFil.tmp"));

  FeatureDigits.set(QStringLiteral("4312000000110"));  // digit 10 is 0
  // With every switch in s at 0, each one takes the tenth feature digit.
  CleanSwitches s;
  CleanTempFiles(s);
  // With digit 10 at 0 only the Data files go, which names() does not list anyway. CopyFil.tmp in
  // TMP is removed regardless of the switches.
  EXPECT_EQ(names(p).size(), 4);  // ~T1.ttt 1.S01 1.R01 ZetError.Txt
  EXPECT_FALSE(QFileInfo::exists(in(temp.path(), "CopyFil.tmp")));  // always

  FeatureDigits.set(QStringLiteral("4312000001110"));
  // s is passed by reference and comes back with the values actually used: 1 for four kinds, while
  // tempWork and errorLogs stay 0.
  CleanTempFiles(s);
  EXPECT_EQ(s.dataFolder, 1);
  EXPECT_EQ(s.tempWork, 0);
  EXPECT_EQ(s.programWork, 1);
  EXPECT_EQ(s.scoreFiles, 1);
  EXPECT_EQ(s.resultFiles, 1);
  EXPECT_EQ(s.errorLogs, 0);
  EXPECT_EQ(names(p), QStringList{QStringLiteral("ZetError.Txt")});
  EXPECT_FALSE(QFileInfo::exists(in(p, "Data/T01.txt")));
  // tempWork stayed 0, so the TMP work file remains.
  EXPECT_TRUE(QFileInfo::exists(in(temp.path(), "~T2.ttt")));

  // Only 1 switches a deletion on.
  touch(in(p, "1.S01"));
  // A value of 2 is not 1, so it switches nothing on and takes no digit.
  CleanTempFiles(2, 2, 2, 2, 2, 2);
  EXPECT_TRUE(QFileInfo::exists(in(p, "1.S01")));
}

TEST_F(Files, CleanUpGoesOnPastAFileThatCannotBeDeleted) {
  const QString p = program.path();
  touch(in(p, "111.S01"));
  touch(in(p, "111.S02"));
  touch(in(p, "~T1.ttt"));
  // Make 111.S01 undeletable: a read-only folder for a user, the immutable
  // flag for root.
  bool locked = false;
  // The descriptor stays open so that the immutable flag can be cleared after the call.
  int fd = -1;
  if (geteuid() != 0) {
    // A folder without write permission blocks every deletion in it, so for a non-root user only
    // 111.S01 is checked.
    locked = QFile::setPermissions(p, QFile::ReadOwner | QFile::ExeOwner);
  } else {
    fd = ::open(QFile::encodeName(in(p, "111.S01")).constData(), O_RDONLY);
    int flags = 0;
    if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= FS_IMMUTABLE_FL;
      locked = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
  }
  if (!locked) {
    if (fd >= 0) ::close(fd);
    GTEST_SKIP() << "no way to make a file undeletable here";
  }
  EXPECT_NO_THROW(CleanTempFiles(0, 0, 1, 0, 1, 0));
  // Existence is read before the lock is undone, because lifting it changes nothing that was
  // already decided.
  const bool s02 = QFileInfo::exists(in(p, "111.S02"));
  const bool t1 = QFileInfo::exists(in(p, "~T1.ttt"));
  const bool s01 = QFileInfo::exists(in(p, "111.S01"));
  if (geteuid() != 0) {
    // Write permission comes back so that the temporary folder can be removed at the end.
    QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  } else {
    int flags = 0;
    ioctl(fd, FS_IOC_GETFLAGS, &flags);
    flags &= ~FS_IMMUTABLE_FL;
    ioctl(fd, FS_IOC_SETFLAGS, &flags);
    ::close(fd);
  }
  EXPECT_TRUE(s01);
  if (geteuid() == 0) {
    // The rest went, and the failure is in the report.
    EXPECT_FALSE(s02);
    EXPECT_FALSE(t1);
    QStringList log;
    ASSERT_TRUE(plat::readTextLines(in(p, "ZetError.Txt"), log));
    EXPECT_TRUE(log.back().contains(QStringLiteral("CleanTempFiles>") + in(p, "111.S01")));
  }
}

TEST(CdData, FirstCdByDeviceAndTheSettingsFolder) {
  // The fields are a mount root, a file system, a device and a flag.
  const QList<Volume> volumes = {
      {QStringLiteral("/"), "ext4", "/dev/vda1", true},
      {QStringLiteral("/media/exam/DISC1/"), "iso9660", "/dev/sr1", true},
      {QStringLiteral("/media/exam/DISC0/"), "udf", "/dev/sr0", true},
      {QStringLiteral("/media/exam/EMPTY/"), "iso9660", "/dev/sq0", false},
      {QStringLiteral("/media/usb/"), "vfat", "/dev/sdb1", true},
  };
  // sr0 is chosen over sr1 although it is listed later; the root disk, the USB stick and the EMPTY
  // entry are never chosen.
  EXPECT_EQ(FirstCdRoot(volumes), QStringLiteral("/media/exam/DISC0/"));
  EXPECT_EQ(FirstCdRoot(volumes.mid(0, 1) + volumes.mid(3)), QString());
  EXPECT_EQ(FirstCdRoot({}), QString());

  struct Case {
    const char* root;
    const char* v;
    const char* path;
  };
  // Backslashes become slashes and a missing slash after the root is added. 1 means the root
  // itself; 2, an empty value, or no root give nothing.
  const Case cases[] = {
      {"/media/cd/", "TEST/", "/media/cd/TEST/"},
      {"/media/cd", "\\TEST\\", "/media/cd/TEST/"},
      {"/media/cd/", "聽打", "/media/cd/聽打"},
      {"/media/cd/", "1", "/media/cd/"},
      {"/media/cd/", "2", ""},
      {"/media/cd/", "", ""},
      {"", "TEST", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CdDataPath(QString::fromUtf8(c.root), QString::fromUtf8(c.v)), QString::fromUtf8(c.path)) << c.v;
}

TEST(CdData, NoCdGivesNothingAndLeavesTheCurrentFolder) {
  // This test has no fixture, so it resets the shared state itself, both at the start and at the
  // end.
  ResetCommonState();
  const QString before = QDir::currentPath();
  EXPECT_EQ(FindCdDataPath(), QString());  // setting 209 empty
  Setting209.set(QStringLiteral("1"));
  // On a machine with a CD mounted the result depends on the disc, so only the no-CD case is
  // checked; the current folder must be unchanged in both cases.
  if (FirstCdRoot(MountedVolumes()).isEmpty()) {
    EXPECT_EQ(FindCdDataPath(), QString());
  }
  EXPECT_EQ(QDir::currentPath(), before);
  ResetCommonState();
}
