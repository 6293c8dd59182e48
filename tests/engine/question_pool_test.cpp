// SPDX-License-Identifier: MIT
// The question-text pool, on the fixture texts in tests/data/pool (written by
// make_fixtures.py there), through the game flow and a fake window.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/directory_lister.h"
#include "engine/file_reader.h"
#include "engine/game_flow.h"
#include "engine/messages.h"
#include "engine/record_store.h"
#include "system/posix_directory_lister.h"
#include "system/posix_file_reader.h"
#include "tests/engine/fake_game_view.h"

namespace pelorin {
namespace {

using testing::Control;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Tests compare whole path strings, so a list entry and the expected LastTriedFile must both be
// built here to get the same spelling. An empty name gives the folder itself, with a trailing
// slash, which one of the unreadable cases relies on.
std::string Fixture(const std::string& name) {
  return std::string(PELORIN_TEST_DATA) + "/pool/" + name;
}

// Builds the string that the tests expect in view.boxes for an information box, so the kind of box
// is compared along with its text.
std::u16string Info(std::u16string_view text) { return u"info: " + std::u16string(text); }

// Gives the scripted values in order, then 0; remembers every range asked
// for. A runaway draw throws instead of running for ever.
class ScriptedRandom final : public RandomSource {
 public:
  std::uint32_t Below(std::uint32_t n) override {
    // Recorded before anything else, so a call that throws or runs past the script still shows up.
    // Since a draw asks for a position in the list, the ranges tell how long the list was at each
    // attempt: 2 then 1 means that one entry was dropped in between.
    ranges.push_back(n);
    if (ranges.size() > 1000) throw std::logic_error("a draw that never ends");
    // With no script the first position wins each time. Many tests lean on this: the first entry
    // is drawn and the first askable character is asked.
    if (script.empty()) return 0;
    const std::uint32_t value = script.front();
    script.pop_front();
    // An ASSERT macro cannot be used in a function that returns a value, so an out-of-range script
    // entry is reported here and still handed to the caller.
    EXPECT_LT(value, n);
    return value;
  }
  // Does nothing, so that seeding cannot disturb the scripted values.
  void SeedFromClock() override {}
  std::deque<std::uint32_t> script;
  std::vector<std::uint32_t> ranges;
};

// Holds a single record whatever path is given: the last write wins, and an empty optional stands
// for a record that was never stored. Tests look at the member directly to see whether a game was
// recorded.
class MemoryRecordStore final : public RecordStore {
 public:
  std::optional<GameRecord> Read(const std::string&) override { return record; }
  void Write(const std::string&, const GameRecord& r) override { record = r; }
  std::optional<GameRecord> record;
};

// A game in the state Ready, its texts given by the test.
class PoolTest : public ::testing::Test {
 protected:
  PoolTest() {
    view.files = &files;
    // The lambda goes through this to flow, which is declared last. That works because the
    // constructor body runs after the members are initialised.
    view.onAnswerChange = [this] { flow.OnAnswerChanged(); };
    view.enabled = {Control::DrawTextButton, Control::HelpMenu};
    // Out of reach, so that no game here brings the high-score box.
    flow.State().HighScore = 1000000;
  }

  // Fills both lists because they play different parts: draws take entries out of TextFileList,
  // while AllTextFiles is what the list is restored from when a game ends.
  void SetTexts(std::vector<std::string> texts) {
    flow.State().TextFileList = texts;
    flow.State().AllTextFiles = texts;
  }

  // The player clicks a button; only an enabled one can be clicked.
  void Click(Control button) {
    // A failed ASSERT returns from this helper alone. The calling test goes on without the handler
    // having run, so later failures in the same test may just follow from this one.
    ASSERT_TRUE(view.IsEnabled(button)) << "clicked a disabled button";
    switch (button) {
      case Control::DrawTextButton:
        flow.OnDrawTextClicked();
        break;
      case Control::StartButton:
        flow.OnStartClicked();
        break;
      case Control::PassButton:
        flow.OnPassClicked();
        break;
      default:
        FAIL() << "not a button";
    }
  }

