#include "ui/document_opener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace pelorin::ui {

void DesktopOpener::OpenFile(const QString& path) {
  // Some desktops answer a missing file with an editor on a new, empty
  // document or an error box of their own; the game opens nothing instead.
  if (!QFileInfo::exists(path)) return;
  QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void DesktopOpener::OpenAddress(const QString& address) {
  // The desktop's launcher is started detached (xdg-open and its kin), so
  // this returns at once whether or not anything handles the address.
  QDesktopServices::openUrl(QUrl(address));
}

}  // namespace pelorin::ui
