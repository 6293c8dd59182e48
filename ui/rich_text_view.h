// SPDX-License-Identifier: MIT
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
// widget shows the selection only while it has the keyboard focus. The
// player moves the caret with the keys of a read-only document (arrows,
// Home/End, Ctrl+Home/End, Page Up/Down, with Shift to select); where the
// player left it, it stays when the focus goes and comes back. Typing
// changes nothing, and neither does an input method's composition or commit.
//
// A count's marks are written inside one edit block (document_marks.h), so
// the document is laid out, scrolled (last_mark_scroll.h) and painted once,
// and ends as the steps the marks stand for, made one by one, leave it: the
// same text and formats, the caret at 0, and the view where bringing each
// selection into sight in turn took it.
//
// Line wrapping: lines break at the line-breaking opportunities of Unicode,
// which keeps Japanese text wrapping as it should. A text that holds a run of
// more than kLongestWordWrappedRun units without any such opportunity wraps
// anywhere instead, as a whole: Qt's line layout would otherwise rescan the
// rest of such a run, with all its format runs, for every line it fills.

#include <QTextCharFormat>
#include <QTextCursor>
#include <functional>
#include <memory>

#include "engine/file_reader.h"
#include "engine/game_view.h"

class QObject;
class QTextDocument;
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
  void SetSelectionColor(Rgb color) override;
  void SetSelectionSize(int points) override;
  void SetText(const std::u16string& text) override;
  void SetBaseSize(int points) override;
  void SetBaseColor(Rgb color) override;
  void SetBaseStyle(FontStyle style) override;
  void LoadFile(const std::string& path) override;
  void AppendLine(const std::u16string& line) override;
  void MarkOccurrences(const Marking& marking) override;

  // The view's own caret and selection (the widget's may differ while it has
  // no focus).
  int SelectionStart() const;
  int SelectionEnd() const;

 private:
  int Length() const;
  int Clamp(int p) const;
  // A cursor on the document selecting [from, to).
  QTextCursor Selection(int from, int to) const;
  // The new content, lines already joined with '\n'.
  // content: the new text (it decides the wrap mode); insert, when given,
  // writes it with its own formats instead of the base format.
  void ReplaceContent(const QString& content, bool caretAtEnd,
                      const std::function<void(QTextCursor&)>& insert = {});
  // Gives the widget the view's cursor (its selection only while focused);
  // with keepScroll, the view does not move.
  void ShowCursor(const QTextCursor& cursor, bool keepScroll);
  // Where the player moved the widget's caret since ShowCursor, it becomes
  // the view's caret and selection.
  void TakePlayersCaret();

  QTextEdit* edit_;
  FileReader& files_;
  QTextCursor cursor_;
  // The format of plain text; see Base().
  QTextCharFormat& Base();
  QTextCharFormat base_;
  bool baseReady_ = false;
  std::unique_ptr<QTextDocument> lines_;  // where the scroll after a count lays out

  int shownPosition_ = 0;  // the widget's caret as ShowCursor left it
  int shownAnchor_ = 0;
  std::unique_ptr<QObject> focusWatcher_;
};

}  // namespace pelorin::ui
