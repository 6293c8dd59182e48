#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <array>
#include <cstddef>
#include <exception>
#include <optional>

#include "ui/about_window.h"
#include "ui/bold_text.h"
#include "ui/caption_layout.h"
#include "ui/fonts.h"
#include "ui/message_boxes.h"
#include "ui/qt_formats.h"
#include "ui/screen_reader.h"

namespace pelorin::ui {
namespace {

constexpr int kClientWidth = 688;
constexpr int kClientHeight = 512;
constexpr Rgb kOlive{128, 128, 0};
constexpr Rgb kWindowText{0, 0, 0};
constexpr Rgb kLime{0, 255, 0};

enum class Background { Window, Yellow, Transparent };
enum class Sizing { AutoLeft, AutoRight, Fixed, FixedCentred, FixedWrapped };

// One row for each label: the caption the game sets in it (none for a
// heading or a unit), the phase's cell that shows or hides it, its object
// name, where and how it stands, and what a screen reader says of it: its
// purpose and then what it shows ("スコア：120"), or the purpose alone while
// it shows nothing. A label without a purpose is named by its caption.
struct LabelRow {
  std::optional<Label> id;
  Shows PhaseRow::*shownIn;  // nullptr: shown whatever the phase
  const char* name;
  int left, top, width, height;
  int pixels;
  Rgb color;
  bool bold, italic;
  Background background;
  Sizing sizing;
  const char16_t* caption;
  bool shown;
  const char16_t* purpose;
  const char16_t* description;
};

// The labels in the order they are made: a later one is drawn over an
// earlier one where they overlap.
// clang-format off
constexpr std::array<LabelRow, 11> kLabels{{
    {Label::AskedChar, &PhaseRow::askedCharLabel, "LblVesk", 32, 368, 105, 105, 96, {0, 128, 0}, true, false,
     Background::Yellow, Sizing::FixedCentred, u"", false,
     u"かぞえる文字", u"文章の中にいくつあるかをかぞえる文字"},
    {std::nullopt, nullptr, "Label1", 272, 392, 25, 24, 24, kWindowText, true, false,
     Background::Window, Sizing::AutoLeft, u"個", true,
     nullptr, u"答えの単位"},
    {Label::Verdict, &PhaseRow::verdictLabel, "LblHantei", 312, 384, 97, 97, 96, {255, 0, 0}, true, false,
     Background::Window, Sizing::AutoLeft, u"○", false,
     u"判定", u"答えの判定。まるはぴったり、さんかくはおしい、ばつははずれ"},
    {Label::Notice, &PhaseRow::noticeLabel, "LblSeikai", 240, 432, 56, 24, 24, {0, 0, 255}, true, false,
     Background::Window, Sizing::AutoRight, u"正解:", true,
     u"お知らせ", u"正解の数と、ゲームの進み具合のお知らせ"},
    {Label::QuestionNumber, nullptr, "LblMondaiNo", 576, 355, 89, 33, 32, kLime, true, false,
     Background::Window, Sizing::AutoLeft, u"第１問", true,
     u"問題番号", u"いま何問目か。1ゲームは10問"},
    {Label::Score, nullptr, "LblTotalScore", 620, 384, 57, 48, 48, {255, 0, 255}, true, true,
     Background::Transparent, Sizing::AutoRight, u" 0 ", true,
     u"スコア", u"このゲームの合計得点"},
    {Label::FileName, nullptr, "LblFileName", 8, 0, 673, 33, 13, {255, 255, 255}, true, false,
     Background::Window, Sizing::FixedWrapped, u"", true,
     u"問題文のファイル", u"表示している文章のファイルの場所"},
    {Label::HighScore, nullptr, "LblHighScore", 636, 450, 41, 48, 48, {255, 255, 255}, true, true,
     Background::Window, Sizing::AutoRight, u"0 ", true,
     u"ハイスコア", u"これまでの最高得点"},
    {std::nullopt, nullptr, "Label2", 624, 432, 44, 16, 16, {255, 0, 255}, true, false,
     Background::Window, Sizing::AutoLeft, u"スコア", true,
     nullptr, u"スコアの見出し"},
    {std::nullopt, nullptr, "Label3", 592, 496, 75, 16, 16, {255, 255, 255}, true, false,
     Background::Window, Sizing::AutoLeft, u"ハイスコア", true,
     nullptr, u"ハイスコアの見出し"},
    {Label::ReadingHint, nullptr, "LblYomi", 16, 480, 129, 25, 19, {255, 255, 255}, true, false,
     Background::Window, Sizing::FixedCentred, u"", true,
     u"読み", u"かぞえる文字の読みがなのヒント"},
}};
// clang-format on

// One row for each button: the phase's cell that enables it, its object
// name, where it stands, its caption in its colour, and what a screen reader
// says of it (its name is the caption).
struct ButtonRow {
  Shows PhaseRow::*enabledIn;  // the phase's cell for it, and so its identity
  const char* name;
  int left, top, width, height;
  Rgb color;
  const char16_t* caption;
  const char16_t* description;
};

// clang-format off
constexpr std::array<ButtonRow, 3> kButtons{{
    {&PhaseRow::startButton, "BtnStart", 416, 408, 65, 33, {128, 0, 128}, u"スタート",
     u"「スタート」は同じ文章で次の問題を出し、「判定」は答えを判定します"},
    {&PhaseRow::drawTextButton, "BtnMondaiBun", 416, 368, 65, 33, {0, 128, 128}, u"問題文",
     u"別のテキストファイルを選んで問題文にします"},
    {&PhaseRow::passButton, "BtnPass", 416, 448, 65, 33, {128, 0, 0}, u"パス",
     u"この問題を飛ばします。得点は入らず、問題数も減りません"},
}};
// clang-format on
constexpr int kButtonPixels = 16;
constexpr int kAnswerPixels = 27;

// The judging notice and the rectangle its erase fills.
constexpr QPoint kNoticeAt{200, 355};
constexpr QRect kNoticeRect{200, 355, 150, 30};

const LabelRow& LabelRowOf(Label id) {
  for (const LabelRow& row : kLabels)
    if (row.id == id) return row;
  std::terminate();
}

Qt::Alignment AlignmentOf(Sizing sizing) {
  if (sizing == Sizing::FixedCentred) return Qt::AlignTop | Qt::AlignHCenter;
  if (sizing == Sizing::AutoRight) return Qt::AlignTop | Qt::AlignRight;
  return Qt::AlignTop | Qt::AlignLeft;
}

// Sets what a phase's cell gives; a cell AsLeft leaves it as it is.
template <typename Set>
void Apply(Shows shows, Set set) {
  if (shows != Shows::AsLeft) set(shows == Shows::On);
}

// A label's caption on one line, as a reader says it.
QString Shown(const QLabel* label) {
  QString shown = label->text();
  shown.replace(QChar(u'\n'), QChar(u' '));
  return shown.trimmed();
}

// Follows the caption, so the name always says what the label shows.
void NameLabel(QLabel* label, const LabelRow& row) {
  QString shown = Shown(label);
  if (row.id == Label::Verdict) shown = SpokenVerdict(shown);
  if (row.purpose == nullptr) {
    label->setAccessibleName(shown);
    return;
  }
  const QString purpose = QString::fromUtf16(row.purpose);
  label->setAccessibleName(shown.isEmpty() ? purpose : purpose + QStringLiteral("：") + shown);
}

// An auto-size label takes its caption's size and keeps the edge it is
// aligned to. Measured from the face before the window first appears, where
// it can be: Qt would load an engine for the font's size to measure it. Qt
// also counts the ink of a line's last glyph that reaches past the line's
// end, which only that engine knows: from the first paint on, Qt measures.
void FitLabel(QLabel* label, const LabelRow& layout, bool beforeFirstPaint) {
  if (layout.sizing != Sizing::AutoLeft && layout.sizing != Sizing::AutoRight) return;
  const std::optional<QSize> measured =
      beforeFirstPaint ? CaptionSize(label->font(), label->text()) : std::nullopt;
  const QSize size = measured ? *measured : label->sizeHint();
  const int right = layout.left + layout.width;
  const int left = layout.sizing == Sizing::AutoRight ? right - size.width() : layout.left;
  label->setGeometry(left, layout.top, size.width(), size.height());
}

QPushButton* MakeButton(QWidget* parent, const ButtonRow& layout, QStyle* style) {
  auto* button = new CommandButton(QString::fromUtf16(layout.caption), parent);
  button->setObjectName(QString::fromLatin1(layout.name));
  button->setStyle(style);
  button->setGeometry(layout.left, layout.top, layout.width, layout.height);
  button->setFont(GameFont(kButtonPixels, true));
  QPalette palette = button->palette();
  palette.setColor(QPalette::Active, QPalette::ButtonText, ToQColor(layout.color));
  palette.setColor(QPalette::Inactive, QPalette::ButtonText, ToQColor(layout.color));
  button->setPalette(palette);
  button->setAutoDefault(false);
  button->setEnabled(false);
  button->setAccessibleName(button->text());
  button->setAccessibleDescription(QString::fromUtf16(layout.description));
  return button;
}

void PlaceTextView(QTextEdit* edit) {
  edit->setGeometry(8, 32, 665, 321);
  QPalette palette = edit->palette();
  palette.setColor(QPalette::Base, QColor(166, 202, 240));
  palette.setColor(QPalette::Text, QColor(0, 128, 0));
  edit->setPalette(palette);
}

QFont TextViewFont() { return GameFont(64, true); }

}  // namespace

void LayOutTextView(QTextEdit* edit) {
  PlaceTextView(edit);
  edit->setFont(TextViewFont());
}

void AnswerBox::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Enter has no line to break in a one-line box; everything else edits.
  if (!enter) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  event->accept();
  if (onEnter) onEnter();
}

