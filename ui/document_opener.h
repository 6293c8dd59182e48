#pragma once
// Hands a document or a web address to the desktop's default handler. The
// outcome is never examined.

#include <QString>

namespace pelorin::ui {

class DocumentOpener {
 public:
  virtual ~DocumentOpener() = default;
  virtual void OpenFile(const QString& path) = 0;
  virtual void OpenAddress(const QString& address) = 0;
};

class DesktopOpener final : public DocumentOpener {
 public:
  void OpenFile(const QString& path) override;
  void OpenAddress(const QString& address) override;
};

}  // namespace pelorin::ui
