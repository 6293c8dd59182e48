// SPDX-License-Identifier: MIT
#pragma once
// A count's marks written into a plain QTextDocument, in one edit block.
//
// The document ends exactly as these steps, taken on it with a QTextCursor
// for each mark in turn, leave it, where v is the mark's position plus the
// units of the numbers inserted before it:
//   select the marking.length units from v and merge occurrenceFormat into
//   them (line breaks among them included);
//   take the format a cursor at v gives the text inserted there, merge
//   numberFormat into it, and insert the number's ASCII digits at v.
// Positions count UTF-16 code units of the document's raw text, one unit per
// line break; they are clamped to the text, and marks stand in text order,
// each occurrence after the end of the one before, marking.length >= 1.
//
// Only the paragraphs' stretches that change are written again, each
// paragraph's in one pass, and the lines Qt laid out for the paragraphs the
// marks touch are dropped first: writing many marks costs time in
// proportion to the text they touch, not to the marks times its lines.

#include <QTextCharFormat>
#include <optional>
#include <vector>

#include "engine/marks.h"

class QTextDocument;

namespace pelorin::ui {

// The count's last mark as the marked document holds it.
struct WrittenMark {
  int numberAt = 0;      // the first unit of its number
  int numberLength = 0;  // the number's digits
  int occurrenceAt = 0;  // the first unit of its occurrence
  // Each unit of the occurrence in the format it had before the mark: the
  // units are the same, only their formats changed.
  std::vector<QTextCharFormat> occurrenceBefore;
  int OccurrenceEnd() const { return occurrenceAt + static_cast<int>(occurrenceBefore.size()); }
};

// Writes marking's marks into document. Returns its last mark, or nothing
// (and leaves document untouched) when marking has no marks.
std::optional<WrittenMark> WriteMarks(QTextDocument& document, const Marking& marking);

// Drops the lines laid out for the paragraphs holding units from..to: a
// paragraph changed afterwards is laid out afresh anyway, and Qt walks
// every old line of a paragraph on each change to it.
void ForgetLaidOutLines(QTextDocument& document, int from, int to);

}  // namespace pelorin::ui
