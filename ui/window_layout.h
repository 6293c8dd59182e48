// SPDX-License-Identifier: MIT
#pragma once
// The main window's fixed layout: one table row for each label and button
// (place, font, colour, design-time caption, what a screen reader says of
// it), and the builders that make every control of the window as the rows
// say. Each control carries a fixed object name, by which tests, the
// accessibility tree and the end-to-end scripts find it.

#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>
#include <array>
#include <optional>

#include "engine/game_view.h"
#include "engine/phase.h"
#include "engine/text_format.h"

namespace pelorin::ui {

class AnswerBox;
class ClientArea;

inline constexpr int kClientWidth = 688;
inline constexpr int kClientHeight = 512;
inline constexpr Rgb kOlive{128, 128, 0};  // the window's colour
inline constexpr Rgb kLime{0, 255, 0};     // the window font's
inline constexpr Rgb kWindowText{0, 0, 0};

enum class Background { Window, Yellow, Transparent };
enum class Sizing { AutoLeft, AutoRight, Fixed, FixedCentred, FixedWrapped };

// One label: the caption the game sets in it (none for a heading or a
// unit), the phase's cell that shows or hides it, its object name, where
// and how it stands, and what a screen reader says of it: its purpose and
// then what it shows ("スコア：120"), or the purpose alone while it shows
// nothing. A label without a purpose is named by its caption.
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
inline constexpr std::array<LabelRow, 11> kLabels{{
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

// One button: the phase's cell that enables it (and so its identity), its
// object name, where it stands, its caption in its colour, and what a
// screen reader says of it (its name is the caption).
struct ButtonRow {
  Shows PhaseRow::*enabledIn;
  const char* name;
  int left, top, width, height;
  Rgb color;
  const char16_t* caption;
  const char16_t* description;
};

// clang-format off
inline constexpr std::array<ButtonRow, 3> kButtons{{
    {&PhaseRow::startButton, "BtnStart", 416, 408, 65, 33, {128, 0, 128}, u"スタート",
     u"「スタート」は同じ文章で次の問題を出し、「判定」は答えを判定します"},
    {&PhaseRow::drawTextButton, "BtnMondaiBun", 416, 368, 65, 33, {0, 128, 128}, u"問題文",
     u"別のテキストファイルを選んで問題文にします"},
    {&PhaseRow::passButton, "BtnPass", 416, 448, 65, 33, {128, 0, 0}, u"パス",
     u"この問題を飛ばします。得点は入らず、問題数も減りません"},
}};
// clang-format on

const LabelRow& LabelRowOf(Label id);

// Every control of the main window, in the order of the tables' rows; all
// owned by the window.
struct Controls {
  ClientArea* client = nullptr;
  std::array<QLabel*, kLabels.size()> labels{};
  std::array<QPushButton*, kButtons.size()> buttons{};
  AnswerBox* answerBox = nullptr;
  QTextEdit* textView = nullptr;
  QMenu* helpMenu = nullptr;  // Help1
  QAction* help = nullptr;    // Help2
  QAction* about = nullptr;   // About1

  QLabel* LabelOf(Label id) const;
  // The button that the phase's cell enables.
  QPushButton* ButtonOf(Shows PhaseRow::*enabledIn) const;
};

// Builds the window's client area, labels, text view, buttons, answer box
// and menu as the tables say, with the tab order: start, answer, view,
// question text, pass. Every command disabled; the labels show their
// design-time captions.
Controls BuildControls(QMainWindow* window);

// An auto-size label takes its caption's size and keeps the edge it is
// aligned to; any other keeps its box.
void FitLabel(QLabel* label, const LabelRow& row);

// The question-text view's place, base font and colours in the window; also
// for tests and benchmarks that need the view exactly as the game shows it.
void LayOutTextView(QTextEdit* edit);

}  // namespace pelorin::ui
