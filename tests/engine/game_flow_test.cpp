// SPDX-License-Identifier: MIT
// The game flow against a fake window: its states of play, the transitions
// between them, and the messages and records on the way.

#include "engine/game_flow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <exception>
#include <functional>
#include <new>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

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

// What the player sees of the commands, and of the labels that tell the
// states of play apart.

// The asked-character label: hidden, showing the character, or shown as its
// square with no character in it (a pass takes the character, not the label).
enum class Asked { Hidden, Character, Blank };

// The start button's caption: "スタート" poses a question, "判定" judges.
enum class Caption { Start, Judge, Other };

struct Shown {
  bool start;
  Caption startCaption;
  bool drawText, pass, answerBox, help;
  Asked asked;
  bool verdict;
  bool notice;  // the label of the notices, and of the correct count after a judgement

  friend bool operator==(const Shown& a, const Shown& b) {
    return a.start == b.start && a.startCaption == b.startCaption && a.drawText == b.drawText &&
           a.pass == b.pass && a.answerBox == b.answerBox && a.help == b.help &&
           a.asked == b.asked && a.verdict == b.verdict && a.notice == b.notice;
  }
  friend std::ostream& operator<<(std::ostream& os, const Shown& s) {
    static constexpr const char* kCaptions[] = {"スタート", "判定", "another caption"};
    static constexpr const char* kAsked[] = {"hidden", "character", "blank"};
    return os << "start " << s.start << " '" << kCaptions[static_cast<int>(s.startCaption)]
              << "', drawText " << s.drawText << ", pass " << s.pass << ", answerBox "
              << s.answerBox << ", help " << s.help << ", asked "
              << kAsked[static_cast<int>(s.asked)] << ", verdict " << s.verdict << ", notice "
              << s.notice;
  }
};

Caption CaptionOf(const std::u16string& caption) {
  if (caption == u"スタート") return Caption::Start;
  if (caption == u"判定") return Caption::Judge;
  return Caption::Other;
}

Shown ShownOf(const FakeGameView& v) {
  Asked asked = Asked::Hidden;
  if (v.IsVisible(Label::AskedChar))
    asked = v.Caption(Label::AskedChar).empty() ? Asked::Blank : Asked::Character;
  return {v.IsEnabled(Control::StartButton),
          CaptionOf(v.startCaption),
          v.IsEnabled(Control::DrawTextButton),
          v.IsEnabled(Control::PassButton),
          v.IsEnabled(Control::AnswerBox),
          v.IsEnabled(Control::HelpMenu),
          asked,
          v.IsVisible(Label::Verdict),
          v.IsVisible(Label::Notice)};
}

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

// A text that one question uses up: twelve of its first character, and
// too few others to serve again once they are gone.
std::string TextUsedUpByOneQuestion() {
  return "ねねねねねねねねねねねねあいうえおかきくけこさしすせそたちつてと\r\n";
}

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
  // What the window showed when the search first let events through, or the
  // count first read the view, once CaptureInside has asked for it.
  std::optional<Shown> seenInside;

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
  // Every later load of a question text into the view fails.
  void ViewFailsToLoad() { view.failingPaths = {"/texts/a.txt", "/texts/b.txt", "/texts/c.txt"}; }

  // The states a handler passes through: the search and the count.
  void CaptureInside() {
    const auto see = [this] {
      if (!seenInside) seenInside = ShownOf(view);
    };
    view.onPump = see;
    view.onReadText = see;
  }
  void StopCapturing() {
    view.onPump = nullptr;
    view.onReadText = nullptr;
  }
};

// --- The states of play, as the rules of the game give them ---

constexpr bool On = true;
constexpr bool Off = false;
constexpr Asked Hidden = Asked::Hidden;
constexpr Asked Char = Asked::Character;
constexpr Asked Blank = Asked::Blank;
constexpr Caption kStart = Caption::Start;
constexpr Caption kJudge = Caption::Judge;

struct State {
  const char* name;
  Shown shown;
};

