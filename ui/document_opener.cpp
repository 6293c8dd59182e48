#include "ui/document_opener.h"

#include <QDesktopServices>
#include <QUrl>

namespace pelorin::ui {

void DesktopOpener::OpenFile(const QString& path) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void DesktopOpener::OpenAddress(const QString& address) {
  QDesktopServices::openUrl(QUrl(address));
}

}  // namespace pelorin::ui