void CommandButton::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (!enter) {
    QPushButton::keyPressEvent(event);
    return;
  }
  event->accept();
  if (!event->isAutoRepeat()) click();
}

void ClientArea::SetNotice(bool shown) {
  notice_ = shown;
  // Painted now, not at the next pass of the event loop: the count that
  // follows runs without one.
  repaint(kNoticeRect);
}

void ClientArea::paintEvent(QPaintEvent*) {
  if (!painted_) {
    painted_ = true;
    Q_EMIT FirstPainted();
  }
  QPainter painter(this);
  painter.fillRect(rect(), ToQColor(kOlive));
  if (!notice_) return;
  painter.setFont(GameFont(24, true, true));
  const QString notice = QStringLiteral("判定中...");
  QRect box = painter.fontMetrics().boundingRect(notice);
  box.moveTopLeft(kNoticeAt);
  painter.fillRect(box.intersected(kNoticeRect), ToQColor(kOlive));
  painter.setPen(ToQColor(kLime));
  painter.setClipRect(kNoticeRect);
  if (NeedsDrawnBold(painter.font()))
    DrawBoldText(painter, kNoticeRect, Qt::AlignLeft | Qt::AlignTop, notice, ToQColor(kLime));
  else
    painter.drawText(kNoticeRect, Qt::AlignLeft | Qt::AlignTop, notice);
}