  // Types an answer into the posed question and has it judged.
  void AnswerAndJudge() {
    // The start button has two roles: with a question open it judges the answer, and after that a
    // further click poses the next question. Loops therefore click it once before this helper,
    // except for a question that the draw itself has posed.
    ASSERT_TRUE(view.IsEnabled(Control::AnswerBox));
    view.Type(u"1");
    Click(Control::StartButton);
  }

  GameState& state() { return flow.State(); }

  testing::FakeGameView view;
  ScriptedRandom random;
  PosixDirectoryLister directories;
  PosixFileReader files;
  MemoryRecordStore records;
  // Must stay below the members it is built from. Members are initialised in declaration order and
  // destroyed in reverse, so the flow is created after the view and the services and is gone
  // before them.
  GameFlow flow{view, GameServices{random, directories, files, records, "/opt/pelorin/pelorin"}};
};

// --- Which texts are taken ---

struct TextCase {
  const char* file;
  bool taken;
  std::size_t units;  // CandidateText's length when taken
};

// Each case runs twice, once beside a second text and once as the sole entry, because a drawn or
// dropped text leaves the list in the first situation and stays in the second.
class TextTakenTest : public PoolTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextTakenTest, BesideAnotherTextIsTakenOrDroppedWithoutAMessage) {
  const TextCase& c = GetParam();
  SetTexts({Fixture(c.file), Fixture("text_c.txt")});
  // The first 0 picks the case's file out of two entries. If it is dropped, the second 0 picks
  // text_c.txt out of the one left; if it is taken, the second value stays unused.
  random.script = {0, 0};

  ASSERT_TRUE(flow.DrawQuestionText());

  EXPECT_THAT(view.boxes, IsEmpty());
  // The same list is expected either way. A taken file leaves because another text remains, and a
  // dropped file leaves as unfit, after which text_c.txt is drawn as the last entry and is kept.
  EXPECT_THAT(state().TextFileList, ElementsAre(Fixture("text_c.txt")));
  if (c.taken) {
    EXPECT_EQ(state().LastTriedFile, Fixture(c.file));
    EXPECT_EQ(state().CandidateText.size(), c.units);
    EXPECT_THAT(random.ranges, ElementsAre(2u));
  } else {
    EXPECT_EQ(state().LastTriedFile, Fixture("text_c.txt"));
    EXPECT_EQ(state().CandidateText.substr(0, 9), u"The quick");
    EXPECT_THAT(random.ranges, ElementsAre(2u, 1u));
  }
}

TEST_P(TextTakenTest, AsTheOnlyEntryStaysAndIfDroppedBringsTheMissingTextsBox) {
  const TextCase& c = GetParam();
  SetTexts({Fixture(c.file)});
  // A marker value: a draw that finds nothing must leave the earlier text in place, which the
  // check at the end of the dropped branch confirms.
  state().CandidateText = u"before";

  EXPECT_EQ(flow.DrawQuestionText(), c.taken);

  // The last entry is never taken out, even when it is unfit, so the list does not become empty
  // and a later press meets the same file again.
  EXPECT_THAT(state().TextFileList, ElementsAre(Fixture(c.file)));
  EXPECT_EQ(state().LastTriedFile, Fixture(c.file));
  if (c.taken) {
    EXPECT_THAT(view.boxes, IsEmpty());
    EXPECT_EQ(state().CandidateText.size(), c.units);
  } else {
    EXPECT_THAT(view.boxes, ElementsAre(Info(text::kNoTextsToDraw)));
    EXPECT_EQ(state().CandidateText, u"before");
  }
}

// The size limit at the draw is 30 bytes of joined text, not 30 characters. 28 ASCII bytes plus CR
// LF make 30 and pass, while 27 plus 2 make 29 and fail. Sixteen double-byte characters make 16 *
// 2 + 2 = 34 bytes and pass with only 18 units; thirteen make 28 and fail. Size is not enough by
// itself: a text without any askable character is dropped too.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, TextTakenTest,
    ::testing::Values(TextCase{"ascii28_crlf.txt", true, 30},
                      TextCase{"ascii28_no_break.txt", true, 30},  // the joined text adds CR LF
                      TextCase{"ascii28_lone_lf.txt", true, 30},   // 29 bytes on disk, 30 joined
                      TextCase{"ascii27_crlf.txt", false, 0},
                      TextCase{"ascii27_nul_then_more.txt", false, 0},
                      TextCase{"nul_first.txt", false, 0}, TextCase{"utf16le.txt", false, 0},
                      TextCase{"wide16_crlf.txt", true, 18},  // 34 bytes
                      TextCase{"wide13_crlf.txt", false, 0},  // 28 bytes
                      TextCase{"utf8_kanji.txt", true, 14},   // 38 bytes
                      TextCase{"fd_only.txt", true, 42},      // U+F8F1 may be asked
                      // Long enough, but nothing in them may be asked.
                      TextCase{"blanks_only.txt", false, 0}, TextCase{"a0_only.txt", false, 0},
                      TextCase{"emoji_only_utf8.txt", false, 0},
                      TextCase{"invisible_only_utf8.txt", false, 0}),
    [](const auto& info) {
      // GoogleTest accepts only ASCII letters, digits and underscores in parameter names, so the
      // dot has to go: ascii28_crlf.txt becomes ascii28_crlf_txt. File names must still differ
      // after this change, since duplicate test names are rejected.
      std::string name = info.param.file;
      for (char& ch : name)
        if (ch == '.') ch = '_';
      return name;
    });

