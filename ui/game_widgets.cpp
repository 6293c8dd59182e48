// SPDX-License-Identifier: MIT
#include "ui/game_widgets.h"

#include <QKeyEvent>
#include <QPainter>

#include "ui/bold_text.h"
#include "ui/fonts.h"
#include "ui/qt_formats.h"
#include "ui/window_layout.h"

namespace pelorin::ui {
namespace {

bool IsEnter(const QKeyEvent* event) {
  return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

constexpr QPoint kNoticeAt{200, 355};
constexpr QRect kNoticeRect{200, 355, 150, 30};

}  // namespace

void AnswerBox::keyPressEvent(QKeyEvent* event) {
  // Enter has no line to break in a one-line box; everything else edits.
  if (!IsEnter(event)) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  event->accept();
  if (onEnter) onEnter();
}

void CommandButton::keyPressEvent(QKeyEvent* event) {
  if (!IsEnter(event)) {
    QPushButton::keyPressEvent(event);
    return;
  }
  event->accept();
  if (!event->isAutoRepeat()) click();
}

void ClientArea::SetNotice(bool shown) {
  notice_ = shown;
  // Painted now, not at the next pass of the event loop: the count that
  // follows runs without one.
  repaint(kNoticeRect);
}

void ClientArea::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ToQColor(kOlive));
  if (!notice_) return;
  painter.setFont(GameFont(24, true, true));
  const QString notice = QStringLiteral("判定中...");
  QRect box = painter.fontMetrics().boundingRect(notice);
  box.moveTopLeft(kNoticeAt);
  painter.fillRect(box.intersected(kNoticeRect), ToQColor(kOlive));
  painter.setPen(ToQColor(kLime));
  painter.setClipRect(kNoticeRect);
  if (NeedsDrawnBold(painter.font()))
    DrawBoldText(painter, kNoticeRect, Qt::AlignLeft | Qt::AlignTop, notice, ToQColor(kLime));
  else
    painter.drawText(kNoticeRect, Qt::AlignLeft | Qt::AlignTop, notice);
}

}  // namespace pelorin::ui
