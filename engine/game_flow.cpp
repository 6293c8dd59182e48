// SPDX-License-Identifier: MIT
#include "engine/game_flow.h"

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/answer_conversion.h"
#include "engine/count_and_mark.h"
#include "engine/decimal_text.h"
#include "engine/diagnostics.h"
#include "engine/messages.h"
#include "engine/question_char.h"
#include "engine/question_pool.h"
#include "engine/text_codec.h"
#include "engine/text_file_search.h"
#include "engine/text_helpers.h"

namespace pelorin {
namespace {

constexpr std::int32_t kLastQuestion = 10;

struct Rank {
  std::int32_t minimumScore;
  std::u16string_view text;
};

// Tested from the top: the first row whose minimum the score reaches.
// clang-format off
constexpr std::array<Rank, 4> kRanks{{
    {1000, u"名人！"},
    {700, u"上級者！"},
    {300, u"並！"},
    {INT32_MIN, u"要努力！"},
}};
// clang-format on

std::u16string ScoreCaption(std::int32_t score) { return DecimalText(score) + u" "; }

std::u16string QuestionNoCaption(std::int32_t questionNo) {
  return u"第" + DecimalText(questionNo) + u"問";
}

// Scores are 32-bit and wrap like the record that stores them; a resumed
// score near the limit must not overflow into undefined behaviour.
std::int32_t AddWrapping(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// A saved game goes on at question 2 to 10. Anything else, read from a
// damaged record, could never reach the end test and is no saved game.
bool HasSavedGame(const GameRecord& record) {
  return record.RecQuestionNo >= 2 && record.RecQuestionNo <= kLastQuestion;
}

std::u16string ErrorText(const RecordError& e) { return Utf8ToUtf16(e.what()); }

// A path shows on one line in its caption, whatever its names hold: a
// control character (a line break among them) shows as its visible symbol
// from the Control Pictures block, and so do the separators that break a
// line of their own accord.
std::u16string OneLineCaption(const std::string& path) {
  std::u16string caption = Utf8ToUtf16(path);
  for (char16_t& unit : caption) {
    if (unit < 0x20) {
      unit = static_cast<char16_t>(0x2400 + unit);
    } else if (unit == 0x7F) {
      unit = u'\u2421';
    } else if (unit == 0x85 || unit == 0x2028 || unit == 0x2029) {
      unit = u'\u2424';
    }
  }
  return caption;
}

GameState StateOfCopyIn(std::string appDir) {
  GameState state;
  state.AppDir = std::move(appDir);
  return state;
}

}  // namespace

// The place is settled as the program starts, so reading and saving always
// use the same one, and the program folder it is settled for is AppDir.
GameFlow::GameFlow(GameView& view, GameServices services)
    : view_(view),
      services_(std::move(services)),
      state_(StateOfCopyIn(FolderOf(services_.executablePath))),
      location_(LocateRecord(state_.AppDir, services_.environment ? *services_.environment
                                                                  : EmptyEnvironment::Instance())) {
}

std::string GameFlow::RecordPath() const { return location_.recordPath; }

void GameFlow::OnWindowCreated() {
  state_.QuestionNo = 1;
  state_.TextFileList.clear();
  state_.AllTextFiles.clear();
  SetPhase(Phase::Opened);
  ShowWelcomeText();
  LoadRecord();
  view_.SetCaption(Label::HighScore, ScoreCaption(state_.HighScore));
  view_.DisableWindowInputMethod();
  services_.random.SeedFromClock();
}

void GameFlow::ShowWelcomeText() {
  view_.RichText().SetText(u"\r     Pelorin\r");
  view_.RichText().SetSelectionColor({128, 0, 128});
  view_.RichText().SetSelectionSize(28);
  view_.RichText().AppendLine(std::u16string(21, u' ') + std::u16string(text::kCredit));
}

void GameFlow::OnTimerTick() {
  if (state_.ScoreBlink) {
    BlinkScore();
  } else {
    SearchAtStartUp();
  }
}

void GameFlow::BlinkScore() { view_.SetScoreShown(!view_.ScoreShown()); }

// Runs once: the timer stops here, and only a new high score starts it
// again, for the blink.
void GameFlow::SearchAtStartUp() {
  view_.StopTimer();
  SetPhase(Phase::Searching);
  view_.SetCaption(Label::Notice, std::u16string(text::kLoading));
  const std::vector<std::string> roots =
      SearchRootsOf(services_.directories, state_.AppDir, location_.home);
  // A text is read later only as the search can find it now.
  services_.files.ReadFoundTextsBeneath(roots);
  for (const std::string& root : roots) {
    SearchTextFiles(root);
    // The window was closed during the search: the program is ending.
    if (view_.CloseAllowed()) return;
  }
  if (state_.TextFileList.empty()) {
    view_.Inform(std::u16string(text::kNoTextsAtStartup));
    view_.SetCaption(Label::Notice, u"");
    SetPhase(Phase::NoTexts);
    return;
  }
  state_.AllTextFiles = state_.TextFileList;
  SetPhase(Phase::TextsFound);
  view_.SetCaption(Label::Notice, std::u16string(text::kPressQuestionText));
  if (HasSavedGame(state_.GameRecord) &&
      view_.Confirm(std::u16string(text::kResumeOffer), false) == Answer::Yes) {
    state_.QuestionNo = state_.GameRecord.RecQuestionNo;
    state_.Score = state_.GameRecord.RecScore;
  }
  view_.SetCaption(Label::QuestionNumber, QuestionNoCaption(state_.QuestionNo));
  view_.SetCaption(Label::Score, ScoreCaption(state_.Score));
  SetPhase(Phase::Ready);
}

void GameFlow::OnDrawTextClicked() {
  if (!DrawQuestionText()) return;
  NewQuestion();
  view_.SetCaption(Label::FileName, OneLineCaption(state_.QuestionFile));
  if (state_.QuestionNo == 1) {
    view_.SetCaption(Label::Score, u"0 ");
    view_.StopTimer();
    state_.ScoreBlink = false;
    view_.SetScoreShown(true);
    view_.SetCaption(Label::HighScore, ScoreCaption(state_.HighScore));
  }
}

void GameFlow::NewQuestion() {
  SetPhase(Phase::Posing);
  view_.ClearAnswer();
  view_.SetCaption(Label::ReadingHint, u"");
  try {
    view_.RichText().SetText(u"");
    view_.RichText().SetBaseSize(13);
    view_.RichText().SetBaseColor({0, 0, 0});
    view_.RichText().SetBaseStyle({});
    // The file CandidateText came from: after a failed draw LastTriedFile
    // names the file that failed, while the question is still asked from
    // this one.
    view_.RichText().LoadFile(state_.QuestionFile);
  } catch (const ViewLoadError& e) {
    NotePassedOver(std::string("the view cannot load the question text: ") + e.what());
    view_.Inform(std::u16string(text::kCannotLoadView));
    SetPhase(Phase::TextNotLoaded);
    return;
  }
  PickQuestionChar();
  view_.SetCaption(Label::AskedChar, state_.QuestionChar);
  const std::u16string hint = ReadingHint(state_.QuestionChar);
  if (!hint.empty()) view_.SetCaption(Label::ReadingHint, hint);
  SetPhase(Phase::QuestionPosed);
  view_.FocusAnswer();
  view_.SetCaption(Label::QuestionNumber, QuestionNoCaption(state_.QuestionNo));
}

void GameFlow::OnStartClicked() {
  if (phase_ == Phase::JudgeOffered) {
    Judge();
  } else {
    NewQuestion();
  }
}

void GameFlow::Judge() {
  // Refused before anything changes: judging a box that holds no number
  // would leave every command disabled.
  const auto answer = ConvertAnswer(view_.AnswerText());
  if (!answer) {
    view_.Inform(std::u16string(text::kEnterNumber));
    view_.ClearAnswer();
    view_.FocusAnswer();
    return;
  }
  SetPhase(Phase::Judging);
  view_.ShowJudgingNotice();
  CountAndMark();
  const Judgement judgement = JudgeAnswer(*answer, state_.CorrectCount);
  view_.SetCaption(Label::Verdict, judgement.mark);
  if (judgement.verdict != Verdict::Exact) view_.SetCaption(Label::Notice, judgement.correctText);
  state_.Score = AddWrapping(state_.Score, judgement.points);
  view_.SetCaption(Label::Score, ScoreCaption(state_.Score));
  SetPhase(judgement.verdict == Verdict::Exact ? Phase::JudgedExact : Phase::JudgedNearOrWrong);
  view_.EraseJudgingNotice();
  if (state_.QuestionNo == kLastQuestion) {
    EndGame();
  } else {
    state_.QuestionNo += 1;
    AfterQuestion();
  }
}

void GameFlow::OnPassClicked() {
  SetPhase(Phase::Passed);
  view_.SetCaption(Label::AskedChar, u"");
  view_.SetCaption(Label::ReadingHint, u"");
  AfterQuestion();
}

// The box takes answers only while a question waits for one; a change at
// any other time (the box emptied as a question is set up) means nothing.
void GameFlow::OnAnswerChanged() {
  if (phase_ != Phase::QuestionPosed && phase_ != Phase::AnswerChanged &&
      phase_ != Phase::JudgeOffered)
    return;
  if (!view_.AnswerText().empty()) {
    const auto value = ConvertAnswer(view_.AnswerText());
    if (!value) {
      view_.Inform(std::u16string(text::kEnterNumber));
      view_.ClearAnswer();
      view_.FocusAnswer();
    } else if (*value > 0) {
      SetPhase(Phase::JudgeOffered);
    }
  }
  // Passing ends with the first change; an offered judge stays offered.
  if (phase_ == Phase::QuestionPosed) SetPhase(Phase::AnswerChanged);
}

void GameFlow::OnEnterPressed() {
  if (phase_ == Phase::JudgeOffered && !view_.AnswerText().empty()) OnStartClicked();
}

void GameFlow::EndGame() {
  if (state_.Score > state_.HighScore) {
    state_.ScoreBlink = true;
    view_.StartTimer();
    view_.Inform(std::u16string(text::kNewHighScore));
    state_.HighScore = state_.Score;
    // A failed save is shown, and the game still ends: repeating question
    // 10 would not bring the record back.
    try {
      SaveRecord();
    } catch (const RecordError& e) {
      view_.ShowError(ErrorText(e));
    }
  }
  // The rank's box follows at once: a listener hears the score it rates.
  view_.Announce(u"ゲーム終了。最終スコア：" + DecimalText(state_.Score));
  for (const Rank& rank : kRanks) {
    if (state_.Score >= rank.minimumScore) {
      view_.Inform(std::u16string(rank.text));
      break;
    }
  }
  view_.Inform(std::u16string(text::kRestartHint));
  SetPhase(Phase::GameOver);
  state_.QuestionNo = 1;
  state_.Score = 0;
  state_.TextFileList = state_.AllTextFiles;
  state_.GameRecord.RecQuestionNo = 1;
  try {
    SaveRecord();
  } catch (const RecordError& e) {
    view_.ShowError(ErrorText(e));
  }
}

bool GameFlow::OnCloseRequested() {
  if (state_.QuestionNo <= 1) return true;
  switch (view_.Confirm(std::u16string(text::kSaveGame), true)) {
    case Answer::Yes: {
      const GameRecord before = state_.GameRecord;
      state_.GameRecord.RecQuestionNo = state_.QuestionNo;
      state_.GameRecord.RecScore = state_.Score;
      state_.GameRecord.RecHighScore = state_.HighScore;
      // The window stays open when the save fails, so the game is not lost
      // without the player knowing: they can try again or answer No. The
      // record in memory goes back to what the file still holds, so a later
      // save cannot write this unsaved resume point.
      try {
        SaveRecord();
      } catch (const RecordError& e) {
        state_.GameRecord = before;
        view_.ShowError(ErrorText(e));
        return false;
      }
      return true;
    }
    case Answer::No:
      return true;
    case Answer::Cancel:
      break;
  }
  return false;
}

void GameFlow::OnWindowClosed() {
  state_.TextFileList = {};
  state_.AllTextFiles = {};
}

void GameFlow::SearchTextFiles(const std::string& folder) {
  FindQuestionTexts(services_.directories, folder, state_.TextFileList, view_);
}

bool GameFlow::DrawQuestionText() {
  switch (pool::DrawText(state_, services_.random, services_.files)) {
    case pool::DrawOutcome::Drawn:
      return true;
    case pool::DrawOutcome::NothingToAsk:
      view_.Inform(std::u16string(text::kNoTextsToDraw));
      return false;
    case pool::DrawOutcome::Unreadable:
      view_.Inform(std::u16string(text::kCannotReadText));
      return false;
  }
  return false;
}

void GameFlow::AfterQuestion() {
  const pool::AfterQuestionRow& row = pool::SettleAfterQuestion(state_);
  if (!row.message.empty()) view_.Inform(std::u16string(row.message));
  switch (row.effect) {
    case pool::AfterQuestionEffect::None:
      break;
    case pool::AfterQuestionEffect::OnlyThisText:
      SetPhase(Phase::OnlyThisText);
      break;
    case pool::AfterQuestionEffect::ThisTextUsedUp:
      SetPhase(Phase::ThisTextUsedUp);
      break;
    case pool::AfterQuestionEffect::EndGame:
      EndGame();
      break;
  }
}

void GameFlow::SetPhase(Phase phase) {
  phase_ = phase;
  view_.ShowPhase(RowOf(phase));
}

void GameFlow::PickQuestionChar() {
  state_.QuestionChar = DrawCharToAsk(state_.CandidateText, services_.random);
}

void GameFlow::CountAndMark() {
  state_.CorrectCount = MarkEveryOccurrence(view_.RichText(), state_.QuestionChar);
}

void GameFlow::LoadRecord() {
  // Without a place there is no record yet: the game starts from nothing.
  std::optional<GameRecord> record;
  if (!RecordPath().empty()) record = services_.records.Read(RecordPath());
  if (record) {
    state_.GameRecord = *record;
    state_.HighScore = record->RecHighScore;
  } else {
    state_.HighScore = 500;
  }
}

void GameFlow::SaveRecord() {
  state_.GameRecord.RecHighScore = state_.HighScore;
  // A relative path would land wherever the game was started from.
  if (RecordPath().empty()) throw RecordError(Utf16ToUtf8(text::kNoPlaceForRecord));
  services_.records.Write(RecordPath(), state_.GameRecord);
}

}  // namespace pelorin
