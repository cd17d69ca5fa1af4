/*
 * Implements one process-wide TestRecordModule, reached through testRecordModule(). It loads a
 * test text into the line buffers and builds audio part names from it. It keeps the run's file
 * paths and times, builds a record from the set-up values and the typed lines, and writes it. When
 * store value 181 is 2 or 3 the record is first written plain under an "X" name and then
 * scrambled. The scorer or the next program is then started. ReadTestRecord goes the other way,
 * putting a saved record's fields back into the set-up values, the module and the settings.
 * Failures the caller must handle are thrown as common::AppError through Fail.
 */
#include "exam/record/recordmodule.h"

#include <QCoreApplication>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

#include "common/accessors.h"
#include "common/filenames.h"
#include "common/scramble.h"
#include "common/settings.h"
#include "common/store.h"
#include "common/utilities.h"
#include "platform/core/clock.h"
#include "platform/core/codec.h"
#include "platform/core/compat.h"
#include "platform/core/paths.h"
#include "platform/core/random.h"
#include "platform/core/textfile.h"

namespace rec {

namespace {

// PickRandomTestFile draws only from the first 201 names in the order FindFiles returns them, so
// later matches are never picked.
constexpr int kMaxRandomCandidates = 201;
// Names a new record passes over (one a second) before the start is refused.
constexpr int kRecordNameTries = 10;
// Returned by ParagraphAudioFile for a paragraph number outside 1..ParagraphCount in place of a
// name built from AudioBase.
const QString kNoAudioFile = QStringLiteral("ZZZZZZZZ.ZZZ");

void Log(const QString& text) { common::WriteErrorLog(text); }

// Builds the error for number and procedure, replaces its text only when text is not empty, and
// throws, so callers need no code after a call.
[[noreturn]] void Fail(int number, const QString& procedure, const QString& text) {
  common::AppError e = common::MakeAppError(number, procedure);
  if (!text.isEmpty()) e.text = text;
  throw e;
}

// Records are scrambled, and named ".ttt", only when store value 181 is 2 or 3; any other value
// means plain ".txt" records.
bool ScrambledRecordsOn() {
  const int v = common::SystemIniValue(181).asInt();
  return v == 2 || v == 3;
}

// Folder and name joined by exactly one "/".
QString JoinPath(QString folder, const QString& name) {
  folder = plat::ToSlashes(folder);
  // The separator is added only to a non-empty folder, so "tests" and "tests/" with "a.txt" both
  // give "tests/a.txt", and an empty folder leaves the name unchanged.
  if (!folder.isEmpty() && !folder.endsWith(u'/')) folder += u'/';
  return folder + name;
}

int NumberOf(const QString& text) {
  // Rounds half to even, so "2.5" gives 2 and "3.5" gives 4; a text that rounds to no value gives
  // 0.
  return static_cast<int>(plat::RoundHalfEven(plat::ValNumber(text)).value_or(0));
}

// Lines with text left after cutting trailing blanks; -1 when unreadable.
int NonEmptyLines(const QString& path) {
  QByteArray bytes;
  if (!plat::readAllBytes(path, bytes)) return -1;
  int n = 0;
  // Only trailing spaces are cut, so a line holding a tab still counts. WriteHandOffRecord
  // compares this count for the plain and the scrambled file to tell whether the scrambled one is
  // whole.
  for (QByteArray line : plat::splitRawLines(bytes)) {
    while (!line.isEmpty() && line.back() == ' ') line.chop(1);
    if (!line.isEmpty()) ++n;
  }
  return n;
}

void LogFieldsWithCommas(const ProgramCommandLine& line) {
  // Only logs each field holding a comma; the command line is started unchanged either way.
  for (const QString& f : line.fields)
    if (f.contains(u','))
      Log(QStringLiteral("命令列欄位含有\",\",接收端會分錯欄位>") + f);
}

QString DefaultProgramName() {
  // Without an application object there is no executable path, so a fixed name is used; otherwise
  // it is the executable's name with only its last extension removed.
  if (QCoreApplication::instance())
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
  return QStringLiteral("Tavrel");
}

QString DefaultVersion() {
  QString v = QCoreApplication::instance() ? QCoreApplication::applicationVersion() : QString();
  // "1.0.0" is used both with no application object and when the application set no version.
  return v.isEmpty() ? QStringLiteral("1.0.0") : v;
}

}  // namespace

// Construction goes through Reset, so a new module and a reset one start from the same state.
TestRecordModule::TestRecordModule() { Reset(); }

void TestRecordModule::Reset() {
  lines.Reset();
  TestFilePath.clear();
  RecordFilePath.clear();
  ScoreFilePath.clear();
  AudioBase.clear();
  TestStartTime = 0;
  TestEndTime = 0;
  HandOffRecordPath.clear();
  RecordWriteReason.clear();
  OwnProgramName = DefaultProgramName();
  VersionNumbers = DefaultVersion();
  // Reset also drops PrepareImeName and restores the default program name and version, so values a
  // caller set since start-up are lost.
  PrepareImeName = nullptr;
}

// ---------------------------------------------------------------------------
// Test text and audio parts

void TestRecordModule::LoadTestText(const QString& path, const SetupValues& setup) {
  // Buffers, path and AudioBase are cleared before the file is read, so when the read throws, no
  // lines of an earlier test remain.
  lines.Reset();
  TestFilePath = path;
  AudioBase.clear();
  const QString file = plat::ResolvePath(path);
  QByteArray bytes;
  if (!QFileInfo(file).isFile() || !plat::readAllBytes(file, bytes))
    Fail(common::kFileNotFound, QStringLiteral("LoadTestText"), QStringLiteral("找不到測驗檔 ") + path);

  // Whether to unscramble is decided from the name as given, not the resolved path.
  const bool scrambled = IsScrambledName(path);
  // Trailing spaces are cut from the raw bytes before unscrambling and before decoding from CP950.
  for (QByteArray raw : plat::splitRawLines(bytes)) {
    while (!raw.isEmpty() && raw.back() == ' ') raw.chop(1);
    if (scrambled) raw = common::UnscrambleToBytes(raw);
    const QString line = plat::fromCp950(raw);
    // Each line is stored at index LineCount before the count is raised, and the loop stops once
    // index kLastLineIndex is filled. With a file that long, LineCount ends at kLastLineIndex
    // rather than one more.
    const int k = lines.LineCount;
    lines.ModelLines[k] = line;
    if (StartsParagraph(line)) ++lines.ParagraphCount;
    // Each line holds the number of paragraphs begun up to and including it, so lines before the
    // first paragraph start hold 0.
    lines.ParagraphNumbers[k] = static_cast<std::uint8_t>(lines.ParagraphCount);
    if (k == kLastLineIndex) break;
    ++lines.LineCount;
  }

  // AudioBase is stem plus "-." plus an extension. The extension is taken first from setting 707,
  // then from the first file found matching the "-01." probe, then store value 4447 replaces
  // AudioBase whole, and "wma" is used last.
  if (common::Setting701.get() > 0) {
    // Option5 gives the letter "A", else Option6 gives "B", else there is no letter; Option5 wins
    // when both are set.
    const QString letter = setup.option5 ? QStringLiteral("A") : setup.option6 ? QStringLiteral("B") : QString();
    const QString stem = common::PathPart(4, file) + letter;
    AudioBase = stem + QStringLiteral("-.");
    const QString probe = stem + QStringLiteral("-01.");
    const QString ext = common::Setting707.get();
    // An extension setting shorter than three characters, the empty one included, counts as unset.
    if (ext.size() >= 3) {
      AudioBase += ext;
    } else {
      const QStringList found =
          plat::FindFiles(common::PathPart(2, probe), QString(common::PathPart(3, probe) + u'*'));
      const QString fallback = common::SystemIniValue(4447).asText();
      if (!found.isEmpty())
        AudioBase = common::PathPart(4, AudioBase) + common::PathPart(5, found.first());
      else if (!fallback.isEmpty())
        AudioBase = fallback;
      else
        AudioBase += QStringLiteral("wma");
    }
    Log(QStringLiteral("7>") + AudioBase);
  }
  // A freshly loaded text is shown from its first line.
  lines.FirstVisibleLine = 0;
}

QString TestRecordModule::ParagraphAudioFile(int paragraph) const {
  // With audio off the empty text is returned before any range check.
  if (common::Setting701.get() == 0) return QString();
  if (paragraph < 1 || paragraph > lines.ParagraphCount) return kNoAudioFile;
  // The paragraph number goes between the two parts of AudioBase as at least two digits, paragraph
  // 3 as "03".
  return common::PathPart(4, AudioBase) + plat::FormatNumber(paragraph, u"00") +
         common::PathPart(5, AudioBase);
}

QString TestRecordModule::PickRandomTestFile(const QString& pattern) {
  const QString p = plat::ToSlashes(pattern);
  const qsizetype slash = p.lastIndexOf(u'/');
  // A pattern without a slash searches "./". The glob is everything after the last slash, so a
  // pattern ending in "/" matches nothing and gives the empty text.
  const QString folder = slash >= 0 ? p.left(slash + 1) : QStringLiteral("./");
  const QString glob = p.mid(slash + 1);
  if (glob.isEmpty() || !QFileInfo(folder).isDir()) return QString();
  QStringList names = plat::FindFiles(folder, glob);
  if (names.size() > kMaxRandomCandidates) names = names.mid(0, kMaxRandomCandidates);
  if (names.isEmpty()) return QString();
  // The drawn name is returned trimmed and without its folder.
  return names.at(plat::random().Below(static_cast<int>(names.size()))).trimmed();
}

QString TestRecordModule::ResolveTestDataPath() const {
  const QString pattern = common::TestFilePattern.get();
  const QString cd = common::FindCdDataPath();
  // The CD's data path is tried first; only when it gives no match are the local folders searched.
  if (!cd.isEmpty()) {
    const QString name = PickRandomTestFile(JoinPath(cd, pattern));
    if (!name.isEmpty()) return JoinPath(cd, name);
  }
  const QString testFolder = common::TestFolder.get();
  // A test folder setting of one character or less counts as unset, and the program folder is used
  // instead.
  QString folder = plat::WithoutTrailingSlash(testFolder.size() > 1 ? testFolder : common::ProgramFolder.get());
  QString name = PickRandomTestFile(JoinPath(folder, pattern));
  // The program folder is also the fallback when the test folder matches nothing. The folder is
  // reassigned so the result joins the folder where the name was found.
  if (name.isEmpty()) {
    folder = plat::WithoutTrailingSlash(common::ProgramFolder.get());
    name = PickRandomTestFile(JoinPath(folder, pattern));
  }
  // No test anywhere: the empty text, which the set-up screen reports.
  return name.isEmpty() ? QString() : JoinPath(folder, name);
}

void TestRecordModule::ScrollTestLines(int direction, TypingBoxes& boxes) {
  // The layout is read from the settings on each scroll, so a changed setting applies at once.
  lines.ScrollTestLines(direction, boxes, LineLayout::FromSettings());
}

// ---------------------------------------------------------------------------
// The record

namespace {
bool BirthdayEmpty(const SetupValues& s) {
  return s.birthYear.isEmpty() && s.birthMonth.isEmpty() && s.birthDay.isEmpty();
}
}  // namespace

QString BirthdayText(const SetupValues& s) {
  if (BirthdayEmpty(s)) return QString();
  // Each part is written as the number ValNumber reads from its box, not as typed. One or two
  // empty boxes still give three parts joined by "/".
  auto part = [](const QString& t) { return plat::NumberText(plat::ValNumber(t)); };
  return part(s.birthYear) + u'/' + part(s.birthMonth) + u'/' + part(s.birthDay);
}

void SplitBirthday(const QString& value, SetupValues& s) {
  if (value.trimmed().isEmpty()) {
    // No birthday given: the boxes stay empty for the next test too.
    s.birthYear.clear();
    s.birthMonth.clear();
    s.birthDay.clear();
    return;
  }
  const QStringList parts = value.split(u'/');
  QString* boxes[] = {&s.birthYear, &s.birthMonth, &s.birthDay};
  // Only as many boxes as there are parts are written, so a value with fewer than three parts
  // leaves the remaining boxes as they were; parts after the third are ignored.
  for (int i = 0; i < 3 && i < parts.size(); ++i) {
    const int n = NumberOf(parts[i]);
    // The year width is four from 1000 up and one below, so 1990 gives "1990" and 85 gives "85".
    // Month and day pad to two, 5 giving "05"; a negative number is written unpadded.
    const int width = i == 0 ? (n >= 1000 ? 4 : 1) : 2;
    *boxes[i] = n < 0 ? QString::number(n) : QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
  }
}

TestRecordFields TestRecordModule::SessionFields(SetupValues& setup, const ProcessingNames& names) {
  // A birthday left empty stays empty: today's date on the score sheet would
  // be a birthday nobody gave. Only the missing parts of one begun are
  // filled.
  if (!BirthdayEmpty(setup)) {
    const QDate today = plat::clock().Now().date();
    if (setup.birthYear.isEmpty()) setup.birthYear = today.toString(QStringLiteral("yyyy"));
    if (setup.birthMonth.isEmpty()) setup.birthMonth = today.toString(QStringLiteral("MM"));
    if (setup.birthDay.isEmpty()) setup.birthDay = today.toString(QStringLiteral("dd"));
  }

  // The score name is derived only for a count of 1 or less, by setting the third-last character
  // to "R": "result.txt" gives "result.Rxt". For a later test of a series, the ScoreFilePath read
  // back from the record is kept.
  if (plat::ValNumber(setup.count) <= 1) {
    QString score = names.resultName;
    if (score.size() >= 3)
      score[score.size() - 3] = u'R';
    else
      Log(QStringLiteral("WriteSessionFile>結果檔名太短,成績檔名照用>") + score);
    ScoreFilePath = score;
  }

  TestRecordFields f;
  f.testFile = setup.testFile;
  f.recordPath = names.recordPath;
  f.answerFile = names.resultName;
  f.scoreFile = ScoreFilePath;
  f.name = setup.name;
  f.birthday = BirthdayText(setup);
  f.identity = setup.identity;
  f.classSeat = setup.classSeat;
  f.startTime = TestStartTime;
  f.endTime = TestEndTime;
  f.testCount = setup.count;
  f.testMinutes = setup.minutes;
  f.imeName = setup.imeName;
  f.withAssigned = common::Setting908.get() > 0;
  f.assignedPath = common::AssignedPath.get();
  f.assignedHost = common::AssignedHost.get();
  // The nine values are joined in the same order ApplySessionSettings reads them back, so the two
  // lists must change together.
  const int attrs[] = {common::Setting904.get(), common::Setting305.get(), common::PartChoice.get(),
                       common::Setting208.get(), common::Setting701.get(), common::Setting281.get(),
                       common::Setting705.get(), common::Setting704.get(), common::Setting908.get()};
  QStringList a;
  for (int v : attrs) a << QString::number(v);
  f.systemAttributes = a.join(u',');
  f.version = common::ProductTitle.get() + u'[' + VersionNumbers + u']';
  // Typed lines up to LastAnswerIndex are taken with empty ones dropped, so the record keeps the
  // text but not the lines' positions.
  const int last = lines.LastAnswerIndex();
  for (int i = 0; i <= last; ++i)
    if (!lines.AnswerLines[i].isEmpty()) f.typedLines << lines.AnswerLines[i];
  return f;
}

namespace {

// Writes built lines and logs what the building had to change.
bool WriteBuilt(const QString& path, const BuiltRecord& b, bool scrambled, QString* error, QString* why = nullptr) {
  // Lines the builder had to change are logged before the write, and the write's result is
  // returned as it is.
  if (b.guardedLines > 0)
    Log(QStringLiteral("WriteSessionFile>打字首行形同鍵行,\"[\"已寫成\"〔\">") + path);
  if (b.replacedLines > 0)
    Log(QStringLiteral("WriteSessionFile>%1 行含有Big5以外的字,已寫成\"?\">").arg(b.replacedLines) + path);
  return WriteRecordLines(path, b.lines, scrambled, error, nullptr, why);
}

}  // namespace

void TestRecordModule::WriteSessionFile(const QString& path, SetupValues& setup, const ProcessingNames& names) {
  // SessionFields may change setup, filling birthday parts, and may change ScoreFilePath before
  // anything is written.
  const BuiltRecord b = BuildRecordLines(SessionFields(setup, names));
  QString err;
  // On failure RecordWriteReason keeps the system's reason and the thrown error carries the
  // write's text.
  if (!WriteBuilt(path, b, false, &err, &RecordWriteReason))
    Fail(common::kPathFileAccess, QStringLiteral("WriteSessionFile"), err);
  // Said only of a record written whole.
  Log(QStringLiteral("儲存所有資料,準備往處理成績..."));
}

void TestRecordModule::ApplySessionSettings(const QString& list) {
  const QStringList fields = list.split(u',');
  // Fields after the ninth are ignored, and missing fields leave their settings unchanged.
  for (int i = 0; i < 9 && i < fields.size(); ++i) {
    const double v = plat::ValNumber(fields[i]);
    if (i == 7) {  // Setting704 is 16-bit
      if (auto s = plat::ToInt16(v))
        common::Setting704.set(*s);
      else
        Log(QStringLiteral("ApplySessionSettings>第8個值超出範圍,略過>") + fields[i]);
      continue;
    }
    // Every field but the eighth must fit a byte. One that does not is logged with its 1-based
    // position and skipped, and later fields still apply.
    const auto b = plat::ToByte(v);
    if (!b) {
      Log(QStringLiteral("ApplySessionSettings>第%1個值超出範圍,略過>").arg(i + 1) + fields[i]);
      continue;
    }
    switch (i) {
      case 0: common::Setting904.set(*b); break;
      case 1: common::Setting305.set(*b); break;
      case 2: common::PartChoice.set(*b); break;
      case 3: common::Setting208.set(*b); break;
      case 4: common::Setting701.set(*b); break;
      case 5: common::Setting281.set(*b); break;
      case 6: common::Setting705.set(*b); break;
      case 8: common::Setting908.set(*b); break;
      default: break;
    }
  }
}

void TestRecordModule::ReadTestRecord(const QString& path, SetupValues& setup) {
  // RecordFilePath is set before the read, so it holds the path even when the read throws.
  RecordFilePath = path;
  TestRecordContent c;
  QString err;
  int bad = 0;
  if (!ReadTestRecordFile(path, c, &err, &bad)) Fail(common::kFileNotFound, QStringLiteral("ReadTestRecord"), err);
  // Bytes that are not Big5 are only logged; the record is still applied.
  if (bad > 0) Log(QStringLiteral("ReadTestRecord>%1 個位元組不是Big5>").arg(bad) + path);

  // Entries apply in file order, so a key given twice keeps its last value; labels KeyFromLabel
  // does not know are skipped.
  for (const RecordEntry& e : c.keys) {
    const auto key = KeyFromLabel(e.key);
    if (!key) continue;
    switch (*key) {
      case RecordKey::TESTNAME:
        setup.testFile = e.value;
        TestFilePath = e.value;
        break;
      case RecordKey::SCORNAME:
        // An empty score name keeps the current ScoreFilePath.
        if (!e.value.trimmed().isEmpty()) ScoreFilePath = e.value;
        break;
      case RecordKey::USERNAME: setup.name = e.value; break;
      case RecordKey::BIRTHDAY: SplitBirthday(e.value, setup); break;
      case RecordKey::IDENTITY: setup.identity = e.value; break;
      case RecordKey::CLASSDAT: setup.classSeat = e.value; break;
      case RecordKey::STARTIME: TestStartTime = plat::ToSingle(plat::ValNumber(e.value)); break;
      case RecordKey::END_TIME: TestEndTime = plat::ToSingle(plat::ValNumber(e.value)); break;
      case RecordKey::TESTNUMB: {
        // The next test of the series. Past what the accessor holds the series
        // goes on at its highest number rather than failing the start.
        const int next = NumberOf(e.value) + 1;
        // A record holding 5 sets TestNumber to 6; one holding 300 sets 249 and logs the value.
        const int held = std::clamp(next, 0, 249);
        if (held != next) Log(QStringLiteral("ReadTestRecord>測驗次數超出範圍>") + e.value);
        common::TestNumber.set(held);
        break;
      }
      case RecordKey::TESTTIME: setup.minutes = e.value; break;
      case RecordKey::PATHFILE: common::AssignedPath.set(e.value); break;
      case RecordKey::NET_WORK: common::AssignedHost.set(e.value); break;
      case RecordKey::SYST_ATT: ApplySessionSettings(e.value); break;
      default: break;  // 使用檔名, 答案檔案, 指輸入法, 軟體版本 are not taken back
    }
  }
}

QString TestRecordModule::ScoreFileName(const QString& name) {
  // An empty name only reads the current score file path.
  if (!name.isEmpty()) ScoreFilePath = name;
  return ScoreFilePath;
}

void TestRecordModule::SetTestTimes(double start, double end) {
  TestStartTime = plat::ToSingle(start);
  TestEndTime = plat::ToSingle(end);
}

// ---------------------------------------------------------------------------
// End of the test

QString TestRecordModule::FinishAndHandOff(const ProcessingNames& names, SetupValues& setup) {
  // The settings are carried first because SessionFields reads them into the record's system
  // attributes.
  CarrySetupChoices(setup);
  return WriteHandOffRecord(names, setup);
}

void TestRecordModule::CarrySetupChoices(SetupValues& setup) {
  using namespace common;
  // The callback runs only when it is set and Setting214 is 0, so setup.imeName is refreshed
  // before the record is built.
  if (Setting214.get() == 0 && PrepareImeName) PrepareImeName(setup);

  // The candidate's last choices on the set-up screen become the settings.
  const int s305 = Setting305.get();
  // Each choice is carried only while its setting holds a value a choice can give; other values,
  // and unset options, leave the setting alone.
  if (s305 == 1 || s305 == 2) {
    if (setup.option1) Setting305.set(1);
    else if (setup.option2) Setting305.set(2);
  }
  const int s904 = Setting904.get();
  if (s904 == 1 || s904 == 2) {
    // The mapping is inverted here: Option3 stores 2 and Option4 stores 1.
    if (setup.option3) Setting904.set(2);
    else if (setup.option4) Setting904.set(1);
  }
  const int part = PartChoice.get();
  if (part >= 1 && part <= 3) {
    if (setup.option5) PartChoice.set(1);
    else if (setup.option6) PartChoice.set(2);
    else if (setup.option7) PartChoice.set(3);
  }
  const int s908 = Setting908.get();
  // Setting908 changes only from 0, 1, 2 or 6 and only when both boxes are plainly checked or
  // unchecked. First box alone gives 1, second alone 2, both 6, neither 0; a change sets
  // RunModeFlag to 1.
  if ((s908 == 0 || s908 == 1 || s908 == 2 || s908 == 6) && (setup.check1 == kUnchecked || setup.check1 == kChecked) &&
      (setup.check2 == kUnchecked || setup.check2 == kChecked)) {
    const int v = setup.check1 == kChecked ? (setup.check2 == kChecked ? 6 : 1) : (setup.check2 == kChecked ? 2 : 0);
    Setting908.set(v);
    if (v != s908) RunModeFlag.set(1);
  }
  const int mode = RunModeFlag.get();
  // With RunModeFlag 1 or 2, Setting908 is saved, with the assigned path also saved for 1, 4, 6 or
  // 7 and the host for 2, 5, 6 or 7.
  if (mode == 1 || mode == 2) {
    const int now = Setting908.get();
    if (now == 1 || now == 4 || now == 6 || now == 7) SaveSetting(292, AssignedPath.get());
    if (now == 2 || now == 5 || now == 6 || now == 7) SaveSetting(293, AssignedHost.get());
    SaveSetting(908, QString::number(now));
  }
}

QString TestRecordModule::WriteHandOffRecord(const ProcessingNames& names, SetupValues& setup) {
  using namespace common;
  // Both are cleared first, so a throw from a write leaves them empty.
  HandOffRecordPath.clear();
  RecordWriteReason.clear();
  const QString recordPath = names.recordPath;
  QString handOff = recordPath;
  if (ScrambledRecordsOn() && recordPath.size() >= 2) {
    // The plain record goes under the "X" name (which every reader takes as
    // plain), the scrambled one is made from it, and the plain one goes only
    // once the scrambled one is known to be whole.
    QString temp = recordPath;
    // The second-last character becomes "X": "~T045296.ttt" gives "~T045296.tXt".
    temp[temp.size() - 2] = u'X';
    if (QFileInfo::exists(temp)) {
      Log(QStringLiteral("FinishAndHandOff>刪除舊的暫存檔>") + temp);
      QFile::remove(temp);
    }
    WriteSessionFile(temp, setup, names);
    const int want = NonEmptyLines(temp);
    // The scrambled file is kept only when scrambling succeeded and it has as many non-empty lines
    // as the plain one.
    if (ScrambleFile(temp, recordPath) && NonEmptyLines(recordPath) == want) {
      if (!QFile::remove(temp)) Log(QStringLiteral("FinishAndHandOff>無法刪除暫存檔>") + temp);
    } else {
      Log(QStringLiteral("FinishAndHandOff>加密考生檔失敗,改交未加密的檔案>") + temp);
      QFile::remove(recordPath);  // never leave a half-made record beside the good one
      // The plain record is handed to the scorer in its place.
      handOff = temp;
    }
  } else {
    WriteSessionFile(recordPath, setup, names);
  }

  // A copy is kept only when store value 205 is 1, and failing to write it is only logged.
  if (SystemIniValue(205).asInt() == 1) {
    // A copy in the data folder; it may be missing, never wrong: under a
    // scrambled-style name it is scrambled too.
    QString folder = DataPath.get();
    if (folder.trimmed().isEmpty()) {
      Log(QStringLiteral("FinishAndHandOff>沒有資料夾,不留副本"));
    } else {
      ChangeDirSafe(folder);
      // The copy is named after recordPath, not handOff, and is scrambled according to its own
      // name.
      const QString copy = JoinPath(folder, PathPart(3, plat::ToSlashes(recordPath)));
      QString err;
      // The fields are built again, so SessionFields runs a second time on the same setup.
      const BuiltRecord b = BuildRecordLines(SessionFields(setup, names));
      if (!WriteBuilt(copy, b, IsScrambledName(copy), &err)) Log(QStringLiteral("FinishAndHandOff>") + err);
    }
  }

  // Set only after every write has been tried, so it stays empty whenever a throw came earlier.
  HandOffRecordPath = handOff;
  return handOff;
}

ProgramCommandLine TestRecordModule::ScorerLine(const QString& recordPath) const {
  return ScorerCommandLine(recordPath, common::ProgramFolder.get(), OwnProgramName);
}

ProgramCommandLine TestRecordModule::NextProgramLine(int mode) const {
  return NextProgramCommandLine(mode, RecordFilePath, ScoreFilePath, common::SettingsBase.get(),
                                common::ProgramFolder.get());
}

void TestRecordModule::StartScorer(const QString& recordPath) {
  // An empty argument falls back to the last handed-off record; with both empty the call throws.
  const QString record = recordPath.isEmpty() ? HandOffRecordPath : recordPath;
  if (record.isEmpty()) Fail(common::kInvalidCall, QStringLiteral("StartScorer"), QStringLiteral("沒有考生檔"));
  const ProgramCommandLine line = ScorerLine(record);
  LogFieldsWithCommas(line);
  Log(QStringLiteral("StartScorer>") + line.Text());
  QString err;
  if (!StartProgram(line, &err)) Fail(common::kFileNotFound, QStringLiteral("StartScorer"), err);
}

bool TestRecordModule::RunNextProgram(int mode) {
  const ProgramCommandLine line = NextProgramLine(mode);
  // A missing executable gives false without any log line or start.
  if (!QFileInfo(line.Executable()).isFile()) return false;
  LogFieldsWithCommas(line);
  Log(QStringLiteral("正在返回打字的程式>") + line.Text());
  QString err;
  if (!StartProgram(line, &err)) {
    Log(QStringLiteral("RunNextProgram>") + err);
    return false;
  }
  return true;
}

TestRecordModule& testRecordModule() {
  // The instance is made on the first call and shared for the rest of the process.
  static TestRecordModule m;
  return m;
}

namespace {
void ResetModule() { testRecordModule().Reset(); }
// The comma expression registers ResetModule during static initialisation, so a common state reset
// also resets this module.
const bool registered = (common::AddCommonStateReset(&ResetModule), true);
}  // namespace

// ---------------------------------------------------------------------------
// Naming at the start of a test

QString NewTestRecordPath(double secondsSinceMidnight) {
  QString folder = plat::TempFolder();
  // A temporary folder whose path holds a comma would split the scorer's command line, so the
  // account's own folder and then "/tmp" are tried.
  if (folder.contains(u',')) folder = plat::PrivateTempFolder();
  if (folder.contains(u',')) folder = QStringLiteral("/tmp");
  const bool scrambled = ScrambledRecordsOn();
  const QString extension = scrambled ? QStringLiteral(".ttt") : QStringLiteral(".txt");
  auto nameAt = [&](double seconds) {
    return JoinPath(folder, QStringLiteral("~T") + plat::FormatSingle(plat::ToSingle(seconds), u"000000") + extension);
  };
  // The first number gets the same single-precision rounding and six-digit formatting as nameAt,
  // so adding n names successive seconds: 45296 gives "~T045296.txt", then "~T045297.txt".
  const double first = plat::FormatSingle(plat::ToSingle(secondsSinceMidnight), u"000000").toDouble();
  // The name is held from the moment it is chosen: another run starting in
  // the same second, or whatever another account left in a shared folder,
  // makes this run take the next second's name instead of losing its record.
  QString why;
  for (int n = 0; n < kRecordNameTries; ++n) {
    const QString path = nameAt(first + n);
    if (scrambled) {
      // The plain record is written first under the "X" name beside it.
      QString plain = path;
      plain[plain.size() - 2] = u'X';
      struct stat st {};
      // lstat does not follow links, so anything at the "X" name, a dangling link included, makes
      // the name pass to the next second.
      if (::lstat(QFile::encodeName(plain).constData(), &st) == 0) continue;
    }
    // A name already taken moves on to the next second, but any other failure logs and gives up at
    // once.
    switch (plat::makeNewEmptyFile(path, &why)) {
      case plat::NewName::Made: return path;
      case plat::NewName::Taken: break;
      case plat::NewName::Failed:
        Log(QStringLiteral("NewTestRecordPath>") + path + u' ' + why);
        return QString();
    }
  }
  // All ten seconds' names were taken.
  Log(QStringLiteral("NewTestRecordPath>號碼都已佔用>") + nameAt(first));
  return QString();
}

void ReleaseTestRecordPath(const QString& path) {
  // A name of another shape is none of ours.
  if (!QFileInfo(path).fileName().startsWith(QStringLiteral("~T"))) return;
  QString why;
  // Failing to give the name back is only logged.
  if (!plat::giveBackEmptyFile(path, &why))
    Log(QStringLiteral("ReleaseTestRecordPath>") + path + u' ' + why);
}

QString ResultNameBase(const SetupValues& s) {
  const int rule = common::Setting905.get();
  QString base;
  // Label7's caption is used whenever the rule is not 1 or 2 or the chosen field is empty.
  if (rule == 1 && !s.name.isEmpty())
    base = s.name;
  else if (rule == 2 && !s.identity.isEmpty())
    base = s.identity;
  else
    base = s.label7;
  // Commas become "_" before SanitizeFileBase, so "Lin,A" enters it as "Lin_A" and cannot split a
  // command-line field.
  base.replace(u',', u'_');
  return plat::SanitizeFileBase(base);
}

}  // namespace rec
