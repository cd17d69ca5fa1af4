#pragma once
// What a page's markup will cost to show, told before it is shown. Qt's rich
// text is cheap for ordinary pages but not for every page: its parse takes
// time with the square of the nesting and of the count of pictures and list
// items, and overflows the stack on very deep nesting; its layout lays each
// table's cells out twice (once to measure, once to place), so the time
// doubles with every table around a cell; a word with no place to break is
// laid out again for every line it spans. A page past a bound is shown as
// plain text instead.
#include <QString>
#include <QStringView>

namespace common {

// Elements inside elements.
inline constexpr int kMaxPageDepth = 256;
// Tags, start and end (the parser looks for the element an end tag closes
// among all that are open): a tenth of a second of parsing here.
inline constexpr int kMaxPageTags = 40000;
// Pictures and list items: their parse time grows with the square of their
// count (256 pictures take 5 ms, 8000 took seconds).
inline constexpr int kMaxPagePictures = 256;
inline constexpr int kMaxPageListItems = 2000;
// Tables inside tables. Eight levels already lay the innermost cells out 256
// times; pages laid out with tables nest three or four.
inline constexpr int kMaxPageTableDepth = 8;
// Paragraphs and cells of the parsed page, each counting once for every time
// it is laid out (twice for every table around it): under a second of layout
// here; a table of a thousand rows of ten cells counts 20000.
inline constexpr qint64 kMaxPageLayoutWork = 40000;
// Characters with no place to break a line between them.
inline constexpr int kMaxPageWordLength = 8192;

// The first bound a page passes, if any.
enum class PageExcess {
  None,
  TooDeep,
  TooManyTags,
  TooManyPictures,
  TooManyListItems,
  TablesTooDeep,
  TooMuchLayout,
  WordTooLong,
};

// Scans the markup before it is parsed (tags and comments only; no document
// is built) and stops at the first bound passed: the depth, the tags,
// pictures and list items, the tables written inside tables. It counts rather
// more than the parser makes (an element left open stays open here); what
// the parser adds by itself, the layout's check of the parsed page sees.
PageExcess CheckPageMarkup(QStringView html);

// The longest run of characters with no place to break a line: white space
// breaks it, and a line may break around any Han (or other East Asian)
// character.
qsizetype LongestWord(QStringView text);

// Where a page's content starts: after a byte-order mark, white space,
// comments, processing instructions ("<?xml ...?>") and a document type. A
// page saved by a browser starts with a comment line, and whether a page is
// markup is told by its first line.
struct PageStart {
  qsizetype at = 0;
  bool doctype = false;  // a document type was passed: the page is markup
};
PageStart FindPageStart(QStringView text);

}  // namespace common
