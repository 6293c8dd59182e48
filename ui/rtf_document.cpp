// SPDX-License-Identifier: MIT
#include "ui/rtf_document.h"

#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

#include "ui/qt_formats.h"

namespace pelorin::ui {

QTextCharFormat RtfCharFormat(const RtfFormat& format, const QTextCharFormat& base) {
  QTextCharFormat f = base;
  if (!format.face.empty()) {
    QStringList faces = base.fontFamilies().toStringList();
    faces.prepend(QString::fromStdU16String(format.face));
    f.setFontFamilies(faces);
  }
  SetPointSize(f, format.halfPoints / 2.0);
  if (format.color) f.setForeground(ToQColor(*format.color));
  SetFontStyle(f, format.style);
  return f;
}

void InsertRtf(QTextCursor& cursor, const RtfDocument& document, const QTextCharFormat& base) {
  bool first = true;
  for (const RtfParagraph& paragraph : document.paragraphs) {
    // An empty line keeps the height of the format it was written in.
    const QTextCharFormat blockFormat = RtfCharFormat(
        paragraph.runs.empty() ? paragraph.breakFormat : paragraph.runs.front().format, base);
    if (first)
      cursor.setBlockCharFormat(blockFormat);
    else
      cursor.insertBlock(QTextBlockFormat(), blockFormat);
    first = false;
    // The reader's runs hold no character that Qt would turn into a block
    // or frame boundary, so each insert adds exactly its own units.
    for (const RtfRun& run : paragraph.runs)
      cursor.insertText(QString::fromStdU16String(run.text), RtfCharFormat(run.format, base));
  }
}

void FillDocumentFromRtf(QTextDocument* target, std::string_view bytes,
                         const QTextCharFormat& base) {
  const RtfDocument document = ReadRtf(bytes);
  QTextCursor cursor(target);
  cursor.beginEditBlock();
  cursor.select(QTextCursor::Document);
  cursor.removeSelectedText();
  cursor.setBlockFormat(QTextBlockFormat());
  InsertRtf(cursor, document, base);
  cursor.endEditBlock();
}

}  // namespace pelorin::ui