// Position 1 of three entries is text_b.txt. The single recorded range of 3 shows that one draw
// was enough, and the two neighbours keep their order in the list.
TEST_F(PoolTest, TheDrawnPositionChoosesTheEntryAndOnlyThatEntryLeaves) {
  SetTexts({Fixture("text_a.txt"), Fixture("text_b.txt"), Fixture("text_c.txt")});
  random.script = {1};

  ASSERT_TRUE(flow.DrawQuestionText());

  EXPECT_EQ(state().LastTriedFile, Fixture("text_b.txt"));
  EXPECT_EQ(state().CandidateText, u"abcdefghijklmnopqrstuvwxyz01234\r\n");
  EXPECT_THAT(state().TextFileList, ElementsAre(Fixture("text_a.txt"), Fixture("text_c.txt")));
  EXPECT_THAT(random.ranges, ElementsAre(3u));
}

// The empty script always picks position 0, so the three unfit texts go one after the other and
// the ranges count down 4, 3, 2, 1. The last draw finds text_c.txt alone, takes it and keeps it in
// the list.
TEST_F(PoolTest, TooShortTextsMetOnTheWayAreAllDroppedInOnePress) {
  SetTexts({Fixture("nul_first.txt"), Fixture("utf16le.txt"), Fixture("blanks_only.txt"),
            Fixture("text_c.txt")});

  ASSERT_TRUE(flow.DrawQuestionText());

  EXPECT_EQ(state().LastTriedFile, Fixture("text_c.txt"));
  EXPECT_THAT(state().TextFileList, ElementsAre(Fixture("text_c.txt")));
  EXPECT_THAT(random.ranges, ElementsAre(4u, 3u, 2u, 1u));
  EXPECT_THAT(view.boxes, IsEmpty());
}

// --- Files that cannot be read ---

struct UnreadableCase {
  const char* name;
  // Owns its text because Fixture returns a temporary; a plain pointer into that would dangle once
  // the case had been built.
  std::string path;
};

class UnreadableTextTest : public PoolTest, public ::testing::WithParamInterface<UnreadableCase> {};

// Unlike an unfit text, an unreadable one ends the draw at once: position 0 is tried, and
// text_c.txt is not drawn in its place although it is available. The old candidate text survives.
TEST_P(UnreadableTextTest, BringsTheReadBoxAndStaysInTheList) {
  const std::string path = GetParam().path;
  SetTexts({path, Fixture("text_c.txt")});
  state().CandidateText = u"before";

  EXPECT_FALSE(flow.DrawQuestionText());

  EXPECT_THAT(view.boxes, ElementsAre(Info(text::kCannotReadText)));
  EXPECT_EQ(state().LastTriedFile, path);
  EXPECT_THAT(state().TextFileList, ElementsAre(path, Fixture("text_c.txt")));
  EXPECT_EQ(state().CandidateText, u"before");
}

