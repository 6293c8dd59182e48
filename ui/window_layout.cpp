// SPDX-License-Identifier: MIT
#include "ui/window_layout.h"

#include <QAction>
#include <QMenuBar>
#include <exception>

#include "ui/bold_text.h"
#include "ui/fonts.h"
#include "ui/game_widgets.h"
#include "ui/qt_formats.h"
#include "ui/screen_reader.h"

namespace pelorin::ui {
namespace {

// Builds every control of the main window from the layout tables and lets other code find them
// again. BuildControls makes the client area first, because the other widgets are its children,
// then the labels, the text view, the buttons and the answer box, and links the tab order before
// adding the menu. Widget i of a table is stored at index i, and LabelOf and ButtonOf rely on that
// match. The widgets belong to their Qt parents, so Controls holds plain pointers.
constexpr int kButtonPixels = 16;
constexpr int kAnswerPixels = 27;

// AutoLeft, Fixed and FixedWrapped share the last return, top left.
Qt::Alignment AlignmentOf(Sizing sizing) {
  if (sizing == Sizing::FixedCentred) return Qt::AlignTop | Qt::AlignHCenter;
  if (sizing == Sizing::AutoRight) return Qt::AlignTop | Qt::AlignRight;
  return Qt::AlignTop | Qt::AlignLeft;
}

// The style, font and caption go in before FitLabel, since the size it asks for depends on all
// three.
QLabel* MakeLabel(QWidget* parent, const LabelRow& row, QStyle* style) {
  auto* label = new ScreenLabel(parent);
  label->setObjectName(QString::fromLatin1(row.name));
  label->setStyle(style);
  label->setFont(GameFont(row.pixels, row.bold, row.italic));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, ToQColor(row.color));
  palette.setColor(QPalette::Window,
                   row.background == Background::Yellow ? QColor(255, 255, 0) : ToQColor(kOlive));
  label->setPalette(palette);
  // A Transparent row still gets olive in its palette, but without the fill its parent shows
  // through.
  label->setAutoFillBackground(row.background != Background::Transparent);
  label->setAlignment(AlignmentOf(row.sizing));
  label->setWordWrap(row.sizing == Sizing::FixedWrapped);
  // QLabel's default would guess the format and could read a caption with angle brackets as
  // markup.
  label->setTextFormat(Qt::PlainText);
  label->setText(QString::fromUtf16(row.caption));
  label->setGeometry(row.left, row.top, row.width, row.height);
  FitLabel(label, row);
  label->setAccessibleDescription(QString::fromUtf16(row.description));
  label->setVisible(row.shown);
  return label;
}

QPushButton* MakeButton(QWidget* parent, const ButtonRow& row, QStyle* style) {
  auto* button = new CommandButton(QString::fromUtf16(row.caption), parent);
  button->setObjectName(QString::fromLatin1(row.name));
  button->setStyle(style);
  button->setGeometry(row.left, row.top, row.width, row.height);
  button->setFont(GameFont(kButtonPixels, true));
  QPalette palette = button->palette();
  // Only the Active and Inactive groups take the row's colour. The Disabled group keeps its own,
  // so a disabled button can still look different.
  palette.setColor(QPalette::Active, QPalette::ButtonText, ToQColor(row.color));
  palette.setColor(QPalette::Inactive, QPalette::ButtonText, ToQColor(row.color));
  button->setPalette(palette);
  button->setAutoDefault(false);
  button->setEnabled(false);
  // A copy of the caption at this moment: a later setText does not change an accessible name that
  // was set explicitly.
  button->setAccessibleName(button->text());
  button->setAccessibleDescription(QString::fromUtf16(row.description));
  return button;
}

QTextEdit* MakeTextView(QWidget* parent) {
  auto* view = new QTextEdit(parent);
  view->setObjectName(QStringLiteral("RichEdit1"));
  LayOutTextView(view);
  view->setAccessibleName(QStringLiteral("問題文の本文"));
  view->setAccessibleDescription(
      QStringLiteral("出題された文章。判定のあと、かぞえた文字に赤い印と通し番号がつきます"));
  return view;
}

AnswerBox* MakeAnswerBox(QWidget* parent) {
  auto* box = new AnswerBox(parent);
  box->setObjectName(QStringLiteral("MemoAnswer"));
  box->setGeometry(160, 384, 105, 33);
  box->setFont(GameFont(kAnswerPixels, true));
  box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  box->setMaxLength(6);
  box->setAccessibleName(QStringLiteral("答え"));
  box->setAccessibleDescription(
      QStringLiteral("かぞえた数を入力する欄。6けたまで。Enter キーでも判定します"));
  box->setEnabled(false);
  // The window's input method is off, never the box's: it keeps the
  // player's setting.
  box->setAttribute(Qt::WA_InputMethodEnabled, true);
  return box;
}

ClientArea* MakeClientArea(QMainWindow* window) {
  auto* client = new ClientArea(window);
  client->setFixedSize(kClientWidth, kClientHeight);
  client->setAccessibleName(QStringLiteral("ゲーム画面"));
  client->setAccessibleDescription(QStringLiteral("問題文、かぞえる文字、答えの欄、ボタンと得点"));
  window->setCentralWidget(client);
  return client;
}

void BuildMenu(QMainWindow* window, Controls& controls) {
  QMenuBar* bar = window->menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));
  // The menu speaks Japanese too: in the game's face (at the 12 pixels of a
  // desktop menu) it needs no search for a face that has kana.
  bar->setFont(GameFont(12, false));
  bar->setAccessibleName(QStringLiteral("メニューバー"));
  bar->setAccessibleDescription(QStringLiteral("ヘルプとバージョン情報のメニュー"));
  QMenu* menu = bar->addMenu(QStringLiteral("ヘルプ(&H)"));
  menu->setObjectName(QStringLiteral("Help1"));
  // A menu is a popup window of its own and does not inherit the bar's font.
  menu->setFont(bar->font());
  menu->setAccessibleName(QStringLiteral("ヘルプ"));
  menu->setAccessibleDescription(QStringLiteral("説明書とバージョン情報を開くメニュー"));
  controls.help = menu->addAction(QStringLiteral("ヘルプ(&H)"));
  controls.help->setObjectName(QStringLiteral("Help2"));
  menu->addSeparator()->setObjectName(QStringLiteral("N1"));
  controls.about = menu->addAction(QStringLiteral("バージョン情報(&V)"));
  controls.about->setObjectName(QStringLiteral("About1"));
  // Disabling the title's action keeps the whole menu from opening; controls.helpMenu gives access
  // to it for enabling later.
  menu->menuAction()->setEnabled(false);
  controls.helpMenu = menu;
}

