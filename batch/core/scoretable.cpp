/*
 * Holds one score file's candidates in two 101-slot arrays: working_ in file order, and sorted_
 * for summaries. Slot 0 of working_ is the summary row, and candidates sit at 1 to count_.
 * LoadScoreRecords reads the file named by ScoreFileName and hands the rows to TakeRows, which
 * trims and filters them and commits both arrays at once. RecomputeScores then sets the range to
 * 1..count_, fills slot 0 by sort, average or total over sorted_, applies the pass mark and pushes
 * the captions through onDisplay. MoveToRecord steps inside that range over working_ and pushes
 * the sheet captions through onSheet.
 */
#include "batch/core/scoretable.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QFileInfo>
#include <QStringList>

#include "batch/core/scorefile.h"
#include "platform/core/clock.h"
#include "platform/core/compat.h"
#include "platform/core/paths.h"
#include "platform/core/prompt.h"

namespace batch {

namespace {

// Blanks and NULs the fixed-width fields carry as padding.
QString trimRight(const QString& s) {
  // Only trailing blanks and NULs go, so "ab \0" gives "ab" and any leading padding stays.
  qsizetype n = s.size();
  while (n > 0 && (s[n - 1] == u' ' || s[n - 1] == QChar(0))) --n;
  return s.left(n);
}

// Skips leading blanks and NULs, then lets trimRight take the tail.
QString trimBoth(const QString& s) {
  qsizetype b = 0;
  while (b < s.size() && (s[b] == u' ' || s[b] == QChar(0))) ++b;
  return trimRight(s.mid(b));
}

// Only code points below U+0020 count, so tab, CR, LF and NUL are control characters and DEL is
// not.
bool IsControl(QChar c) { return c.unicode() < 0x20; }

// A field of a damaged record for the log: control characters as "?".
QString Printable(QString s) {
  for (QChar& c : s)
    if (IsControl(c)) c = u'?';
  return s;
}

// The number before ":" of a duration.
double wholeMinutes(const QString& d) {
  // With no colon the whole text is read; trunc drops any fraction of the parsed number, so
  // "12:30" gives 12.
  const qsizetype colon = d.indexOf(u':');
  return std::trunc(plat::ValNumber(colon < 0 ? QStringView(d) : QStringView(d).left(colon)));
}

bool allDigits(QStringView s) {
  // Empty is not digits, so "5:" or a doubled colon makes DurationSeconds fail.
  if (s.isEmpty()) return false;
  for (QChar c : s)
    if (c < u'0' || c > u'9') return false;
  return true;
}

}  // namespace

QString CountText(float v) { return plat::NumberText(double(v), 7); }
QString RateText(float v) { return plat::FormatSingle(v, u"##0.0#"); }

QString SummaryMarker(const QString& text12701) {
  return text12701.isEmpty() ? kDefaultSummaryMarker : text12701;
}

bool IsSummaryRow(const ScoreRow& row, const QString& marker) { return scoring::IsSummaryRecord(row, marker); }

bool IsCandidateRow(const ScoreRow& row) {
  // A line break would also split the one-line result file.
  const auto plain = [](const QString& s) { return std::none_of(s.begin(), s.end(), IsControl); };
  // A test number of 0 or below, or a control character left after trimming, refuses the row.
  return row.testNumber >= 1 && plain(row.name) && plain(row.identity);
}

std::optional<int> DurationSeconds(const QString& text) {
  const QString t = text.trimmed();
  // Each part is trimmed before the digit check, so " 5 : 07" reads as 307 seconds, while a sign
  // or a decimal point refuses the text.
  const QStringList parts = t.split(u':');
  for (const QString& p : parts)
    if (!allDigits(QStringView(p).trimmed())) return std::nullopt;
  // Minutes are unbounded: a test of 60 minutes or more still reads.
  auto val = [](const QString& p) { return p.trimmed().toLongLong(); };
  long long secs = 0;
  if (parts.size() == 1) {
    secs = val(parts[0]) * 60;  // a bare number counts as minutes
  } else if (parts.size() == 2) {
    // Two parts are minutes and seconds: "12:05" gives 725.
    secs = val(parts[0]) * 60 + val(parts[1]);
  } else if (parts.size() == 3) {
    // Three parts are hours, minutes and seconds: "1:02:03" gives 3723.
    secs = val(parts[0]) * 3600 + val(parts[1]) * 60 + val(parts[2]);
  } else {
    // Four or more parts are no duration.
    return std::nullopt;
  }
  // A value past the int range gives nothing rather than a wrapped number.
  if (secs > 0x7fffffff) return std::nullopt;
  return int(secs);
}

// Unreadable text counts as 0 seconds, not as an error.
int TimeToSeconds(const QString& time) { return DurationSeconds(time).value_or(0); }

QString SecondsToMinSec(int seconds) {
  // Negative input shows as "0:00"; minutes never roll into hours, so 3725 gives "62:05".
  if (seconds < 0) seconds = 0;
  return QString::number(seconds / 60) + u':' + QString::number(seconds % 60).rightJustified(2, u'0');
}

ScoreTable::ScoreTable(TableEnv env) : env_(std::move(env)) {}

QString ScoreTable::text(int id) const { return env_.text ? env_.text(id) : QString(); }

void ScoreTable::log(const QString& line) const {
  if (env_.log) env_.log(line);
}

QString ScoreTable::Marker() const { return SummaryMarker(text(12701)); }

void ScoreTable::ClearRecords() {
  // Clears the summary slot too, while first_, last_ and the sort table stay as they were.
  working_.fill(ScoreRow{});
  count_ = 0;
  current_ = 1;
}

QString ScoreTable::ScoreFileName(const QString& path) {
  if (!path.isEmpty()) scorePath_ = path;
  return scorePath_;
}

int ScoreTable::LoadScoreRecords() {
  log(QStringLiteral("取得成績檔的目錄是>") + scorePath_);
  const QString path = scorePath_.isEmpty() ? QString() : plat::ResolvePath(scorePath_);
  if (path.isEmpty() || !QFileInfo(path).isFile()) {
    // With no path or no regular file the user is told, and 0 comes back with both tables
    // untouched.
    plat::prompt().Ask(text(14006) + u' ' + scorePath_ + u' ' + text(14007), text(14001), plat::Buttons::Ok,
                       plat::Icon::Exclamation);
    return 0;
  }
  ScoreFileHead head;
  QString error;
  // The head read stops at kMaxRecords rows; any failure is logged and leaves the tables as they
  // were.
  if (!ReadScoreFileHead(path, kMaxRecords, head, &error)) {
    log(QStringLiteral("無法讀取成績檔>") + path + u' ' + error);
    return 0;
  }
  // A torn last record is only logged, and the whole records before it still load.
  if (head.tornTail) log(QStringLiteral("成績檔尾端有不完整的記錄,已略過>") + path);
  TakeRows(head.rows, head.wholeRecords);
  return 1;
}

void ScoreTable::TakeRows(const QList<ScoreRow>& rows, qsizetype inFile) {
  const QString marker = Marker();
  // Build the new tables aside and commit whole: a load never leaves the
  // table half filled, and needs no clear before it.
  std::array<ScoreRow, kMaxRecords + 1> w{};
  // Slot 0 keeps the summary row already shown until the next RecomputeScores.
  w[0] = working_[0];
  int n = 0;
  // Only the first 100 rows are looked at, and summary rows among them take none of the slots.
  // With 3 rows, one a summary and one with test number 0, count_ ends at 1.
  const qsizetype considered = std::min<qsizetype>(rows.size(), kMaxRecords);
  for (qsizetype i = 0; i < considered; ++i) {
    const ScoreRow& r = rows[i];
    if (IsSummaryRow(r, marker)) continue;
    ScoreRow k = r;
    k.name = trimBoth(k.name);
    k.identity = trimBoth(k.identity);
    k.scoredAt = trimBoth(k.scoredAt);
    k.testFile = trimBoth(k.testFile);
    k.birthday = trimRight(k.birthday);
    k.duration = trimRight(k.duration);
    k.answerFile = trimRight(k.answerFile);  // a padded path never opens
    if (!IsCandidateRow(k)) {
      // Random bytes or a torn write: summarised, it would be stored and sent
      // as somebody's result.
      log(QStringLiteral("不是考生的成績記錄,不讀入>第%1筆>第%2次>").arg(i + 1).arg(k.testNumber) +
          Printable(k.name) + u'>' + Printable(k.identity));
      continue;
    }
    w[++n] = k;
  }
  // Compares the file's own whole-record count, not the number of rows handed in.
  if (inFile > kMaxRecords)
    log(QStringLiteral("成績檔超過%1筆,未讀入的筆數>%2").arg(kMaxRecords).arg(inFile - kMaxRecords));
  // The sort table starts in file order but keeps its own slot 0.
  std::array<ScoreRow, kMaxRecords + 1> s = w;
  s[0] = sorted_[0];
  working_ = std::move(w);
  sorted_ = std::move(s);
  // count_ is the number of candidates kept, which can be fewer than the rows read.
  count_ = n;
}

void ScoreTable::RecomputeScores(const SummaryRules& rules) {
  rules_ = rules;
  // The range always spans every loaded candidate; with none it is 1..0.
  first_ = 1;
  last_ = count_;
  // Setting 800: 1 sorts, 2 averages and any other value totals; each of them writes slot 0 of
  // working_.
  if (rules.method == 1)
    SortRecords(rules.order);
  else if (rules.method == 2)
    AverageRecords();
  else
    TotalRecords(rules.errorDivisor, rules.correctDivisor);
  // Checked after the method ran, so a float overflow in any of the three methods shows up here.
  summarySound_ = std::all_of(working_[0].results.begin(), working_[0].results.end(),
                              [](float v) { return std::isfinite(v); });
  if (!summarySound_) {
    // Totals past the float range: shown or stored they would read as a
    // result (0 correct, 100 % errors).
    QStringList values;
    for (float v : working_[0].results) values << QString::number(double(v));
    log(QStringLiteral("總成績超出數字範圍,不存也不送出>") + scorePath_ + u'>' + values.join(u' '));
    working_[0].results = {};
  }
  // Reset on every call, so a red from an earlier summary never lingers.
  text11Colour_ = Colour::Blue;
  // Example: a pass mark of 10 and an error rate of 12.5 zero the net and turn caption 11 red.
  // With a pass mark of 0 every summary fails, including a zeroed unsound one.
  if (rules.passMarkOn == 1 && working_[0].results[ErrorRate] >= float(rules.passMark)) {
    working_[0].results[Net] = 0;
    text11Colour_ = Colour::Red;
  }
  ShowRecord(working_[0]);
}

void ScoreTable::SortRecords(const QString& order) {
  int key[6] = {}, dir[6] = {};
  // Any other length leaves all keys 0, so nothing is swapped and only the damaged records move.
  if (order.size() == 12) {
    for (int k = 0; k < 6; ++k) {
      // Characters 1 to 6 are result columns counted from 1 and characters 7 to 12 are their
      // directions. Direction 2 swaps i and j when record i holds more, 1 swaps when it holds
      // less, and anything else skips that key. The default "006003002002" uses column 6 and then
      // column 3, both with direction 2.
      key[k] = int(plat::ValNumber(QStringView(order).mid(k, 1)));
      dir[k] = int(plat::ValNumber(QStringView(order).mid(k + 6, 1)));
    }
  }
  // Damaged records go to the front of the range, out of the sort: the
  // summary is the last record and must never be one of them.
  int from = first_;
  for (int i = first_; i <= last_; ++i)
    if (!Counts(i)) std::rotate(sorted_.begin() + from, sorted_.begin() + i, sorted_.begin() + i + 1), ++from;
  // Every ordered pair, every step in turn: this exact pass order decides
  // which record ends last and so becomes the summary.
  for (int i = from; i <= last_; ++i) {
    for (int j = from; j <= last_; ++j) {
      for (int k = 0; k < 6; ++k) {
        if (key[k] < 1 || key[k] > 6) continue;
        const float a = sortedResult(i, key[k]);
        const float b = sortedResult(j, key[k]);
        // A swap changes what the later keys of the same pair compare.
        if ((dir[k] == 2 && a > b) || (dir[k] == 1 && a < b)) SwapRecords(i, j);
      }
    }
  }
  // The summary is a copy of the last sorted record; with no candidates last_ is 0 and slot 0 of
  // the sort table is copied.
  working_[0] = sorted_[last_ >= 0 && last_ <= kMaxRecords ? last_ : 0];
  // Nothing sound to show: zeros, not NaN.
  if (from > last_ && last_ >= first_) working_[0].results = {};
}

void ScoreTable::SwapRecords(int i, int j) {
  // Out-of-range or equal indices do nothing.
  if (i < 0 || j < 0 || i > kMaxRecords || j > kMaxRecords || i == j) return;
  std::swap(sorted_[i], sorted_[j]);
}

bool ScoreTable::Counts(int i) const {
  // Looks at the sort table and logs on every call, so a damaged record is logged once for each
  // summary it is left out of.
  for (float v : sorted_[i].results)
    if (!std::isfinite(v)) {
      // A damaged record would make every average and total NaN.
      const ScoreRow& r = sorted_[i];
      log(QStringLiteral("成績不是數字,不列入總成績>第%1次>").arg(r.testNumber) + r.name + u'>' + r.identity);
      return false;
    }
  return true;
}

void ScoreTable::AverageRecords() {
  // The summary's name, identity and other text fields come from the first record of working_,
  // while its numbers come from sorted_.
  working_[0] = working_[first_];
  // An empty range leaves that copy as the summary.
  if (last_ - first_ + 1 <= 0) return;
  int n = 0;
  double seconds = 0;
  std::array<double, 6> sums{};
  for (int i = first_; i <= last_; ++i) {
    if (!Counts(i)) continue;
    ++n;
    for (int r = 0; r < 6; ++r) sums[r] += sorted_[i].results[r];
    auto s = DurationSeconds(sorted_[i].duration);
    // A record with an unreadable time still counts in n, so it adds 0 seconds to the time
    // average.
    if (!s) {
      log(QStringLiteral("無法讀取的測驗時間>") + sorted_[i].duration + u'>' + sorted_[i].name);
      continue;
    }
    seconds += *s;
  }
  const double divisor = n > 0 ? n : 1;  // nothing sound: zeros, not NaN
  // Example: "10:00" and "11:01" give 1261 s / 2 = 630.5, which rounds half to even to 630 and
  // shows as "10:30".
  working_[0].duration = SecondsToMinSec(int(plat::RoundHalfEven(seconds / divisor).value_or(0)));
  for (int r = 0; r < 6; ++r) working_[0].results[r] = float(sums[r] / divisor);
}

void ScoreTable::TotalRecords(float errorDivisor, float correctDivisor) {
  // The summary's text fields come from the first record of working_, and an empty range keeps
  // that copy.
  working_[0] = working_[first_];
  const int n = last_ - first_ + 1;
  if (n <= 0) return;
  // A divisor of 0 (an unset setting) would put inf or NaN in the files.
  if (!(errorDivisor > 0)) errorDivisor = 1;
  if (!(correctDivisor > 0)) correctDivisor = 1;
  // n above counts damaged records too; only the sums skip them.
  float c = 0, e = 0, net = 0;
  double minutes = 0;
  for (int i = first_; i <= last_; ++i) {
    if (!Counts(i)) continue;
    c += sorted_[i].results[Correct];
    e += sorted_[i].results[Errors];
    net += sorted_[i].results[Net];
    minutes += wholeMinutes(sorted_[i].duration);
  }
  ScoreRow& s = working_[0];
  s.results[Correct] = c;
  s.results[Errors] = e;
  s.results[Net] = net;
  float acc = 0;
  // Example with the default divisors 0.5 and 1: 90 correct and 5 errors give ee 10 and cc 90, so
  // accuracy is (1 − 10/100) × 100 = 90 and the error rate is 10. No correct answers leave
  // accuracy at 0 and the error rate at 100.
  if (c > 0) {
    const float cc = c / correctDivisor;
    const float ee = e / errorDivisor;
    acc = (1.0f - ee / (ee + cc)) * 100.0f;
  }
  if (!(acc > 0)) acc = 0;
  // Accuracy goes through "##0.00" text and back, so the stored float is the rounded one and the
  // error rate is 100 minus that rounded value.
  s.results[Accuracy] = float(plat::ValNumber(plat::FormatSingle(acc, u"##0.00")));
  s.results[ErrorRate] = float(plat::ValNumber(plat::FormatSingle(100.0f - s.results[Accuracy], u"##0.00")));
  // The duration of a total is the sum of whole minutes as a number, with no seconds.
  s.duration = plat::NumberText(minutes);
  float speed = 0;
  // Speed is net per whole minute: a net of 85 over 5 minutes gives 17, and a non-positive net or
  // no minutes gives 0.
  if (net > 0 && minutes > 0) speed = float(net / minutes);
  s.results[Speed] = speed > 0 ? speed : 0;
}

int ScoreTable::MoveToRecord(int direction) {
  const int before = current_;
  if (direction == 1) {
    // Previous stops at first_ and next stops at last_; any other direction jumps to first_.
    current_ = std::max(current_ - 1, first_);
  } else if (direction == 2) {
    current_ = std::min(current_ + 1, last_);
  } else {
    current_ = first_;
  }
  // With an empty range (1..0), next lands on slot 0, so the summary row is shown on the sheet.
  if (current_ < 0) current_ = 0;
  if (current_ > kMaxRecords) current_ = kMaxRecords;
  // Shows the file-order row of working_, not the sorted one.
  ShowRecordOnSheet(working_[current_]);
  // Returns 1 only when the index moved; at either end of the range it returns 0.
  return current_ != before ? 1 : 0;
}

DisplayTexts ScoreTable::ShowRecord(const ScoreRow& row) {
  DisplayTexts d;
  const QString pts = text(12705), pct = text(12710), per = text(12711);
  d.TEXT01 = row.name;
  d.TEXT02 = row.identity;
  d.TEXT03 = row.birthday;
  // Caption 4 is the loaded count, not the size of the range.
  d.TEXT04 = QString::number(count_);
  d.TEXT05 = Marker();
  // The environment's clock text is used before the platform clock when given.
  d.TEXT06 = env_.now ? env_.now() : plat::DateTimeText(plat::clock().Now());
  d.TEXT07 = CountText(row.results[Correct]) + u' ' + pts;
  d.TEXT08 = CountText(row.results[Errors]) + u' ' + pts;
  d.TEXT09 = CountText(row.results[Net]) + u' ' + pts;
  // A zero net, such as the one the pass mark sets, shows red.
  d.TEXT09Colour = row.results[Net] != 0 ? Colour::Blue : Colour::Red;
  d.TEXT10 = RateText(row.results[Accuracy]) + u' ' + pct;
  d.TEXT11 = RateText(row.results[ErrorRate]) + u' ' + pct;
  // Comes from the last RecomputeScores, not from this row.
  d.TEXT11Colour = text11Colour_;
  d.TEXT12 = RateText(row.results[Speed]) + u' ' + per;
  // A speed below setting 882 (30 by default) shows red, and exactly 30 shows blue.
  d.TEXT12Colour = row.results[Speed] < float(rules_.blueSpeed) ? Colour::Red : Colour::Blue;
  d.TEXT13 = row.duration;
  display_ = d;
  if (onDisplay) onDisplay(display_);
  return d;
}

SheetTexts ScoreTable::ShowRecordOnSheet(const ScoreRow& row) {
  SheetTexts s;
  s.Text1 = row.name;
  s.TEXT2 = row.identity;
  s.TEXT3 = row.scoredAt;
  s.TEXT12 = row.birthday;
  s.TEXT4 = row.testFile;
  const QString d = row.duration.trimmed();
  // Text 12705 is added unless the time already starts with '分' or ':'; an empty time leaves
  // Text5A empty.
  if (!d.isEmpty()) s.Text5A = (d.startsWith(u'分') || d.startsWith(u':')) ? d : d + text(12705);
  s.Text6 = CountText(row.results[Correct]);
  s.Text7 = CountText(row.results[Errors]);
  s.Text8 = CountText(row.results[Net]);
  // The sheet writes rates and speed with CountText too, unlike the main window's "##0.0#".
  s.Text9 = CountText(row.results[Accuracy]);
  s.TEXT10 = CountText(row.results[ErrorRate]);
  s.TEXT11 = CountText(row.results[Speed]);
  s.TEXT14 = text(12706) + u' ' + QString::number(row.testNumber) + u' ' + text(12707);
  s.Label15 = text(12708) + u' ' + QString::number(count_) + u' ' + text(12709);
  // Kept for CandidateTextPath, so the candidate last put on the sheet is the one whose text file
  // is offered.
  candidateTextPath_ = trimRight(row.answerFile);
  sheet_ = s;
  if (onSheet) onSheet(sheet_);
  return s;
}

}  // namespace batch
