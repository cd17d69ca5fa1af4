#pragma once
// The viewer of every page the programs show (the notice page, the operating
// instructions, the set-up screen's panel). Pages come from servers and
// folders others fill, so what a page names is taken only from the page's
// own folder: a regular file of bounded size. Devices, FIFOs, paths outside
// (a link inside that points out counts as outside) and web addresses are
// never read; the page shows without them and the error report gets one line
// for each local file refused. A page whose markup would take too long to
// lay out (common/pagemarkup.h) shows as plain text.
#include <QString>
#include <QTextBrowser>
#include <QTextOption>
#include <QUrl>
#include <QVariant>

namespace common {

// Why a file was not read.
enum class PageFileFault { None, Missing, Outside, NotRegular, TooBig, Unreadable };

// The largest page, and the largest file a page may name.
inline constexpr qint64 kMaxPageFileBytes = 4 * 1024 * 1024;

// Reads a regular file of at most kMaxPageFileBytes, never waiting on a FIFO
// nor reading a device. `folder`, when not empty, is where the file must lie
// once every link is followed.
PageFileFault ReadPageFile(const QString& path, const QString& folder, QByteArray& bytes);

class PageViewer : public QTextBrowser {
 public:
  explicit PageViewer(QWidget* parent = nullptr);

  // Shows a page file (Big5 unless it says UTF-8; plain text when it holds
  // no markup); what it names comes from its folder only. False, and the
  // viewer empty, when the page cannot be read.
  bool ShowFile(const QString& path);
  // Shows a page that has no folder (one fetched from a server): it loads
  // no file at all.
  void ShowHtml(const QString& html);

  // What the document asks for: images, style sheets. A refused one is
  // empty, never nothing: given nothing, the document and its image handler
  // would read the file by its name themselves.
  QVariant loadResource(int type, const QUrl& name) override;

 private:
  void Begin(const QString& page);
  void Show(const QString& text, bool rich);
  void ShowPlain(const QString& text);
  QString PageName() const;
  // The file's bytes, or none when it is refused (told) or missing.
  QByteArray Load(const QUrl& name) const;
  void Refused(const QUrl& name, PageFileFault fault) const;

  QString page_;    // the page shown, for the report; empty when it has no file
  QString folder_;  // its folder with every link followed; empty: none
  QTextOption::WrapMode wrap_;
};

}  // namespace common