// On: enabled, or shown. The notice is the label that also gives the
// correct count; Blank is the asked character's square without a character.
// clang-format off
//                                                        start  caption draw pass answer help asked   verdict notice
constexpr State kOpened{"Opened",                        {Off,   kStart, Off, Off, Off,   Off, Hidden, Off,    On}};
constexpr State kSearching{"Searching",                  {Off,   kStart, Off, Off, Off,   Off, Hidden, Off,    On}};
constexpr State kNoTexts{"NoTexts",                      {Off,   kStart, Off, Off, Off,   Off, Hidden, Off,    On}};
constexpr State kReady{"Ready",                          {Off,   kStart, On,  Off, Off,   On,  Hidden, Off,    On}};
constexpr State kQuestionPosed{"QuestionPosed",          {Off,   kStart, Off, On,  On,    On,  Char,   Off,    Off}};
// The answer typed: no positive answer read yet, then one read.
constexpr State kAnswerTyped{"AnswerTyped",              {Off,   kStart, Off, Off, On,    On,  Char,   Off,    Off}};
constexpr State kJudgeOffered{"AnswerTypedPositive",     {On,    kJudge, Off, Off, On,    On,  Char,   Off,    Off}};
constexpr State kJudging{"Judging",                      {Off,   kJudge, Off, Off, Off,   On,  Char,   Off,    Off}};
// The correct count shows after a near or wrong answer only.
constexpr State kJudgedExact{"JudgedExact",              {On,    kStart, On,  Off, Off,   On,  Char,   On,     Off}};
constexpr State kJudgedMissed{"JudgedNearOrWrong",       {On,    kStart, On,  Off, Off,   On,  Char,   On,     On}};
constexpr State kPassed{"Passed",                        {On,    kStart, On,  On,  Off,   On,  Blank,  Off,    Off}};
// Game over leaves the labels and the pass button as the last question did.
constexpr State kGameOverExact{"GameOverAfterExact",     {Off,   kStart, On,  Off, Off,   On,  Char,   On,     Off}};
constexpr State kGameOverMissed{"GameOverAfterMissed",   {Off,   kStart, On,  Off, Off,   On,  Char,   On,     On}};
constexpr State kGameOverPassed{"GameOverAfterPass",     {Off,   kStart, On,  On,  Off,   On,  Blank,  Off,    Off}};
// The pass stays on when the question before was passed.
constexpr State kNotLoaded{"TextNotLoaded",              {Off,   kStart, On,  Off, Off,   On,  Hidden, Off,    Off}};
constexpr State kNotLoadedPassed{"TextNotLoadedAfterPass", {Off, kStart, On,  On,  Off,   On,  Hidden, Off,    Off}};
// After a question: only the current text can serve (the draw goes off), or
// it is used up while others remain (the start goes off).
constexpr State kJudgedOnlyText{"JudgedOnlyThisText",    {On,    kStart, Off, Off, Off,   On,  Char,   On,     Off}};
constexpr State kJudgedUsedUp{"JudgedTextUsedUp",        {Off,   kStart, On,  Off, Off,   On,  Char,   On,     Off}};
constexpr State kPassedOnlyText{"PassedOnlyThisText",    {On,    kStart, Off, On,  Off,   On,  Blank,  Off,    Off}};
constexpr State kPassedUsedUp{"PassedTextUsedUp",        {Off,   kStart, On,  On,  Off,   On,  Blank,  Off,    Off}};
// A pass never changes whether the asked character's label is shown: passed
// again where no text was loaded, it stays hidden.
constexpr State kPassedUnshown{"PassedLabelHidden",      {On,    kStart, On,  On,  Off,   On,  Hidden, Off,    Off}};
constexpr State kPassedUnshownOnlyText{"PassedLabelHiddenOnlyThisText",
                                                         {On,    kStart, Off, On,  Off,   On,  Hidden, Off,    Off}};
constexpr State kPassedUnshownUsedUp{"PassedLabelHiddenTextUsedUp",
                                                         {Off,   kStart, On,  On,  Off,   On,  Hidden, Off,    Off}};
// clang-format on

