// SPDX-License-Identifier: MIT
#pragma once
// The About window: the title and version over a landscape, the logo, and
// the author's web page address. The address turns white when the
// pointer moves over it and lime again when the pointer moves over the
// landscape; nothing else changes its colour, and a click on it opens it.
//
// The window is made once, hidden, and every showing shows that same window,
// so the address keeps its colour from one showing to the next. It is centred
// on the screen when first shown and stays where the player leaves it after
// that.
//
// By keyboard: the title takes the focus at every showing; Tab goes to the
// address and back. Return or space on the address opens it as a click does;
// Escape anywhere, and Return elsewhere, close the window, as do its
// title-bar button and the system's close key. Neither label draws a focus
// frame, so the window looks the same whichever holds the focus.

#include <QDialog>
#include <QLabel>
#include <QString>
#include <functional>

#include "ui/document_opener.h"

class QEvent;
class QKeyEvent;

namespace pelorin::ui {

// The address: a label that Return, the keypad Enter and space press.
class AddressLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
  std::function<void()> onPress;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

class AboutWindow : public QDialog {
  Q_OBJECT
 public:
  // webAddress is both what the address label shows and what a click on it
  // opens. The controls carry the object names Image1 (the landscape),
  // ImageRogo (the logo), Label1 (the title) and Label2 (the address).
  AboutWindow(DocumentOpener& opener, const QString& webAddress, QWidget* parent = nullptr);

  void setVisible(bool visible) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void LoadPictures();
  void BuildPictures();
  void BuildLabels();
  void OnPointerOverAddress();
  void OnPointerOverLandscape();
  void OpenAddress();

  // Made in the order landscape, logo, title, address, so each later one is
  // drawn over the earlier ones.
  QLabel* landscape_ = nullptr;  // stretched over the whole window
  QLabel* logo_ = nullptr;       // scaled into 201 x 40 from its top-left
  QLabel* title_ = nullptr;      // the title and version
  QLabel* address_ = nullptr;    // the web page address

  DocumentOpener& opener_;
  QString webAddress_;
  bool placed_ = false;
};

}  // namespace pelorin::ui
