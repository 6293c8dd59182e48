// SPDX-License-Identifier: MIT
#include "ui/message_boxes.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace pelorin::ui {
namespace {

const QString kTitle = QStringLiteral("Pelorin");

// QMessageBox answers a title-bar close with its Escape button; the game
// needs Cancel there even when Escape means No. A button press ends the box
// without a close event, so any close event is the window being closed.
// Every box stands in the centre of the screen's available area, wherever
// the main window is (Qt would centre it over its parent, and a box shown
// while the main window is still being built at the screen's corner).
class GameMessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;
  bool closedByTitleBar() const { return closedByTitleBar_; }

 protected:
  void showEvent(QShowEvent* event) override {
    // The box has its final size only once QMessageBox has laid it out here.
    QMessageBox::showEvent(event);
    const QScreen* screen =
        parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, frameGeometry().size(),
                             screen->availableGeometry())
             .topLeft());
  }

  void closeEvent(QCloseEvent* event) override {
    closedByTitleBar_ = true;
    QMessageBox::closeEvent(event);
  }

 private:
  bool closedByTitleBar_ = false;
};

void Prepare(QMessageBox& box, const QString& title, const QString& text) {
  box.setWindowTitle(title);
  box.setText(text);
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
}

}  // namespace

QString BoxText(const std::u16string& text) {
  QString s = QString::fromStdU16String(text);
  s.replace(QChar(u'\r'), QChar(u'\n'));
  return s;
}

void InformationBox(QWidget* parent, const QString& text) {
  GameMessageBox box(parent);
  Prepare(box, kTitle, text);
  box.setIcon(QMessageBox::NoIcon);
  QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  box.exec();
}

Answer ConfirmationBox(QWidget* parent, const QString& text, bool withCancel) {
  GameMessageBox box(parent);
  Prepare(box, QStringLiteral("確認"), text);
  box.setIcon(QMessageBox::Question);
  // One role for all three keeps them left to right in the order added,
  // whatever button order the desktop's style prefers.
  QPushButton* yes = box.addButton(QStringLiteral("はい(&Y)"), QMessageBox::ActionRole);
  QPushButton* no = box.addButton(QStringLiteral("いいえ(&N)"), QMessageBox::ActionRole);
  QPushButton* cancel =
      withCancel ? box.addButton(QStringLiteral("キャンセル"), QMessageBox::ActionRole) : nullptr;
  box.setDefaultButton(yes);
  box.setEscapeButton(cancel ? cancel : no);
  box.exec();
  if (box.closedByTitleBar()) return Answer::Cancel;
  const QAbstractButton* clicked = box.clickedButton();
  if (clicked == yes) return Answer::Yes;
  if (clicked == no) return Answer::No;
  return Answer::Cancel;
}

void ErrorBox(QWidget* parent, const QString& text) {
  GameMessageBox box(parent);
  Prepare(box, kTitle, text);
  box.setIcon(QMessageBox::Critical);
  QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  box.exec();
}

}  // namespace pelorin::ui
