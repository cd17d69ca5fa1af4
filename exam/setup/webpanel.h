#pragma once
// The set-up screen's web panel: a page of the installation shown in place
// (what it names comes from its own folder only), a web address shown as a
// link that opens in the desktop's browser. No scripts run here.
#include <QString>

#include "common/gui/pageviewer.h"

namespace setup {

class WebPanel : public common::PageViewer {
 public:
  explicit WebPanel(QWidget* parent = nullptr);
  // A local page (relative to the installation folder) or a web address.
  void Navigate(const QString& address);
  // What the last Navigate went to.
  QString Address() const { return address_; }

 private:
  QString address_;
};

}  // namespace setup
