#pragma once
// The rich-text view RichEdit1: a QTextEdit that the player can only read,
// and the view operations the game asks of it.
//
// Units: positions and lengths count the UTF-16 code units of ReadText(),
// one unit ('\n') per line break; ReadText() is the document's own text with
// no conversion (U+00A0 and U+2028 stay as they are).
//
// Sizes given in points are taken at 96 dots per inch, like the window's
// pixel heights, so the view keeps its proportions on any screen. Plain text
// shows in the game's face; a file holding an RTF document shows with its
// own faces and formats, and only its visible text is the view's text.
//
// The view's caret and selection belong to the view, not to the widget: the
// widget shows the selection only while it has the keyboard focus.
//
// Between BeginEdit and EndEdit the edits work on a plain copy of the text
// and its formats; EndEdit writes the changed stretch back through one text
// cursor inside one edit block, so the document is laid out, scrolled and
// painted once, and ends exactly as the same edits made one by one leave it.
// (Edits that add or remove line breaks, or change a break's format, are
// written to the document at once instead, still inside the edit block.)
// The scroll at EndEdit is the one the same edits made one by one reach: from
// the position before the batch, the selection of a SetSelectionLength made
// before anything changed is brought into sight as the document then was, and
// the selection of the last one as the document ends up. (One by one, that
// last selection is measured before its own later formats change the line it
// stands on; where those enlarge a line, the batch shows the few more pixels
// of it.)
//
// Line wrapping: lines break at the line-breaking opportunities of Unicode,
// which keeps Japanese text wrapping as it should. A text that holds a run of
// more than kLongestWordWrappedRun units without any such opportunity wraps
// anywhere instead, as a whole: Qt's line layout would otherwise rescan the
// rest of such a run, with all its format runs, for every line it fills.

#include <QTextCharFormat>
#include <QTextCursor>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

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
  int SelectionStart() const;
  int SelectionEnd() const;

 private:
  struct BatchText;
  using Span = std::pair<int, int>;  // anchor, position

  bool InCopy() const { return batchDepth_ > 0 && !batchDirect_; }
  int Length() const;
  int Clamp(int p) const;
  // The copy's caret and selection as a cursor on the document.
  QTextCursor CursorAt(Span span) const;
  // A format setting, made once for each kind and value.
  int Modifier(std::uint64_t key, const std::function<void(QTextCharFormat&)>& make);
  void MergeFormat(int modifierId);
  void MergeFormatInCopy(int modifierId);
  void ReplaceInCopy(const QString& text);
  // Leaves the copy: writes it back and goes on with the document itself,
  // still inside the edit block.
  void WorkOnDocument();
  // Applies the format settings held back in a batch.
  void FlushFormat();
  void ForgetLines(int from, int to);
  // The new content, lines already joined with '\n'.
  // content: the new text (it decides the wrap mode); insert, when given,
  // writes it with its own formats instead of the base format.
  void ReplaceContent(const QString& content, bool caretAtEnd,
                      const std::function<void(QTextCursor&)>& insert = {});
  // Gives the widget the view's cursor (its selection only while focused);
  // with keepScroll, the view does not move.
  void ShowCursor(const QTextCursor& cursor, bool keepScroll);

  QTextEdit* edit_;
  FileReader& files_;
  QTextCursor cursor_;
  QTextCharFormat base_;
  std::vector<QTextCharFormat> modifiers_;  // every format setting seen
  std::map<std::uint64_t, int> modifierIds_;

  int batchDepth_ = 0;
  bool batchTouched_ = false;
  bool batchChanged_ = false;
  bool batchDirect_ = false;
  // Working on the document: the selection to bring into sight at EndEdit,
  // and format settings in a row, applied as one.
  std::optional<QTextCursor> batchScrollTarget_;
  QTextCharFormat deferredFormat_;
  bool hasDeferredFormat_ = false;
  // Working on the copy: its caret, its scroll target, and the format a text
  // inserted at the caret takes while the caret has not moved.
  std::unique_ptr<BatchText> copy_;
  Span span_{0, 0};
  std::optional<Span> spanScrollTarget_;
  int pendingFormat_ = -1;
  std::optional<QTextCharFormat> startFormat_;

  std::unique_ptr<QObject> focusWatcher_;
};

}  // namespace pelorin::ui