class HeldRichTextView final : public RichTextView {
 public:
  explicit HeldRichTextView(RichTextView& view) : view_(view) {}

  void Hold() { held_ = true; }
  void Release() {
    held_ = false;
    std::vector<std::function<void(RichTextView&)>> pending;
    pending.swap(pending_);
    for (const auto& write : pending) write(view_);
  }

  std::u16string ReadText() const override {
    const_cast<HeldRichTextView*>(this)->Release();
    return view_.ReadText();
  }
  void SetSelectionColor(Rgb color) override {
    Write([color](RichTextView& v) { v.SetSelectionColor(color); });
  }
  void SetSelectionSize(int points) override {
    Write([points](RichTextView& v) { v.SetSelectionSize(points); });
  }
  void SetText(const std::u16string& text) override {
    Write([text](RichTextView& v) { v.SetText(text); });
  }
  void SetBaseSize(int points) override {
    Write([points](RichTextView& v) { v.SetBaseSize(points); });
  }
  void SetBaseColor(Rgb color) override {
    Write([color](RichTextView& v) { v.SetBaseColor(color); });
  }
  void SetBaseStyle(FontStyle style) override {
    Write([style](RichTextView& v) { v.SetBaseStyle(style); });
  }
  void AppendLine(const std::u16string& line) override {
    Write([line](RichTextView& v) { v.AppendLine(line); });
  }
  // A load can fail, and its failure belongs to the caller.
  void LoadFile(const std::string& path) override {
    Release();
    view_.LoadFile(path);
  }
  void MarkOccurrences(const Marking& marking) override {
    Release();
    view_.MarkOccurrences(marking);
  }

