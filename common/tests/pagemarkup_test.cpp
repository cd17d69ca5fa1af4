// A page's markup is bounded before it is parsed: what would take the parser
// and the layout too long, or overflow the stack, is told; an ordinary page
// and a page saved by a browser are not.
#include <gtest/gtest.h>

#include <QString>

#include "common/pagemarkup.h"

using common::PageExcess;

namespace {

// QString::repeated gives the empty string for n below 1, so Repeat(s, 0) adds nothing.
QString Repeat(const QString& s, int n) { return s.repeated(n); }

// Each table sits in the previous one's only cell with a single "x" innermost, so the depth is
// exactly n. NestedTables(2) is
// <table><tr><td><table><tr><td>x</td></tr></table></td></tr></table>.
QString NestedTables(int n) {
  return Repeat(QStringLiteral("<table><tr><td>"), n) + u'x' + Repeat(QStringLiteral("</td></tr></table>"), n);
}

// A page of everyday shape: tables three deep, unclosed th, td, p and li elements, and three
// pictures. It must stay inside every bound.
const QString kOrdinary = QStringLiteral(
    "<html><head><meta charset=\"big5\"><title>考場公告</title>"
    "<link rel=\"stylesheet\" href=\"page.css\"></head><body>"
    "<table width=\"100%\"><tr><td><img src=\"logo.png\"/></td><td><table><tr><td><b>注意事項</b><br>"
    "<table border=1><tr><th>時間<th>地點<tr><td>09:00<td>第一試場</table></td></tr></table></td></tr></table>"
    "<p>請準時入場。<p>請關閉手機。<ul><li>身分證<li>准考證<li>文具</ul>"
    "<img src=\"a.png\"><img src=\"b.png\"><hr></body></html>");

// Each case pairs markup with the one excess CheckPageMarkup must report. Cases sit exactly at a
// bound and one past it, so a limit that is off by one fails here.
TEST(PageMarkup, BoundsWhatTheParserAndLayoutWouldTakeLong) {
  struct Case {
    const char* what;
    QString html;
    PageExcess excess;
  };
  // Tags hidden by a blank after "<", an entity in the name or a "/>" inside quotes must still be
  // counted. Markup inside a comment, or after an unclosed one, must not be.
  const Case cases[] = {
      {"an ordinary page", kOrdinary, PageExcess::None},
      {"a page saved by a browser", QStringLiteral("<!-- saved from url=(0014)about:internet -->\r\n") + kOrdinary,
       PageExcess::None},
      {"tables eight deep", NestedTables(common::kMaxPageTableDepth), PageExcess::None},
      {"tables nine deep", NestedTables(common::kMaxPageTableDepth + 1), PageExcess::TablesTooDeep},
      {"24 nested tables", NestedTables(24), PageExcess::TablesTooDeep},
      {"10,000 nested tables", NestedTables(10000), PageExcess::TablesTooDeep},
      {"tables written with a blank after \"<\"", Repeat(QStringLiteral("< table>"), 9), PageExcess::TablesTooDeep},
      {"a table named by an entity", Repeat(QStringLiteral("<t&#97;ble>"), 9), PageExcess::TablesTooDeep},
      {"a \"/>\" in a quoted value closes nothing",
       Repeat(QStringLiteral("<table title=\"/>\"><tr><td>"), 9), PageExcess::TablesTooDeep},
      {"nested elements", Repeat(QStringLiteral("<div>"), common::kMaxPageDepth + 1), PageExcess::TooDeep},
      {"unclosed fonts", Repeat(QStringLiteral("<font>"), common::kMaxPageDepth + 1), PageExcess::TooDeep},
      {"a \"<\" of text starts an element too", Repeat(QStringLiteral("a <b "), common::kMaxPageDepth + 1),
       PageExcess::TooDeep},
      {"elements that close themselves", Repeat(QStringLiteral("<div/>"), 5000), PageExcess::None},
      {"unclosed rows, cells, paragraphs, items and terms",
       QStringLiteral("<table>") + Repeat(QStringLiteral("<tr><td>a<td>b"), 1000) + QStringLiteral("</table>") +
           Repeat(QStringLiteral("<p>c"), 1000) + QStringLiteral("<ul>") + Repeat(QStringLiteral("<li>d"), 1000) +
           QStringLiteral("</ul><dl>") + Repeat(QStringLiteral("<dt>e<dd>f"), 500) + QStringLiteral("</dl>"),
       PageExcess::None},
      {"many tags", Repeat(QStringLiteral("<p>x</p>"), common::kMaxPageTags / 2 + 1), PageExcess::TooManyTags},
      {"pictures at the bound", Repeat(QStringLiteral("<img src=\"a.png\">"), common::kMaxPagePictures),
       PageExcess::None},
      {"8000 pictures", Repeat(QStringLiteral("<img src=\"a.png\">"), 8000), PageExcess::TooManyPictures},
      {"pictures named by an entity", Repeat(QStringLiteral("<&#105;mg src=a.png/>"), 300),
       PageExcess::TooManyPictures},
      {"list items", QStringLiteral("<ul>") + Repeat(QStringLiteral("<li>x"), common::kMaxPageListItems + 1),
       PageExcess::TooManyListItems},
      {"tables in a comment", QStringLiteral("<!--") + NestedTables(100) + QStringLiteral("-->"), PageExcess::None},
      {"an unclosed comment hides the rest", QStringLiteral("<p>x<!--") + NestedTables(100), PageExcess::None},
      {"a declaration hides no tag", Repeat(QStringLiteral("<! <table>"), 9), PageExcess::TablesTooDeep},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE adds the case's description to any failure inside the loop, so a failing
    // expectation names its case.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(common::CheckPageMarkup(c.html), c.excess);
  }
}

// Leading blanks, a byte-order mark, comments, an XML declaration and a document type are passed
// over, and doctype reports whether a document type was among them. An unclosed comment is not
// passed over, so the page then starts at index 0.
TEST(PageMarkup, APageStartsAfterWhatABrowserPutsBeforeIt) {
  struct Case {
    const char* what;
    QString text;
    QString rest;  // what the page starts with
    bool doctype;
  };
  const Case cases[] = {
      {"plain text", QStringLiteral("考場公告"), QStringLiteral("考場公告"), false},
      {"markup", QStringLiteral("  <html>"), QStringLiteral("<html>"), false},
      {"a saved page", QStringLiteral("<!-- saved from url=(0014)about:internet -->\r\n<html>"),
       QStringLiteral("<html>"), false},
      {"a byte-order mark and two comments", QStringLiteral("\uFEFF<!-- a --> <!-- b -->\n<p>x"),
       QStringLiteral("<p>x"), false},
      {"a document type", QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n考場"),
       QStringLiteral("考場"), true},
      {"an XML declaration, a comment, a document type",
       QStringLiteral("<?xml version=\"1.0\"?>\n<!-- x -->\n<!doctype html><body>"), QStringLiteral("<body>"), true},
      {"an unclosed comment", QStringLiteral("<!-- x\n<p>y"), QStringLiteral("<!-- x\n<p>y"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const common::PageStart start = common::FindPageStart(c.text);
    // start.at is an index into the text, so mid gives the text from where the page starts.
    EXPECT_EQ(c.text.mid(start.at), c.rest);
    EXPECT_EQ(start.doctype, c.doctype);
  }
}

TEST(PageMarkup, AWordRunsUntilALineMayBreak) {
  EXPECT_EQ(common::LongestWord(u"ab cdef\tg"), 4);
  EXPECT_EQ(common::LongestWord(u"考場公告ab"), 2);              // a line may break at any Han character
  EXPECT_EQ(common::LongestWord(u"ab\u00A0cd"), 5);           // a no-break space holds the word together
  EXPECT_EQ(common::LongestWord(u"ab\u2028cd"), 2);           // a line break of a paragraph
  EXPECT_EQ(common::LongestWord(QString(9000, u'a')), 9000);
}

}  // namespace