// A way into a state from a fresh game, and the state it leads to.
struct Setup {
  const char* name;
  void (*arrange)(Game&);
  const State* state;
};

Shown Reach(Game& g, const Setup& setup) {
  setup.arrange(g);
  g.StopCapturing();
  return g.seenInside ? *g.seenInside : ShownOf(g.view);
}

// A saved game at question 3 that the player resumes.
void SaveAGameToResume(Game& g) {
  g.records.record = GameRecord{3, 240, 500};
  g.view.confirmAnswers = {Answer::Yes};
}

// The texts that decide what follows a question: two varied ones (the game
// goes on), one only (only it can serve), one used up by a single question
// beside another, and that one alone (nothing is left after it). Where a
// text is used up, its first character is the one asked.
void TheOnlyText(Game& g) {
  g.AddText("/texts/a.txt", VariedText());
  g.Start();
}
void AUsedUpTextAndAnother(Game& g) {
  g.AddText("/texts/a.txt", TextUsedUpByOneQuestion());
  g.AddText("/texts/b.txt", VariedText());
  g.random.firstAlways = true;
  g.Start();
}
void TheLastText(Game& g) {
  g.AddText("/texts/a.txt", TextUsedUpByOneQuestion());
  g.random.firstAlways = true;
  g.Start();
}
void Draw(Game& g) { g.flow.OnDrawTextClicked(); }
// The view fails to load the text drawn; later loads succeed again.
void DrawFailingToLoad(Game& g) {
  g.ViewFailsToLoad();
  g.flow.OnDrawTextClicked();
  g.view.failingPaths.clear();
}
void TypeTheCount(Game& g) { g.Answer(g.DecimalCount()); }
void TypeAWrongCount(Game& g) { g.Answer(u"999"); }
void AtQuestionTen(Game& g) {
  g.StartReady();
  g.flow.State().QuestionNo = 10;
  Draw(g);
}

