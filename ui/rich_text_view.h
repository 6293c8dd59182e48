#pragma once
// The rich-text view RichEdit1: a QTextEdit that the player can only read,
// and the view operations the game asks of it.

#include <QTextCursor>

#include "engine/file_reader.h"
#include "engine/game_view.h"

class QTextEdit;

namespace pelorin::ui {

class QtRichTextView final : public RichTextView {
 public:
  // edit: the widget, already placed and coloured; files: what loads files.
  QtRichTextView(QTextEdit* edit, FileReader& files);

  std::u16string ReadText() const override;
  void SetCaret(int p) override;
  void SetSelectionLength(int n) override;
  void SetSelectionColor(Rgb color) override;
  void SetSelectionSize(int points) override;
  void SetSelectionStyle(FontStyle style) override;
  void ReplaceSelection(const std::u16string& text) override;
  void SetText(const std::u16string& text) override;
  void SetBaseSize(int points) override;
  void SetBaseColor(Rgb color) override;
  void SetBaseStyle(FontStyle style) override;
  void LoadFile(const std::string& path) override;
  void AppendLine(const std::u16string& line) override;
  void BeginEdit() override;
  void EndEdit() override;

 private:
  QTextEdit* edit_;
  FileReader& files_;
};

}  // namespace pelorin::ui