 private:
  void Write(std::function<void(RichTextView&)> write) {
    if (held_)
      pending_.push_back(std::move(write));
    else
      write(view_);
  }

  RichTextView& view_;
  bool held_ = false;
  std::vector<std::function<void(RichTextView&)>> pending_;
};

MainWindow::MainWindow(GameServices services, DocumentOpener& opener, QWidget* parent)
    : QMainWindow(parent),
      files_(services.files),
      opener_(opener),
      flow_(*this, std::move(services)) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Pelorin"));
  setAccessibleName(QStringLiteral("Pelorin"));
  setAccessibleDescription(QStringLiteral("文字かぞえクイズ Pelorin のメインウィンドウ"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  InstallScreenReaderSupport();
  BuildControls();
  announcer_ = new Announcer(client_);
  // The window appears as soon as it can be painted: what it shows only
  // after the first paint waits for it. The welcome text is laid out and
  // drawn in two faces of its own, and decoding the icon means looking
  // through Qt's image plugins first.
  connect(client_, &ClientArea::FirstPainted, this, &MainWindow::FinishFirstPaint,
          Qt::QueuedConnection);
  QTimer::singleShot(0, this, [this] {
    if (!isVisible()) FinishFirstPaint();
  });
  // An empty text view and an empty answer box look the same in any face,
  // and each face the window loads before it appears delays it by about a
  // millisecond: theirs come after the first paint, before any text.
  afterFirstPaint_.push_back([this] {
    textView_->setFont(TextViewFont());
    answerBox_->setFont(GameFont(kAnswerPixels, true));
  });
  heldView_->Hold();
  afterFirstPaint_.push_back([this] { heldView_->Release(); });
  afterFirstPaint_.push_back([this] {
    QIcon icon(QStringLiteral(":/pelorin.png"));
    icon.addFile(QStringLiteral(":/pelorin-128.png"));
    setWindowIcon(icon);
  });
  Guarded([this] { flow_.OnWindowCreated(); });
  timer_->start();
}

MainWindow::~MainWindow() = default;

RichTextView& MainWindow::RichText() { return *heldView_; }

void MainWindow::AfterFirstPaint(std::function<void()> work) {
  if (firstPaintDone_)
    Guarded(work);
  else
    afterFirstPaint_.push_back(std::move(work));
}

void MainWindow::FinishFirstPaint() {
  if (firstPaintDone_) return;
  firstPaintDone_ = true;
  for (std::size_t i = 0; i < kLabels.size(); ++i)
    if (!labels_[i]->isHidden()) FitLabel(labels_[i], kLabels[i], false);
  std::vector<std::function<void()>> work;
  work.swap(afterFirstPaint_);
  for (const auto& step : work) Guarded(step);
}

void MainWindow::BuildControls() {
  client_ = new ClientArea(this);
  client_->setFixedSize(kClientWidth, kClientHeight);
  client_->setAccessibleName(QStringLiteral("ゲーム画面"));
  client_->setAccessibleDescription(QStringLiteral("問題文、かぞえる文字、答えの欄、ボタンと得点"));
  setCentralWidget(client_);
  // Labels and buttons draw their bold captions through it.
  boldStyle_ = new BoldTextStyle;
  boldStyle_->setParent(this);

  BuildLabels();
  BuildTextView();
  BuildButtons();
  BuildAnswerBox();
  BuildTabOrder();
  timer_ = new QTimer(this);
  timer_->setObjectName(QStringLiteral("Timer1"));
  timer_->setInterval(100);
  BuildMenu();
  ConnectHandlers();

  textView_->setFocus();
  setFixedSize(sizeHint());
}

void MainWindow::BuildLabels() {
  for (const LabelRow& layout : kLabels) {
    auto* label = new ScreenLabel(client_);
    label->setObjectName(QString::fromLatin1(layout.name));
    label->setStyle(boldStyle_);
    label->setFont(GameFont(layout.pixels, layout.bold, layout.italic));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ToQColor(layout.color));
    palette.setColor(QPalette::Window, layout.background == Background::Yellow ? QColor(255, 255, 0)
                                                                               : ToQColor(kOlive));
    label->setPalette(palette);
    label->setAutoFillBackground(layout.background != Background::Transparent);
    label->setAlignment(AlignmentOf(layout.sizing));
    label->setWordWrap(layout.sizing == Sizing::FixedWrapped);
    label->setTextFormat(Qt::PlainText);
    label->setText(QString::fromUtf16(layout.caption));
    label->setGeometry(layout.left, layout.top, layout.width, layout.height);
    // A hidden label is fitted when it gets its caption, before it is
    // shown: measuring it now would load its font for nothing.
    if (layout.shown) FitLabel(label, layout, true);
    NameLabel(label, layout);
    label->setAccessibleDescription(QString::fromUtf16(layout.description));
    label->setVisible(layout.shown);
    labels_.push_back(label);
  }
}

