#pragma once
// The viewer of every page the programs show (the notice page, the operating
// instructions, the set-up screen's panel). Pages come from servers and
// folders others fill, so what a page names is taken only from the page's
// own folder: a regular file of bounded size. Devices, FIFOs, paths outside
// (a link inside that points out counts as outside) and web addresses are
// never read. A page is bounded by what it costs to show, too: each file it
// names is decoded once, its pictures share a budget, and a page whose markup
// would take too long to lay out (common/pagemarkup.h) shows as plain text.
// What a page goes without is told in one line of the error report.
#include <QHash>
#include <QList>
#include <QSet>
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
// Decoded pictures: one picture (Qt's own bound, kept here so that it does
// not move with Qt: a 6000 x 5000 photograph fits), and all of a page's
// together (two such, or any number of logos and photos of a screen's size).
inline constexpr qint64 kMaxPagePictureBytes = qint64{128} << 20;
inline constexpr qint64 kMaxPagePicturesBytes = qint64{256} << 20;

// A page's folder, held open while the page shows. A file is looked up under
// it one folder at a time without following a link, and read only when the
// file opened is the one looked at: a folder swapped for a link meanwhile
// reads nothing from outside. Never waits on a FIFO nor opens a device.
class PageFolder {
 public:
  PageFolder() = default;
  ~PageFolder() { Close(); }
  PageFolder(const PageFolder&) = delete;
  PageFolder& operator=(const PageFolder&) = delete;

  // `path`: the folder with every link followed.
  PageFileFault Open(const QString& path);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  const QString& Path() const { return path_; }
  // Reads a regular file of at most kMaxPageFileBytes; `real` is its path
  // with every link followed, which must lie in the folder.
  PageFileFault Read(const QString& real, QByteArray& bytes) const;

 private:
  int fd_ = -1;
  QString path_;
};

// Reads a regular file of at most kMaxPageFileBytes, as PageFolder::Read.
// `folder`, when not empty, is where the file must lie once every link is
// followed (itself with every link followed); else the file's own folder.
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

  // Test seam: the bounds on decoded pictures (0: the defaults above).
  void SetPictureBounds(qint64 picture, qint64 page);

 private:
  void Begin(const QString& page);
  void Show(const QString& text, bool rich);
  void ShowPlain(const QString& text);
  QVariant Load(const QUrl& name, bool picture);
  QVariant Decode(const QByteArray& bytes, const QString& key, const QString& name);
  // A file the page goes without; told with the others when the page is up.
  void Omit(const QString& key, const QString& name, const QString& reason);
  void TellOmitted();
  QString PageName() const;

  struct Omission {
    QString reason;
    QString first;  // the first name left out for it
    int count = 0;
  };

  QString page_;        // the page shown, for the report; empty when it has no file
  PageFolder folder_;   // its folder; closed: none
  QHash<QString, QVariant> loaded_;  // by real path: what each file gave this page
  qint64 spent_ = 0;                 // bytes of pictures decoded for it
  qint64 pictureBound_ = kMaxPagePictureBytes;
  qint64 pageBound_ = kMaxPagePicturesBytes;
  QList<Omission> omitted_;
  QSet<QString> omittedKeys_;
  bool showing_ = false;
  bool tellPending_ = false;
  QTextOption::WrapMode wrap_;
};

}  // namespace common
