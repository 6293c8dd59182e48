// SPDX-License-Identifier: MIT
#include "ui/last_mark_scroll.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextLayout>
#include <algorithm>
#include <optional>

namespace pelorin::ui {

namespace {

// A laid-out line of a document and the paragraph it belongs to.
struct PlacedLine {
  QTextBlock block;
  QTextLine line;
  int Start() const { return block.position() + line.textStart(); }
  int End() const { return Start() + line.textLength(); }
};

// The line `away` lines after the one holding position at (before it when
// negative), within at's paragraph.
PlacedLine LineNear(const QTextDocument& document, int at, int away) {
  const QTextBlock block = document.findBlock(at);
  document.documentLayout()->blockBoundingRect(block);  // lays it out
  const QTextLayout* layout = block.layout();
  if (layout->lineCount() == 0) return {block, QTextLine()};
  const int number = layout->lineForTextPosition(at - block.position()).lineNumber() + away;
  return {block, layout->lineAt(std::clamp(number, 0, layout->lineCount() - 1))};
}

// The top of a laid-out line in its document.
qreal TopOf(const QTextDocument& document, const PlacedLine& placed) {
  return document.documentLayout()->blockBoundingRect(placed.block).top() + placed.line.y();
}

// scratch emptied and set up to lay text out as document does.
void LayOutAlike(QTextDocument& scratch, const QTextDocument& document) {
  scratch.clear();
  scratch.setDefaultFont(document.defaultFont());
  scratch.setDefaultTextOption(document.defaultTextOption());
  scratch.setDocumentMargin(document.documentMargin());
  scratch.setUseDesignMetrics(document.useDesignMetrics());
  scratch.setPageSize(document.pageSize());
}

// Copies document's units [first.Start(), to) into the empty document of
// w, the first paragraph in its own formats (without its first line's
// indent when first is not its first line): a fragment that starts a
// paragraph brings no format for it.
void CopyLines(QTextCursor& w, QTextDocument& document, const PlacedLine& first, int to) {
  QTextCursor source(&document);
  source.setPosition(first.Start());
  source.setPosition(to, QTextCursor::KeepAnchor);
  w.insertFragment(QTextDocumentFragment(source));
  QTextBlockFormat blockFormat = first.block.blockFormat();
  if (first.line.lineNumber() > 0) blockFormat.setTextIndent(0);
  w.setPosition(0);
  w.setBlockFormat(blockFormat);
  w.setBlockCharFormat(first.block.charFormat());
}

// The last mark undone in a copy of the marked text that starts at unit
// from: its occurrence in the formats it had, its number gone.
void UndoLastMark(QTextCursor& w, const WrittenMark& last, int from) {
  for (std::size_t k = 0; k < last.occurrenceBefore.size(); ++k) {
    const int at = last.occurrenceAt - from + static_cast<int>(k);
    w.setPosition(at);
    w.setPosition(at + 1, QTextCursor::KeepAnchor);
    w.setCharFormat(last.occurrenceBefore[k]);
  }
  w.setPosition(last.numberAt - from);
  w.setPosition(last.numberAt - from + last.numberLength, QTextCursor::KeepAnchor);
  w.removeSelectedText();
}

// Where the caret at the end of the last occurrence stood before the last
// mark, in document's content coordinates. Qt lays out a paragraph as a
// whole, and laying the last one out again as it stood would double the
// cost of a count in a text of one long paragraph: only its lines around
// the last mark are laid out again, in scratch, from two lines before the
// mark (a word the number pushed down starts one line earlier without it)
// to two lines after the occurrence.
std::optional<QRect> CaretBeforeLastMark(QTextDocument& document, const WrittenMark& last,
                                         QTextDocument& scratch) {
  const int changed = std::min(last.numberAt, last.occurrenceAt);
  const int changedEnd = std::max(last.numberAt + last.numberLength, last.OccurrenceEnd());
  const PlacedLine first = LineNear(document, changed, -2);
  const PlacedLine end = LineNear(document, changedEnd, 2);
  if (!first.line.isValid() || !end.line.isValid()) return std::nullopt;
  LayOutAlike(scratch, document);
  QTextCursor w(&scratch);
  w.beginEditBlock();  // laid out once, when it is measured
  CopyLines(w, document, first, end.End());
  // Where the steps had the selection end; it follows the number's removal.
  QTextCursor caret(&scratch);
  caret.setPosition(last.OccurrenceEnd() - first.Start());
  UndoLastMark(w, last, first.Start());
  w.endEditBlock();
  const PlacedLine measured = LineNear(scratch, caret.position(), 0);
  if (!measured.line.isValid()) return std::nullopt;
  const PlacedLine copiedFirst{scratch.begin(), scratch.begin().layout()->lineAt(0)};
  const qreal top = TopOf(document, first) + TopOf(scratch, measured) - TopOf(scratch, copiedFirst);
  return QRectF(0, top, 1, measured.line.height()).toRect();
}

// Where the view stands once QTextEdit has brought a caret below its top
// into sight, from the scroll bar's value and the viewport's height.
int BroughtIntoSight(int value, const QRect& caret, int height) {
  return std::max(value, caret.y() + caret.height() - height);
}

}  // namespace

void ScrollToLastMark(QTextEdit& edit, int scrolledToFirst, const WrittenMark& last,
                      QTextDocument& scratch) {
  // Lays the document out and fits the scroll bars to it. Where the caret
  // cannot be measured as it stood, the view stays where this brought it.
  QTextCursor end(edit.document());
  end.setPosition(last.OccurrenceEnd());
  edit.setTextCursor(end);
  const std::optional<QRect> caret = CaretBeforeLastMark(*edit.document(), last, scratch);
  if (!caret) return;
  const int height = edit.viewport()->height();
  edit.verticalScrollBar()->setValue(BroughtIntoSight(scrolledToFirst, *caret, height));
}

}  // namespace pelorin::ui