void MainWindow::BuildTextView() {
  textView_ = new QTextEdit(client_);
  textView_->setObjectName(QStringLiteral("RichEdit1"));
  PlaceTextView(textView_);
  textView_->setAccessibleName(QStringLiteral("問題文の本文"));
  textView_->setAccessibleDescription(
      QStringLiteral("出題された文章。判定のあと、かぞえた文字に赤い印と通し番号がつきます"));
  richView_ = std::make_unique<QtRichTextView>(textView_, files_);
  heldView_ = std::make_unique<HeldRichTextView>(*richView_);
}

void MainWindow::BuildButtons() {
  for (const ButtonRow& row : kButtons) buttons_.push_back(MakeButton(client_, row, boldStyle_));
}

void MainWindow::BuildAnswerBox() {
  answerBox_ = new AnswerBox(client_);
  answerBox_->setObjectName(QStringLiteral("MemoAnswer"));
  answerBox_->setGeometry(160, 384, 105, 33);
  answerBox_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  answerBox_->setMaxLength(6);
  answerBox_->setAccessibleName(QStringLiteral("答え"));
  answerBox_->setAccessibleDescription(
      QStringLiteral("かぞえた数を入力する欄。6けたまで。Enter キーでも判定します"));
  answerBox_->setEnabled(false);
  // The window's input method is off, never the box's: it keeps the
  // player's setting.
  answerBox_->setAttribute(Qt::WA_InputMethodEnabled, true);
}

void MainWindow::BuildTabOrder() {
  QPushButton* const pass = ButtonFor(&PhaseRow::passButton);
  setTabOrder(ButtonFor(&PhaseRow::startButton), answerBox_);
  setTabOrder(answerBox_, textView_);
  setTabOrder(textView_, ButtonFor(&PhaseRow::drawTextButton));
  setTabOrder(ButtonFor(&PhaseRow::drawTextButton), pass);
  // What a sighted player sees at a glance, a listener reaches with Tab
  // after the buttons, as one line that takes no room and draws nothing.
  status_ = new StatusLine(client_);
  status_->setAccessibleDescription(QStringLiteral("問題番号、スコア、ハイスコア"));
  setTabOrder(pass, status_);
  SayStatus();
}

void MainWindow::BuildMenu() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));
  // The menu speaks Japanese too: in the game's face (at the 12 pixels of a
  // desktop menu) it needs no search for a face that has kana.
  bar->setFont(GameFont(12, false));
  bar->setAccessibleName(QStringLiteral("メニューバー"));
  bar->setAccessibleDescription(QStringLiteral("ヘルプとバージョン情報のメニュー"));
  helpMenu_ = bar->addMenu(QStringLiteral("ヘルプ(&H)"));
  helpMenu_->setObjectName(QStringLiteral("Help1"));
  helpMenu_->setFont(bar->font());
  helpMenu_->setAccessibleName(QStringLiteral("ヘルプ"));
  helpMenu_->setAccessibleDescription(QStringLiteral("説明書とバージョン情報を開くメニュー"));
  QAction* help = helpMenu_->addAction(QStringLiteral("ヘルプ(&H)"));
  help->setObjectName(QStringLiteral("Help2"));
  helpMenu_->addSeparator()->setObjectName(QStringLiteral("N1"));
  QAction* about = helpMenu_->addAction(QStringLiteral("バージョン情報(&V)"));
  about->setObjectName(QStringLiteral("About1"));
  helpMenu_->menuAction()->setEnabled(false);
  connect(help, &QAction::triggered, this, [this] { Guarded([this] { OpenHelpDocument(); }); });
  connect(about, &QAction::triggered, this, [this] { Guarded([this] { ShowAboutWindow(); }); });
}

