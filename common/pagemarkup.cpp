#include "common/pagemarkup.h"

#include <vector>

namespace common {

namespace {

bool Is(QStringView name, const char* what) { return name.compare(QLatin1StringView(what), Qt::CaseInsensitive) == 0; }
bool Same(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A name the parser may read as another (an entity or quotes in it): it
// counts as every kind that costs.
bool Disguised(QStringView name) {
  return name.contains(u'&') || name.startsWith(u'"') || name.startsWith(u'\'');
}

// Elements the parser never gives children.
bool Empty(QStringView name) { return Is(name, "img") || Is(name, "br") || Is(name, "hr") || Is(name, "meta"); }

// How many open elements a start tag closes first, as the parser does for
// those that do not nest in their own kind (a paragraph, a list item, a
// cell, a row); never more than the parser would.
size_t ClosedBy(QStringView name, const std::vector<QStringView>& open) {
  if (open.empty()) return 0;
  const QStringView top = open.back();
  auto cell = [](QStringView n) { return Is(n, "td") || Is(n, "th"); };
  auto term = [](QStringView n) { return Is(n, "dt") || Is(n, "dd"); };
  if (Is(name, "p") || Is(name, "li")) return Same(top, name) ? 1 : 0;
  if (term(name)) return term(top) ? 1 : 0;
  if (cell(name)) return cell(top) ? 1 : 0;
  if (Is(name, "tr")) {
    size_t k = open.size();
    if (k > 0 && cell(open[k - 1])) --k;
    if (k > 0 && Is(open[k - 1], "tr")) --k;
    return open.size() - k;
  }
  return 0;
}

bool NameEnds(QChar c) { return c.isSpace() || c == u'>' || c == u'<' || c == u'=' || c == u'/'; }

}  // namespace

PageExcess CheckPageMarkup(QStringView s) {
  std::vector<QStringView> open;
  int tables = 0, tags = 0, pictures = 0, items = 0;
  auto table = [](QStringView name) { return Is(name, "table") || Disguised(name); };
  auto close = [&](size_t count) {
    for (; count > 0; --count) {
      if (table(open.back())) --tables;
      open.pop_back();
    }
  };
  const qsizetype n = s.size();
  qsizetype i = 0;
  // The parser takes every "<" for a tag, and white space after it too.
  while ((i = s.indexOf(u'<', i)) >= 0) {
    if (++tags > kMaxPageTags) return PageExcess::TooManyTags;
    qsizetype j = i + 1;
    while (j < n && s[j].isSpace()) ++j;
    if (j < n && s[j] == u'!') {
      // A comment runs to "-->" or to the end, as the parser reads it. Any
      // other declaration is scanned on from here: more tags, never fewer.
      i = j + 1;
      if (s.sliced(i).startsWith(u"--")) {
        const qsizetype end = s.indexOf(u"-->", i + 2);
        if (end < 0) break;
        i = end + 3;
      }
      continue;
    }
    const bool closing = j < n && s[j] == u'/';
    if (closing) {
      ++j;
      while (j < n && s[j].isSpace()) ++j;
    }
    qsizetype e = j;
    while (e < n && !NameEnds(s[e])) ++e;
    const QStringView name = s.sliced(j, e - j);
    // What follows the name is scanned on as text: a "<" in an attribute
    // counts as one more tag.
    i = e;
    if (closing) {
      for (size_t k = open.size(); k-- > 0;) {
        if (Same(open[k], name)) {
          close(open.size() - k);
          break;
        }
      }
      continue;
    }
    const bool disguised = Disguised(name);
    if ((disguised || Is(name, "img")) && ++pictures > kMaxPagePictures) return PageExcess::TooManyPictures;
    if ((disguised || Is(name, "li")) && ++items > kMaxPageListItems) return PageExcess::TooManyListItems;
    if (!disguised && Empty(name)) continue;
    // "<x/>" has no children, unless that "/" may stand in a quoted value.
    qsizetype gt = e;
    bool quoted = false;
    for (; gt < n && s[gt] != u'>' && s[gt] != u'<'; ++gt) {
      if (s[gt] == u'"' || s[gt] == u'\'') quoted = true;
    }
    if (gt < n && s[gt] == u'>' && gt > e && s[gt - 1] == u'/' && !quoted) continue;
    if (!disguised) close(ClosedBy(name, open));
    open.push_back(name);
    if (open.size() > static_cast<size_t>(kMaxPageDepth)) return PageExcess::TooDeep;
    if (table(name) && ++tables > kMaxPageTableDepth) return PageExcess::TablesTooDeep;
  }
  return PageExcess::None;
}

qsizetype LongestWord(QStringView text) {
  auto breaks = [](QChar c) {
    const char16_t u = c.unicode();
    if (u == 0xA0 || u == 0x2007 || u == 0x202F) return false;  // spaces that hold words together
    return c.isSpace() || (u >= 0x3400 && u <= 0x4DBF) || (u >= 0x4E00 && u <= 0x9FFF) ||
           (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xAC00 && u <= 0xD7A3);
  };
  qsizetype longest = 0, run = 0;
  for (QChar c : text) {
    run = breaks(c) ? 0 : run + 1;
    if (run > longest) longest = run;
  }
  return longest;
}

PageStart FindPageStart(QStringView s) {
  PageStart start;
  qsizetype i = s.startsWith(QChar(0xFEFF)) ? 1 : 0;
  for (;;) {
    while (i < s.size() && s[i].isSpace()) ++i;
    const QStringView rest = s.sliced(i);
    qsizetype end = -1;
    if (rest.startsWith(u"<!--")) {
      end = s.indexOf(u"-->", i + 4);
      if (end >= 0) end += 3;
    } else if (rest.startsWith(u"<!doctype", Qt::CaseInsensitive) || rest.startsWith(u"<?")) {
      end = s.indexOf(u'>', i);
      if (end >= 0) {
        start.doctype = start.doctype || rest.startsWith(u"<!");
        ++end;
      }
    }
    if (end < 0) break;
    i = end;
  }
  start.at = i;
  return start;
}

}  // namespace common
