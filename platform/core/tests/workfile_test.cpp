// Work files in a folder other accounts write into (the exam room's shared
// temporary folder): a link planted where one goes is never written
// through, and the folder without links keeps working.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/textfile.h"

namespace plat {
namespace {

QByteArray Read(const QString& path) {
  QByteArray b;
  readAllBytes(path, b);
  return b;
}

bool IsLink(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

class WorkFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // The exam room's shared temporary folder, and the candidate's own files.
    ASSERT_TRUE(QDir().mkpath(Shared()) && QDir().mkpath(Own()));
    ASSERT_EQ(::chmod(QFile::encodeName(Shared()).constData(), 01777), 0);
    ASSERT_TRUE(writeBytesAtomic(Own() + "/essay.txt", "mine\r\n"));
  }
  QString Shared() const { return dir.filePath("tmp"); }
  QString Own() const { return dir.filePath("home"); }
  QStringList Left() const { return QDir(Shared()).entryList(QDir::Files | QDir::System | QDir::Hidden); }

  QTemporaryDir dir;
};

TEST_F(WorkFile, ALinkWhereTheFileGoesIsRefusedAndNothingIsWrittenThroughIt) {
  struct Case {
    const char* what;
    QString linkTo;  // relative to the candidate's folder
  } const cases[] = {
      {"to a file of the candidate's", "essay.txt"},
      {"to a name not made yet", "new.txt"},
      {"to a link to a file of the candidate's", "via"},
  };
  ASSERT_EQ(::symlink("essay.txt", QFile::encodeName(Own() + "/via").constData()), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString work = Shared() + "/~TEMP.Dat";
    ASSERT_EQ(::symlink(QFile::encodeName(Own() + u'/' + c.linkTo).constData(), QFile::encodeName(work).constData()), 0);
    for (bool lines : {false, true}) {
      QString why;
      EXPECT_FALSE(lines ? writeWorkLines(work, {"marks"}, &why) : writeWorkFile(work, "marks\r\n", &why));
      EXPECT_TRUE(why.contains(QStringLiteral("連結"))) << why.toStdString();
    }
    EXPECT_EQ(Read(Own() + "/essay.txt"), QByteArray("mine\r\n"));
    EXPECT_FALSE(QFileInfo::exists(Own() + "/new.txt"));
    EXPECT_TRUE(IsLink(work));
    EXPECT_EQ(Left(), QStringList{"~TEMP.Dat"});  // no file of ours left behind
    QFile::remove(work);
  }
  // Without links the shared folder takes a new file and replaces an old one.
  const QString work = Shared() + "/~T040000.txt";
  for (const QByteArray& text : {QByteArray("first\r\n"), QByteArray("second\r\n")}) {
    QString why;
    EXPECT_TRUE(writeWorkFile(work, text, &why)) << why.toStdString();
    EXPECT_EQ(Read(work), text);
  }
  EXPECT_EQ(Left(), QStringList{"~T040000.txt"});
}

}  // namespace
}  // namespace plat