void MainWindow::ConnectHandlers() {
  connect(ButtonFor(&PhaseRow::startButton), &QPushButton::clicked, this,
          [this] { Guarded([this] { flow_.OnStartClicked(); }); });
  connect(ButtonFor(&PhaseRow::drawTextButton), &QPushButton::clicked, this,
          [this] { Guarded([this] { flow_.OnDrawTextClicked(); }); });
  connect(ButtonFor(&PhaseRow::passButton), &QPushButton::clicked, this, [this] {
    Guarded([this] { flow_.OnPassClicked(); });
    Speak({QStringLiteral("パスしました"), LabelFor(Label::Score)->accessibleName()});
  });
  connect(answerBox_, &QLineEdit::textChanged, this,
          [this] { Guarded([this] { flow_.OnAnswerChanged(); }); });
  answerBox_->onEnter = [this] { Guarded([this] { flow_.OnEnterPressed(); }); };
  connect(timer_, &QTimer::timeout, this, [this] { Guarded([this] { flow_.OnTimerTick(); }); });
}

QPushButton* MainWindow::ButtonFor(Shows PhaseRow::*enabledIn) const {
  for (std::size_t i = 0; i < kButtons.size(); ++i)
    if (kButtons[i].enabledIn == enabledIn) return buttons_[i];
  std::terminate();
}

QLabel* MainWindow::LabelFor(Label label) const {
  for (std::size_t i = 0; i < kLabels.size(); ++i)
    if (kLabels[i].id == label) return labels_[i];
  std::terminate();
}

void MainWindow::SetCaption(Label label, const std::u16string& caption) {
  QLabel* widget = LabelFor(label);
  const QString text = BoxText(caption);
  if (widget->text() == text) return;
  static_cast<ScreenLabel*>(widget)->SetShownText(text);
  const LabelRow& row = LabelRowOf(label);
  FitLabel(widget, row, !firstPaintDone_);
  NameLabel(widget, row);
  if (label == Label::AskedChar || label == Label::ReadingHint) NameAnswerBox();
  if (label == Label::QuestionNumber || label == Label::Score || label == Label::HighScore)
    SayStatus();
  // A notice outside a judge is the game's state (the search, then ready):
  // said as it appears. The judge's correct count goes with its verdict.
  if (label == Label::Notice && !judging_ && !Shown(widget).isEmpty()) Speak({Shown(widget)});
}

void MainWindow::NameAnswerBox() {
  QString name = QStringLiteral("答え");
  const QString asked = Shown(LabelFor(Label::AskedChar));
  if (!asked.isEmpty())
    name += QStringLiteral("：%1「%2」%3")
                .arg(QString::fromUtf16(LabelRowOf(Label::AskedChar).purpose), asked,
                     Shown(LabelFor(Label::ReadingHint)));
  answerBox_->setAccessibleName(name);
}

void MainWindow::SayStatus() {
  const QStringList parts{Shown(LabelFor(Label::QuestionNumber)),
                          LabelFor(Label::Score)->accessibleName(),
                          LabelFor(Label::HighScore)->accessibleName()};
  status_->SetLine(parts.join(QStringLiteral("。")));
}

void MainWindow::ShowPhase(const PhaseRow& row) {
  for (const ButtonRow& button : kButtons)
    Apply(row.*button.enabledIn, [&](bool on) { ButtonFor(button.enabledIn)->setEnabled(on); });
  SetStartCaption(row.startCaption);
  Apply(row.answerBox, [&](bool on) { answerBox_->setEnabled(on); });
  Apply(row.helpMenu, [&](bool on) { helpMenu_->menuAction()->setEnabled(on); });
  for (const LabelRow& label : kLabels) {
    if (label.shownIn == nullptr) continue;
    Apply(row.*label.shownIn, [&](bool on) { ShowLabel(label.id.value(), on); });
  }
}

