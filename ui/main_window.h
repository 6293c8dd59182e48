// SPDX-License-Identifier: MIT
#pragma once
// The main window as the game flow sees it: the view adapter that shows
// what the flow asks through GameView and passes every widget event on to
// the flow's handler for it. The controls are built as window_layout.h's
// tables say; what a screen reader hears comes from narration.h.

#include <QElapsedTimer>
#include <QMainWindow>
#include <functional>
#include <memory>

#include "engine/game_flow.h"
#include "engine/game_view.h"
#include "ui/document_opener.h"
#include "ui/game_widgets.h"
#include "ui/narration.h"
#include "ui/rich_text_view.h"
#include "ui/window_layout.h"

class QTimer;

namespace pelorin::ui {

class AboutWindow;
class StatusLine;

class MainWindow : public QMainWindow, public GameView {
  Q_OBJECT
 public:
  // Builds the window and runs the flow's creation handler, which writes
  // the welcome text and the high score; the timer runs from here.
  MainWindow(GameServices services, DocumentOpener& opener, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The About window; its menu command shows it.
  void SetAboutWindow(AboutWindow* about) { about_ = about; }
  GameFlow& Flow() { return flow_; }

  ClientArea* Client() const { return controls_.client; }
  // The question number, score and high score as one line for a listener,
  // after the pass button in the tab order.
  StatusLine* Status() const { return narrator_->Status(); }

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
  RichTextView& RichText() override { return *richView_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void ConnectHandlers();
  // Returns at once and shows the About window modally as soon as the event
  // loop runs: a screen reader's press of the command must not wait for the
  // window to close.
  void ShowAboutWindow();
  void OpenHelpDocument();
  void SetStartCaption(std::u16string_view caption);
  void ShowLabel(Label label, bool shown);
  // Runs a handler; a failure it does not deal with goes to the error box
  // and the program goes on.
  void Guarded(const std::function<void()>& handler);

  Controls controls_;
  QTimer* timer_ = nullptr;  // see GameView::StartTimer
  std::unique_ptr<QtRichTextView> richView_;
  std::unique_ptr<Narrator> narrator_;
  DocumentOpener& opener_;
  AboutWindow* about_ = nullptr;
  bool aboutPending_ = false;
  bool closeAllowed_ = false;
  QElapsedTimer pumpClock_;  // since the pump last handled events
  GameFlow flow_;
};

}  // namespace pelorin::ui
