#pragma once
// The main window: it builds the controls, shows what the game flow asks
// through GameView, and passes every widget event on to the flow's handler
// for it. Each control carries a fixed object name, by which tests, the
// accessibility tree and the end-to-end scripts find it.

#include <QElapsedTimer>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <functional>
#include <memory>
#include <vector>

#include "engine/game_flow.h"
#include "engine/game_view.h"
#include "ui/document_opener.h"
#include "ui/rich_text_view.h"

class QLabel;
class QMenu;
class QStyle;
class QTextEdit;
class QTimer;

namespace pelorin::ui {

class Announcer;
class StatusLine;
class AboutWindow;

// The question-text view's place, base font and colours in the window; also
// for tests and benchmarks that need the view exactly as the game shows it.
void LayOutTextView(QTextEdit* edit);

// The one-line answer box: Enter inserts nothing, and is reported before
// the box would act on it.
class AnswerBox : public QLineEdit {
  Q_OBJECT
 public:
  using QLineEdit::QLineEdit;
  std::function<void()> onEnter;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// A push button that Return and the keypad Enter press as space does, once
// per press (a held key does not repeat it).
class CommandButton : public QPushButton {
  Q_OBJECT
 public:
  using QPushButton::QPushButton;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// The client area: the window's colour, and the judging notice drawn on it.
// It signals its first paint once, from inside that paint.
class ClientArea : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  void SetNotice(bool shown);

 Q_SIGNALS:
  void FirstPainted();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool notice_ = false;
  bool painted_ = false;
};

// The rich-text view's operations passed on to the view, except that while
// held, the writing ones are kept, in order, until Release. Anything else
// (reading, loading a file, marking) releases first, so the view always
// answers as if nothing had been held.
class HeldRichTextView;

class MainWindow : public QMainWindow, public GameView {
  Q_OBJECT
 public:
  MainWindow(GameServices services, DocumentOpener& opener, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The About window, made after this one; its menu command shows it.
  void SetAboutWindow(AboutWindow* about) { about_ = about; }
  // Work the window's first paint does not need, run in the order given
  // once that paint is on the screen; for a window that is not shown when
  // the event loop first runs, then. Given later, it runs at once.
  void AfterFirstPaint(std::function<void()> work);
  GameFlow& Flow() { return flow_; }

  ClientArea* Client() const { return client_; }
  // The question number, score and high score as one line for a listener,
  // after the pass button in the tab order.
  StatusLine* Status() const { return status_; }

  // GameView.
  void ShowPhase(const PhaseRow& row) override;
  void SetCaption(Label label, const std::u16string& caption) override;
  void SetScoreShown(bool shown) override;
  bool ScoreShown() const override;
  std::u16string AnswerText() const override;
  void ClearAnswer() override;
  void FocusAnswer() override;
  void ShowJudgingNotice() override;
  void EraseJudgingNotice() override;
  void Inform(const std::u16string& text) override;
  Answer Confirm(const std::u16string& text, bool withCancel) override;
  void ShowError(const std::u16string& text) override;
  void StartTimer() override;
  void StopTimer() override;
  void DisableWindowInputMethod() override;
  void Announce(const std::u16string& sentence) override;
  void ProcessPendingEvents() override;
  bool CloseAllowed() const override { return closeAllowed_; }

  RichTextView& RichText() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void BuildLabels();
  void BuildTextView();
  void BuildButtons();
  void BuildAnswerBox();
  void BuildTabOrder();
  void BuildMenu();
  void ConnectHandlers();
  // Returns at once and shows the About window modally as soon as the event
  // loop runs: a screen reader's press of the command must not wait for the
  // window to close.
  void ShowAboutWindow();
  void OpenHelpDocument();
  // Runs what waited for the first paint; once.
  void FinishFirstPaint();
  QLabel* LabelFor(Label label) const;
  // The button that the phase's cell enables.
  QPushButton* ButtonFor(Shows PhaseRow::*enabledIn) const;
  void SetStartCaption(std::u16string_view caption);
  void ShowLabel(Label label, bool shown);
  // Runs a handler; a failure it does not deal with goes to the error box
  // and the program goes on.
  void Guarded(const std::function<void()>& handler);
  // The answer box's name says the asked character and its reading hint, as
  // their labels show them.
  void NameAnswerBox();
  // Says the sentences to a screen reader, once, as one notification.
  void Speak(const QStringList& sentences);
  // Once the running handler is over: the question number, the asked
  // character and its hint, as one sentence ("第3問。かぞえる文字「て」ひらがな").
  void SayQuestionWhenPosed();
  // The status line follows the three labels it reads.
  void SayStatus();

  ClientArea* client_;
  // The labels and buttons in the order of their tables' rows.
  std::vector<QLabel*> labels_;
  std::vector<QPushButton*> buttons_;
  AnswerBox* answerBox_ = nullptr;
  QTextEdit* textView_ = nullptr;
  QTimer* timer_ = nullptr;  // see GameView::StartTimer
  QMenu* helpMenu_ = nullptr;
  QStyle* boldStyle_ = nullptr;  // owned by the window
  FileReader& files_;
  std::unique_ptr<QtRichTextView> richView_;
  // What the game flow writes into the view; the welcome text waits in it
  // for the first paint.
  std::unique_ptr<HeldRichTextView> heldView_;
  std::vector<std::function<void()>> afterFirstPaint_;
  bool firstPaintDone_ = false;
  DocumentOpener& opener_;
  AboutWindow* about_ = nullptr;
  bool aboutPending_ = false;
  Announcer* announcer_ = nullptr;
  StatusLine* status_ = nullptr;
  bool questionPending_ = false;  // SayQuestionWhenPosed's call is queued
  bool judging_ = false;          // between the judging notice and its erase
  bool closeAllowed_ = false;
  QElapsedTimer pumpClock_;  // since the pump last handled events
  GameFlow flow_;
};

}  // namespace pelorin::ui
