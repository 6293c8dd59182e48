#pragma once
// The About window Form2.

#include <QDialog>

#include "ui/document_opener.h"

class QLabel;

namespace pelorin::ui {

class TForm2 : public QDialog {
  Q_OBJECT
 public:
  TForm2(DocumentOpener& opener, const QString& webAddress, QWidget* parent = nullptr);

 private:
  DocumentOpener& opener_;
  QString webAddress_;
};

}  // namespace pelorin::ui
