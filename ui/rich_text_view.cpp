#include "ui/rich_text_view.h"

#include <QTextEdit>

#include "engine/text_codec.h"

namespace pelorin::ui {

QtRichTextView::QtRichTextView(QTextEdit* edit, FileReader& files) : edit_(edit), files_(files) {
  edit_->setReadOnly(true);
}

std::u16string QtRichTextView::ReadText() const { return edit_->toPlainText().toStdU16String(); }
void QtRichTextView::SetCaret(int) {}
void QtRichTextView::SetSelectionLength(int) {}
void QtRichTextView::SetSelectionColor(Rgb) {}
void QtRichTextView::SetSelectionSize(int) {}
void QtRichTextView::SetSelectionStyle(FontStyle) {}
void QtRichTextView::ReplaceSelection(const std::u16string&) {}
void QtRichTextView::SetText(const std::u16string& text) {
  edit_->setPlainText(QString::fromStdU16String(text).replace(QChar(u'\r'), QChar(u'\n')));
}
void QtRichTextView::SetBaseSize(int) {}
void QtRichTextView::SetBaseColor(Rgb) {}
void QtRichTextView::SetBaseStyle(FontStyle) {}
void QtRichTextView::LoadFile(const std::string& path) {
  try {
    edit_->setPlainText(QString::fromStdU16String(DecodeText(JoinedText(files_.ReadWholeFile(path)))));
  } catch (const FileReadError& e) {
    throw ViewLoadError(e.what());
  }
}
void QtRichTextView::AppendLine(const std::u16string& line) {
  edit_->append(QString::fromStdU16String(line));
}
void QtRichTextView::BeginEdit() {}
void QtRichTextView::EndEdit() {}

}  // namespace pelorin::ui
