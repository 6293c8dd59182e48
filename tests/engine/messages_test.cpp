// SPDX-License-Identifier: MIT
// The game's texts, each against the words the player must read, typed here
// again by hand: the flow's tests compare boxes with the constants, so only
// this table catches a typo in a constant.

#include "engine/messages.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "engine/text_codec.h"

namespace pelorin {
namespace {

// Checks the game's message and label constants for exact wording, one generated test per table
// row. Each row carries a test name, the constant under test and the expected words; the
// parameterised body compares the two and, on a mismatch, shows the constant as it stands. Rows
// share no state, so each can run or fail alone.
struct TextCase {
  const char* name;
  std::u16string_view constant;
  std::u16string_view words;
  // googletest finds this hidden friend through the argument's type and prints the short name
  // instead of the two UTF-16 views.
  friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }
};

class GameTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(GameTexts, ReadExactlyAsThePlayerMustSeeThem) {
  // The match is exact, unit by unit, so a lost \r or a full-width digit in place of "1" fails.
  // The message is turned into UTF-8 because an ordinary output stream can't show a char16_t
  // string as text.
  EXPECT_EQ(std::u16string(GetParam().constant), std::u16string(GetParam().words))
      << Utf16ToUtf8(std::u16string(GetParam().constant));
}

// The last argument builds the test name from the row's name, so names must be unique and made of
// letters and digits. Neighbouring literals join without a separator: a line break in the box
// exists only where \r is typed.
INSTANTIATE_TEST_SUITE_P(
    BoxesAndLabels, GameTexts,
    ::testing::Values(
        TextCase{"Start", text::kStart, u"スタート"}, TextCase{"Judge", text::kJudge, u"判定"},
        TextCase{"Loading", text::kLoading, u"データ読み込み中...\rしばらくお待ちください。"},
        TextCase{"NoTextsAtStartup", text::kNoTextsAtStartup,
                 u"「問題文」にできるテキストファイルがありません。\r「Pelorin」を一度終了して\r"
                 u"1キロバイト以上10キロバイト以下のテキストファイルを\r"
                 u"このソフトをインストールしてあるドライブに置いてから\r"
                 u"もう一度「Pelorin」を起動してください。"},
        TextCase{"PressQuestionText", text::kPressQuestionText,
                 u"「問題文」ボタンを\r押してください。"},
        TextCase{"ResumeOffer", text::kResumeOffer, u"前回の続きからゲームを始めますか？"},
        TextCase{"CannotLoadView", text::kCannotLoadView,
                 u"ファイルから読み込めません。\r「問題文」ボタンをクリックしてください。"},
        TextCase{"EnterNumber", text::kEnterNumber, u"数値を入力してください。"},
        TextCase{"NewHighScore", text::kNewHighScore,
                 u"ハイスコア更新！！\rおめでとうございます！！"},
        TextCase{"RestartHint", text::kRestartHint,
                 u"「問題文」ボタンを押すとゲームを再開します。"},
        TextCase{"SaveGame", text::kSaveGame,
                 u"ゲームを保存しますか？\r以前のデータは破棄されます。"},
        TextCase{"NoTextsToDraw", text::kNoTextsToDraw,
                 u"「問題文」にできるテキストファイルがありません。\r"
                 u"1キロバイト以上10キロバイト以下のテキストファイルを\r"
                 u"このソフトをインストールしてあるドライブに置いてください。"},
        TextCase{"CannotReadText", text::kCannotReadText,
                 u"ファイルから読み込めません。\rもう一度「問題文」ボタンをクリックしてください。"},
        TextCase{"OnlyThisText", text::kOnlyThisText,
                 u"この問題文しか出題できるものはありません。\r他の問題文は選択できません。"},
        TextCase{
            "TextUsedUpGameOver", text::kTextUsedUpGameOver,
            u"これ以上、この問題文では出題できません。\rまた、他に出題できる問題文もありません。\r"
            u"ゲームを終了します。"},
        TextCase{"TextUsedUpChooseAnother", text::kTextUsedUpChooseAnother,
                 u"これ以上、この問題文では出題できません。\r別の問題文を選んでください。"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelorin
