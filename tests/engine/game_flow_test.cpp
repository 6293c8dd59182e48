// The game flow against a fake window: its states of play, the transitions
// between them, and the messages and records on the way.

#include "engine/game_flow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "engine/messages.h"
#include "engine/text_codec.h"
#include "tests/engine/fake_directory_lister.h"
#include "tests/engine/fake_game_view.h"
#include "tests/engine/fake_services.h"

namespace pelorin {
namespace {

using testing::Control;
using testing::FakeDirectoryLister;
using testing::FakeFileReader;
using testing::FakeGameView;
using testing::FakeRecordStore;

std::u16string Info(std::u16string_view text) { return u"info: " + std::u16string(text); }

// Forty different characters: a question from it leaves plenty to ask.
std::string VariedText() {
  return "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらり\r\n";
}

// A text that opens with character, times over; with the first position
// drawn, that is the question. Thirty more keep the text in play after it.
std::string TextOpeningWith(const std::string& character, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += character;
  for (int i = 0; i < 30; ++i) text += "ぬ";
  return text + "\r\n";
}

// Seeded draws, or the first of everything when firstAlways is set; counts
// its seeding.
class RecordingRandom : public RandomSource {
 public:
  explicit RecordingRandom(std::function<void()> onSeed) : onSeed_(std::move(onSeed)) {}
  bool firstAlways = false;
  std::uint32_t Below(std::uint32_t n) override { return firstAlways ? 0 : inner_.Below(n); }
  void SeedFromClock() override { onSeed_(); }

 private:
  std::function<void()> onSeed_;
  SeededRandom inner_{3};
};

// One game on fakes: the program lives in /game, texts are added under
// /texts, and the whole tree is one volume.
struct Game {
  FakeGameView view;
  int seeds = 0;
  RecordingRandom random{[this] { ++seeds; }};
  FakeDirectoryLister directories;
  FakeFileReader files;
  FakeRecordStore records;
  GameFlow flow{view, GameServices{random, directories, files, records, "/game/pelorin"}};

  Game() {
    directories.AddFile("/game/pelorin", 500000);
    view.onAnswerChange = [this] { flow.OnAnswerChanged(); };
    view.files = &files;
  }

  void AddText(const std::string& path, const std::string& content) {
    directories.AddFile(path, 2000);
    files.files[path] = content;
  }

  // Opened, then the start-up tick.
  void Start() {
    flow.OnWindowCreated();
    flow.OnTimerTick();
  }

  // Ready with two varied texts.
  void StartReady() {
    AddText("/texts/a.txt", VariedText());
    AddText("/texts/b.txt", VariedText());
    Start();
  }

  void Answer(const std::u16string& typed) { view.Type(typed); }
  // Answers the posed question exactly and judges it.
  void JudgeExactly() {
    view.Type(DecimalCount());
    flow.OnStartClicked();
  }
  std::u16string DecimalCount() const {
    int n = 0;
    for (char16_t c : view.viewText)
      if (std::u16string(1, c) == flow.State().QuestionChar) ++n;
    return Utf8ToUtf16(std::to_string(n));
  }
};

// What the player sees of the commands and the labels that tell the states
// apart.
struct Controls {
  bool start, drawText, pass, answerBox;
  std::u16string startCaption;
  bool asked, verdict, notice, help;