// clang-format off
constexpr Setup kAtOpened{"Opened", [](Game& g) { g.flow.OnWindowCreated(); }, &kOpened};
constexpr Setup kAtOpenedWithAText{"OpenedWithAText", [](Game& g) {
  g.AddText("/texts/a.txt", VariedText());
  g.flow.OnWindowCreated();
}, &kOpened};
constexpr Setup kAtOpenedWithASavedGame{"OpenedWithASavedGame", [](Game& g) {
  SaveAGameToResume(g);
  kAtOpenedWithAText.arrange(g);
}, &kOpened};
constexpr Setup kAtSearching{"Searching", [](Game& g) {
  kAtOpenedWithAText.arrange(g);
  g.CaptureInside();
  g.flow.OnTimerTick();
}, &kSearching};
constexpr Setup kAtNoTexts{"NoTexts", [](Game& g) { g.Start(); }, &kNoTexts};
constexpr Setup kAtReady{"Ready", [](Game& g) { g.StartReady(); }, &kReady};
constexpr Setup kAtReadyResumed{"ReadyResumed", [](Game& g) {
  SaveAGameToResume(g);
  g.StartReady();
}, &kReady};
constexpr Setup kAtPosed{"QuestionPosed", [](Game& g) { g.StartReady(); Draw(g); }, &kQuestionPosed};
constexpr Setup kAtPosedOnOnlyText{"QuestionPosedOnOnlyText", [](Game& g) {
  TheOnlyText(g);
  Draw(g);
}, &kQuestionPosed};
constexpr Setup kAtPosedOnUsedUpText{"QuestionPosedOnUsedUpText", [](Game& g) {
  AUsedUpTextAndAnother(g);
  Draw(g);
}, &kQuestionPosed};
constexpr Setup kAtPosedOnLastText{"QuestionPosedOnLastText", [](Game& g) {
  TheLastText(g);
  Draw(g);
}, &kQuestionPosed};
constexpr Setup kAtTypedZero{"TypedZero", [](Game& g) {
  kAtPosed.arrange(g);
  g.Answer(u"0");
}, &kAnswerTyped};
constexpr Setup kAtTypedNegative{"TypedNegative", [](Game& g) {
  kAtPosed.arrange(g);
  g.Answer(u"-3");
}, &kAnswerTyped};
// The letter is refused and the box emptied again.
constexpr Setup kAtTypedLetter{"TypedLetter", [](Game& g) {
  kAtPosed.arrange(g);
  g.Answer(u"a");
}, &kAnswerTyped};
constexpr Setup kAtTypedCount{"TypedCount", [](Game& g) {
  kAtPosed.arrange(g);
  TypeTheCount(g);
}, &kJudgeOffered};
constexpr Setup kAtTypedWrong{"TypedWrong", [](Game& g) {
  kAtPosed.arrange(g);
  TypeAWrongCount(g);
}, &kJudgeOffered};
// A positive answer offers the judge even once deleted again.
constexpr Setup kAtTypedAndDeleted{"TypedAndDeleted", [](Game& g) {
  kAtTypedCount.arrange(g);
  g.Answer(u"");
}, &kJudgeOffered};
constexpr Setup kAtTypedCountOnTen{"TypedCountOnQuestionTen", [](Game& g) {
  AtQuestionTen(g);
  TypeTheCount(g);
}, &kJudgeOffered};
constexpr Setup kAtTypedWrongOnTen{"TypedWrongOnQuestionTen", [](Game& g) {
  AtQuestionTen(g);
  TypeAWrongCount(g);
}, &kJudgeOffered};
constexpr Setup kAtTypedCountOnOnlyText{"TypedCountOnOnlyText", [](Game& g) {
  kAtPosedOnOnlyText.arrange(g);
  TypeTheCount(g);
}, &kJudgeOffered};
constexpr Setup kAtTypedCountOnUsedUpText{"TypedCountOnUsedUpText", [](Game& g) {
  kAtPosedOnUsedUpText.arrange(g);
  TypeTheCount(g);
}, &kJudgeOffered};
constexpr Setup kAtTypedCountOnLastText{"TypedCountOnLastText", [](Game& g) {
  kAtPosedOnLastText.arrange(g);
  TypeTheCount(g);
}, &kJudgeOffered};
constexpr Setup kAtJudging{"Judging", [](Game& g) {
  kAtTypedCount.arrange(g);
  g.CaptureInside();
  g.flow.OnStartClicked();
}, &kJudging};
constexpr Setup kAtJudgedExact{"JudgedExact", [](Game& g) {
  kAtTypedCount.arrange(g);
  g.flow.OnStartClicked();
}, &kJudgedExact};
constexpr Setup kAtJudgedMissed{"JudgedNearOrWrong", [](Game& g) {
  kAtTypedWrong.arrange(g);
  g.flow.OnStartClicked();
}, &kJudgedMissed};
constexpr Setup kAtPassed{"Passed", [](Game& g) {
  kAtPosed.arrange(g);
  g.flow.OnPassClicked();
}, &kPassed};
constexpr Setup kAtGameOverExact{"GameOverAfterExact", [](Game& g) {
  kAtTypedCountOnTen.arrange(g);
  g.flow.OnStartClicked();
}, &kGameOverExact};
constexpr Setup kAtGameOverPassed{"GameOverAfterPass", [](Game& g) {
  kAtPosedOnLastText.arrange(g);
  g.flow.OnPassClicked();
}, &kGameOverPassed};
constexpr Setup kAtNotLoaded{"TextNotLoaded", [](Game& g) {
  g.StartReady();
  DrawFailingToLoad(g);
}, &kNotLoaded};
constexpr Setup kAtNotLoadedPassed{"TextNotLoadedAfterPass", [](Game& g) {
  kAtPassed.arrange(g);
  DrawFailingToLoad(g);
}, &kNotLoadedPassed};
// Three texts, so that a pass from here leaves others to draw.
constexpr Setup kAtNotLoadedPassedAmongThree{"TextNotLoadedAfterPassAmongThree", [](Game& g) {
  g.AddText("/texts/a.txt", VariedText());
  g.AddText("/texts/b.txt", VariedText());
  g.AddText("/texts/c.txt", VariedText());
  g.Start();
  Draw(g);
  g.flow.OnPassClicked();
  DrawFailingToLoad(g);
}, &kNotLoadedPassed};
// Two texts that one question uses up, both asking the same character, and
// a third: the pass from here uses up the text that was not loaded.
constexpr Setup kAtNotLoadedPassedOnUsedUpText{"TextNotLoadedAfterPassOnUsedUpText", [](Game& g) {
  g.AddText("/texts/a.txt", TextUsedUpByOneQuestion());
  g.AddText("/texts/b.txt", TextUsedUpByOneQuestion());
  g.AddText("/texts/c.txt", VariedText());
  g.random.firstAlways = true;
  g.Start();
  Draw(g);
  g.flow.OnPassClicked();
  DrawFailingToLoad(g);
}, &kNotLoadedPassed};
// clang-format on

