#pragma once
// The rich-text view RichEdit1: a QTextEdit that the player can only read,
// and the view operations the game asks of it.
//
// Units: positions and lengths count the UTF-16 code units of ReadText(),
// one unit ('\n') per line break; ReadText() is the document's own text with
// no conversion (U+00A0 and U+2028 stay as they are).
//
// Sizes given in points are taken at 96 dots per inch, like the window's
// pixel heights, so the view keeps its proportions on any screen; the face is
// always the game's face.
//
// The view's caret and selection belong to the view, not to the widget: the
// widget shows the selection only while it has the keyboard focus.
//
// Between BeginEdit and EndEdit every edit goes through one text cursor inside
// one edit block: the document is laid out, scrolled and painted once, at
// EndEdit. The scroll then is the one the same edits made one by one reach:
// from the position before the batch, the selection of the first
// SetSelectionLength is brought into sight as the document was at that moment,
// and the selection of the last one as the document ends up (one by one, that
// last selection is measured before its own formats change the line it
// stands on, so a line that grows in those last steps may show a few more
// pixels here).
//
// Line wrapping: lines break at the line-breaking opportunities of Unicode,
// which keeps Japanese text wrapping as it should. A text that holds a run of
// more than kLongestWordWrappedRun units without any such opportunity wraps
// anywhere instead, as a whole: Qt's line layout would otherwise rescan the
// rest of such a run, with all its format runs, for every line it fills.

#include <QTextCharFormat>
#include <QTextCursor>
#include <memory>
#include <optional>

#include "engine/file_reader.h"
#include "engine/game_view.h"

class QObject;
class QTextEdit;

namespace pelorin::ui {

class QtRichTextView final : public RichTextView {
 public:
  static constexpr int kLongestWordWrappedRun = 200;

  // edit: the widget, already placed and coloured, with the base font set
  // (its font and text colour become the base font); files: what loads files.
  QtRichTextView(QTextEdit* edit, FileReader& files);
  ~QtRichTextView() override;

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

  // The view's own caret and selection (the widget's may differ while it has
  // no focus).
  int SelectionStart() const { return cursor_.selectionStart(); }
  int SelectionEnd() const { return cursor_.selectionEnd(); }

 private:
  int Length() const;
  int Clamp(int p) const;
  void Touch();
  void MergeFormat(const QTextCharFormat& modifier);
  // The new content, lines already joined with '\n'.
  void ReplaceContent(const QString& content, bool caretAtEnd);
  // Gives the widget the view's cursor (its selection only while focused);
  // with keepScroll, the view does not move.
  void ShowCursor(const QTextCursor& cursor, bool keepScroll);

  QTextEdit* edit_;
  FileReader& files_;
  QTextCursor cursor_;
  QTextCharFormat base_;
  int batchDepth_ = 0;
  bool batchTouched_ = false;
  bool batchChanged_ = false;
  std::optional<QTextCursor> batchScrollTarget_;
  std::unique_ptr<QObject> focusWatcher_;
};

}  // namespace pelorin::ui
