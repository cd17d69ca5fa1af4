/*
 * Shows an address in a page viewer. An empty address clears the viewer. A valid URL with a scheme
 * separator becomes an escaped link that opens through a checked launcher when clicked. Anything
 * else is taken as a path under the program folder, and the raw text is shown if that file cannot
 * be displayed.
 */
#include "exam/setup/webpanel.h"

#include <QDir>
#include <QUrl>

#include "common/accessors.h"
#include "platform/core/paths.h"
#include "common/gui/urllauncher.h"

namespace setup {

WebPanel::WebPanel(QWidget* parent) : PageViewer(parent) {
  QObject::connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
    common::OpenUrlChecked(url, url.toString(), QStringLiteral("WebBrowser2"));
  });
}

void WebPanel::Navigate(const QString& address) {
  address_ = address.trimmed();
  if (address_.isEmpty()) {
    clear();
    return;
  }
  const QUrl web = plat::WebUrl(address_);
  if (web.isValid() && address_.contains(u"://")) {
    const QString shown = web.toString().toHtmlEscaped();
    ShowHtml(QStringLiteral("<p><a href=\"%1\">%2</a></p>").arg(QString::fromLatin1(web.toEncoded()).toHtmlEscaped(), shown));
    return;
  }
  QString path = plat::ToSlashes(address_);
  if (QDir::isRelativePath(path)) path = common::ProgramFolder.get() + path;
  path = plat::ResolvePath(path);
  if (!ShowFile(path)) setPlainText(address_);
}

}  // namespace setup