// Every way in that ends in its state (the search and the count are left
// before their handler returns).
const Setup* const kSettled[] = {
    &kAtOpened,
    &kAtOpenedWithAText,
    &kAtOpenedWithASavedGame,
    &kAtNoTexts,
    &kAtReady,
    &kAtReadyResumed,
    &kAtPosed,
    &kAtPosedOnOnlyText,
    &kAtPosedOnUsedUpText,
    &kAtPosedOnLastText,
    &kAtTypedZero,
    &kAtTypedNegative,
    &kAtTypedLetter,
    &kAtTypedCount,
    &kAtTypedWrong,
    &kAtTypedAndDeleted,
    &kAtTypedCountOnTen,
    &kAtTypedWrongOnTen,
    &kAtTypedCountOnOnlyText,
    &kAtTypedCountOnUsedUpText,
    &kAtTypedCountOnLastText,
    &kAtJudgedExact,
    &kAtJudgedMissed,
    &kAtPassed,
    &kAtGameOverExact,
    &kAtGameOverPassed,
    &kAtNotLoaded,
    &kAtNotLoadedPassed,
    &kAtNotLoadedPassedAmongThree,
    &kAtNotLoadedPassedOnUsedUpText,
};

std::string NameOf(const Setup* setup) { return setup->name; }
void PrintTo(const Setup* setup, std::ostream* os) { *os << setup->name; }

class EveryState : public ::testing::TestWithParam<const Setup*> {};

TEST_P(EveryState, ShowsItsCommandsAndLabels) {
  Game g;
  EXPECT_EQ(Reach(g, *GetParam()), GetParam()->state->shown) << GetParam()->state->name;
}

INSTANTIATE_TEST_SUITE_P(Settled, EveryState, ::testing::ValuesIn(kSettled),
                         [](const auto& info) { return NameOf(info.param); });
INSTANTIATE_TEST_SUITE_P(InsideAHandler, EveryState, ::testing::Values(&kAtSearching, &kAtJudging),
                         [](const auto& info) { return NameOf(info.param); });

// --- The transitions between them ---

struct Event {
  const char* name;
  void (*fire)(Game&);
};

// clang-format off
constexpr Event kTick{"Tick", [](Game& g) { g.flow.OnTimerTick(); }};
constexpr Event kDraw{"Draw", Draw};
// The draw reads no text: the pool tells the player, and nothing changes.
constexpr Event kDrawNothing{"DrawNothingRead", [](Game& g) {
  g.files.failure = std::make_exception_ptr(FileReadError("gone"));
  g.flow.OnDrawTextClicked();
}};
constexpr Event kDrawNotLoaded{"DrawViewFails", DrawFailingToLoad};
constexpr Event kStartEvent{"Start", [](Game& g) { g.flow.OnStartClicked(); }};
constexpr Event kStartNotLoaded{"StartViewFails", [](Game& g) {
  g.ViewFailsToLoad();
  g.flow.OnStartClicked();
}};
constexpr Event kPass{"Pass", [](Game& g) { g.flow.OnPassClicked(); }};
constexpr Event kType7{"Type7", [](Game& g) { g.Answer(u"7"); }};
constexpr Event kType0{"Type0", [](Game& g) { g.Answer(u"0"); }};
constexpr Event kTypeMinus3{"TypeMinus3", [](Game& g) { g.Answer(u"-3"); }};
constexpr Event kTypeLetter{"TypeLetter", [](Game& g) { g.Answer(u"x"); }};
constexpr Event kDelete{"Delete", [](Game& g) { g.Answer(u""); }};
constexpr Event kEnter{"Enter", [](Game& g) { g.flow.OnEnterPressed(); }};
// clang-format on