INSTANTIATE_TEST_SUITE_P(Paths, UnreadableTextTest,
                         ::testing::Values(UnreadableCase{"Missing", Fixture("no_such_text.txt")},
                                           // Opens, but reading a folder fails.
                                           UnreadableCase{"Folder", Fixture("")}),
                         [](const auto& info) { return std::string(info.param.name); });

// Linked with --wrap=iconv_open: while g_noCp932 is set, the system offers
// no code page 932 converter, as on a system without the optional package
// that holds it.
bool g_noCp932 = false;

}  // namespace
}  // namespace pelorin

// The linker's --wrap names these two; no other names reach the real call.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" iconv_t __real_iconv_open(const char* to, const char* from);
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" iconv_t __wrap_iconv_open(const char* to, const char* from) {
  const std::string_view name = from;
  // Looks only at the encoding converted from, and compares contents rather than pointers.
  // Conversions into code page 932, and those from other encodings, still reach the real function.
  if (pelorin::g_noCp932 && (name == "CP932" || name == "WINDOWS-31J")) {
    // This is how iconv_open reports an unsupported conversion: a return value of -1 cast to
    // iconv_t, with errno set to EINVAL.
    errno = EINVAL;
    return reinterpret_cast<iconv_t>(-1);
  }
  return __real_iconv_open(to, from);
}

