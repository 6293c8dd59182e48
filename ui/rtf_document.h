// SPDX-License-Identifier: MIT
#pragma once
// An RTF document read by the engine's reader, put into a Qt text document
// with its own formats.
//
// Units: the text the document gains is exactly RtfVisibleText() of what was
// read, with one paragraph separator (one unit) per break: one block per
// paragraph, nothing else inserted. The view's positions therefore agree
// with the text it reads back.

#include <QTextCharFormat>
#include <string_view>

#include "engine/rtf_reader.h"

class QTextCursor;
class QTextDocument;

namespace pelorin::ui {

// base with the run's format: its face first (the base's faces after it, for
// characters the face lacks), its size in pixels at 96 dots per inch, its
// colour unless automatic, and its bold, italic, underline and strike-out.
QTextCharFormat RtfCharFormat(const RtfFormat& format, const QTextCharFormat& base);

// Inserts the document at the cursor: the first paragraph into the cursor's
// block (whose character format becomes the paragraph's), each further one
// into a new block. The cursor ends after the text.
void InsertRtf(QTextCursor& cursor, const RtfDocument& document, const QTextCharFormat& base);

// Replaces the whole content of target by the RTF document in bytes, as one
// edit block; the blocks take default block formats.
void FillDocumentFromRtf(QTextDocument* target, std::string_view bytes,
                         const QTextCharFormat& base);

}  // namespace pelorin::ui
