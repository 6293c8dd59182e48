// SPDX-License-Identifier: MIT
#pragma once
// The game's own texts. "\r" starts a new line in a label or a box.

#include <string_view>

namespace pelorin::text {

inline constexpr std::u16string_view kStart = u"スタート";
inline constexpr std::u16string_view kJudge = u"判定";

inline constexpr std::u16string_view kLoading = u"データ読み込み中...\rしばらくお待ちください。";
inline constexpr std::u16string_view kNoTextsAtStartup =
    u"「問題文」にできるテキストファイルがありません。\r「Pelorin」を一度終了して\r"
    u"1キロバイト以上10キロバイト以下のテキストファイルを\r"
    u"このソフトをインストールしてあるドライブに置いてから\rもう一度「Pelorin」を起動してください"
    u"。";
inline constexpr std::u16string_view kPressQuestionText = u"「問題文」ボタンを\r押してください。";
inline constexpr std::u16string_view kResumeOffer = u"前回の続きからゲームを始めますか？";
inline constexpr std::u16string_view kCannotLoadView =
    u"ファイルから読み込めません。\r「問題文」ボタンをクリックしてください。";
inline constexpr std::u16string_view kEnterNumber = u"数値を入力してください。";
inline constexpr std::u16string_view kNewHighScore =
    u"ハイスコア更新！！\rおめでとうございます！！";
inline constexpr std::u16string_view kRestartHint = u"「問題文」ボタンを押すとゲームを再開します。";
inline constexpr std::u16string_view kSaveGame =
    u"ゲームを保存しますか？\r以前のデータは破棄されます。";

// The pool's boxes.
inline constexpr std::u16string_view kNoTextsToDraw =
    u"「問題文」にできるテキストファイルがありません。\r"
    u"1キロバイト以上10キロバイト以下のテキストファイルを\r"
    u"このソフトをインストールしてあるドライブに置いてください。";
inline constexpr std::u16string_view kCannotReadText =
    u"ファイルから読み込めません。\rもう一度「問題文」ボタンをクリックしてください。";
inline constexpr std::u16string_view kOnlyThisText =
    u"この問題文しか出題できるものはありません。\r他の問題文は選択できません。";
inline constexpr std::u16string_view kTextUsedUpGameOver =
    u"これ以上、この問題文では出題できません。\rまた、他に出題できる問題文もありません。\rゲームを"
    u"終了します。";
inline constexpr std::u16string_view kTextUsedUpChooseAnother =
    u"これ以上、この問題文では出題できません。\r別の問題文を選んでください。";

// The record's failures: the first sentence names the record, the second
// says why, in the game's words or in the system's own. "{}" stands for a
// path.
inline constexpr std::u16string_view kRecordNotSaved =
    u"記録ファイル「{}」を保存できませんでした。";
inline constexpr std::u16string_view kRecordNotRead = u"記録ファイル「{}」を読み込めませんでした。";
inline constexpr std::u16string_view kNoPlaceForRecord =
    u"記録ファイルを保存できませんでした。\rホームフォルダー（HOME）が分からないため、"
    u"記録を置く場所がありません。";
inline constexpr std::u16string_view kFolderLinkOfAnotherUser =
    u"フォルダー「{}」は、ほかのユーザーが作ったリンクです。何も書き込んでいません。";
inline constexpr std::u16string_view kFileLinkOfAnotherUser =
    u"ファイル「{}」は、ほかのユーザーが作ったリンクです。何も書き込んでいません。";
inline constexpr std::u16string_view kFolderLinkToAnotherUsers =
    u"フォルダー「{}」は、ほかのユーザーのフォルダーへのリンクです。何も書き込んでいません。";
inline constexpr std::u16string_view kFileLinkToAnotherUsers =
    u"ファイル「{}」は、ほかのユーザーのファイルへのリンクです。何も書き込んでいません。";
inline constexpr std::u16string_view kFileLinkIntoOthersFolder =
    u"ファイル「{}」は、ほかのユーザーのフォルダーの中を指すリンクです。何も書き込んでいません。";
inline constexpr std::u16string_view kNameTakenByNoFile =
    u"「{}」には、ファイルではないものがあります。何も書き込んでいません。";

// The welcome text's credit line, after 21 spaces.
inline constexpr std::u16string_view kCredit = u"Pelorin 制作チーム";

}  // namespace pelorin::text