struct Transition {
  const Setup* from;
  Event event;
  const State* to;
  const State* during = nullptr;  // a state the handler passes through
};

std::string NameOf(const Transition& t) {
  return std::string(t.from->name) + "_" + t.event.name + "_" + t.to->name;
}
void PrintTo(const Transition& t, std::ostream* os) { *os << NameOf(t); }

// Each row of the rules' table of transitions, for each state it starts
// from; "unchanged" rows lead back to the state they start from.
// clang-format off
const Transition kTransitions[] = {
    {&kAtOpenedWithAText, kTick, &kReady, &kSearching},
    {&kAtOpened, kTick, &kNoTexts, &kSearching},
    {&kAtOpenedWithASavedGame, kTick, &kReady, &kSearching},

    {&kAtReady, kDraw, &kQuestionPosed},
    {&kAtJudgedExact, kDraw, &kQuestionPosed},
    {&kAtJudgedMissed, kDraw, &kQuestionPosed},
    {&kAtPassed, kDraw, &kQuestionPosed},
    {&kAtGameOverExact, kDraw, &kQuestionPosed},
    {&kAtGameOverPassed, kDraw, &kQuestionPosed},
    {&kAtNotLoaded, kDraw, &kQuestionPosed},
    {&kAtNotLoadedPassed, kDraw, &kQuestionPosed},

    {&kAtReady, kDrawNothing, &kReady},
    {&kAtJudgedExact, kDrawNothing, &kJudgedExact},
    {&kAtPassed, kDrawNothing, &kPassed},
    {&kAtGameOverExact, kDrawNothing, &kGameOverExact},
    {&kAtGameOverPassed, kDrawNothing, &kGameOverPassed},
    {&kAtNotLoaded, kDrawNothing, &kNotLoaded},
    {&kAtNotLoadedPassed, kDrawNothing, &kNotLoadedPassed},

    {&kAtJudgedExact, kStartEvent, &kQuestionPosed},
    {&kAtJudgedMissed, kStartEvent, &kQuestionPosed},
    {&kAtPassed, kStartEvent, &kQuestionPosed},

    {&kAtReady, kDrawNotLoaded, &kNotLoaded},
    {&kAtJudgedExact, kDrawNotLoaded, &kNotLoaded},
    {&kAtPassed, kDrawNotLoaded, &kNotLoadedPassed},
    {&kAtGameOverExact, kDrawNotLoaded, &kNotLoaded},
    {&kAtGameOverPassed, kDrawNotLoaded, &kNotLoadedPassed},
    {&kAtNotLoaded, kDrawNotLoaded, &kNotLoaded},
    {&kAtNotLoadedPassed, kDrawNotLoaded, &kNotLoadedPassed},
    {&kAtJudgedExact, kStartNotLoaded, &kNotLoaded},
    {&kAtPassed, kStartNotLoaded, &kNotLoadedPassed},

    {&kAtPosed, kType7, &kJudgeOffered},
    {&kAtPosed, kType0, &kAnswerTyped},
    {&kAtPosed, kTypeMinus3, &kAnswerTyped},
    {&kAtPosed, kTypeLetter, &kAnswerTyped},
    {&kAtTypedNegative, kType7, &kJudgeOffered},
    {&kAtTypedLetter, kType7, &kJudgeOffered},
    {&kAtTypedCount, kDelete, &kJudgeOffered},
    {&kAtTypedCount, kType0, &kJudgeOffered},
    // The box is off and keeps the answer: a change offers nothing.
    {&kAtJudgedExact, kType7, &kJudgedExact},

    {&kAtPosed, kPass, &kPassed},

    {&kAtTypedCount, kStartEvent, &kJudgedExact, &kJudging},
    {&kAtTypedCount, kEnter, &kJudgedExact, &kJudging},
    {&kAtTypedWrong, kStartEvent, &kJudgedMissed, &kJudging},
    {&kAtTypedCountOnTen, kStartEvent, &kGameOverExact, &kJudging},
    {&kAtTypedWrongOnTen, kEnter, &kGameOverMissed, &kJudging},

    {&kAtTypedCountOnOnlyText, kStartEvent, &kJudgedOnlyText},
    {&kAtTypedCountOnUsedUpText, kStartEvent, &kJudgedUsedUp},
    {&kAtTypedCountOnLastText, kStartEvent, &kGameOverExact},
    {&kAtPosedOnOnlyText, kPass, &kPassedOnlyText},
    {&kAtPosedOnUsedUpText, kPass, &kPassedUsedUp},
    {&kAtPosedOnLastText, kPass, &kGameOverPassed},

    {&kAtPassed, kPass, &kPassed},
    {&kAtGameOverPassed, kPass, &kGameOverPassed},
    {&kAtNotLoadedPassed, kPass, &kPassedUnshownOnlyText},
    {&kAtNotLoadedPassedAmongThree, kPass, &kPassedUnshown},
    {&kAtNotLoadedPassedOnUsedUpText, kPass, &kPassedUnshownUsedUp},
};
// clang-format on

