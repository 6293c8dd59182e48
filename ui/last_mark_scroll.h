// SPDX-License-Identifier: MIT
#pragma once
// Where a text edit stands after a count's marks, as if each mark's
// selection had been brought into sight in turn while the marks were made
// one by one.

#include "ui/document_marks.h"

class QTextDocument;
class QTextEdit;

namespace pelorin::ui {

// edit shows a document WriteMarks has just marked; scrolledToFirst is
// where bringing the first occurrence's selection into sight took its
// vertical scroll bar before any mark; last is WriteMarks' result. From the
// first occurrence on, each selection only moves the view down to bring
// itself into sight, so the view ends where the last one takes it: the
// caret at the end of the last occurrence, measured as its lines stood
// before the last mark changed them, brought into sight from
// scrolledToFirst as QTextEdit brings a caret into sight. The edit's caret
// is left at that end (the caller places its own afterwards); the document
// is laid out and the scroll bars fitted to it. scratch is any document,
// cleared and used to lay out those lines.
void ScrollToLastMark(QTextEdit& edit, int scrolledToFirst, const WrittenMark& last,
                      QTextDocument& scratch);

}  // namespace pelorin::ui