namespace pelorin {
namespace {

// The code page's tables are built once, at the first text decoded, so the
// case runs in a process of its own in which nothing has been decoded yet.
TEST_F(PoolTest, WithoutTheCodePageConverterTheDrawBringsTheReadBoxAndTheGameGoesOn) {
  // The threadsafe style starts the test binary afresh for the child. The fast style would merely
  // fork, and the child would inherit tables already built by an earlier test, so that the missing
  // converter would go unnoticed.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Expectations that fail in the child are not reported by the parent, so the outcome is gathered
  // in booleans and passed back through the exit code and stderr. The printed line tells which of
  // the three parts failed. The second press must succeed in the same process, which shows that a
  // failed table build is not remembered. The flag changes in the child alone.
  EXPECT_EXIT(
      {
        SetTexts({Fixture("text_a.txt"), Fixture("text_c.txt")});
        state().CandidateText = u"before";
        g_noCp932 = true;
        Click(Control::DrawTextButton);
        const bool readBox = view.boxes == std::vector<std::u16string>{Info(text::kCannotReadText)};
        const bool unchanged =
            state().CandidateText == u"before" && state().TextFileList.size() == 2 &&
            !view.IsVisible(Label::AskedChar) && view.IsEnabled(Control::DrawTextButton);
        // The converter back, the next press poses a question.
        g_noCp932 = false;
        view.boxes.clear();
        Click(Control::DrawTextButton);
        const bool posed = view.boxes.empty() && view.IsVisible(Label::AskedChar);
        std::fprintf(stderr, "box %d unchanged %d posed %d\n", readBox, unchanged, posed);
        std::exit(readBox && unchanged && posed ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "box 1 unchanged 1 posed 1");
}

// Position 0 is first nul_first.txt, which is dropped, and then the missing file, which ends the
// draw. The failure does not put the dropped text back, but the missing file itself stays.
TEST_F(PoolTest, TextsDroppedBeforeAFailedReadStayDropped) {
  SetTexts({Fixture("nul_first.txt"), Fixture("no_such_text.txt"), Fixture("text_c.txt")});

  EXPECT_FALSE(flow.DrawQuestionText());

  EXPECT_THAT(view.boxes, ElementsAre(Info(text::kCannotReadText)));
  EXPECT_EQ(state().LastTriedFile, Fixture("no_such_text.txt"));
  EXPECT_THAT(state().TextFileList,
              ElementsAre(Fixture("no_such_text.txt"), Fixture("text_c.txt")));
}

// SetTexts is not called, so there is no entry to draw. The result is the read box, not the
// missing-texts box that a list of unfit texts brings.
TEST_F(PoolTest, AnEmptyListEndsTheDrawAsAFailedRead) {
  EXPECT_FALSE(flow.DrawQuestionText());
  EXPECT_THAT(view.boxes, ElementsAre(Info(text::kCannotReadText)));
}

TEST_F(PoolTest, ANoTextDrawLeavesEveryControlAsItWas) {
  SetTexts({Fixture("utf16le.txt")});
  // A copy of the whole set, so that a control switched on by mistake is caught as well as one
  // switched off.
  const auto enabledBefore = view.enabled;

  Click(Control::DrawTextButton);

  EXPECT_THAT(view.boxes, ElementsAre(Info(text::kNoTextsToDraw)));
  EXPECT_EQ(view.enabled, enabledBefore);
  EXPECT_FALSE(view.IsVisible(Label::AskedChar));
}

// --- After a question ---

struct RemovalCase {
  const char* name;
  std::u16string candidate;
  std::u16string questionChar;
  std::u16string left;
};

class RemovalTest : public PoolTest, public ::testing::WithParamInterface<RemovalCase> {};

// Matching is by exact UTF-16 unit: upper and lower case, half and full width, and hiragana and
// katakana look-alikes are all different characters. In the first case three half-width capitals
// go, while the small letters, the full-width forms and the line break stay. A character that does
// not occur changes nothing.
TEST_P(RemovalTest, RemovesEveryUnitEqualToTheAskedCharacterAndNothingElse) {
  SetTexts({"/texts/other.txt"});
  state().LastTriedFile = state().QuestionFile = "/texts/current.txt";
  state().CandidateText = GetParam().candidate;
  state().QuestionChar = GetParam().questionChar;

  flow.AfterQuestion();

  EXPECT_EQ(state().CandidateText, GetParam().left);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, RemovalTest,
    ::testing::Values(RemovalCase{"CapitalA", u"AaＡ\r\nAaＡA", u"A", u"aＡ\r\naＡ"},
                      RemovalCase{"SmallA", u"AaＡ\r\nAaＡA", u"a", u"AＡ\r\nAＡA"},
                      RemovalCase{"HiraganaHe", u"へヘへべ", u"へ", u"ヘべ"},
                      RemovalCase{"Absent", u"abc", u"x", u"abc"}),
    [](const auto& info) { return std::string(info.param.name); });

// In Shift_JIS the characters 表, 予, ソ and 能 have 0x5C, the code of the backslash, as their second
// byte. Removing at byte level would cut them in half; working on decoded units takes out the
// three real backslashes and nothing more.
TEST_F(PoolTest, AskingTheBackslashLeavesDoubleByteCharactersWithThatSecondByte) {
  SetTexts({Fixture("backslash.txt"), Fixture("text_c.txt")});
  ASSERT_TRUE(flow.DrawQuestionText());
  ASSERT_EQ(state().CandidateText, u"表示の\\記号と表の\\予定\r\nソフトの機能\\表\r\n");
  state().QuestionChar = u"\\";

  flow.AfterQuestion();

  EXPECT_EQ(state().CandidateText, u"表示の記号と表の予定\r\nソフトの機能表\r\n");
}

struct RowCase {
  const char* name;
  std::u16string candidate;  // before 'q', the asked character, is removed
  std::vector<std::string> list;
  std::u16string box;  // empty: none
  bool drawTextOn, startOn, gameOver;
};

class AfterQuestionRowTest : public PoolTest, public ::testing::WithParamInterface<RowCase> {};

// Two questions select the row: whether the text still serves once 'q' is removed, and whether the
// list holds a text other than QuestionFile. Each case checks both buttons, the boxes, the
// question number and the list together, so that effects of a neighbouring row are noticed.
TEST_P(AfterQuestionRowTest, AppliesExactlyOneRow) {
  const RowCase& c = GetParam();
  state().AllTextFiles = {"/texts/current.txt", "/texts/other.txt", "/texts/unreadable.txt"};
  state().TextFileList = c.list;
  // The question came from current.txt, and the press of 「問題文」 after it
  // failed on unreadable.txt, which stays in the list: whether another text
  // remains is asked of the text the question came from, not of the file
  // last tried.
  state().QuestionFile = "/texts/current.txt";
  state().LastTriedFile = "/texts/unreadable.txt";
  state().CandidateText = c.candidate;
  state().QuestionChar = u"q";
  // Neither this nor the score is a starting value, so a reset to question 1 at the end of a game
  // can be told from a number left alone.
  state().QuestionNo = 5;
  state().Score = 42;
  // Both buttons start enabled, so one that is expected to be off must have been switched off by
  // AfterQuestion.
  view.enabled = {Control::StartButton, Control::DrawTextButton};

  flow.AfterQuestion();

  EXPECT_EQ(view.IsEnabled(Control::DrawTextButton), c.drawTextOn);
  EXPECT_EQ(view.IsEnabled(Control::StartButton), c.startOn);
  if (c.gameOver) {
    // Other boxes may come between the first and the last, so only the two ends are compared. The
    // ASSERT also keeps front and back from being called on an empty vector.
    ASSERT_GE(view.boxes.size(), 2u);
    EXPECT_EQ(view.boxes.front(), Info(c.box));
    EXPECT_EQ(view.boxes.back(), Info(text::kRestartHint));
    EXPECT_EQ(state().QuestionNo, 1);
    // The end of a game restores the full list, including the file that could not be read.
    EXPECT_EQ(state().TextFileList, state().AllTextFiles);
  } else {
    if (c.box.empty())
      EXPECT_THAT(view.boxes, IsEmpty());
    else
      EXPECT_THAT(view.boxes, ElementsAre(Info(c.box)));
    EXPECT_EQ(state().QuestionNo, 5);
    EXPECT_EQ(state().TextFileList, c.list);
  }
}

// The line break counts towards the limit: 28 letters plus CR LF make exactly 30 units, the
// smallest remainder that still serves. The cases put 'q' in front, so that this is what is left
// after the removal.
const std::u16string k30 = std::u16string(28, u'z') + u"\r\n";
const std::u16string k29 = std::u16string(27, u'z') + u"\r\n";
// Forty units are well above the limit, so these cases show that a remainder with nothing to ask
// counts as used up whatever its length.
const std::u16string kBlanks40 =
    std::u16string(20, u' ') + std::u16string(10, u'\t') + std::u16string(10, u'\u3000');

// With 30 units left and another text listed, no box appears and both buttons stay on; without
// another text, the only-this-text box appears and drawing is switched off. Below the limit the
// start button goes off: another text leads to the choose-another box, and none ends the game. For
// example, "qq" plus 30 units is 32 before the removal and 30 after it, so that text goes on.
INSTANTIATE_TEST_SUITE_P(
    Rows, AfterQuestionRowTest,
    ::testing::Values(
        RowCase{"ThirtyLeftOnlyThisText",
                u"qq" + k30,
                {"/texts/current.txt"},
                std::u16string(text::kOnlyThisText),
                false,
                true,
                false},
        RowCase{"ThirtyLeftAnotherText", u"qq" + k30, {"/texts/other.txt"}, u"", true, true, false},
        // After a game ends the list holds the current text beside others.
        RowCase{"ThirtyLeftCurrentBesideAnother",
                u"q" + k30,
                {"/texts/current.txt", "/texts/other.txt"},
                u"",
                true,
                true,
                false},
        RowCase{"TwentyNineLeftNoOtherText",
                u"q" + k29,
                {"/texts/current.txt"},
                std::u16string(text::kTextUsedUpGameOver),
                true,
                false,
                true},
        RowCase{"TwentyNineLeftAnotherText",
                u"q" + k29,
                {"/texts/other.txt"},
                std::u16string(text::kTextUsedUpChooseAnother),
                true,
                false,
                false},
        RowCase{"OnlyBlanksLeftNoOtherText",
                u"q" + kBlanks40,
                {"/texts/current.txt"},
                std::u16string(text::kTextUsedUpGameOver),
                true,
                false,
                true},
        RowCase{"OnlyBlanksLeftAnotherText",
                u"q" + kBlanks40,
                {"/texts/other.txt"},
                std::u16string(text::kTextUsedUpChooseAnother),
                true,
                false,
                false},
        // Only the file that failed is left beside the current text: it is
        // another text, though it is the last one tried.
        RowCase{"ThirtyLeftOnlyTheFailedFileBeside",
                u"q" + k30,
                {"/texts/unreadable.txt"},
                u"",
                true,
                true,
                false},
        RowCase{"TwentyNineLeftOnlyTheFailedFileBeside",
                u"q" + k29,
                {"/texts/unreadable.txt"},
                std::u16string(text::kTextUsedUpChooseAnother),
                true,
                false,
                false},
        RowCase{"ThirtyLeftTheFailedFileAndTheCurrent",
                u"q" + k30,
                {"/texts/current.txt", "/texts/unreadable.txt"},
                u"",
                true,
                true,
                false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Through the handlers ---

TEST_F(PoolTest, ATextOf34BytesAnd18UnitsServesOneQuestion) {
  // The two limits use different measures. At the draw 34 bytes pass the limit of 30, but after
  // the question the remainder is measured in units, and 18 less the removed character is far
  // below 30. The text is thus used up after one question, and text_c.txt is the other text to
  // choose.
  SetTexts({Fixture("wide16_crlf.txt"), Fixture("text_c.txt")});

  Click(Control::DrawTextButton);
  ASSERT_EQ(state().LastTriedFile, Fixture("wide16_crlf.txt"));
  EXPECT_EQ(state().QuestionChar, u"あ");
  EXPECT_TRUE(view.IsVisible(Label::AskedChar));
  AnswerAndJudge();

  EXPECT_THAT(view.boxes, ElementsAre(Info(text::kTextUsedUpChooseAnother)));
  EXPECT_FALSE(view.IsEnabled(Control::StartButton));
  EXPECT_TRUE(view.IsEnabled(Control::DrawTextButton));
}

TEST_F(PoolTest, ARepeatedPassRemovesNothingMoreAndBringsTheSameBoxAgain) {
  SetTexts({Fixture("text_b.txt")});
  Click(Control::DrawTextButton);
  ASSERT_EQ(state().QuestionChar, u"a");

  Click(Control::PassButton);
  const std::u16string afterFirstPass = state().CandidateText;
  // The question is still the same, so its character 'a' is already gone and 32 units remain. The
  // step after a question runs again all the same, which is why its box appears twice.
  Click(Control::PassButton);

  EXPECT_EQ(afterFirstPass, u"bcdefghijklmnopqrstuvwxyz01234\r\n");
  EXPECT_EQ(state().CandidateText, afterFirstPass);
  EXPECT_THAT(view.boxes, ElementsAre(Info(text::kOnlyThisText), Info(text::kOnlyThisText)));
  EXPECT_FALSE(view.IsEnabled(Control::DrawTextButton));
  EXPECT_TRUE(view.IsEnabled(Control::StartButton));
}

// The text shrinks by one unit per question because each of its characters occurs once: 33, 32,
// 31, 30. The fourth question leaves 29, and with no other text that ends the game.
TEST_F(PoolTest, WithOneTextOnlyEveryQuestionBringsTheOnlyTextBoxUntilTheGameEnds) {
  SetTexts({Fixture("text_b.txt")});  // 33 units: three questions keep 30

  Click(Control::DrawTextButton);
  for (int question = 1; question <= 3; ++question) {
    if (question > 1) Click(Control::StartButton);
    AnswerAndJudge();
    ASSERT_EQ(view.boxes.size(), static_cast<std::size_t>(question));
    EXPECT_EQ(view.boxes.back(), Info(text::kOnlyThisText));
    EXPECT_FALSE(view.IsEnabled(Control::DrawTextButton));
    EXPECT_THAT(state().TextFileList, ElementsAre(Fixture("text_b.txt")));
  }
  Click(Control::StartButton);
  AnswerAndJudge();

  // Boxes 0 to 2 belong to the first three questions, so index 3 is the first one of the game's
  // end. The size is asserted first because an index past the end would be undefined.
  ASSERT_GE(view.boxes.size(), 6u);
  EXPECT_EQ(view.boxes[3], Info(text::kTextUsedUpGameOver));
  EXPECT_EQ(view.boxes.back(), Info(text::kRestartHint));
  EXPECT_EQ(state().QuestionNo, 1);
  EXPECT_TRUE(view.IsEnabled(Control::DrawTextButton));
  EXPECT_FALSE(view.IsEnabled(Control::StartButton));
}

// Text A goes from 32 units to 31, 30 and 29, so its third question uses it up. Text B starts at
// 33: the first pass leaves 32, the second changes nothing, and three questions lead to 31, 30 and
// 29, which ends the game. That gives one box for A, two for the passes, two for questions 4 and
// 5, and then the three closing ones, eight in total.
TEST_F(PoolTest, TwoTextsArePlayedFromTheFirstDrawToTheEndOfTheGame) {
  SetTexts({Fixture("text_a.txt"), Fixture("text_b.txt")});  // 32 and 33 units
  std::u16string asked;

  // A: it leaves the list; B remains, so no box while A keeps 30 units.
  Click(Control::DrawTextButton);
  EXPECT_EQ(state().LastTriedFile, Fixture("text_a.txt"));
  EXPECT_THAT(state().TextFileList, ElementsAre(Fixture("text_b.txt")));
  for (int question = 1; question <= 3; ++question) {
    if (question > 1) Click(Control::StartButton);
    asked += state().QuestionChar;
    AnswerAndJudge();
  }
  EXPECT_THAT(view.boxes, ElementsAre(Info(text::kTextUsedUpChooseAnother)));
  EXPECT_FALSE(view.IsEnabled(Control::StartButton));

  // B: drawn as the only entry, it stays; two passes on its first character.
  Click(Control::DrawTextButton);
  EXPECT_EQ(state().LastTriedFile, Fixture("text_b.txt"));
  EXPECT_THAT(state().TextFileList, ElementsAre(Fixture("text_b.txt")));
  asked += state().QuestionChar;
  Click(Control::PassButton);
  Click(Control::PassButton);
  EXPECT_FALSE(view.IsEnabled(Control::DrawTextButton));
  // The numbering goes on from 3 although a character was passed in between. The first click
  // leaves the passed question and poses the next one, so 'a' is asked but not judged.
  for (int question = 4; question <= 6; ++question) {
    Click(Control::StartButton);
    asked += state().QuestionChar;
    AnswerAndJudge();
  }

  EXPECT_EQ(asked, u"ABCabcd");
  ASSERT_EQ(view.boxes.size(), 8u);
  EXPECT_THAT(std::vector<std::u16string>(view.boxes.begin(), view.boxes.begin() + 6),
              ElementsAre(Info(text::kTextUsedUpChooseAnother), Info(text::kOnlyThisText),
                          Info(text::kOnlyThisText), Info(text::kOnlyThisText),
                          Info(text::kOnlyThisText), Info(text::kTextUsedUpGameOver)));
  EXPECT_EQ(view.boxes[7], Info(text::kRestartHint));  // after the rank
  EXPECT_EQ(state().QuestionNo, 1);
  EXPECT_EQ(state().Score, 0);
  EXPECT_THAT(state().TextFileList, ElementsAre(Fixture("text_a.txt"), Fixture("text_b.txt")));
  ASSERT_TRUE(records.record.has_value());
  EXPECT_EQ(records.record->RecQuestionNo, 1);

  // The next draw starts a new game from the whole list.
  Click(Control::DrawTextButton);
  EXPECT_EQ(state().LastTriedFile, Fixture("text_a.txt"));
  // A, B and C are back: the removals touched only the candidate text in memory, and a new draw
  // reads the file again.
  EXPECT_EQ(state().CandidateText, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123\r\n");
  EXPECT_EQ(view.Caption(Label::Score), u"0 ");
  EXPECT_EQ(view.Caption(Label::QuestionNumber), u"第1問");
}

}  // namespace
}  // namespace pelorin
