// SPDX-License-Identifier: MIT
#pragma once
// A GameView that remembers what the game flow asked of it, for engine tests.
// Boxes answer from a script; the rich-text view keeps just enough of a text
// (one unit per character, one '\n' per break) for a count to run on it.

#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/decimal_text.h"
#include "engine/file_reader.h"
#include "engine/game_view.h"
#include "engine/text_codec.h"
#include "engine/text_helpers.h"

namespace pelorin::testing {

// The commands a phase enables or disables.
enum class Control { StartButton, DrawTextButton, PassButton, AnswerBox, HelpMenu };

class FakeGameView : public GameView, public RichTextView {
 public:
  // --- What the tests look at ---
  std::map<Label, std::u16string> captions;
  std::set<Label> shown{Label::Notice,   Label::QuestionNumber, Label::Score,
                        Label::FileName, Label::HighScore,      Label::ReadingHint};
  std::set<Control> enabled;
  std::u16string startCaption = u"スタート";
  std::u16string answer;
  bool answerFocused = false;
  bool timerRunning = true;
  bool noticeShown = false;
  bool windowInputMethodOff = false;
  bool closeAllowed = false;
  int pumps = 0;

  // Every sentence said to a screen reader alone, with the number of boxes
  // shown before it.
  std::vector<std::pair<std::size_t, std::u16string>> announcements;
  // Every box shown, in order, as "info: ...", "confirm: ..." or "error: ...".
  std::vector<std::u16string> boxes;
  // Answers for the confirmation boxes, in order; Cancel when none is left.
  std::deque<Answer> confirmAnswers;
  // Runs when an information box opens (a test can act "while it is shown").
  std::function<void(const std::u16string&)> onInform;
  // Runs on every pump of pending events.
  std::function<void()> onPump;
  // Runs as a phase is about to be shown.
  std::function<void()> beforePhase;
  // Runs when the view's text is read (the count reads it once, at its start).
  std::function<void()> onReadText;

  // The view.
  std::u16string viewText;
  std::string loadedPath;
  std::vector<std::string> failingPaths;  // LoadFile throws ViewLoadError for these
  std::exception_ptr loadFailure;         // when set, LoadFile throws it
  int baseSize = 0;
  Rgb baseColor;
  FontStyle baseStyle;

  // The answer box's change event, as the window runs it.
  std::function<void()> onAnswerChange;

  FileReader* files = nullptr;  // LoadFile reads through it when set

  // --- GameView ---
  RichTextView& RichText() override { return *this; }
  void SetCaption(Label label, const std::u16string& caption) override {
    captions[label] = caption;
  }
  void ShowPhase(const PhaseRow& row) override {
    if (beforePhase) beforePhase();
    Apply(enabled, Control::StartButton, row.startButton);
    startCaption = row.startCaption;
    Apply(enabled, Control::DrawTextButton, row.drawTextButton);
    Apply(enabled, Control::PassButton, row.passButton);
    Apply(enabled, Control::AnswerBox, row.answerBox);
    Apply(enabled, Control::HelpMenu, row.helpMenu);
    Apply(shown, Label::AskedChar, row.askedCharLabel);
    Apply(shown, Label::Verdict, row.verdictLabel);
    Apply(shown, Label::Notice, row.noticeLabel);
  }
  void SetScoreShown(bool on) override { Apply(shown, Label::Score, on ? Shows::On : Shows::Off); }
  bool ScoreShown() const override { return IsVisible(Label::Score); }
  bool IsEnabled(Control control) const { return enabled.count(control) != 0; }
  bool IsVisible(Label label) const { return shown.count(label) != 0; }
  std::u16string Caption(Label label) const {
    auto it = captions.find(label);
    return it == captions.end() ? std::u16string() : it->second;
  }

  std::u16string AnswerText() const override { return answer; }
  void ClearAnswer() override {
    if (answer.empty()) return;
    answer.clear();
    if (onAnswerChange) onAnswerChange();
  }
  void FocusAnswer() override { answerFocused = true; }
  // The player types: the text changes and the change event runs.
  void Type(const std::u16string& text) {
    answer = text;
    if (onAnswerChange) onAnswerChange();
  }

  void ShowJudgingNotice() override { noticeShown = true; }
  void EraseJudgingNotice() override { noticeShown = false; }

  void Inform(const std::u16string& text) override {
    boxes.push_back(u"info: " + text);
    if (onInform) onInform(text);
  }
  Answer Confirm(const std::u16string& text, bool withCancel) override {
    boxes.push_back(u"confirm: " + text + (withCancel ? u" [cancel]" : u""));
    if (confirmAnswers.empty()) return Answer::Cancel;
    const Answer a = confirmAnswers.front();
    confirmAnswers.pop_front();
    return a;
  }
  void ShowError(const std::u16string& text) override { boxes.push_back(u"error: " + text); }

  void StartTimer() override { timerRunning = true; }
  void StopTimer() override { timerRunning = false; }
  void DisableWindowInputMethod() override { windowInputMethodOff = true; }
  void Announce(const std::u16string& sentence) override {
    announcements.emplace_back(boxes.size(), sentence);
  }
  void ProcessPendingEvents() override {
    ++pumps;
    if (onPump) onPump();
  }
  bool CloseAllowed() const override { return closeAllowed; }

  // --- RichTextView: a plain model, formats not kept ---
  std::u16string ReadText() const override {
    if (onReadText) onReadText();
    return viewText;
  }
  void SetSelectionColor(Rgb) override {}
  void SetSelectionSize(int) override {}
  // The numbers go in before their occurrences; formats are not kept.
  void MarkOccurrences(const Marking& marking) override {
    std::size_t inserted = 0;
    for (const Mark& mark : marking.marks) {
      const std::u16string number = DecimalText(mark.number);
      viewText.insert(static_cast<std::size_t>(mark.position) + inserted, number);
      inserted += number.size();
    }
  }
  void SetText(const std::u16string& text) override {
    viewText.clear();
    ForEachLine(std::u16string_view(text),
                [&](std::u16string_view line) { viewText.append(line).push_back(u'\n'); });
  }
  void SetBaseSize(int points) override { baseSize = points; }
  void SetBaseColor(Rgb color) override { baseColor = color; }
  void SetBaseStyle(FontStyle style) override { baseStyle = style; }
  void LoadFile(const std::string& path) override {
    loadedPath = path;
    if (loadFailure) std::rethrow_exception(loadFailure);
    for (const auto& failing : failingPaths)
      if (failing == path) throw ViewLoadError("cannot load " + path);
    if (files) {
      try {
        SetText(DecodeText(JoinedText(files->ReadWholeFile(path))));
      } catch (const FileReadError& e) {
        throw ViewLoadError(e.what());
      }
    }
  }
  void AppendLine(const std::u16string& line) override { viewText += line + u'\n'; }

  template <typename Id>
  static void Apply(std::set<Id>& on, Id id, Shows shows) {
    if (shows == Shows::On) on.insert(id);
    if (shows == Shows::Off) on.erase(id);
  }

  // Whether any box shown so far reads exactly text (with its kind prefix).
  bool Showed(const std::u16string& box) const {
    for (const auto& b : boxes)
      if (b == box) return true;
    return false;
  }
};

}  // namespace pelorin::testing