  friend bool operator==(const Controls& a, const Controls& b) {
    return a.start == b.start && a.drawText == b.drawText && a.pass == b.pass &&
           a.answerBox == b.answerBox && a.startCaption == b.startCaption && a.asked == b.asked &&
           a.verdict == b.verdict && a.notice == b.notice && a.help == b.help;
  }
  friend std::ostream& operator<<(std::ostream& os, const Controls& c) {
    return os << "start " << c.start << " '" << Utf16ToUtf8(c.startCaption) << "', drawText "
              << c.drawText << ", pass " << c.pass << ", answerBox " << c.answerBox << ", asked "
              << c.asked << ", verdict " << c.verdict << ", notice " << c.notice << ", help "
              << c.help;
  }
};

Controls ControlsOf(const FakeGameView& v) {
  return {v.IsEnabled(Control::StartButton),
          v.IsEnabled(Control::DrawTextButton),
          v.IsEnabled(Control::PassButton),
          v.IsEnabled(Control::AnswerBox),
          v.startCaption,
          v.IsVisible(Label::AskedChar),
          v.IsVisible(Label::Verdict),
          v.IsVisible(Label::Notice),
          v.IsEnabled(Control::HelpMenu)};
}

// The states of play and the controls each one shows.
enum class Play {
  Opened,
  Searching,
  NoTexts,
  Ready,
  QuestionPosed,
  AnswerTyped,
  Judging,
  Judged,
  Passed,
  GameOver,
  TextNotLoaded,
};

struct StateRow {
  Play state;
  const char* name;
  Controls controls;
};

const std::u16string kStart = u"スタート";
const std::u16string kJudge = u"判定";

const StateRow kStates[] = {
    {Play::Opened, "Opened", {false, false, false, false, kStart, false, false, true, false}},
    {Play::Searching, "Searching", {false, false, false, false, kStart, false, false, true, false}},
    {Play::NoTexts, "NoTexts", {false, false, false, false, kStart, false, false, true, false}},
    {Play::Ready, "Ready", {false, true, false, false, kStart, false, false, true, true}},
    {Play::QuestionPosed,
     "QuestionPosed",
     {false, false, true, true, kStart, true, false, false, true}},
    {Play::AnswerTyped,
     "AnswerTyped",
     {true, false, false, true, kJudge, true, false, false, true}},
    {Play::Judging, "Judging", {false, false, false, false, kJudge, true, false, false, true}},
    {Play::Judged, "Judged", {true, true, false, false, kStart, true, true, false, true}},
    {Play::Passed, "Passed", {true, true, true, false, kStart, true, false, false, true}},
    {Play::GameOver, "GameOver", {false, true, false, false, kStart, true, true, false, true}},
    {Play::TextNotLoaded,
     "TextNotLoaded",
     {false, true, false, false, kStart, false, false, false, true}},
};

const StateRow& RowOf(Play state) {
  for (const StateRow& row : kStates)
    if (row.state == state) return row;
  throw std::logic_error("a state of play without a row in kStates");
}

const Controls& Expected(Play state) { return RowOf(state).controls; }

// Brings a fresh game into a state, and gives what the controls showed there.
// A state passed through on the way (the search, the count) is seen by a hook
// that runs inside it; Reach removes its hooks before it returns, so nothing
// left in the game refers to this call's locals.
Controls Reach(Game& g, Play state) {
  std::optional<Controls> seen;
  const auto seeOnce = [&] {
    if (!seen) seen = ControlsOf(g.view);
  };
  switch (state) {
    case Play::Opened:
      g.flow.OnWindowCreated();
      break;
    case Play::Searching:
      g.AddText("/texts/a.txt", VariedText());
      g.view.onPump = seeOnce;
      g.Start();
      break;
    case Play::NoTexts:
      g.Start();
      break;
    case Play::Ready:
      g.StartReady();
      break;
    case Play::QuestionPosed:
      g.StartReady();
      g.flow.OnDrawTextClicked();
      break;
    case Play::AnswerTyped:
      g.StartReady();
      g.flow.OnDrawTextClicked();
      g.Answer(g.DecimalCount());
      break;
    case Play::Judging:
      g.StartReady();
      g.flow.OnDrawTextClicked();
      g.Answer(u"7");
      g.view.onReadText = seeOnce;
      g.flow.OnStartClicked();
      break;
    case Play::Judged:
      g.StartReady();
      g.flow.OnDrawTextClicked();
      g.JudgeExactly();
      break;
    case Play::Passed:
      g.StartReady();
      g.flow.OnDrawTextClicked();
      g.flow.OnPassClicked();
      break;
    case Play::GameOver:
      g.StartReady();
      g.flow.State().QuestionNo = 10;
      g.flow.OnDrawTextClicked();
      g.JudgeExactly();
      break;
    case Play::TextNotLoaded:
      g.StartReady();
      g.view.failingPaths = {"/texts/a.txt", "/texts/b.txt"};
      g.flow.OnDrawTextClicked();
      g.view.failingPaths.clear();
      break;
  }
  g.view.onPump = nullptr;
  g.view.onReadText = nullptr;
  return seen ? *seen : ControlsOf(g.view);
}

class EveryState : public ::testing::TestWithParam<StateRow> {};

TEST_P(EveryState, ShowsItsCommandsAndLabels) {
  Game g;
  EXPECT_EQ(Reach(g, GetParam().state), GetParam().controls);
}

INSTANTIATE_TEST_SUITE_P(StatesOfPlay, EveryState, ::testing::ValuesIn(kStates),
                         [](const auto& info) { return std::string(info.param.name); });

enum class Event { Draw, Start, Pass, Type7, JudgeExactly, Enter, DrawViewFails };

struct Transition {
  Play from;
  Event event;
  const char* eventName;
  Play to;
};

void Fire(Game& g, Event event) {
  switch (event) {
    case Event::Draw:
      g.flow.OnDrawTextClicked();
      break;
    case Event::Start:
      g.flow.OnStartClicked();
      break;
    case Event::Pass:
      g.flow.OnPassClicked();
      break;
    case Event::Type7:
      g.Answer(u"7");
      break;
    case Event::JudgeExactly:
      g.JudgeExactly();
      break;
    case Event::Enter:
      g.Answer(g.DecimalCount());
      g.flow.OnEnterPressed();
      break;
    case Event::DrawViewFails:
      g.view.failingPaths = {"/texts/a.txt", "/texts/b.txt"};
      g.flow.OnDrawTextClicked();
      break;
  }
}

class EveryTransition : public ::testing::TestWithParam<Transition> {};

TEST_P(EveryTransition, LeadsToItsState) {
  const Transition& t = GetParam();
  Game g;
  Reach(g, t.from);
  Fire(g, t.event);
  EXPECT_EQ(ControlsOf(g.view), Expected(t.to))
      << RowOf(t.from).name << " --" << t.eventName << "--> " << RowOf(t.to).name;
}

INSTANTIATE_TEST_SUITE_P(
    StatesOfPlay, EveryTransition,
    ::testing::Values(
        Transition{Play::Ready, Event::Draw, "draw", Play::QuestionPosed},
        Transition{Play::Judged, Event::Draw, "draw", Play::QuestionPosed},
        Transition{Play::Passed, Event::Draw, "draw", Play::QuestionPosed},
        Transition{Play::GameOver, Event::Draw, "draw", Play::QuestionPosed},
        Transition{Play::TextNotLoaded, Event::Draw, "draw", Play::QuestionPosed},
        Transition{Play::Judged, Event::Start, "start", Play::QuestionPosed},
        Transition{Play::Passed, Event::Start, "start", Play::QuestionPosed},
        Transition{Play::Ready, Event::DrawViewFails, "draw, view fails", Play::TextNotLoaded},
        Transition{Play::Judged, Event::DrawViewFails, "draw, view fails", Play::TextNotLoaded},
        Transition{Play::QuestionPosed, Event::Type7, "type 7", Play::AnswerTyped},
        Transition{Play::QuestionPosed, Event::Pass, "pass", Play::Passed},
        Transition{Play::AnswerTyped, Event::Start, "start", Play::Judged},
        Transition{Play::QuestionPosed, Event::JudgeExactly, "judge", Play::Judged},
        Transition{Play::QuestionPosed, Event::Enter, "enter", Play::Judged}),
    [](const auto& info) {
      std::string name = std::string(RowOf(info.param.from).name) + "_" + info.param.eventName +
                         "_" + RowOf(info.param.to).name;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

// What the window shows against the phase table: after each step the flow
// is in the phase named, and every command and label shows what that phase's
// row gives it, or, where the row leaves it as it was, what it showed as the
// phase began.
struct ShownCell {
  const char* name;
  Shows PhaseRow::*cell;
  bool (*shown)(const FakeGameView&);
};

const ShownCell kShownCells[] = {
    {"start button", &PhaseRow::startButton,
     [](const FakeGameView& v) { return v.IsEnabled(Control::StartButton); }},
    {"draw button", &PhaseRow::drawTextButton,
     [](const FakeGameView& v) { return v.IsEnabled(Control::DrawTextButton); }},
    {"pass button", &PhaseRow::passButton,
     [](const FakeGameView& v) { return v.IsEnabled(Control::PassButton); }},
    {"answer box", &PhaseRow::answerBox,
     [](const FakeGameView& v) { return v.IsEnabled(Control::AnswerBox); }},
    {"help menu", &PhaseRow::helpMenu,
     [](const FakeGameView& v) { return v.IsEnabled(Control::HelpMenu); }},
    {"asked character", &PhaseRow::askedCharLabel,
     [](const FakeGameView& v) { return v.IsVisible(Label::AskedChar); }},
    {"verdict", &PhaseRow::verdictLabel,
     [](const FakeGameView& v) { return v.IsVisible(Label::Verdict); }},
    {"notice", &PhaseRow::noticeLabel,
     [](const FakeGameView& v) { return v.IsVisible(Label::Notice); }},
};

struct PhaseStep {
  const char* name;
  std::function<void(Game&)> arrange;
  std::function<void(Game&)> step;
  Phase phase;
  friend void PrintTo(const PhaseStep& s, std::ostream* os) { *os << s.name; }
};

class PhaseShown : public ::testing::TestWithParam<PhaseStep> {};

TEST_P(PhaseShown, AsItsRowGivesIt) {
  const PhaseStep& s = GetParam();
  Game g;
  s.arrange(g);
  // What the phase found as it was shown: a step can pass through several.
  FakeGameView before = g.view;
  g.view.beforePhase = [&] { before = g.view; };
  s.step(g);
  g.view.beforePhase = nullptr;
  ASSERT_EQ(g.flow.CurrentPhase(), s.phase);
  const PhaseRow& row = RowOf(s.phase);
  for (const ShownCell& c : kShownCells) {
    const Shows cell = row.*c.cell;
    const bool expected = cell == Shows::AsLeft ? c.shown(before) : cell == Shows::On;
    EXPECT_EQ(c.shown(g.view), expected) << c.name;
  }
  EXPECT_EQ(g.view.startCaption, row.startCaption);
}

// A text that one question uses up: twelve of its first character, and
// too few others to serve again once they are gone.
std::string TextUsedUpByOneQuestion() {
  return "ねねねねねねねねねねねねあいうえおかきくけこさしすせそたちつてと\r\n";
}

const auto kFrom = [](Play state) { return [state](Game& g) { Reach(g, state); }; };
const auto kTyping = [](std::u16string typed) { return [typed](Game& g) { g.Answer(typed); }; };
const auto kOnDraw = [](Game& g) { g.flow.OnDrawTextClicked(); };
const auto kOnStart = [](Game& g) { g.flow.OnStartClicked(); };
const auto kOnPass = [](Game& g) { g.flow.OnPassClicked(); };
const auto kOnDrawFailing = [](Game& g) {
  g.view.failingPaths = {"/texts/a.txt", "/texts/b.txt"};
  g.flow.OnDrawTextClicked();
};

INSTANTIATE_TEST_SUITE_P(
    Steps, PhaseShown,
    ::testing::Values(
        PhaseStep{"CreatedOpened", [](Game&) {}, [](Game& g) { g.flow.OnWindowCreated(); },
                  Phase::Opened},
        PhaseStep{"TickFindsNothing", kFrom(Play::Opened), [](Game& g) { g.flow.OnTimerTick(); },
                  Phase::NoTexts},
        PhaseStep{"TickFindsTexts",
                  [](Game& g) {
                    g.AddText("/texts/a.txt", VariedText());
                    g.flow.OnWindowCreated();
                  },
                  [](Game& g) { g.flow.OnTimerTick(); }, Phase::Ready},
        PhaseStep{"ReadyDraw", kFrom(Play::Ready), kOnDraw, Phase::QuestionPosed},
        PhaseStep{"ReadyDrawFails", kFrom(Play::Ready), kOnDrawFailing, Phase::TextNotLoaded},
        PhaseStep{"PosedTypeSeven", kFrom(Play::QuestionPosed), kTyping(u"7"), Phase::JudgeOffered},
        PhaseStep{"PosedTypeZero", kFrom(Play::QuestionPosed), kTyping(u"0"), Phase::AnswerChanged},
        PhaseStep{"PosedTypeALetter", kFrom(Play::QuestionPosed), kTyping(u"a"),
                  Phase::AnswerChanged},
        PhaseStep{"ChangedTypeSeven",
                  [](Game& g) {
                    Reach(g, Play::QuestionPosed);
                    g.Answer(u"-3");
                  },
                  kTyping(u"7"), Phase::JudgeOffered},
        PhaseStep{"OfferedEmptied", kFrom(Play::AnswerTyped), kTyping(u""), Phase::JudgeOffered},
        PhaseStep{"OfferedJudgedExactly", kFrom(Play::AnswerTyped), kOnStart, Phase::JudgedExact},
        PhaseStep{"OfferedJudgedWrong",
                  [](Game& g) {
                    Reach(g, Play::QuestionPosed);
                    g.Answer(u"999");
                  },
                  kOnStart, Phase::JudgedNearOrWrong},
        PhaseStep{"PosedPass", kFrom(Play::QuestionPosed), kOnPass, Phase::Passed},
        PhaseStep{"PassedPass", kFrom(Play::Passed), kOnPass, Phase::Passed},
        PhaseStep{"PassedStart", kFrom(Play::Passed), kOnStart, Phase::QuestionPosed},
        PhaseStep{"PassedDrawFails", kFrom(Play::Passed), kOnDrawFailing, Phase::TextNotLoaded},
        PhaseStep{"JudgedDrawFails", kFrom(Play::Judged), kOnDrawFailing, Phase::TextNotLoaded},
        PhaseStep{"JudgedStart", kFrom(Play::Judged), kOnStart, Phase::QuestionPosed},
        // The box is off and keeps the answer: a change offers nothing.
        PhaseStep{"JudgedBoxChanged", kFrom(Play::Judged), kTyping(u"5"), Phase::JudgedExact},
        PhaseStep{"TenthJudged", kFrom(Play::AnswerTyped),
                  [](Game& g) {
                    g.flow.State().QuestionNo = 10;
                    g.flow.OnStartClicked();
                  },
                  Phase::GameOver},
        PhaseStep{"GameOverDraw", kFrom(Play::GameOver), kOnDraw, Phase::QuestionPosed},
        PhaseStep{"NotLoadedDraw", kFrom(Play::TextNotLoaded), kOnDraw, Phase::QuestionPosed},
        PhaseStep{"JudgedOnTheOnlyText",
                  [](Game& g) {
                    g.AddText("/texts/a.txt", VariedText());
                    g.Start();
                    g.flow.OnDrawTextClicked();
                  },
                  [](Game& g) { g.JudgeExactly(); }, Phase::OnlyThisText},
        PhaseStep{"PassedOnTheOnlyText",
                  [](Game& g) {
                    g.AddText("/texts/a.txt", VariedText());
                    g.Start();
                    g.flow.OnDrawTextClicked();
                  },
                  kOnPass, Phase::OnlyThisText},
        PhaseStep{"JudgedTextUsedUp",
                  [](Game& g) {
                    g.AddText("/texts/a.txt", TextUsedUpByOneQuestion());
                    g.AddText("/texts/b.txt", VariedText());
                    g.random.firstAlways = true;
                    g.Start();
                    g.flow.OnDrawTextClicked();
                  },
                  [](Game& g) { g.JudgeExactly(); }, Phase::ThisTextUsedUp},
        PhaseStep{"PassedTextUsedUp",
                  [](Game& g) {
                    g.AddText("/texts/a.txt", TextUsedUpByOneQuestion());
                    g.AddText("/texts/b.txt", VariedText());
                    g.random.firstAlways = true;
                    g.Start();
                    g.flow.OnDrawTextClicked();
                  },
                  kOnPass, Phase::ThisTextUsedUp}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StartUp, CreationShowsTheWelcomeTextAndTheHighScoreThenSeeds) {
  Game g;
  g.records.record = GameRecord{1, 240, 810};
  g.flow.OnWindowCreated();
  EXPECT_EQ(g.flow.State().AppDir, "/game/");
  EXPECT_EQ(g.records.paths, std::vector<std::string>{"/game/data/record.dat"});
  EXPECT_EQ(g.view.Caption(Label::HighScore), u"810 ");
  EXPECT_EQ(g.view.viewText,
            u"\n     Pelorin\n" + std::u16string(21, u' ') + std::u16string(text::kCredit) + u"\n");
  EXPECT_TRUE(g.view.windowInputMethodOff);
  EXPECT_EQ(g.seeds, 1);
}

TEST(StartUp, AFailedRecordReadSkipsTheRestOfCreation) {
  Game g;
  g.records.failReads = true;
  EXPECT_THROW(g.flow.OnWindowCreated(), RecordError);
  EXPECT_EQ(g.flow.State().HighScore, 0);
  EXPECT_EQ(g.view.Caption(Label::HighScore), u"");
  EXPECT_FALSE(g.view.windowInputMethodOff);
  EXPECT_EQ(g.seeds, 0);
}

TEST(StartUp, TheTickWithoutTextsShowsTheLongMessageAndEnablesNothing) {
  Game g;
  g.Start();
  EXPECT_EQ(g.view.boxes, std::vector<std::u16string>{Info(text::kNoTextsAtStartup)});
  EXPECT_EQ(g.view.Caption(Label::Notice), u"");
  EXPECT_FALSE(g.view.timerRunning);
  EXPECT_FALSE(g.view.IsEnabled(Control::HelpMenu));
}

TEST(StartUp, TheTickShowsTheLoadingTextWhileSearchingAndThenAsksForAText) {
  Game g;
  g.AddText("/texts/a.txt", VariedText());
  std::u16string duringSearch;
  g.view.onPump = [&] { duringSearch = g.view.Caption(Label::Notice); };
  g.Start();
  EXPECT_EQ(duringSearch, text::kLoading);
  EXPECT_EQ(g.view.Caption(Label::Notice), text::kPressQuestionText);
  EXPECT_EQ(g.view.Caption(Label::QuestionNumber), u"第1問");
  EXPECT_EQ(g.view.Caption(Label::Score), u"0 ");
  EXPECT_EQ(g.flow.State().AllTextFiles, std::vector<std::string>{"/texts/a.txt"});
  EXPECT_TRUE(g.view.boxes.empty());
}

TEST(StartUp, AWindowClosedDuringTheSearchEndsTheTickAtOnce) {
  Game g;
  g.directories.workers = 1;  // events handled before each folder, as counted here
  g.AddText("/texts/a.txt", VariedText());
  g.AddText("/more/b.txt", VariedText());
  g.view.onPump = [&] {
    if (g.view.pumps == 2) {
      g.view.closeAllowed = true;
      g.flow.OnWindowClosed();
    }
  };
  g.Start();
  EXPECT_EQ(g.view.pumps, 2);
  EXPECT_TRUE(g.view.boxes.empty());
  EXPECT_FALSE(g.view.IsEnabled(Control::DrawTextButton));
  EXPECT_FALSE(g.view.IsEnabled(Control::HelpMenu));
  EXPECT_TRUE(g.flow.State().AllTextFiles.empty());
}

TEST(Answering, APositiveNumberOffersTheJudgeAndEndsThePass) {
  Game g;
  Reach(g, Play::QuestionPosed);
  g.Answer(u"7");
  EXPECT_EQ(g.view.startCaption, kJudge);
  EXPECT_TRUE(g.view.IsEnabled(Control::StartButton));
  EXPECT_FALSE(g.view.IsEnabled(Control::PassButton));
}

TEST(Answering, ZeroOrANegativeNumberOffersNothingButEndsThePass) {
  for (const std::u16string typed : {u"0", u"-3"}) {
    Game g;
    Reach(g, Play::QuestionPosed);
    g.Answer(typed);
    EXPECT_EQ(g.view.startCaption, kStart);
    EXPECT_FALSE(g.view.IsEnabled(Control::StartButton));
    EXPECT_FALSE(g.view.IsEnabled(Control::PassButton));
    EXPECT_TRUE(g.view.boxes.empty());
  }
}

TEST(Answering, ALetterIsRefusedAndTheBoxIsEmptiedAndFocused) {
  Game g;
  Reach(g, Play::QuestionPosed);
  g.view.answerFocused = false;
  g.Answer(u"a");
  EXPECT_EQ(g.view.boxes, std::vector<std::u16string>{Info(text::kEnterNumber)});
  EXPECT_EQ(g.view.answer, u"");
  EXPECT_TRUE(g.view.answerFocused);
  EXPECT_FALSE(g.view.IsEnabled(Control::StartButton));
}

TEST(Answering, DeletingAnAnswerKeepsTheJudgeButEnterThenDoesNothing) {
  Game g;
  Reach(g, Play::QuestionPosed);
  g.Answer(u"7");
  g.Answer(u"");
  EXPECT_TRUE(g.view.IsEnabled(Control::StartButton));
  EXPECT_EQ(g.view.startCaption, kJudge);
  g.flow.OnEnterPressed();
  EXPECT_TRUE(g.view.IsEnabled(Control::AnswerBox));
  EXPECT_FALSE(g.view.IsVisible(Label::Verdict));
  // Not even the judge's refusal: Enter in an empty box is no command.
  EXPECT_TRUE(g.view.boxes.empty());
}

TEST(Answering, EnterWhileTheCaptionIsStartDoesNothing) {
  Game g;
  Reach(g, Play::QuestionPosed);
  g.view.answer = u"7";
  g.flow.OnEnterPressed();
  EXPECT_EQ(ControlsOf(g.view), Expected(Play::QuestionPosed));
}

TEST(Judging, AnEmptiedBoxIsRefusedBeforeAnythingIsCounted) {
  Game g;
  Reach(g, Play::AnswerTyped);
  g.view.answer.clear();
  const std::u16string before = g.view.viewText;
  g.flow.OnStartClicked();
  EXPECT_EQ(g.view.boxes, std::vector<std::u16string>{Info(text::kEnterNumber)});
  EXPECT_EQ(g.view.viewText, before);
  EXPECT_EQ(ControlsOf(g.view), Expected(Play::AnswerTyped));
  EXPECT_TRUE(g.view.answerFocused);
  EXPECT_EQ(g.flow.State().QuestionNo, 1);
}

TEST(Judging, TheNoticeIsShownWhileCountingAndErasedAfterTheVerdict) {
  Game g;
  Reach(g, Play::AnswerTyped);
  bool shownWhileCounting = false;
  g.view.onReadText = [&] { shownWhileCounting = g.view.noticeShown; };
  g.flow.OnStartClicked();
  EXPECT_TRUE(shownWhileCounting);
  EXPECT_FALSE(g.view.noticeShown);
}

TEST(Judging, AnExactAnswerScoresAndLeavesTheCorrectAnswerHidden) {
  Game g;
  g.AddText("/texts/a.txt", TextOpeningWith("ね", 12));
  g.random.firstAlways = true;
  g.Start();
  g.flow.OnDrawTextClicked();
  ASSERT_EQ(g.flow.State().QuestionChar, u"ね");
  g.Answer(u"12");
  g.flow.OnStartClicked();
  EXPECT_EQ(g.view.Caption(Label::Verdict), u"○");
  EXPECT_FALSE(g.view.IsVisible(Label::Notice));
  EXPECT_EQ(g.flow.State().Score, 112);
  EXPECT_EQ(g.view.Caption(Label::Score), u"112 ");
  EXPECT_EQ(g.view.Caption(Label::QuestionNumber), u"第1問");
  EXPECT_EQ(g.flow.State().QuestionNo, 2);
}

TEST(Judging, AWrongAnswerShowsTheCorrectOne) {
  Game g;
  g.AddText("/texts/a.txt", TextOpeningWith("ね", 12));
  g.random.firstAlways = true;
  g.Start();
  g.flow.OnDrawTextClicked();
  g.Answer(u"3");
  g.flow.OnStartClicked();
  EXPECT_EQ(g.view.Caption(Label::Verdict), u"×");
  EXPECT_TRUE(g.view.IsVisible(Label::Notice));
  EXPECT_EQ(g.view.Caption(Label::Notice), u"正解: 12個");
  EXPECT_EQ(g.flow.State().Score, 0);
}

// The verdict's mark, and the correct count beside it for any answer that
// is not exact, near ones included.
struct VerdictCase {
  const char* name;
  std::u16string answer;  // the text holds twelve of the asked character
  std::u16string mark;
  bool countShown;
  friend void PrintTo(const VerdictCase& c, std::ostream* os) { *os << c.name; }
};

class VerdictShows : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(VerdictShows, WithTheCorrectCountUnlessExact) {
  const VerdictCase& c = GetParam();
  Game g;
  g.AddText("/texts/a.txt", TextOpeningWith("ね", 12));
  g.random.firstAlways = true;
  g.Start();
  g.flow.OnDrawTextClicked();
  g.Answer(c.answer);
  g.flow.OnStartClicked();
  EXPECT_EQ(g.view.Caption(Label::Verdict), c.mark);
  EXPECT_TRUE(g.view.IsVisible(Label::Verdict));
  EXPECT_EQ(g.view.IsVisible(Label::Notice), c.countShown);
  if (c.countShown) {
    EXPECT_EQ(g.view.Caption(Label::Notice), u"正解: 12個");
  }
}

INSTANTIATE_TEST_SUITE_P(ExactNearAndMissed, VerdictShows,
                         ::testing::Values(VerdictCase{"Exact", u"12", u"○", false},
                                           VerdictCase{"NearUnder", u"11", u"△", true},
                                           VerdictCase{"NearOver", u"13", u"△", true},
                                           VerdictCase{"Missed", u"14", u"×", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Judging, TheQuestionNumberShowsUntilTheNextQuestionIsPosed) {
  Game g;
  g.StartReady();
  g.flow.State().QuestionNo = 3;
  g.flow.OnDrawTextClicked();
  g.JudgeExactly();
  EXPECT_EQ(g.view.Caption(Label::QuestionNumber), u"第3問");
  g.flow.OnStartClicked();
  EXPECT_EQ(g.view.Caption(Label::QuestionNumber), u"第4問");
}

TEST(Passing, LeavesTheNumberAndScoreEmptiesTheCharacterAndHintAndCanBeRepeated) {
  Game g;
  g.AddText("/texts/a.txt", TextOpeningWith("へ", 3));
  g.AddText("/texts/b.txt", VariedText());
  g.random.firstAlways = true;
  g.Start();
  g.flow.OnDrawTextClicked();
  ASSERT_EQ(g.view.Caption(Label::ReadingHint), u"ひらがな");
  g.flow.State().Score = 40;
  g.flow.OnPassClicked();
  EXPECT_EQ(g.flow.State().QuestionNo, 1);
  EXPECT_EQ(g.flow.State().Score, 40);
  EXPECT_TRUE(g.view.IsVisible(Label::AskedChar));
  EXPECT_EQ(g.view.Caption(Label::AskedChar), u"");
  EXPECT_EQ(g.view.Caption(Label::ReadingHint), u"");
  g.flow.OnPassClicked();
  EXPECT_EQ(ControlsOf(g.view), Expected(Play::Passed));
}

// What a new question shows, for a character with a reading hint and one
// without: the view is reloaded in its base font, the asked character and
// its hint are shown, and the answer box is emptied and focused.
struct PosedCase {
  const char* name;
  const char* character;  // the text opens with it, and the draw takes it
  std::u16string asked;
  std::u16string hint;
  friend void PrintTo(const PosedCase& c, std::ostream* os) { *os << c.name; }
};

class NewQuestionShows : public ::testing::TestWithParam<PosedCase> {};

TEST_P(NewQuestionShows, TheCharacterItsHintAnEmptyFocusedBoxAndTheText) {
  const PosedCase& c = GetParam();
  Game g;
  g.AddText("/texts/a.txt", TextOpeningWith(c.character, 2));
  g.random.firstAlways = true;
  g.Start();
  g.view.captions[Label::ReadingHint] = u"前の読み";
  g.view.answer = u"12";
  g.view.answerFocused = false;
  g.view.baseSize = 28;
  g.view.baseColor = {128, 0, 128};
  g.view.baseStyle = {true, true, true, true};

  g.flow.OnDrawTextClicked();

  EXPECT_EQ(g.view.Caption(Label::AskedChar), c.asked);
  EXPECT_TRUE(g.view.IsVisible(Label::AskedChar));
  EXPECT_EQ(g.view.Caption(Label::ReadingHint), c.hint);
  EXPECT_EQ(g.view.answer, u"");
  EXPECT_TRUE(g.view.answerFocused);
  EXPECT_TRUE(g.view.IsEnabled(Control::AnswerBox));
  EXPECT_EQ(g.view.Caption(Label::FileName), u"/texts/a.txt");
  EXPECT_EQ(g.view.loadedPath, "/texts/a.txt");
  EXPECT_EQ(g.view.baseSize, 13);
  EXPECT_EQ(g.view.baseColor, (Rgb{0, 0, 0}));
  EXPECT_EQ(g.view.baseStyle, FontStyle{});
}

INSTANTIATE_TEST_SUITE_P(HintedAndUnhinted, NewQuestionShows,
                         ::testing::Values(PosedCase{"hinted", "へ", u"へ", u"ひらがな"},
                                           PosedCase{"unhinted", "ね", u"ね", u""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NewGame, EveryTextDrawnAtQuestionOneResetsTheScoreLabels) {
  Game g;
  g.StartReady();
  g.flow.State().HighScore = 650;
  g.view.captions[Label::Score] = u"999 ";
  g.flow.OnDrawTextClicked();
  EXPECT_EQ(g.view.Caption(Label::Score), u"0 ");
  EXPECT_EQ(g.view.Caption(Label::HighScore), u"650 ");
  g.flow.OnPassClicked();
  g.view.captions[Label::Score] = u"999 ";
  g.flow.OnDrawTextClicked();
  EXPECT_EQ(g.view.Caption(Label::Score), u"0 ");
}

TEST(NewGame, TheViewFailingToLoadLeavesNoQuestion) {
  Game g;
  Reach(g, Play::TextNotLoaded);
  EXPECT_THAT(g.view.boxes, ::testing::ElementsAre(Info(text::kCannotLoadView)));
  EXPECT_EQ(g.flow.State().QuestionChar, u"");
  EXPECT_EQ(g.view.Caption(Label::QuestionNumber), u"第1問");
}

TEST(FailedDraw, TheNextStartAsksFromThePreviousTextAndShowsThatText) {
  Game g;
  g.AddText("/texts/a.txt",
            "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめも\r\n");
  g.directories.AddFile("/texts/b.txt", 2000);  // found, but it cannot be read
  g.Start();
  g.random.firstAlways = true;
  g.flow.State().TextFileList = {"/texts/a.txt", "/texts/b.txt"};
  g.flow.OnDrawTextClicked();
  ASSERT_EQ(g.flow.State().QuestionChar, u"あ");
  g.JudgeExactly();

  g.flow.OnDrawTextClicked();
  ASSERT_EQ(g.view.boxes.back(), Info(text::kCannotReadText));
  g.view.loadedPath.clear();
  g.view.viewText.clear();
  g.flow.OnStartClicked();

  EXPECT_EQ(g.view.loadedPath, "/texts/a.txt");
  EXPECT_EQ(g.view.viewText.substr(0, 3), u"あいう");
  EXPECT_EQ(g.flow.State().QuestionChar, u"い");
  EXPECT_EQ(g.view.Caption(Label::AskedChar), u"い");
  EXPECT_EQ(g.view.boxes.back(), Info(text::kCannotReadText));
}

// The end of a game: the rank, the restart hint, the reset and the record.
struct RankCase {
  std::int32_t score;
  const char16_t* rank;
};

class Ranks : public ::testing::TestWithParam<RankCase> {};

TEST_P(Ranks, TheFinalScoreGetsItsRank) {
  Game g;
  g.flow.State().HighScore = 100000;
  g.flow.State().Score = GetParam().score;
  g.flow.EndGame();
  EXPECT_EQ(g.view.boxes,
            (std::vector<std::u16string>{Info(GetParam().rank), Info(text::kRestartHint)}));
}

INSTANTIATE_TEST_SUITE_P(AtTheEdges, Ranks,
                         ::testing::Values(RankCase{1000, u"名人！"}, RankCase{999, u"上級者！"},
                                           RankCase{700, u"上級者！"}, RankCase{699, u"並！"},
                                           RankCase{300, u"並！"}, RankCase{299, u"要努力！"},
                                           RankCase{0, u"要努力！"}, RankCase{-5, u"要努力！"}));

// A listener hears the final score just before the box that rates it, after
// the new-high-score box where there is one.
struct FinalScoreCase {
  std::int32_t score;
  std::int32_t highScore;
  std::size_t boxesBefore;
  const char16_t* said;
};

class FinalScoreSpoken : public ::testing::TestWithParam<FinalScoreCase> {};

TEST_P(FinalScoreSpoken, RightBeforeTheRank) {
  Game g;
  g.StartReady();
  g.flow.State().HighScore = GetParam().highScore;
  g.flow.State().Score = GetParam().score;
  g.view.boxes.clear();
  g.flow.EndGame();
  using Said = std::pair<std::size_t, std::u16string>;
  EXPECT_EQ(g.view.announcements, (std::vector<Said>{{GetParam().boxesBefore, GetParam().said}}));
}

INSTANTIATE_TEST_SUITE_P(
    Scores, FinalScoreSpoken,
    ::testing::Values(FinalScoreCase{820, 100000, 0, u"ゲーム終了。最終スコア：820"},
                      FinalScoreCase{1204, 500, 1, u"ゲーム終了。最終スコア：1204"},
                      FinalScoreCase{-35, 500, 0, u"ゲーム終了。最終スコア：-35"}));

TEST(EndOfGame, ANewHighScoreBlinksFromTheFirstBoxUntilTheNextTextIsDrawn) {
  Game g;
  g.StartReady();
  g.flow.State().HighScore = 500;
  g.flow.State().Score = 650;
  std::vector<bool> blinkingAtBoxes;
  g.view.onInform = [&](const std::u16string&) {
    blinkingAtBoxes.push_back(g.flow.State().ScoreBlink && g.view.timerRunning);
  };
  g.flow.EndGame();
  EXPECT_EQ(g.view.boxes.front(), Info(text::kNewHighScore));
  EXPECT_EQ(blinkingAtBoxes, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(g.flow.State().HighScore, 650);
  EXPECT_EQ(g.view.Caption(Label::HighScore), u"500 ");

  // Each tick toggles the score label.
  g.flow.OnTimerTick();
  EXPECT_FALSE(g.view.IsVisible(Label::Score));
  g.flow.OnTimerTick();
  EXPECT_TRUE(g.view.IsVisible(Label::Score));
  g.flow.OnTimerTick();

  g.flow.OnDrawTextClicked();
  EXPECT_FALSE(g.flow.State().ScoreBlink);
  EXPECT_FALSE(g.view.timerRunning);
  EXPECT_TRUE(g.view.IsVisible(Label::Score));
  EXPECT_EQ(g.view.Caption(Label::HighScore), u"650 ");
  EXPECT_EQ(g.view.Caption(Label::Score), u"0 ");
}

TEST(EndOfGame, AScoreEqualToTheHighScoreIsNoNewHighScore) {
  Game g;
  g.flow.State().HighScore = 500;
  g.flow.State().Score = 500;
  g.flow.EndGame();
  EXPECT_FALSE(g.flow.State().ScoreBlink);
  EXPECT_EQ(g.records.writes.size(), 1u);
  EXPECT_EQ(g.view.boxes.front(), Info(u"並！"));
}

TEST(EndOfGame, TheGameIsResetOnlyAfterTheBoxes) {
  Game g;
  g.StartReady();
  g.flow.State().TextFileList = {"/texts/a.txt"};
  g.flow.State().QuestionNo = 10;
  g.flow.State().Score = 100;
  g.flow.State().HighScore = 900;
  std::vector<std::pair<int, int>> atBoxes;
  g.view.onInform = [&](const std::u16string&) {
    atBoxes.emplace_back(g.flow.State().QuestionNo, g.flow.State().Score);
  };
  g.flow.EndGame();
  EXPECT_EQ(atBoxes, (std::vector<std::pair<int, int>>{{10, 100}, {10, 100}}));
  EXPECT_EQ(g.flow.State().QuestionNo, 1);
  EXPECT_EQ(g.flow.State().Score, 0);
  EXPECT_EQ(g.flow.State().TextFileList, g.flow.State().AllTextFiles);
  EXPECT_FALSE(g.view.IsEnabled(Control::StartButton));
  EXPECT_EQ(g.records.writes.back(), (GameRecord{1, 0, 900}));
}

TEST(EndOfGame, AFailedSaveIsShownAndTheGameStillEnds) {
  Game g;
  g.flow.State().QuestionNo = 10;
  g.flow.State().Score = 800;
  g.flow.State().HighScore = 500;
  g.records.failWrites = true;
  g.flow.EndGame();
  ASSERT_EQ(g.view.boxes.size(), 5u);
  EXPECT_EQ(g.view.boxes[0], Info(text::kNewHighScore));
  EXPECT_EQ(g.view.boxes[1].rfind(u"error: ", 0), 0u);
  EXPECT_EQ(g.view.boxes[2], Info(u"上級者！"));
  EXPECT_EQ(g.view.boxes[3], Info(text::kRestartHint));
  EXPECT_EQ(g.view.boxes[4].rfind(u"error: ", 0), 0u);
  EXPECT_EQ(g.flow.State().QuestionNo, 1);
}

TEST(Closing, AtQuestionOneTheWindowClosesWithoutABoxOrASave) {
  Game g;
  g.StartReady();
  EXPECT_TRUE(g.flow.OnCloseRequested());
  EXPECT_TRUE(g.view.boxes.empty());
  EXPECT_TRUE(g.records.writes.empty());
}

struct CloseCase {
  Answer answer;
  bool closes;
  bool saves;
};

class CloseQuery : public ::testing::TestWithParam<CloseCase> {};

TEST_P(CloseQuery, AfterAJudgedQuestionAsksWhetherToSave) {
  Game g;
  g.StartReady();
  g.flow.State().QuestionNo = 5;
  g.flow.State().Score = 380;
  g.flow.State().HighScore = 700;
  g.view.confirmAnswers = {GetParam().answer};
  EXPECT_EQ(g.flow.OnCloseRequested(), GetParam().closes);
  EXPECT_EQ(g.view.boxes, std::vector<std::u16string>{
                              u"confirm: " + std::u16string(text::kSaveGame) + u" [cancel]"});
  if (GetParam().saves) {
    EXPECT_EQ(g.records.writes, std::vector<GameRecord>{(GameRecord{5, 380, 700})});
  } else {
    EXPECT_TRUE(g.records.writes.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(ThreeAnswers, CloseQuery,
                         ::testing::Values(CloseCase{Answer::Yes, true, true},
                                           CloseCase{Answer::No, true, false},
                                           CloseCase{Answer::Cancel, false, false}));

TEST(Closing, AFailedSaveKeepsTheWindowOpen) {
  Game g;
  g.flow.State().QuestionNo = 3;
  g.records.failWrites = true;
  g.view.confirmAnswers = {Answer::Yes};
  EXPECT_FALSE(g.flow.OnCloseRequested());
  EXPECT_NE(g.view.boxes.back().find(u"No space left on device"), std::u16string::npos);
  // What stays in memory is what the file holds: no unsaved resume point.
  EXPECT_EQ(g.flow.State().GameRecord, GameRecord{});
}

// An installed copy (the install mark is there) whose player has no home.
class HomelessInstalledCopy final : public Environment {
 public:
  std::optional<std::string> Variable(const std::string&) const override { return std::nullopt; }
  std::string AccountHome() const override { return {}; }
  bool IsRegularFile(const std::string& path) const override {
    return path == "/game/" + std::string(kInstallMarkName);
  }
};

TEST(Closing, WithNoPlaceForTheRecordTheSaveIsRefusedInTheGamesWords) {
  FakeGameView view;
  RecordingRandom random{[] {}};
  FakeDirectoryLister directories;
  FakeFileReader files;
  FakeRecordStore records;
  HomelessInstalledCopy environment;
  GameFlow flow{view,
                GameServices{random, directories, files, records, "/game/pelorin", &environment}};
  flow.State().QuestionNo = 3;
  view.confirmAnswers = {Answer::Yes};
  EXPECT_FALSE(flow.OnCloseRequested());
  ASSERT_FALSE(view.boxes.empty());
  EXPECT_EQ(view.boxes.back(), u"error: " + std::u16string(text::kNoPlaceForRecord));
  EXPECT_TRUE(records.writes.empty());
}

TEST(Closing, TheCloseReleasesBothLists) {
  Game g;
  g.StartReady();
  g.flow.OnWindowClosed();
  EXPECT_TRUE(g.flow.State().TextFileList.empty());
  EXPECT_TRUE(g.flow.State().AllTextFiles.empty());
}

TEST(Scoring, AScoreNearTheLimitWrapsInsteadOfOverflowing) {
  Game g;
  g.AddText("/texts/a.txt", TextOpeningWith("ね", 12));
  g.random.firstAlways = true;
  g.Start();
  g.flow.State().Score = INT32_MAX - 50;
  g.flow.OnDrawTextClicked();
  g.Answer(u"12");
  g.flow.OnStartClicked();
  EXPECT_EQ(g.flow.State().Score, INT32_MIN + 61);
}

// Handlers deal with the failures they expect; anything else is a fault in
// the program and leaves the handler for the window's error box, instead of
// passing as an unreadable file or a failed save.
struct FailureCase {
  const char* name;
  std::function<void(Game&)> arrange;  // makes one collaborator throw
  std::function<void(Game&)> act;
  bool handled;  // a box of the game's own, nothing thrown
  friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class Failures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(Failures, AreHandledOnlyWhenExpected) {
  const FailureCase& c = GetParam();
  Game g;
  g.StartReady();
  c.arrange(g);
  if (c.handled) {
    EXPECT_NO_THROW(c.act(g));
    EXPECT_FALSE(g.view.boxes.empty());
  } else {
    // The fault itself reaches the window's error box, whatever its type.
    try {
      c.act(g);
      ADD_FAILURE() << "the fault was passed over";
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), "bug");
    }
  }
}

const auto kDraw = [](Game& g) { g.flow.OnDrawTextClicked(); };
const auto kEndGame = [](Game& g) {
  g.flow.State().QuestionNo = 10;
  g.flow.EndGame();
};

INSTANTIATE_TEST_SUITE_P(
    ByType, Failures,
    ::testing::Values(
        FailureCase{
            "UnreadableText",
            [](Game& g) { g.files.failure = std::make_exception_ptr(FileReadError("gone")); },
            kDraw, true},
        FailureCase{"TextThatCannotBeDecoded",
                    [](Game& g) {
                      g.files.failure = std::make_exception_ptr(
                          TextCodecError("code page 932 conversion is not available"));
                    },
                    kDraw, true},
        FailureCase{"MemoryRunningOutInTheDraw",
                    [](Game& g) { g.files.failure = std::make_exception_ptr(std::bad_alloc()); },
                    kDraw, true},
        FailureCase{
            "AFaultInTheDraw",
            [](Game& g) { g.files.failure = std::make_exception_ptr(std::logic_error("bug")); },
            kDraw, false},
        // A failure of the run time that says nothing of the text.
        FailureCase{
            "ARunTimeFaultInTheDraw",
            [](Game& g) { g.files.failure = std::make_exception_ptr(std::range_error("bug")); },
            kDraw, false},
        FailureCase{
            "ViewThatCannotLoad",
            [](Game& g) { g.view.loadFailure = std::make_exception_ptr(ViewLoadError("bad")); },
            kDraw, true},
        FailureCase{
            "AFaultInTheViewsLoad",
            [](Game& g) { g.view.loadFailure = std::make_exception_ptr(std::logic_error("bug")); },
            kDraw, false},
        FailureCase{"RecordThatCannotBeSaved", [](Game& g) { g.records.failWrites = true; },
                    kEndGame, true},
        FailureCase{"AFaultInTheSave",
                    [](Game& g) {
                      g.records.writeFailure = std::make_exception_ptr(std::logic_error("bug"));
                    },
                    kEndGame, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The drawn text's file name ---

struct CaptionCase {
  const char* name;
  std::string path;
  std::u16string caption;
};
void PrintTo(const CaptionCase& c, std::ostream* os) { *os << c.name; }

class FileNameCaption : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(FileNameCaption, ShowsThePathOnOneLine) {
  Game g;
  g.AddText(GetParam().path, VariedText());
  g.random.firstAlways = true;
  g.Start();
  g.flow.OnDrawTextClicked();
  EXPECT_EQ(g.view.Caption(Label::FileName), GetParam().caption);
}

INSTANTIATE_TEST_SUITE_P(
    Names, FileNameCaption,
    ::testing::Values(CaptionCase{"Plain", "/texts/読み物.txt", u"/texts/読み物.txt"},
                      CaptionCase{"LineFeed", "/texts/a\nb.txt", u"/texts/a\u240Ab.txt"},
                      CaptionCase{"CarriageReturn", "/texts/a\rb.txt", u"/texts/a\u240Db.txt"},
                      CaptionCase{"Tab", "/texts/a\tb.txt", u"/texts/a\u2409b.txt"},
                      CaptionCase{"Delete",
                                  "/texts/a\x7F"
                                  "b.txt",
                                  u"/texts/a\u2421b.txt"},
                      CaptionCase{"LineSeparator",
                                  "/texts/a\xE2\x80\xA8"
                                  "b.txt",
                                  u"/texts/a\u2424b.txt"},
                      CaptionCase{"NextLine",
                                  "/texts/a\xC2\x85"
                                  "b.txt",
                                  u"/texts/a\u2424b.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

// The reader keeps to what the search can find from the folders the search
// walks: those of the start-up, the program's volume from its root.
TEST(StartUp, TellsTheReaderTheFoldersTheSearchWalks) {
  Game g;
  g.StartReady();
  EXPECT_EQ(g.files.searchedFolders, std::vector<std::string>{"/"});
}

}  // namespace
}  // namespace pelorin