class EveryTransition : public ::testing::TestWithParam<Transition> {};

TEST_P(EveryTransition, LeadsToItsState) {
  const Transition& t = GetParam();
  Game g;
  Reach(g, *t.from);
  ASSERT_EQ(ShownOf(g.view), t.from->state->shown) << "the way into " << t.from->state->name;
  if (t.during) g.CaptureInside();
  t.event.fire(g);
  g.StopCapturing();
  if (t.during) {
    ASSERT_TRUE(g.seenInside) << "never passed through " << t.during->name;
    EXPECT_EQ(*g.seenInside, t.during->shown) << "passing through " << t.during->name;
  }
  EXPECT_EQ(ShownOf(g.view), t.to->shown) << "ending in " << t.to->name;
}

INSTANTIATE_TEST_SUITE_P(StatesOfPlay, EveryTransition, ::testing::ValuesIn(kTransitions),
                         [](const auto& info) { return NameOf(info.param); });

// A request to close, in any state: the box only once a question has been
// judged (or a game resumed), and Cancel leaves everything as it was.
class CloseRequest : public ::testing::TestWithParam<const Setup*> {};

TEST_P(CloseRequest, AsksOnlyPastQuestionOneAndCancelChangesNothing) {
  Game g;
  Reach(g, *GetParam());
  const bool pastQuestionOne = g.flow.State().QuestionNo > 1;
  const std::size_t boxes = g.view.boxes.size();
  const std::size_t writes = g.records.writes.size();
  g.view.confirmAnswers = {Answer::Cancel};
  EXPECT_EQ(g.flow.OnCloseRequested(), !pastQuestionOne);
  EXPECT_EQ(g.view.boxes.size(), boxes + (pastQuestionOne ? 1 : 0));
  EXPECT_EQ(g.records.writes.size(), writes);
  EXPECT_EQ(ShownOf(g.view), GetParam()->state->shown);
}

INSTANTIATE_TEST_SUITE_P(InEveryState, CloseRequest, ::testing::ValuesIn(kSettled),
                         [](const auto& info) { return NameOf(info.param); });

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
  Reach(g, kAtPosed);
  g.Answer(u"7");
  EXPECT_EQ(g.view.startCaption, u"判定");
  EXPECT_TRUE(g.view.IsEnabled(Control::StartButton));
  EXPECT_FALSE(g.view.IsEnabled(Control::PassButton));
}

TEST(Answering, ZeroOrANegativeNumberOffersNothingButEndsThePass) {
  for (const std::u16string typed : {u"0", u"-3"}) {
    Game g;
    Reach(g, kAtPosed);
    g.Answer(typed);
    EXPECT_EQ(g.view.startCaption, u"スタート");
    EXPECT_FALSE(g.view.IsEnabled(Control::StartButton));
    EXPECT_FALSE(g.view.IsEnabled(Control::PassButton));
    EXPECT_TRUE(g.view.boxes.empty());
  }
}

