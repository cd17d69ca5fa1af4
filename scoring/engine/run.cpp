/*
 * Scores one typing test: Load reads a test record's keys and typed lines, resolves and reads the
 * test text it names, and fills per-record state, with loaded_ set only on full success. Process
 * then requires that state, runs the compare passes and the score computation, and calls
 * WriteScoreFiles, which builds the score record, sheet texts, report, marked-lines work file and
 * result line. The CompareTables, sheet_, results_, record_ and the file names are shared across
 * these steps, so Load must come before Process, and each Load clears what the last record left.
 * The report and marked-lines work files have fixed names in the temporary folder, so every run
 * shares them.
 */
#include "scoring/engine/run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "common/accessors.h"
#include "common/errorlog.h"
#include "common/filenames.h"
#include "common/scramble.h"
#include "common/utilities.h"
#include "platform/core/clock.h"
#include "platform/core/codec.h"
#include "platform/core/compat.h"
#include "platform/core/paths.h"
#include "platform/core/prompt.h"
#include "platform/core/textfile.h"
#include "scoring/engine/resultline.h"
#include "exam/record/testrecord.h"

namespace scoring {

namespace {

QString NumberLabel(float v) { return plat::NumberText(double(v), 7); }

// An empty path is false without a file-system check, and a directory is also false.
bool Exists(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

// The first test of a series starts a new score file. False, with the
// system's reason, when the old one is there and cannot be deleted.
bool ClearOldSeries(const QString& path, QString* reason) {
  // A series with no old file counts as cleared.
  if (!QFileInfo::exists(path)) return true;
  QFile f(path);
  // errno is reset so the reason reflects only this remove's failure.
  errno = 0;
  if (f.remove()) return true;
  *reason = plat::fileReason(f, errno);
  return false;
}

// The work files go only into a temporary folder that is the account's,
// and never through a link found there.
bool WriteWorkFile(const QString& path, const QStringList& lines, QString* why) {
  const QString fault = plat::TempFolderFault();
  if (!fault.isEmpty()) {
    *why = QStringLiteral("暫存資料夾不是本帳號專用的,不寫入:") + fault;
    return false;
  }
  return plat::writeWorkLines(path, lines, why);
}

// Strips only U+0020 from both ends. Unlike QString::trimmed, it keeps tabs and full-width spaces.
// For example, "  ab " becomes "ab".
QString TrimBlanks(const QString& s) {
  qsizetype a = 0, b = s.size();
  while (a < b && s[a] == u' ') ++a;
  while (b > a && s[b - 1] == u' ') --b;
  return s.mid(a, b - a);
}

}  // namespace

QString ReportWorkFile() { return plat::TempFolder() + QStringLiteral("/~TEMP.txt"); }
QString MarkedLinesWorkFile() { return plat::TempFolder() + QStringLiteral("/~TEMP.Dat"); }

// Example: "A001.DAT" with 'R' gives "A001.RAT". Names shorter than 3 characters are returned
// unchanged.
QString WithThirdFromEnd(const QString& name, QChar c) {
  if (name.size() < 3) return name;
  QString out = name;
  out[out.size() - 3] = c;
  return out;
}

// The appended comma makes the last split piece an always-empty extra, so size()-1 is the real
// field count. For example, "12,,3.5" gives ["12","","3.5",""], so fields 0 and 2 are given and
// field 1 is not. Only the first six fields are read.
ExpectedResults ParseErrData(const QString& list) {
  ExpectedResults e;
  const QStringList fields = (list + u',').split(u',');
  for (int k = 0; k < 6 && k < fields.size() - 1; ++k) {
    if (fields[k].trimmed().isEmpty()) continue;
    e.values[size_t(k)] = static_cast<float>(plat::ValNumber(fields[k]));
    e.given[size_t(k)] = true;
  }
  return e;
}

// tables_ is owned by the run. log and progress are held by reference and must outlive it.
ScoringRun::ScoringRun(ScorerSettings settings, EngineLog& log, ProgressSink& progress)
    : s_(std::move(settings)), log_(log), progress_(progress), tables_(std::make_unique<CompareTables>()) {}

ScoringRun::~ScoringRun() = default;

// ---------------------------------------------------------------------------
// Loading

void ScoringRun::ParseSystemAttributes(const QString& list) {
  // The same trailing-comma split as ParseErrData. Every field is range-checked as a byte, but
  // only the first and ninth (k 0 and 8) are stored.
  const QStringList fields = (list + u',').split(u',');
  for (int k = 0; k < fields.size() - 1; ++k) {
    const auto b = plat::ToByte(plat::ValNumber(fields[k]));
    if (!b) {
      // One bad field does not make the record unscorable.
      log_.ErrorLog(QStringLiteral("xZet_LoadData 系統屬性 field %1 out of range: ").arg(k + 1) + fields[k]);
      continue;
    }
    if (k == 0) common::Setting904.set(*b);
    if (k == 8) common::Setting908.set(*b);
  }
}

// Unknown labels are ignored. A repeated key overwrites the earlier value, and IDENTITY and
// USER_NUM share Text2, so the last one read wins. ERR_DATA also turns on check mode, which
// MarkResultDifferences uses after writing.
void ScoringRun::TakeKey(const QString& key, const QString& value) {
  using rec::RecordKey;
  const auto k = rec::KeyFromLabel(key);
  if (!k) return;
  switch (*k) {
    case RecordKey::TESTNAME:
      sheet_.TEXT4 = value;
      sheet_.TEXT4B = common::PathPart(1, value);
      testFile_ = value;
      break;
    case RecordKey::DTATNAME: answerFile_ = value; break;
    case RecordKey::SCORNAME: scoreFile_ = value; break;
    case RecordKey::USERNAME: sheet_.Text1 = value; break;
    case RecordKey::BIRTHDAY: sheet_.Text12 = value; break;
    case RecordKey::IDENTITY:
    case RecordKey::USER_NUM: sheet_.Text2 = value; break;
    case RecordKey::CLASSDAT: sheet_.Text15 = value; break;
    case RecordKey::STARTIME: startTime_ = static_cast<float>(plat::ValNumber(value)); break;
    case RecordKey::END_TIME: endTime_ = static_cast<float>(plat::ValNumber(value)); break;
    case RecordKey::TESTNUMB: {
      const auto b = plat::ToByte(plat::ValNumber(value));
      if (b)
        common::TestNumber.set(*b);
      else
        log_.ErrorLog(QStringLiteral("xZet_LoadData 測驗次數 out of range: ") + value);
      break;
    }
    case RecordKey::IME_MODE: sheet_.Text13 = value; break;
    case RecordKey::PATHFILE: common::AssignedPath.set(value); break;
    case RecordKey::NET_WORK: common::AssignedHost.set(value); break;
    case RecordKey::SYST_ATT: ParseSystemAttributes(value); break;
    case RecordKey::ERR_DATA:
      expected_ = ParseErrData(value);
      checkMode_ = true;
      break;
    default: break;  // recognised, nothing kept (測驗時間, 使用檔名, 軟體版本)
  }
}

// Each raw line is unscrambled when the path's name marks it scrambled, then decoded from CP950,
// counting undecodable bytes, and trimmed of trailing blanks. Lines past kMaxLines are dropped
// with one log entry. Over-255 lines are logged but appended whole. False only when the file's
// bytes cannot be read.
bool ScoringRun::ReadTestText(const QString& path) {
  QByteArray bytes;
  if (!plat::readAllBytes(path, bytes)) return false;
  const bool scrambled = rec::IsScrambledName(path);
  int bad = 0;
  QStringList lines;
  for (const QByteArray& raw : plat::splitRawLines(bytes)) {
    const QByteArray b = scrambled ? common::UnscrambleToBytes(raw) : raw;
    int n = 0;
    lines << plat::trimTrailingBlanks(plat::fromCp950(b, &n));
    bad += n;
  }
  if (bad > 0) log_.ErrorLog(QStringLiteral("xZet_LoadData %1 undecodable bytes in ").arg(bad) + path);
  for (const QString& line : lines) {
    if (tables_->testLineCount >= kMaxLines) {
      log_.ErrorLog(s_.Text(13922) + recordFile_);
      break;
    }
    if (line.size() > 255)
      log_.ErrorLog(QStringLiteral("xZet_LoadData test line %1 longer than 255 characters: only 60 are compared")
                        .arg(tables_->testLineCount + 1));
    tables_->AppendLine(Side::Test, line);
  }
  tables_->CloseText(Side::Test);
  return true;
}

// Every per-record field is reset before any check, so an early return leaves loaded_ false and
// nothing from a previous record. out.ok becomes true only at the end. missingFile names the
// record or test file that is absent, or the record that names no test. Exceptions are logged and
// turned into a failed load.
LoadOutcome ScoringRun::Load(const QString& recordPath, const QString& testFileOverride) {
  LoadOutcome out;
  log_.CrsLog(QString());
  try {
    tables_->Reset();
    loaded_ = false;
    sheet_ = SheetLabels();
    results_ = Results();
    outcome_ = ScoreOutcome();
    record_ = ScoreRecord();
    report_.clear();
    resultLine_.clear();
    checkMode_ = false;
    expected_ = ExpectedResults();
    testFile_.clear();
    answerFile_.clear();
    scoreFile_.clear();
    resultFile_.clear();
    markedCopy_.clear();
    startTime_ = endTime_ = 0;
    recordFile_ = recordPath;
    // TestNumber is global. It is zeroed so a record without TESTNUMB does not inherit the
    // previous one.
    common::TestNumber.set(0);
    const QString recordFile = plat::ResolvePath(recordPath);
    if (!Exists(recordFile)) {
      common::ShowMissingFileMessage(recordPath);
      out.missingFile = recordPath;
      return out;
    }
    rec::TestRecordContent content;
    QString error;
    int bad = 0;
    if (!rec::ReadTestRecordFile(recordFile, content, &error, &bad)) {
      log_.ErrorLog(QStringLiteral("內部錯誤發生於檔案 xZet_LoadData 的 >") + error);
      return out;
    }
    if (bad > 0) log_.ErrorLog(QStringLiteral("xZet_LoadData %1 undecodable bytes in ").arg(bad) + recordPath);
    // Keys are applied in file order, so later duplicates win.
    for (const rec::RecordEntry& e : content.keys) TakeKey(e.key, e.value);
    for (const QString& line : content.typedLines) {
      if (tables_->typedLineCount >= kMaxLines) {
        log_.ErrorLog(s_.Text(13922) + recordFile_);
        break;
      }
      // Typed lines are cut to kMaxColumn characters, with a log entry, rather than rejected.
      if (line.size() > kMaxColumn) {
        log_.ErrorLog(s_.Text(13921) + recordFile_);
        tables_->AppendLine(Side::Typed, line.left(kMaxColumn));
      } else {
        tables_->AppendLine(Side::Typed, line);
      }
    }
    tables_->CloseText(Side::Typed);

    // An override longer than 2 characters replaces the record's TESTNAME for the sheet, its path
    // part and testFile_.
    if (testFileOverride.size() > 2) {
      sheet_.TEXT4 = testFileOverride;
      sheet_.TEXT4B = common::PathPart(1, testFileOverride);
      testFile_ = testFileOverride;
    }
    if (testFile_.trimmed().isEmpty()) {
      // An empty or cut record names no test: say which record it is.
      const QString text = QStringLiteral("測驗記錄 ") + recordPath +
                           QStringLiteral(" 沒有測驗檔名,檔案可能是空的或沒有寫完整,無法評分,請檢查原因");
      log_.ErrorLog(QStringLiteral("xZet_LoadData>") + text);
      plat::prompt().Ask(text, QStringLiteral("警告訊息"), plat::Buttons::Ok, plat::Icon::Exclamation);
      out.missingFile = recordPath;
      return out;
    }
    const QString testFile = plat::ResolvePath(testFile_);
    if (!Exists(testFile)) {
      common::ShowMissingFileMessage(testFile_);
      out.missingFile = testFile_;
      return out;
    }
    if (!ReadTestText(testFile)) {
      log_.ErrorLog(QStringLiteral("內部錯誤發生於檔案 xZet_LoadData 的 >cannot read ") + testFile_);
      return out;
    }

    // Without a DTATNAME, the answer file name is based on the user name when setting905 is 1, or
    // the identity when it is 2. Otherwise, or when that field is empty, it uses part 3 of the
    // test path as a file-name base.
    if (answerFile_.isEmpty()) {
      QString base;
      common::ResultBase kind = common::ResultBase::UserEntry;
      if (s_.setting905 == 1 && !sheet_.Text1.isEmpty()) {
        base = sheet_.Text1;
      } else if (s_.setting905 == 2 && !sheet_.Text2.isEmpty()) {
        base = sheet_.Text2;
      } else {
        base = common::PathPart(3, sheet_.TEXT4);
        kind = common::ResultBase::FileName;
      }
      answerFile_ = common::NextResultFileName(base, kind);
      if (answerFile_.isEmpty()) log_.ErrorLog(QStringLiteral("xZet_LoadData no answer file name for ") + base);
    }
    // Without a SCORNAME, the score file is the answer name with 'R' third from the end.
    if (scoreFile_.isEmpty()) scoreFile_ = WithThirdFromEnd(answerFile_, u'R');

    // Seconds since the record's end time. A negative value means the end lies before midnight.
    // For example, now 100 and end 86300 give -86200 + 86400 = 200.
    float elapsed = static_cast<float>(plat::clock().SecondsSinceMidnight()) - endTime_;
    if (elapsed < 0) elapsed += 86400.0f;
    out.elapsedSeconds = elapsed;
    out.ok = true;
    loaded_ = true;
  } catch (const std::exception& e) {
    log_.ErrorLog(QStringLiteral("內部錯誤發生於檔案 xZet_LoadData 的 >") + QString::fromLocal8Bit(e.what()));
    out.ok = false;
    loaded_ = false;
  } catch (...) {
    log_.ErrorLog(QStringLiteral("內部錯誤發生於檔案 xZet_LoadData 的 >"));
    out.ok = false;
    loaded_ = false;
  }
  return out;
}

// ---------------------------------------------------------------------------
// Scoring

void ScoringRun::RunComparePasses() {
  // The passes run before ComputeScore, which reads the matcher's state. A failed report work file
  // is only logged, not a failure.
  Matcher m(*tables_, s_.match);
  m.RunPasses(progress_, log_);
  progress_.SetValue(80);
  progress_.SetToolTip(QStringLiteral("第10區比較校對的副程式"));
  outcome_ = ComputeScore(m, s_.score, startTime_, endTime_, log_);
  progress_.SetToolTip(QStringLiteral("第一區比較校對的副程式"));
  results_ = outcome_.results;
  QString why;
  if (!WriteWorkFile(ReportWorkFile(), outcome_.listing, &why))
    log_.ErrorLog(QStringLiteral("ComputeScore cannot write ") + ReportWorkFile() + u' ' + why);
}

ProcessOutcome ScoringRun::Process(const HostInfo& host) {
  ProcessOutcome out;
  // Process refuses without a successful Load, since every later step reads state Load filled.
  if (!loaded_) {
    out.failures << QStringLiteral("沒有載入測驗記錄");
    return out;
  }
  try {
    progress_.SetValue(0);
    log_.ErrorLog(QStringLiteral("正在處理核對文章"));
    RunComparePasses();
    progress_.SetToolTip(s_.Text(13925));
    log_.ErrorLog(QStringLiteral("正在輸出成績檔-存檔-"));
    WriteScoreFiles(host, out.failures);
    progress_.SetValue(90);
    log_.ErrorLog(QStringLiteral("處理成績檔完畢"));
    if (QFileInfo::exists(ReportWorkFile())) QFile::remove(ReportWorkFile());
    // The marked copy is named from the answer file with 'E' third from the end.
    markedCopy_ = WithThirdFromEnd(answerFile_, u'E');
    // Only a work file this run wrote is copied: one that could not be
    // replaced is another run's marks.
    if (s_.writeFiles && markedWritten_ && !markedCopy_.isEmpty()) {
      QString why;
      if (!plat::copyFileChecked(MarkedLinesWorkFile(), markedCopy_, &why)) out.failures << markedCopy_ + u' ' + why;
    }
    progress_.SetValue(100);
  } catch (const std::exception& e) {
    common::AppError err{common::kPathFileAccess, QString::fromLocal8Bit(e.what()), QStringLiteral("score"), 0};
    log_.ErrorLog(common::ErrorTrapLine(QStringLiteral("ProcessScoring"), err));
    out.failures << err.text;
  } catch (...) {
    log_.ErrorLog(QStringLiteral("內部錯誤發生於檔案 ProcessScoring 的 >"));
    out.failures << QStringLiteral("ProcessScoring");
  }
  for (const QString& f : out.failures) log_.ErrorLog(QStringLiteral("ProcessScoring 未能寫入>") + f);
  // ok only when no step added a failure. Exceptions land in failures too.
  out.ok = out.failures.isEmpty();
  return out;
}

// Reads record_ and sheet_, so it is valid only after WriteScoreFiles has filled them. The
// identity and class lines appear only when non-empty. Their label is the text after the bar in
// setting918 or setting916 when that setting is set, else the stock text.
QStringList ScoringRun::BuildReport() const {
  QStringList r;
  r << s_.Text(13931) + s_.productTitle +
           QStringLiteral("[%1.%2.%3]").arg(s_.versionMajor).arg(s_.versionMinor).arg(s_.versionRevision);
  r << s_.Text(13932) + QString::number(record_.testNumber) + s_.Text(13933);
  r << s_.Text(13934) + FixedChars(record_.name, recfield::kNameWidth);
  r << s_.Text(13935) + FixedChars(record_.birthday, recfield::kBirthdayWidth);
  if (!sheet_.Text2.isEmpty()) {
    if (s_.setting918.isEmpty())
      r << s_.Text(13936) + sheet_.Text2;
    else
      r << QStringLiteral("　") + common::SplitAtBar(s_.setting918, 1) + sheet_.Text2;
  }
  if (!sheet_.Text15.isEmpty()) {
    if (s_.setting916.isEmpty())
      r << s_.Text(13937) + sheet_.Text15;
    else
      r << QStringLiteral("　") + common::SplitAtBar(s_.setting916, 1) + sheet_.Text15;
  }
  r << s_.Text(13938) + record_.scoredAt;
  r << s_.Text(13939) + sheet_.TEXT4B;
  r << s_.Text(13940) + record_.duration;
  r << s_.Text(13941) + sheet_.Text6 << s_.Text(13942) + sheet_.Text7 << s_.Text(13943) + sheet_.Text8
    << s_.Text(13944) + sheet_.Text9 + QStringLiteral("％") << s_.Text(13945) + sheet_.Text10 + QStringLiteral("％")
    << s_.Text(13946) + sheet_.Text11;
  for (const QString& line : outcome_.listing) r << plat::trimTrailingBlanks(line);
  return r;
}

void ScoringRun::WriteScoreFiles(const HostInfo& host, QStringList& failures) {
  // A marked-lines file left by an earlier run must never pass for this one.
  // A link there is none of ours: it stays, and the write below refuses it.
  markedWritten_ = false;
  QFile stale(MarkedLinesWorkFile());
  errno = 0;
  // A link at that path is left in place. Any other stale file that cannot be removed is logged
  // and stays, and markedWritten_ remains false.
  if (stale.exists() && !QFileInfo(stale).isSymLink() && !stale.remove())
    log_.ErrorLog(QStringLiteral("WriteScoreFiles 無法刪除舊的工作檔>") + MarkedLinesWorkFile() + u' ' +
                  plat::fileReason(stale, errno));

  // At or above the pass mark, net and speed are zeroed before the record is built. For example,
  // passMark 5 and errorRate 5 give zero.
  if (s_.applyPassMark && s_.passMark <= results_.errorRate) {
    results_.net = 0;
    results_.speed = 0;
  }
  record_ = ScoreRecord();
  record_.testNumber = std::int16_t(common::TestNumber.get());
  record_.name = sheet_.Text1;
  record_.identity = sheet_.Text2;
  record_.birthday = sheet_.Text12;
  record_.scoredAt = plat::DateTimeText(plat::clock().Now(), s_.scoredAtFormat);
  record_.testFile = testFile_;
  // Seconds are rounded half-even, and a failed rounding gives 0. For example, 125 s gives "02"
  // and "05", so the duration is "02:05".
  const qint64 seconds = plat::RoundHalfEven(double(ElapsedSeconds(startTime_, endTime_))).value_or(0);
  sheet_.Text5A = plat::FormatNumber(double(seconds / 60), u"00");
  sheet_.Text5B = plat::FormatNumber(double(seconds % 60), u"00");
  record_.duration = sheet_.Text5A + u':' + sheet_.Text5B;
  record_.results = results_.AsArray();
  record_.answerFile = answerFile_;

  sheet_.TEXT3 = record_.scoredAt;
  sheet_.Text6 = NumberLabel(results_.correct);
  sheet_.Text7 = NumberLabel(results_.errors);
  sheet_.Text8 = NumberLabel(results_.net);
  sheet_.Text9 = NumberLabel(results_.accuracy);
  sheet_.Text10 = NumberLabel(results_.errorRate);
  sheet_.Text11 = NumberLabel(results_.speed);

  // The report is built only after every sheet text above it is set.
  report_ = BuildReport();
  // With writing on, a missing answer name or a failed write becomes a failure.
  if (s_.writeFiles) {
    QString why;
    if (answerFile_.isEmpty())
      failures << QStringLiteral("答案檔");
    else if (!plat::writeTextLines(answerFile_, report_, &why))
      failures << answerFile_ + u' ' + why;
  } else {
    // No report goes where the name was held: the number is free again.
    common::ReleaseResultFileName(answerFile_);
  }

  if (s_.writeFiles) {
    const QString marker = s_.Text(12701);
    if (IsSummaryRecord(record_, marker)) {
      // That shape is the batch scorer's summary: its readers would skip it.
      log_.ErrorLog(QStringLiteral("WriteScoreFiles 測驗次數 0 與 ") + marker + QStringLiteral(" 不寫成績紀錄"));
    } else if (scoreFile_.isEmpty()) {
      failures << QStringLiteral("成績檔");
    } else {
      QString oldSeries;
      // Test number 0 or 1 starts a series, so any old score file must go first.
      if (record_.testNumber <= 1 && !ClearOldSeries(scoreFile_, &oldSeries)) {
        // Appended after the old series, the first test would be summed
        // with tests that are not this series'.
        log_.ErrorLog(QStringLiteral("WriteScoreFiles 無法刪除舊的成績檔,不寫成績紀錄>") + scoreFile_ + u' ' +
                      oldSeries);
        failures << scoreFile_ + QStringLiteral(" (舊的成績無法刪除: ") + oldSeries + u')';
      } else {
        int cut = 0;
        // Fields too wide for their width are cut before the append, and the count is logged.
        EncodeScoreRecord(record_, &cut);
        if (cut > 0) log_.ErrorLog(QStringLiteral("WriteScoreFiles %1 fields cut to their width").arg(cut));
        // A torn tail and a write without a lock are only logged. Only a failed append counts as a
        // failure.
        const AppendOutcome a = AppendScoreRecord(scoreFile_, record_);
        if (a.tornTail)
          log_.ErrorLog(QStringLiteral("WriteScoreFiles partial record at the end of ") + scoreFile_ +
                        QStringLiteral(" overwritten"));
        if (!a.unlocked.isEmpty())
          log_.ErrorLog(QStringLiteral("WriteScoreFiles 成績檔無法上鎖,不加鎖寫入>") + scoreFile_ + u' ' + a.unlocked);
        if (!a.ok) {
          log_.ErrorLog(QStringLiteral("WriteScoreFiles 無法寫入成績檔>") + scoreFile_ + u' ' + a.error);
          failures << scoreFile_ + u' ' + a.error;
        }
      }
    }
  }

  if (s_.writeFiles) {
    QStringList marked;
    // Entries are trimmed of spaces and blanks are dropped. The work file is written only when at
    // least one line remains, so markedWritten_ stays false otherwise, and Process copies nothing.
    for (const QString& entry : tables_->lineMarkText) {
      const QString t = TrimBlanks(entry);
      if (!t.isEmpty()) marked << t;
    }
    QString why;
    if (!marked.isEmpty()) {
      markedWritten_ = WriteWorkFile(MarkedLinesWorkFile(), marked, &why);
      if (!markedWritten_) failures << MarkedLinesWorkFile() + u' ' + why;
    }
  }

  // The result file name and line are computed even when writeFiles is off, so resultLine_ is
  // always filled.
  resultFile_ = ResultFileNameFor(scoreFile_, plat::clock().Now().date(), record_.testNumber, answerFile_);
  ScorerResultValues v;
  v.setting701 = s_.setting701;
  v.productName = s_.productName;
  v.testFile = sheet_.TEXT4;
  v.name = sheet_.Text1;
  v.identity = sheet_.Text2;
  v.classSeat = sheet_.Text15;
  v.birthday = sheet_.Text12;
  v.speed = sheet_.Text11;
  v.minutes = sheet_.Text5A;
  v.seconds = sheet_.Text5B;
  v.accuracy = sheet_.Text9;
  v.errorRate = sheet_.Text10;
  v.net = sheet_.Text8;
  v.errors = sheet_.Text7;
  v.correct = sheet_.Text6;
  v.localAddress = host.address;
  v.hostName = host.name;
  v.scoredAt = sheet_.TEXT3;
  v.inputMethod = sheet_.Text13;
  int cleaned = 0;
  // cleaned counts fields that held a | or a line break.
  resultLine_ = JoinResultFields(ScorerResultFields(v), &cleaned);
  if (cleaned > 0) log_.ErrorLog(QStringLiteral("WriteResultLine %1 fields held | or a line break").arg(cleaned));
  if (s_.writeFiles) {
    QString error;
    if (!WriteResultLineFile(resultFile_, resultLine_, &error)) failures << error;
  }

  // Said only when every file of the run was written.
  if (failures.isEmpty()) log_.ErrorLog(QStringLiteral("成績出來正常"));
  if (checkMode_) MarkResultDifferences();
}

void ScoringRun::MarkResultDifferences() {
  const auto computed = results_.AsArray();
  // A result is marked red only when the record gave an expected value and the computed float
  // differs from it exactly.
  for (size_t k = 0; k < 6; ++k) sheet_.red[k] = expected_.given[k] && computed[k] != expected_.values[k];
}

void ScoringRun::CleanUpAfterUse(bool keepScoreFiles) {
  // Cleanup is skipped when disabled or once TestNumber reaches setting306.
  if (!s_.cleanUp || common::TestNumber.get() >= s_.setting306) return;
  // Only the first and fourth arguments depend on keepScoreFiles.
  common::CleanTempFiles(keepScoreFiles ? 0 : 1, 0, 1, keepScoreFiles ? 0 : 1, 0, 1);
}

}  // namespace scoring