// Each call puts its second widget right after its first, so the pairs must run in chain order,
// and all five widgets must already exist.
void SetTabOrder(const Controls& c) {
  QWidget::setTabOrder(c.ButtonOf(&PhaseRow::startButton), c.answerBox);
  QWidget::setTabOrder(c.answerBox, c.textView);
  QWidget::setTabOrder(c.textView, c.ButtonOf(&PhaseRow::drawTextButton));
  QWidget::setTabOrder(c.ButtonOf(&PhaseRow::drawTextButton), c.ButtonOf(&PhaseRow::passButton));
}

}  // namespace

// Rows without an id hold an empty optional, which never equals a Label, so headings and units are
// skipped. An id with no row ends the program.
const LabelRow& LabelRowOf(Label id) {
  for (const LabelRow& row : kLabels)
    if (row.id == id) return row;
  std::terminate();
}

QLabel* Controls::LabelOf(Label id) const {
  for (std::size_t i = 0; i < kLabels.size(); ++i)
    if (kLabels[i].id == id) return labels[i];
  std::terminate();
}

// The member pointer serves as the button's key: &PhaseRow::passButton matches the third row and
// gives buttons[2]. A cell that no row names ends the program.
QPushButton* Controls::ButtonOf(Shows PhaseRow::*enabledIn) const {
  for (std::size_t i = 0; i < kButtons.size(); ++i)
    if (kButtons[i].enabledIn == enabledIn) return buttons[i];
  std::terminate();
}

Controls BuildControls(QMainWindow* window) {
  Controls c;
  c.client = MakeClientArea(window);
  // Labels and buttons draw their bold captions through it.
  auto* boldStyle = new BoldTextStyle;
  // QWidget::setStyle does not take ownership, so the window is made the owner of this one shared
  // style.
  boldStyle->setParent(window);
  for (std::size_t i = 0; i < kLabels.size(); ++i)
    c.labels[i] = MakeLabel(c.client, kLabels[i], boldStyle);
  c.textView = MakeTextView(c.client);
  for (std::size_t i = 0; i < kButtons.size(); ++i)
    c.buttons[i] = MakeButton(c.client, kButtons[i], boldStyle);
  c.answerBox = MakeAnswerBox(c.client);
  SetTabOrder(c);
  BuildMenu(window, c);
  return c;
}

// The edges come from the row, not from the label's present geometry, so repeated calls do not
// make it drift. For the notice row, left 240 and width 56 put the right edge at 296; a caption
// 120 pixels wide then starts at 176. Call it again after changing an auto-size label's caption or
// font.
void FitLabel(QLabel* label, const LabelRow& row) {
  if (row.sizing != Sizing::AutoLeft && row.sizing != Sizing::AutoRight) return;
  const QSize size = label->sizeHint();
  const int right = row.left + row.width;
  const int left = row.sizing == Sizing::AutoRight ? right - size.width() : row.left;
  label->setGeometry(left, row.top, size.width(), size.height());
}

void LayOutTextView(QTextEdit* edit) {
  // The view ends at y 353, just above the question number's row at 355.
  edit->setGeometry(8, 32, 665, 321);
  QPalette palette = edit->palette();
  palette.setColor(QPalette::Base, QColor(166, 202, 240));
  palette.setColor(QPalette::Text, QColor(0, 128, 0));
  edit->setPalette(palette);
  edit->setFont(GameFont(64, true));
}

}  // namespace pelorin::ui