TEST(Answering, ALetterIsRefusedAndTheBoxIsEmptiedAndFocused) {
  Game g;
  Reach(g, kAtPosed);
  g.view.answerFocused = false;
  g.Answer(u"a");
  EXPECT_EQ(g.view.boxes, std::vector<std::u16string>{Info(text::kEnterNumber)});
  EXPECT_EQ(g.view.answer, u"");
  EXPECT_TRUE(g.view.answerFocused);
  EXPECT_FALSE(g.view.IsEnabled(Control::StartButton));
}

TEST(Answering, DeletingAnAnswerKeepsTheJudgeButEnterThenDoesNothing) {
  Game g;
  Reach(g, kAtPosed);
  g.Answer(u"7");
  g.Answer(u"");
  EXPECT_TRUE(g.view.IsEnabled(Control::StartButton));
  EXPECT_EQ(g.view.startCaption, u"判定");
  g.flow.OnEnterPressed();
  EXPECT_TRUE(g.view.IsEnabled(Control::AnswerBox));
  EXPECT_FALSE(g.view.IsVisible(Label::Verdict));
  // Not even the judge's refusal: Enter in an empty box is no command.
  EXPECT_TRUE(g.view.boxes.empty());
}

TEST(Answering, EnterWhileTheCaptionIsStartDoesNothing) {
  Game g;
  Reach(g, kAtPosed);
  g.view.answer = u"7";
  g.flow.OnEnterPressed();
  EXPECT_EQ(ShownOf(g.view), kQuestionPosed.shown);
}

TEST(Judging, AnEmptiedBoxIsRefusedBeforeAnythingIsCounted) {
  Game g;
  Reach(g, kAtTypedCount);
  g.view.answer.clear();
  const std::u16string before = g.view.viewText;
  g.flow.OnStartClicked();
  EXPECT_EQ(g.view.boxes, std::vector<std::u16string>{Info(text::kEnterNumber)});
  EXPECT_EQ(g.view.viewText, before);
  EXPECT_EQ(ShownOf(g.view), kJudgeOffered.shown);
  EXPECT_TRUE(g.view.answerFocused);
  EXPECT_EQ(g.flow.State().QuestionNo, 1);
}

TEST(Judging, TheNoticeIsShownWhileCountingAndErasedAfterTheVerdict) {
  Game g;
  Reach(g, kAtTypedCount);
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
  EXPECT_EQ(ShownOf(g.view), kPassed.shown);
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
  Reach(g, kAtNotLoaded);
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

const auto kDrawing = [](Game& g) { g.flow.OnDrawTextClicked(); };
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
            kDrawing, true},
        FailureCase{"TextThatCannotBeDecoded",
                    [](Game& g) {
                      g.files.failure = std::make_exception_ptr(
                          TextCodecError("code page 932 conversion is not available"));
                    },
                    kDrawing, true},
        FailureCase{"MemoryRunningOutInTheDraw",
                    [](Game& g) { g.files.failure = std::make_exception_ptr(std::bad_alloc()); },
                    kDrawing, true},
        FailureCase{
            "AFaultInTheDraw",
            [](Game& g) { g.files.failure = std::make_exception_ptr(std::logic_error("bug")); },
            kDrawing, false},
        // A failure of the run time that says nothing of the text.
        FailureCase{
            "ARunTimeFaultInTheDraw",
            [](Game& g) { g.files.failure = std::make_exception_ptr(std::range_error("bug")); },
            kDrawing, false},
        FailureCase{
            "ViewThatCannotLoad",
            [](Game& g) { g.view.loadFailure = std::make_exception_ptr(ViewLoadError("bad")); },
            kDrawing, true},
        FailureCase{
            "AFaultInTheViewsLoad",
            [](Game& g) { g.view.loadFailure = std::make_exception_ptr(std::logic_error("bug")); },
            kDrawing, false},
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
