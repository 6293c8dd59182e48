// SPDX-License-Identifier: MIT
#include "ui/document_opener.h"

#include <sys/stat.h>

#include <QDesktopServices>
#include <QUrl>

namespace pelorin::ui {

void DesktopOpener::OpenFile(const QByteArray& path) {
  // Some desktops answer a missing file with an editor on a new, empty
  // document or an error box of their own; the game opens nothing instead.
  // Checked and addressed by its bytes: a folder named in another encoding
  // than UTF-8 has no text that would name it.
  struct stat info {};
  if (::stat(path.constData(), &info) != 0) return;
  QDesktopServices::openUrl(QUrl::fromEncoded("file://" + path.toPercentEncoding("/")));
}

void DesktopOpener::OpenAddress(const QString& address) {
  // The desktop's launcher is started detached (xdg-open and its kin), so
  // this returns at once whether or not anything handles the address.
  QDesktopServices::openUrl(QUrl(address));
}

}  // namespace pelorin::ui
