// SPDX-License-Identifier: MIT
#pragma once
// What the game asks of its window. The engine never sees a widget: the main
// window implements these interfaces, and tests implement them with fakes that
// record every call.
//
// All texts are UTF-16. A "\r" in a caption or message starts a new line.

#include <stdexcept>
#include <string>

#include "engine/event_pump.h"
#include "engine/marks.h"
#include "engine/phase.h"
#include "engine/text_format.h"

namespace pelorin {

// A file the view could not load.
struct ViewLoadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The rich-text view. Positions and lengths count UTF-16 code units of the
// text ReadText() returns, with exactly one unit ('\n') per line break.
class RichTextView {
 public:
  virtual ~RichTextView() = default;

  // The whole text; every line break is one '\n'.
  virtual std::u16string ReadText() const = 0;
  // Format the empty selection at the caret: the format of the next text
  // inserted there (the welcome text's appended line). Sizes in points.
  virtual void SetSelectionColor(Rgb color) = 0;
  virtual void SetSelectionSize(int points) = 0;
  // The whole text replaced: split at CR LF, lone CR and lone LF (a final
  // break adds no empty line); each line followed by a break. Caret at the
  // end.
  virtual void SetText(const std::u16string& text) = 0;
  // The view's own font, used by plain text loaded afterwards.
  virtual void SetBaseSize(int points) = 0;
  virtual void SetBaseColor(Rgb color) = 0;
  virtual void SetBaseStyle(FontStyle style) = 0;
  // Replace the content by the file at path (bytes as the file system
  // gives them). Throws ViewLoadError when it cannot be read.
  virtual void LoadFile(const std::string& path) = 0;
  // When the text ends in a break: the line and a break at the end.
  virtual void AppendLine(const std::u16string& line) = 0;

  // A count's marks, in one edit laid out and painted once. The view ends
  // exactly as these steps, taken for each mark in order, leave it, where v
  // is the mark's position plus the units of the numbers inserted before it:
  //   place the caret at v (an empty selection there; does not scroll);
  //   make the selection cover marking.length units, scrolling it into sight;
  //   format the selection with occurrenceFormat;
  //   place the caret at 0, then at v;
  //   format the empty selection with numberFormat: the format the next text
  //   inserted at the caret takes, on top of what it would take anyway;
  //   insert the number's ASCII digits at the caret, with no undo step;
  //   place the caret at 0.
  // So the text gains each number before its occurrence, the caret ends at 0
  // with nothing selected, and the view stands where bringing each selection
  // into sight in turn took it. No marks: nothing changes.
  virtual void MarkOccurrences(const Marking& marking) = 0;
};

// The labels whose captions the game sets.
enum class Label {
  AskedChar,       // the character to count, in large type
  Verdict,         // the judgement's mark
  Notice,          // the game's state, or the correct count after a judge
  QuestionNumber,  // "第3問"
  Score,           // the current game's score
  FileName,        // the path of the question text shown
  HighScore,
  ReadingHint,  // the asked character's reading, or empty
};

enum class Answer { Yes, No, Cancel };

// What the game flow asks of the main window.
class GameView : public EventPump {
 public:
  // The window's view of the question text.
  virtual RichTextView& RichText() = 0;

  // What a phase shows: each command and label the row names takes the
  // row's state, the start button the row's caption; a cell AsLeft leaves
  // its control as it is.
  virtual void ShowPhase(const PhaseRow& row) = 0;

  // Captions. Setting the caption a label already shows does nothing.
  virtual void SetCaption(Label label, const std::u16string& caption) = 0;

  // The score label, hidden and shown in turn while it blinks.
  virtual void SetScoreShown(bool shown) = 0;
  virtual bool ScoreShown() const = 0;

  // The one-line answer box. Clearing a box that holds text runs
  // OnAnswerChanged before ClearAnswer returns; clearing an empty box runs
  // nothing.
  virtual std::u16string AnswerText() const = 0;
  virtual void ClearAnswer() = 0;
  virtual void FocusAnswer() = 0;

  // "判定中..." drawn on the window at once, and erased at once.
  virtual void ShowJudgingNotice() = 0;
  virtual void EraseJudgingNotice() = 0;

  // Modal boxes: they return when the player has closed them.
  virtual void Inform(const std::u16string& text) = 0;
  virtual Answer Confirm(const std::u16string& text, bool withCancel) = 0;
  // The error box for a failure no handler deals with.
  virtual void ShowError(const std::u16string& text) = 0;

  // The window's timer: it ticks every 100 ms from the window's creation
  // until stopped, running GameFlow::OnTimerTick.
  virtual void StartTimer() = 0;
  virtual void StopTimer() = 0;

  // Switches the input method off while the window itself has the focus.
  virtual void DisableWindowInputMethod() = 0;
  // A sentence for a screen reader alone: nothing on the screen changes.
  virtual void Announce(const std::u16string& sentence) { (void)sentence; }
};

}  // namespace pelorin
