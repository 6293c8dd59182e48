// SPDX-License-Identifier: MIT
#pragma once
// The main window's own kinds of widget: the one-line answer box, the push
// buttons that Enter presses, and the client area with the judging notice.

#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <functional>

namespace pelorin::ui {

// The one-line answer box: Enter inserts nothing, and is reported before
// the box would act on it.
class AnswerBox : public QLineEdit {
  Q_OBJECT
 public:
  using QLineEdit::QLineEdit;
  std::function<void()> onEnter;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// A push button that Return and the keypad Enter press as space does, once
// per press (a held key does not repeat it).
class CommandButton : public QPushButton {
  Q_OBJECT
 public:
  using QPushButton::QPushButton;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// The client area: the window's colour, and the judging notice "判定中..."
// drawn on it at (200, 355) in the window's font; erased, the rectangle
// 200..350 x 355..385 is the window's colour again. Both take effect at once,
// without waiting for the event loop.
class ClientArea : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  void SetNotice(bool shown);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool notice_ = false;
};

}  // namespace pelorin::ui
