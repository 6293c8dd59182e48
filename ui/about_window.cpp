#include "ui/about_window.h"

namespace pelorin::ui {

TForm2::TForm2(DocumentOpener& opener, const QString& webAddress, QWidget* parent)
    : QDialog(parent), opener_(opener), webAddress_(webAddress) {
  setWindowTitle(QStringLiteral("Pelorinのバージョン情報"));
  setFixedSize(399, 127);
}

}  // namespace pelorin::ui
