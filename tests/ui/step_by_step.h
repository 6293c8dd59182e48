// SPDX-License-Identifier: MIT
#pragma once
// The steps a count's marks stand for, each made at once with Qt's own
// cursor, as the view's operations were documented: placing the caret and
// replacing the selection keep the view where it is; setting the selection
// length scrolls the selection into sight; a format on an empty selection is
// the format of the next text inserted at the caret, until the caret moves.
// And what two documents are compared by.

#include <QList>
#include <QScrollBar>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <utility>

#include "engine/marks.h"
#include "ui/fonts.h"

namespace pelorin::testing {

class StepByStep {
 public:
  // Steps on a document no widget shows.
  explicit StepByStep(QTextDocument* document) : cursor_(document) {}
  // Steps shown in edit, each laid out and scrolled at once.
  explicit StepByStep(QTextEdit* edit) : edit_(edit), cursor_(edit->textCursor()) {}

  void SetCaret(int p) {
    p = std::clamp(p, 0, Length());
    if (!cursor_.hasSelection() && cursor_.position() == p) return;
    cursor_.setPosition(p);
    Show(true);
  }
  void SetSelectionLength(int n) {
    const int start = cursor_.selectionStart();
    cursor_.setPosition(start);
    cursor_.setPosition(std::clamp(start + n, 0, Length()), QTextCursor::KeepAnchor);
    Show(false);
  }
  void Format(const MarkFormat& mark) {
    QTextCharFormat f;
    f.setForeground(QColor(mark.color.r, mark.color.g, mark.color.b));
    f.setProperty(QTextFormat::FontPixelSize, ui::PointsToPixels(mark.points));
    f.setFontWeight(mark.style.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(mark.style.italic);
    f.setFontUnderline(mark.style.underline);
    f.setFontStrikeOut(mark.style.strikeOut);
    cursor_.mergeCharFormat(f);
  }
  void ReplaceSelection(const QString& text) {
    cursor_.insertText(text);
    Show(true);
  }

  // The steps of every mark in turn, each number shifting those after it.
  void Mark(const Marking& marking) {
    int inserted = 0;
    for (const pelorin::Mark& mark : marking.marks) {
      const int v = mark.position + inserted;
      SetCaret(v);
      SetSelectionLength(marking.length);
      Format(marking.occurrenceFormat);
      SetCaret(0);
      SetCaret(v);
      Format(marking.numberFormat);
      const QString number = QString::number(mark.number);
      ReplaceSelection(number);
      SetCaret(0);
      inserted += static_cast<int>(number.size());
    }
  }

  const QTextCursor& Cursor() const { return cursor_; }

 private:
  int Length() const { return cursor_.document()->characterCount() - 1; }
  void Show(bool keepScroll) {
    if (!edit_) return;
    const int v = edit_->verticalScrollBar()->value();
    edit_->setTextCursor(cursor_);
    if (keepScroll) edit_->verticalScrollBar()->setValue(v);
  }

  QTextEdit* edit_ = nullptr;
  QTextCursor cursor_;
};

// Every fragment of the document: its text and its format, each paragraph
// led by its own format.
inline QList<std::pair<QString, QTextCharFormat>> Fragments(const QTextDocument* doc) {
  QList<std::pair<QString, QTextCharFormat>> fragments;
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    fragments.append({QStringLiteral("¶"), b.charFormat()});
    for (auto it = b.begin(); !it.atEnd(); ++it)
      fragments.append({it.fragment().text(), it.fragment().charFormat()});
  }
  return fragments;
}

}  // namespace pelorin::testing
