// SPDX-License-Identifier: MIT
#include "ui/main_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QTimer>
#include <exception>

#include "ui/about_window.h"
#include "ui/game_widgets.h"
#include "ui/message_boxes.h"
#include "ui/screen_reader.h"

namespace pelorin::ui {
namespace {

// Sets what a phase's cell gives; a cell AsLeft leaves it as it is.
template <typename Set>
void Apply(Shows shows, Set set) {
  if (shows != Shows::AsLeft) set(shows == Shows::On);
}

QIcon GameIcon() {
  QIcon icon(QStringLiteral(":/pelorin.png"));
  icon.addFile(QStringLiteral(":/pelorin-128.png"));
  return icon;
}

}  // namespace

// flow_ is the last member declared, so it is built after the others and receives *this before the
// body has made any controls. The body then builds them in order of need: the controls, the rich
// text view and narrator that use them, the timer, the connections, and only then the flow's
// creation handler, which calls back through GameView.
MainWindow::MainWindow(GameServices services, DocumentOpener& opener, QWidget* parent)
    : QMainWindow(parent), opener_(opener), flow_(*this, services) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Pelorin"));
  setWindowIcon(GameIcon());
  setAccessibleName(QStringLiteral("Pelorin"));
  setAccessibleDescription(QStringLiteral("文字かぞえクイズ Pelorin のメインウィンドウ"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  InstallScreenReaderSupport();
  controls_ = BuildControls(this);
  richView_ = std::make_unique<QtRichTextView>(controls_.textView, services.files);
  narrator_ = std::make_unique<Narrator>(controls_);
  timer_ = new QTimer(this);
  timer_->setObjectName(QStringLiteral("Timer1"));
  timer_->setInterval(100);
  ConnectHandlers();
  // Every other control is disabled: the view takes the focus.
  controls_.textView->setFocus();
  // The size is taken before the flow writes its first captions, so later text cannot resize the
  // window.
  setFixedSize(sizeHint());
  Guarded([this] { flow_.OnWindowCreated(); });
  timer_->start();
}

// Members are destroyed in reverse order of declaration: flow_ goes first, while the narrator and
// text view it reaches through GameView still exist. timer_ is a child of the window, deleted
// later by the base class.
MainWindow::~MainWindow() = default;

void MainWindow::ConnectHandlers() {
  // Wraps a GameFlow member function in a closure without parameters, so one form serves signals
  // with different arguments; the bool of clicked and the text of textChanged are dropped.
  const auto on = [this](auto handler) {
    return [this, handler] { Guarded([this, handler] { (flow_.*handler)(); }); };
  };
  connect(controls_.ButtonOf(&PhaseRow::startButton), &QPushButton::clicked, this,
          on(&GameFlow::OnStartClicked));
  connect(controls_.ButtonOf(&PhaseRow::drawTextButton), &QPushButton::clicked, this,
          on(&GameFlow::OnDrawTextClicked));
  // Passed() reads the score label's accessible name, so it must follow the flow's handler.
  connect(controls_.ButtonOf(&PhaseRow::passButton), &QPushButton::clicked, this, [this] {
    Guarded([this] { flow_.OnPassClicked(); });
    narrator_->Passed();
  });
  connect(controls_.answerBox, &QLineEdit::textChanged, this, on(&GameFlow::OnAnswerChanged));
  controls_.answerBox->onEnter = on(&GameFlow::OnEnterPressed);
  connect(timer_, &QTimer::timeout, this, on(&GameFlow::OnTimerTick));
  connect(controls_.help, &QAction::triggered, this,
          [this] { Guarded([this] { OpenHelpDocument(); }); });
  connect(controls_.about, &QAction::triggered, this,
          [this] { Guarded([this] { ShowAboutWindow(); }); });
}

void MainWindow::ShowPhase(const PhaseRow& row) {
  for (const ButtonRow& button : kButtons)
    Apply(row.*button.enabledIn,
          [&](bool on) { controls_.ButtonOf(button.enabledIn)->setEnabled(on); });
  SetStartCaption(row.startCaption);
  Apply(row.answerBox, [&](bool on) { controls_.answerBox->setEnabled(on); });
  Apply(row.helpMenu, [&](bool on) { controls_.helpMenu->menuAction()->setEnabled(on); });
  // A label without a shownIn cell is left alone here. One with such a cell must also have an id,
  // since value() throws on an empty one.
  for (const LabelRow& label : kLabels) {
    if (label.shownIn == nullptr) continue;
    Apply(row.*label.shownIn, [&](bool on) { ShowLabel(label.id.value(), on); });
  }
}

void MainWindow::SetCaption(Label label, const std::u16string& caption) {
  QLabel* widget = controls_.LabelOf(label);
  const QString text = BoxText(caption);
  // An unchanged caption ends here, so setting the same notice twice does not have it spoken
  // twice. The comparison uses the converted text, because that is what the label holds.
  if (widget->text() == text) return;
  static_cast<ScreenLabel*>(widget)->SetShownText(text);
  FitLabel(widget, LabelRowOf(label));
  narrator_->CaptionChanged(label);
}

void MainWindow::SetStartCaption(std::u16string_view caption) {
  const QString text = QString::fromUtf16(caption.data(), static_cast<qsizetype>(caption.size()));
  QPushButton* const start = controls_.ButtonOf(&PhaseRow::startButton);
  if (start->text() == text) return;
  start->setText(text);
  start->setAccessibleName(text);
}

void MainWindow::ShowLabel(Label label, bool shown) {
  QLabel* widget = controls_.LabelOf(label);
  // Read before setVisible changes it. isHidden() reflects the label's own state, whereas
  // isVisible() would also be false while the window itself is not yet shown.
  const bool appears = shown && widget->isHidden();
  widget->setVisible(shown);
  // The asked character appearing is a new question.
  if (label == Label::AskedChar && appears) narrator_->AskedCharAppeared();
}

void MainWindow::SetScoreShown(bool shown) { controls_.LabelOf(Label::Score)->setVisible(shown); }

bool MainWindow::ScoreShown() const { return !controls_.LabelOf(Label::Score)->isHidden(); }

std::u16string MainWindow::AnswerText() const {
  return controls_.answerBox->text().toStdU16String();
}

// Clearing a box that holds text emits textChanged, so the flow's OnAnswerChanged runs before this
// returns.
void MainWindow::ClearAnswer() { controls_.answerBox->clear(); }

void MainWindow::FocusAnswer() { controls_.answerBox->setFocus(Qt::OtherFocusReason); }

void MainWindow::ShowJudgingNotice() {
  // Set first, so that notice captions arriving during the judge are not spoken on their own.
  narrator_->JudgeStarted();
  controls_.client->SetNotice(true);
}

void MainWindow::EraseJudgingNotice() {
  controls_.client->SetNotice(false);
  narrator_->JudgeEnded();
}

void MainWindow::Announce(const std::u16string& sentence) {
  narrator_->Say(QString::fromStdU16String(sentence));
}

void MainWindow::Inform(const std::u16string& text) { InformationBox(this, BoxText(text)); }

Answer MainWindow::Confirm(const std::u16string& text, bool withCancel) {
  return ConfirmationBox(this, BoxText(text), withCancel);
}

void MainWindow::ShowError(const std::u16string& text) { ErrorBox(this, BoxText(text)); }

void MainWindow::StartTimer() {
  // Starting an active QTimer restarts its interval: a call 60 ms into the 100 ms period would
  // delay the tick to 160 ms.
  if (!timer_->isActive()) timer_->start();
}

void MainWindow::StopTimer() { timer_->stop(); }

void MainWindow::DisableWindowInputMethod() { setAttribute(Qt::WA_InputMethodEnabled, false); }

void MainWindow::ProcessPendingEvents() {
  // The search asks once per folder, tens of thousands of times on a full
  // volume, and each pass polls the display connection. Every 10 ms still
  // repaints and moves the window at a hundred frames a second, and a close
  // is noticed just as soon, for a fraction of the cost.
  constexpr qint64 kPumpIntervalMs = 10;
  // The first call finds the clock invalid and always pumps. The clock restarts after the events
  // are handled, so a call 4 ms later returns at once and one 11 ms later pumps again. Handlers
  // can run inside this call, so the caller's state may have changed when it returns.
  if (pumpClock_.isValid() && !pumpClock_.hasExpired(kPumpIntervalMs)) return;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  pumpClock_.start();
}

void MainWindow::ShowAboutWindow() {
  // Further commands before the queued call runs are dropped, so several quick presses open one
  // window. The flag is cleared before exec(), which blocks until the window closes.
  if (!about_ || aboutPending_) return;
  aboutPending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        aboutPending_ = false;
        about_->exec();
      },
      Qt::QueuedConnection);
}

void MainWindow::OpenHelpDocument() {
  const std::string& appDir = flow_.State().AppDir;
  // No separator is added between the two parts, so AppDir has to end with its own.
  opener_.OpenFile(QByteArray(appDir.data(), static_cast<qsizetype>(appDir.size())) +
                   QStringLiteral("作品について.txt").toUtf8());
}

void MainWindow::Guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    ErrorBox(this, QString::fromUtf8(e.what()));
  }
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Starts false, so if OnCloseRequested throws, the error box appears and the window stays open.
  bool canClose = false;
  Guarded([&] { canClose = flow_.OnCloseRequested(); });
  if (!canClose) {
    event->ignore();
    return;
  }
  // Set before OnWindowClosed, so CloseAllowed() already answers true while that handler runs. The
  // timer stops first too, and a failure in the handler is reported but the close is still
  // accepted.
  closeAllowed_ = true;
  timer_->stop();
  Guarded([this] { flow_.OnWindowClosed(); });
  event->accept();
}

}  // namespace pelorin::ui
