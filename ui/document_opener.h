// SPDX-License-Identifier: MIT
#pragma once
// Hands a document or a web address to the desktop's default handler. The
// outcome is never examined and nothing is reported: a missing document or a
// desktop without a handler simply opens nothing. Neither call waits for the
// handler.

#include <QByteArray>
#include <QString>

namespace pelorin::ui {

class DocumentOpener {
 public:
  virtual ~DocumentOpener() = default;
  // path: a local file, absolute, as the bytes the file system names it by
  // (which need not be valid UTF-8).
  virtual void OpenFile(const QByteArray& path) = 0;
  // address: a URL as the player sees it, e.g. "https://example.org/".
  virtual void OpenAddress(const QString& address) = 0;
};

// Goes through QDesktopServices, so a handler registered there for a scheme
// ("file", "https") receives the request instead of the desktop. A file goes
// as a file:// address whose path is the file's bytes, percent-encoded.
class DesktopOpener final : public DocumentOpener {
 public:
  void OpenFile(const QByteArray& path) override;
  void OpenAddress(const QString& address) override;
};

}  // namespace pelorin::ui