void MainWindow::SetStartCaption(std::u16string_view caption) {
  const QString text = QString::fromUtf16(caption.data(), static_cast<qsizetype>(caption.size()));
  QPushButton* const start = ButtonFor(&PhaseRow::startButton);
  if (start->text() == text) return;
  start->setText(text);
  start->setAccessibleName(text);
}

// The asked character appearing is a new question, said once it is set up.
void MainWindow::ShowLabel(Label label, bool shown) {
  QLabel* widget = LabelFor(label);
  const bool appears = shown && widget->isHidden();
  widget->setVisible(shown);
  if (label == Label::AskedChar && appears) SayQuestionWhenPosed();
}

void MainWindow::SetScoreShown(bool shown) { LabelFor(Label::Score)->setVisible(shown); }

bool MainWindow::ScoreShown() const { return !LabelFor(Label::Score)->isHidden(); }

void MainWindow::SayQuestionWhenPosed() {
  if (questionPending_) return;
  questionPending_ = true;
  // Said once the handler that shows the character is over: the question
  // number is set after it, and the focus has moved into the answer box by
  // then, so what the reader says of the focus does not follow the question.
  QMetaObject::invokeMethod(
      this,
      [this] {
        questionPending_ = false;
        const QString asked = Shown(LabelFor(Label::AskedChar));
        if (LabelFor(Label::AskedChar)->isHidden() || asked.isEmpty()) return;
        Speak({Shown(LabelFor(Label::QuestionNumber)),
               QStringLiteral("%1「%2」%3")
                   .arg(QString::fromUtf16(LabelRowOf(Label::AskedChar).purpose), asked,
                        Shown(LabelFor(Label::ReadingHint)))});
      },
      Qt::QueuedConnection);
}

std::u16string MainWindow::AnswerText() const { return answerBox_->text().toStdU16String(); }

void MainWindow::ClearAnswer() { answerBox_->clear(); }

void MainWindow::FocusAnswer() { answerBox_->setFocus(Qt::OtherFocusReason); }

void MainWindow::ShowJudgingNotice() {
  judging_ = true;
  client_->SetNotice(true);
}

// The erase ends the judge: the verdict, the correct count and the score are
// all shown by now, and said once, together.
void MainWindow::EraseJudgingNotice() {
  client_->SetNotice(false);
  judging_ = false;
  QStringList sentences{LabelFor(Label::Verdict)->accessibleName() + QStringLiteral("、") +
                        VerdictMeaning(LabelFor(Label::Verdict)->text())};
  if (!LabelFor(Label::Notice)->isHidden()) sentences << Shown(LabelFor(Label::Notice));
  sentences << LabelFor(Label::Score)->accessibleName();
  Speak(sentences);
}

void MainWindow::Announce(const std::u16string& sentence) {
  Speak({QString::fromStdU16String(sentence)});
}

void MainWindow::Speak(const QStringList& sentences) {
  announcer_->Say(sentences.join(QStringLiteral("。")));
}

void MainWindow::Inform(const std::u16string& text) { InformationBox(this, BoxText(text)); }

Answer MainWindow::Confirm(const std::u16string& text, bool withCancel) {
  return ConfirmationBox(this, BoxText(text), withCancel);
}

void MainWindow::ShowError(const std::u16string& text) { ErrorBox(this, BoxText(text)); }

void MainWindow::StartTimer() {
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
  if (pumpClock_.isValid() && !pumpClock_.hasExpired(kPumpIntervalMs)) return;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  pumpClock_.start();
}

void MainWindow::ShowAboutWindow() {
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
  bool canClose = false;
  Guarded([&] { canClose = flow_.OnCloseRequested(); });
  if (!canClose) {
    event->ignore();
    return;
  }
  closeAllowed_ = true;
  timer_->stop();
  Guarded([this] { flow_.OnWindowClosed(); });
  event->accept();
}

}  // namespace pelorin::ui
