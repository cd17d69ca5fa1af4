/*
 * Reads and writes the test record text. ParseRecordLines splits decoded lines into key entries
 * and typed text, and ReadTestRecordFile adds file reading, unscrambling by the name rule and
 * CP950 decoding in front of it. BuildRecordLines and WriteRecordLines produce the same layout the
 * other way. The kKeys table is the one mapping between RecordKey values and their four-character
 * labels, and KeyLabel and KeyFromLabel use it in both directions. The writer flattens line breaks
 * and, where needed, changes the leading bracket of a typed line, so that readers end the header
 * exactly where the writer did.
 */
#include "exam/record/testrecord.h"

#include <QFileInfo>

#include "common/scramble.h"
#include "platform/core/codec.h"
#include "platform/core/compat.h"
#include "platform/core/paths.h"
#include "platform/core/textfile.h"

namespace rec {

namespace {

// Each label must stay exactly four characters, since IsKeyShaped expects the closing bracket at
// index 5.
struct KeyName {
  RecordKey key;
  const char16_t* label;
};

// Both lookups search this table from the top, so a label listed twice would make KeyFromLabel
// return only its first key.
constexpr KeyName kKeys[] = {
    {RecordKey::TESTNAME, u"測驗檔名"}, {RecordKey::USERFILE, u"使用檔名"},
    {RecordKey::DTATNAME, u"答案檔案"}, {RecordKey::SCORNAME, u"成績檔案"},
    {RecordKey::USERNAME, u"檢定姓名"}, {RecordKey::BIRTHDAY, u"檢定生日"},
    {RecordKey::IDENTITY, u"身分證號"}, {RecordKey::CLASSDAT, u"班級座號"},
    {RecordKey::STARTIME, u"開始時間"}, {RecordKey::END_TIME, u"終止時間"},
    {RecordKey::TESTNUMB, u"測驗次數"}, {RecordKey::TESTTIME, u"測驗時間"},
    {RecordKey::IME_MODE, u"指輸入法"}, {RecordKey::PATHFILE, u"指定路徑"},
    {RecordKey::NET_WORK, u"指定主機"}, {RecordKey::SYST_ATT, u"系統屬性"},
    {RecordKey::SYST_VER, u"軟體版本"}, {RecordKey::ERR_DATA, u"錯誤經驗"},
    {RecordKey::USER_NUM, u"檢定編號"},
};

// "〔" (CP950 A1 65): looks like the bracket to a reader of the file, never
// passes for one to a program.
constexpr char16_t kGuardBracket = u'\u3014';

// The line as a reader will see it: a line break inside a value would start
// a line of its own, and a character CP950 cannot hold becomes "?" (which
// may change the line's shape, so this comes before the key-line guard).
QString AsWritten(QString line, int& replacedLines) {
  // Carriage returns and line feeds both become spaces, so a value or typed line can never split
  // into a second line that a reader would parse on its own.
  line.replace(u'\r', u' ');
  line.replace(u'\n', u' ');
  bool lossless = true;
  // The flag only reports loss, and the decoded bytes replace the line only when something was
  // lost. A line therefore adds one to replacedLines however many of its characters became "?".
  const QByteArray bytes = plat::toCp950(line, &lossless);
  if (!lossless) {
    ++replacedLines;
    line = plat::fromCp950(bytes);
  }
  return line;
}

}  // namespace

QString KeyLabel(RecordKey key) {
  for (const KeyName& k : kKeys)
    if (k.key == key) return QString::fromUtf16(k.label);
  return QString();
}

// The whole label must match exactly; a label with surrounding blanks or any other text gives
// nullopt.
std::optional<RecordKey> KeyFromLabel(QStringView label) {
  for (const KeyName& k : kKeys)
    if (label == QStringView(k.label)) return k.key;
  return std::nullopt;
}

bool IsKeyShaped(QStringView line) {
  // Only positions 0, 5 and 6 are checked, so any four characters make a key line, not only known
  // labels. "[abcd]=" with an empty value still qualifies, since a length of 7 is enough.
  return line.size() >= 7 && line[0] == u'[' && line[5] == u']' && line[6] == u'=';
}

bool IsScrambledName(QStringView path) {
  // For "~T045310.ttt" the next-to-last character is "t", so the file is scrambled, while
  // "~T045310.tXt" reads plain. Names shorter than two characters are never scrambled.
  if (path.size() < 2) return false;
  const QChar c = path[path.size() - 2];
  return c == u'T' || c == u't';
}

QString KeyLine(RecordKey key, const QString& value) {
  return u'[' + KeyLabel(key) + QStringLiteral("]=") + value;
}

std::optional<QString> TestRecordContent::Value(QStringView label) const {
  // The scan runs from the end, so when a key appears more than once in the header, its last line
  // wins.
  for (qsizetype i = keys.size() - 1; i >= 0; --i)
    if (keys[i].key == label) return keys[i].value;
  return std::nullopt;
}

std::optional<QString> TestRecordContent::Value(RecordKey key) const {
  return Value(KeyLabel(key));
}

TestRecordContent ParseRecordLines(const QStringList& lines) {
  TestRecordContent out;
  // Once false it stays false. The first line that is not key-shaped, an empty one included, ends
  // the header, and every later line goes to typedLines even when it looks like a key.
  bool inHeader = true;
  for (const QString& raw : lines) {
    // Trailing blanks are cut before the shape test, while leading blanks in a value stay.
    // "[成績檔案]=  " therefore becomes an entry with an empty value.
    const QString line = plat::trimTrailingBlanks(raw);
    if (inHeader && IsKeyShaped(line)) {
      // mid(1, 4) is the label between the brackets, and mid(7) is everything after "]=", possibly
      // empty.
      out.keys.append({line.mid(1, 4), line.mid(7)});
      continue;
    }
    inHeader = false;
    out.typedLines.append(line);
  }
  return out;
}

bool ReadTestRecordFile(const QString& path, TestRecordContent& out, QString* error,
                        int* badBytes) {
  // The content is cleared first, so a caller sees empty content on every failure path.
  out = TestRecordContent();
  const QString file = plat::ResolvePath(path);
  if (!QFileInfo(file).isFile()) {
    if (error) *error = QStringLiteral("沒有這個測驗記錄:") + path;
    return false;
  }
  QByteArray bytes;
  if (!plat::readAllBytes(file, bytes)) {
    if (error) *error = QStringLiteral("無法讀取測驗記錄:") + path;
    return false;
  }
  // The scramble rule is applied to the name as the caller gave it, not to the resolved path.
  const bool scrambled = IsScrambledName(path);
  int bad = 0;
  QStringList lines;
  for (const QByteArray& raw : plat::splitRawLines(bytes)) {
    QByteArray lineBytes = raw;
    while (!lineBytes.isEmpty() && lineBytes.back() == ' ') lineBytes.chop(1);
    // Trailing spaces are chopped from the raw bytes before unscrambling, so they are dropped
    // whether the line is plain or scrambled.
    if (scrambled) lineBytes = common::UnscrambleToBytes(lineBytes);
    int b = 0;
    lines.append(plat::fromCp950(lineBytes, &b));
    bad += b;
  }
  if (badBytes) *badBytes = bad;
  out = ParseRecordLines(lines);
  return true;
}

QString RecordTimeText(double seconds) {
  // The value goes to single precision before six-digit formatting. The tests write 45910.6 and
  // read it back as 45911.
  return plat::FormatSingle(plat::ToSingle(seconds), u"000000");
}

BuiltRecord BuildRecordLines(const TestRecordFields& f) {
  BuiltRecord r;
  QStringList& l = r.lines;
  l << KeyLine(RecordKey::TESTNAME, f.testFile) << KeyLine(RecordKey::USERFILE, f.recordPath)
    << KeyLine(RecordKey::DTATNAME, f.answerFile) << KeyLine(RecordKey::SCORNAME, f.scoreFile)
    << KeyLine(RecordKey::USERNAME, f.name) << KeyLine(RecordKey::BIRTHDAY, f.birthday)
    << KeyLine(RecordKey::IDENTITY, f.identity);
  // CLASSDAT is the one key left out when empty; every other empty field still writes its key line
  // with an empty value.
  if (!f.classSeat.isEmpty()) l << KeyLine(RecordKey::CLASSDAT, f.classSeat);
  l << KeyLine(RecordKey::STARTIME, RecordTimeText(f.startTime))
    << KeyLine(RecordKey::END_TIME, RecordTimeText(f.endTime))
    << KeyLine(RecordKey::TESTNUMB, f.testCount) << KeyLine(RecordKey::TESTTIME, f.testMinutes)
    << KeyLine(RecordKey::IME_MODE, f.imeName);
  if (f.withAssigned)
    l << KeyLine(RecordKey::PATHFILE, f.assignedPath) << KeyLine(RecordKey::NET_WORK, f.assignedHost);
  l << KeyLine(RecordKey::SYST_ATT, f.systemAttributes) << KeyLine(RecordKey::SYST_VER, f.version);

  // Header lines go through the same flattening and CP950 round trip as typed lines, and they add
  // to replacedLines too.
  for (QString& line : l) line = AsWritten(line, r.replacedLines);

  // Every line so far is key-shaped, so a typed line that is too would be
  // taken as a key by every reader.
  bool allKeyShaped = true;
  for (const QString& typed : f.typedLines) {
    // Empty typed lines are dropped instead of written.
    if (typed.isEmpty()) continue;
    QString line = AsWritten(typed, r.replacedLines);
    // A guarded line is no longer key-shaped, so allKeyShaped turns false after the first
    // non-empty typed line either way. At most one line is ever guarded. For example, "[成績檔案]=/x"
    // as the first typed line gets "〔" in place of its bracket.
    if (allKeyShaped && IsKeyShaped(line)) {
      line[0] = QChar(kGuardBracket);
      ++r.guardedLines;
    }
    allKeyShaped = allKeyShaped && IsKeyShaped(line);
    l << line;
  }
  return r;
}

bool WriteRecordLines(const QString& path, const QStringList& lines, bool scrambled,
                      QString* error, int* replaced, QString* reason) {
  int lossy = 0;
  QByteArray out;
  for (const QString& line : lines) {
    bool ok = true;
    QByteArray bytes = plat::toCp950(line, &ok);
    if (!ok) ++lossy;
    // Empty lines are never scrambled, so they stay empty in the file, and the CRLF added after
    // each line is never scrambled.
    if (scrambled && !bytes.isEmpty()) bytes = common::ScrambleBytes(bytes);
    out += bytes;
    out += "\r\n";
  }
  if (replaced) *replaced = lossy;
  QString why;
  // The error text names the path as the caller gave it, then the system reason, while reason gets
  // the system reason alone.
  if (!plat::writeWorkFile(plat::ToSlashes(path), out, &why)) {
    if (error) *error = QStringLiteral("無法寫入測驗記錄 ") + path + QStringLiteral(":") + why;
    if (reason) *reason = why;
    return false;
  }
  return true;
}

}  // namespace rec
