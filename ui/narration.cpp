// SPDX-License-Identifier: MIT
#include "ui/narration.h"

#include <QMetaObject>

#include "ui/game_widgets.h"
#include "ui/screen_reader.h"

namespace pelorin::ui {
namespace {

const QString kJoin = QStringLiteral("。");

}  // namespace

Narrator::Narrator(const Controls& controls)
    : controls_(controls),
      announcer_(new Announcer(controls.client)),
      status_(new StatusLine(controls.client)) {
  // What a sighted player sees at a glance, a listener reaches with Tab
  // after the buttons, as one line that takes no room and draws nothing.
  status_->setAccessibleDescription(QStringLiteral("問題番号、スコア、ハイスコア"));
  QWidget::setTabOrder(controls.ButtonOf(&PhaseRow::passButton), status_);
  for (const LabelRow& row : kLabels)
    if (row.id) NameLabel(*row.id);
  for (std::size_t i = 0; i < kLabels.size(); ++i)
    if (!kLabels[i].id) controls.labels[i]->setAccessibleName(controls.labels[i]->text());
  UpdateStatus();
}

QString Narrator::Shown(Label label) const {
  QString shown = controls_.LabelOf(label)->text();
  shown.replace(QChar(u'\n'), QChar(u' '));
  return shown.trimmed();
}

void Narrator::CaptionChanged(Label label) {
  NameLabel(label);
  if (label == Label::AskedChar || label == Label::ReadingHint) NameAnswerBox();
  if (label == Label::QuestionNumber || label == Label::Score || label == Label::HighScore)
    UpdateStatus();
  // A notice outside a judge is the game's state (the search, then ready):
  // said as it appears. The judge's correct count goes with its verdict.
  if (label != Label::Notice || judging_) return;
  const QString notice = Shown(Label::Notice);
  if (!notice.isEmpty()) Say(notice);
}

// Follows the caption, so the name always says what the label shows.
void Narrator::NameLabel(Label label) {
  const LabelRow& row = LabelRowOf(label);
  QString shown = Shown(label);
  if (label == Label::Verdict) shown = SpokenVerdict(shown);
  const QString purpose = QString::fromUtf16(row.purpose);
  controls_.LabelOf(label)->setAccessibleName(
      shown.isEmpty() ? purpose : purpose + QStringLiteral("：") + shown);
}

QString Narrator::AskedCharSentence() const {
  return QStringLiteral("%1「%2」%3")
      .arg(QString::fromUtf16(LabelRowOf(Label::AskedChar).purpose), Shown(Label::AskedChar),
           Shown(Label::ReadingHint));
}

void Narrator::NameAnswerBox() {
  QString name = QStringLiteral("答え");
  if (!Shown(Label::AskedChar).isEmpty()) name += QStringLiteral("：") + AskedCharSentence();
  controls_.answerBox->setAccessibleName(name);
}

void Narrator::UpdateStatus() {
  const QStringList parts{Shown(Label::QuestionNumber),
                          controls_.LabelOf(Label::Score)->accessibleName(),
                          controls_.LabelOf(Label::HighScore)->accessibleName()};
  status_->SetLine(parts.join(kJoin));
}

void Narrator::AskedCharAppeared() {
  if (questionPending_) return;
  questionPending_ = true;
  // Said once the handler that shows the character is over: the question
  // number is set after it, and the focus has moved into the answer box by
  // then, so what the reader says of the focus does not follow the question.
  QMetaObject::invokeMethod(
      announcer_, [this] { SayQuestion(); }, Qt::QueuedConnection);
}

void Narrator::SayQuestion() {
  questionPending_ = false;
  if (controls_.LabelOf(Label::AskedChar)->isHidden() || Shown(Label::AskedChar).isEmpty()) return;
  Speak({Shown(Label::QuestionNumber), AskedCharSentence()});
}

// The erase ends the judge: the verdict, the correct count and the score are
// all shown by now, and said once, together.
void Narrator::JudgeEnded() {
  judging_ = false;
  QLabel* verdict = controls_.LabelOf(Label::Verdict);
  QStringList sentences{verdict->accessibleName() + QStringLiteral("、") +
                        VerdictMeaning(verdict->text())};
  if (!controls_.LabelOf(Label::Notice)->isHidden()) sentences << Shown(Label::Notice);
  sentences << controls_.LabelOf(Label::Score)->accessibleName();
  Speak(sentences);
}

void Narrator::Passed() {
  Speak({QStringLiteral("パスしました"), controls_.LabelOf(Label::Score)->accessibleName()});
}

void Narrator::Say(const QString& sentence) { announcer_->Say(sentence); }

void Narrator::Speak(const QStringList& sentences) { Say(sentences.join(kJoin)); }

}  // namespace pelorin::ui
