// SPDX-License-Identifier: MIT
#pragma once
// What a screen reader hears of the game screen beyond what each widget
// tells it by itself:
// - each label is named by its purpose and what it shows ("スコア：120"),
//   the verdict mark as a word; the answer box by the asked character and
//   its hint ("答え：かぞえる文字「て」ひらがな");
// - a status line after the pass button in the tab order reads the question
//   number, the score and the high score as one line;
// - said as the game goes, each once: a notice outside a judge as it
//   appears (the search, then ready); each question, once the handler that
//   poses it is over ("第3問。かぞえる文字「て」ひらがな"); a judge's verdict,
//   correct count and score together when its notice is erased; a pass with
//   the unchanged score.

#include <QString>
#include <QStringList>

#include "engine/game_view.h"
#include "ui/window_layout.h"

class QObject;

namespace pelorin::ui {

class Announcer;
class StatusLine;

class Narrator {
 public:
  // controls: the window's, alive as long as the narrator.
  explicit Narrator(const Controls& controls);

  StatusLine* Status() const { return status_; }

  // After the label's caption has changed.
  void CaptionChanged(Label label);
  // The asked character's label has just been shown.
  void AskedCharAppeared();
  void JudgeStarted() { judging_ = true; }
  void JudgeEnded();
  void Passed();
  // A sentence said as it is, at once.
  void Say(const QString& sentence);

 private:
  void NameLabel(Label label);
  void NameAnswerBox();
  void UpdateStatus();
  void SayQuestion();
  void Speak(const QStringList& sentences);
  // What the label shows, on one line.
  QString Shown(Label label) const;
  QString AskedCharSentence() const;

  const Controls& controls_;
  Announcer* announcer_;
  StatusLine* status_;
  bool questionPending_ = false;  // SayQuestion is queued
  bool judging_ = false;          // between the judging notice and its erase
};

}  // namespace pelorin::ui
