// SPDX-License-Identifier: MIT
// The question texts the game ships in assets/texts, read with the game's own
// code page layer and pool: every text is one the search finds, reads as the
// Japanese it was written in, holds nothing but prose to count in, keeps to
// its set's script, and serves a whole game on its own. The texts are found
// when the test runs, so a text added to the folder is checked with the rest.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/game_state.h"
#include "engine/question_char.h"
#include "engine/question_pool.h"
#include "engine/random_source.h"
#include "engine/text_codec.h"
#include "tests/engine/fake_services.h"

namespace pelorin {
namespace {

// The graded sets, told apart by the start of the file name.
static constexpr std::string_view kHiraganaSet = "1-hiragana-";
static constexpr std::string_view kKanjiSet = "2-kanji-shokyu-";
static constexpr std::string_view kProseSet = "3-bunsho-";
static constexpr std::array<std::string_view, 3> kSets{kHiraganaSet, kKanjiSet, kProseSet};

// The search takes a .txt file of 1000 to 10000 bytes.
static constexpr std::size_t kMinTextBytes = 1000;
static constexpr std::size_t kMaxTextBytes = 10000;
// A game is ten questions; each of the first nine is followed by the pool's
// verdict on whether the text serves another one.
static constexpr int kQuestionsPerGame = 10;

// What the code page decoder gives for bytes it cannot read: U+FFFD from
// UTF-8, U+30FB from code page 932, private-use characters for the code
// page's single bytes 0xA0 and 0xFD..0xFF and its user-defined area.
static constexpr char16_t kUtf8Replacement = 0xFFFD;
static constexpr char16_t kCp932Replacement = 0x30FB;
static constexpr char16_t kPrivateUseFirst = 0xE000, kPrivateUseLast = 0xF8FF;

// Ruby and annotation marks and ASCII markup: a player would be asked to
// count them, and they are not part of the prose.
static constexpr std::u16string_view kMarkup = u"（）《》｜※()[]{}<>|*#`";

// What a hiragana-only text may hold besides hiragana.
static constexpr std::u16string_view kHiraganaPunctuation = u"。、「」！？ 　\r\n";

// The kanji taught in the first two school years (80 and 160), the only
// ones the kana-with-kanji set uses; 々 repeats the kanji before it.
static constexpr std::u16string_view kFirstYearKanji =
    u"一右雨円王音下火花貝学気九休玉金空月犬見五口校左三山子四糸字耳七車手十出女小上森人水正生青"
    u"夕石赤千川先早草足村大男竹中虫町天田土二日入年白八百文木本名目立力林六";
static constexpr std::u16string_view kSecondYearKanji =
    u"引羽雲園遠何科夏家歌画回会海絵外角楽活間丸岩顔汽記帰弓牛魚京強教近兄形計元言原戸古午後語"
    u"工公広交光考行高黄合谷国黒今才細作算止市矢姉思紙寺自時室社弱首秋週春書少場色食心新親図数"
    u"西声星晴切雪船線前組走多太体台地池知茶昼長鳥朝直通弟店点電刀冬当東答頭同道読内南肉馬売買"
    u"麦半番父風分聞米歩母方北毎妹万明鳴毛門夜野友用曜来里理話";
static_assert(kFirstYearKanji.size() == 80 && kSecondYearKanji.size() == 160);
static constexpr char16_t kKanjiRepeatMark = u'々';

// A player who counts in a text reads Japanese: nearly every character that
// may be asked is kana, kanji, Japanese punctuation or a full-width form. A
// text read in the wrong encoding is mostly something else.
static constexpr double kMinJapaneseShare = 0.95;

// About a third of the texts are Shift_JIS, the code page the game was made
// for; the rest UTF-8, some of them with a byte-order mark.
static constexpr double kMinShiftJisShare = 0.25, kMaxShiftJisShare = 0.45;
static constexpr int kMinTextsWithByteOrderMark = 2;
static constexpr std::size_t kMinTexts = 30;
static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::filesystem::path TextFolder() { return PELORIN_TEXTS; }

// Every .txt file of the folder, by name, in order.
std::vector<std::string> TextNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(TextFolder())) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && entry.path().extension() == ".txt") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadBytes(const std::string& name) {
  std::ifstream in(TextFolder() / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

bool InRange(char16_t unit, char16_t first, char16_t last) { return unit >= first && unit <= last; }

bool IsHiragana(char16_t unit) {
  return InRange(unit, u'ぁ', u'ゖ') || InRange(unit, u'ゝ', u'ゞ');
}
bool IsKatakana(char16_t unit) {
  return InRange(unit, u'ァ', u'ヿ') || InRange(unit, 0x31F0, 0x31FF) ||
         InRange(unit, 0xFF66, 0xFF9F);
}
bool IsKanji(char16_t unit) {
  return InRange(unit, 0x3400, 0x4DBF) || InRange(unit, 0x4E00, 0x9FFF) ||
         InRange(unit, 0xF900, 0xFAFF) || InRange(unit, 0x3005, 0x3007);
}
bool IsJapanese(char16_t unit) {
  return IsHiragana(unit) || IsKatakana(unit) || IsKanji(unit) || InRange(unit, 0x3001, 0x303F) ||
         InRange(unit, 0xFF01, 0xFF5E);
}

// "「字」 U+5B57 on line 3", for a failure message.
std::string Describe(const std::u16string& text, std::size_t at) {
  std::ostringstream s;
  s << "「" << Utf16ToUtf8(text.substr(at, 1)) << "」 U+" << std::hex << std::uppercase
    << std::setw(4) << std::setfill('0') << static_cast<unsigned>(text[at]) << std::dec
    << " on line " << 1 + std::count(text.begin(), text.begin() + at, u'\n');
  return s.str();
}

// The first few characters of text that break a rule, described one a line;
// empty when none does.
template <typename Breaks>
std::string Offenders(const std::u16string& text, Breaks breaks) {
  static constexpr int kShown = 5;
  std::string found;
  int shown = 0;
  for (std::size_t i = 0; i < text.size() && shown < kShown; ++i) {
    if (!breaks(text[i])) continue;
    found += Describe(text, i) + "\n";
    ++shown;
  }
  return found;
}

// The unit whose removal shrinks the text most: a game that happens to ask
// the most frequent characters first uses a text up soonest.
std::u16string MostFrequentDrawableUnit(const std::u16string& text) {
  std::map<char16_t, std::size_t> counts;
  for (const char16_t unit : text)
    if (IsDrawableUnit(unit)) ++counts[unit];
  if (counts.empty()) return {};
  const auto most =
      std::max_element(counts.begin(), counts.end(),
                       [](const auto& a, const auto& b) { return a.second < b.second; });
  return std::u16string(1, most->first);
}

// One shipped text, as the game reads it.
class QuestionTextTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    bytes = ReadBytes(GetParam());
    joined = JoinedText(bytes);
    text = DecodeText(joined);
  }
  std::string bytes;
  JoinedFileText joined;
  std::u16string text;
};

TEST_P(QuestionTextTest, HasASizeTheSearchFinds) {
  EXPECT_GE(bytes.size(), kMinTextBytes);
  EXPECT_LE(bytes.size(), kMaxTextBytes);
}

TEST_P(QuestionTextTest, DecodesWithoutReplacementOrPrivateUseCharacters) {
  const std::string found = Offenders(text, [](char16_t unit) {
    return unit == kUtf8Replacement || unit == kCp932Replacement ||
           InRange(unit, kPrivateUseFirst, kPrivateUseLast);
  });
  EXPECT_TRUE(found.empty()) << "characters the decoder put for bytes it could not read:\n"
                             << found;
}

TEST_P(QuestionTextTest, ReadsAsJapaneseInTheEncodingItsBytesGive) {
  std::size_t drawable = 0, japanese = 0;
  for (const char16_t unit : text) {
    if (!IsDrawableUnit(unit)) continue;
    ++drawable;
    if (IsJapanese(unit)) ++japanese;
  }
  ASSERT_GT(drawable, 0u);
  EXPECT_GE(static_cast<double>(japanese) / drawable, kMinJapaneseShare)
      << japanese << " of " << drawable << " characters are Japanese";
  // A Shift_JIS text is in the forms the code page writes, so what the
  // game counts in the view's bytes is what it asked for.
  if (joined.encoding == TextEncoding::CodePage932) {
    EXPECT_TRUE(EncodeCp932(text) == joined.bytes)
        << "a character is not in the form code page 932 writes for it";
  }
}

TEST_P(QuestionTextTest, HoldsNoMarkupAPlayerWouldCount) {
  const std::string found =
      Offenders(text, [](char16_t unit) { return kMarkup.find(unit) != std::u16string::npos; });
  EXPECT_TRUE(found.empty()) << "markup:\n" << found;
}

TEST_P(QuestionTextTest, KeepsToTheScriptOfItsSet) {
  const std::string& name = GetParam();
  if (StartsWith(name, kHiraganaSet)) {
    const std::string found = Offenders(text, [](char16_t unit) {
      return !IsHiragana(unit) && kHiraganaPunctuation.find(unit) == std::u16string::npos;
    });
    EXPECT_TRUE(found.empty()) << "not hiragana:\n" << found;
  } else if (StartsWith(name, kKanjiSet)) {
    const std::string found = Offenders(text, [](char16_t unit) {
      return IsKanji(unit) && unit != kKanjiRepeatMark &&
             kFirstYearKanji.find(unit) == std::u16string::npos &&
             kSecondYearKanji.find(unit) == std::u16string::npos;
    });
    EXPECT_TRUE(found.empty()) << "kanji beyond the first two school years:\n" << found;
  }
}

// The pool takes the text and keeps it for further questions while it holds
// 30 code units and a character that may be asked; every question removes
// its character throughout. The text must serve all ten questions of a game
// even when each question asks the most frequent character left.
TEST_P(QuestionTextTest, ServesAllTenQuestionsOfAGame) {
  testing::FakeFileReader files;
  files.files[GetParam()] = bytes;
  GameState state;
  state.TextFileList = {GetParam()};
  SeededRandom random(1);
  ASSERT_EQ(pool::DrawText(state, random, files), pool::DrawOutcome::Drawn);
  for (int question = 1; question < kQuestionsPerGame; ++question) {
    state.QuestionChar = MostFrequentDrawableUnit(state.CandidateText);
    ASSERT_TRUE(pool::SettleAfterQuestion(state).textServes)
        << "used up after question " << question << ", " << state.CandidateText.size()
        << " code units left";
  }
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param.substr(0, info.param.size() - std::string_view(".txt").size());
  std::replace_if(
      name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
      '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Shipped, QuestionTextTest, ::testing::ValuesIn(TextNames()), TestName);

// --- The set as a whole ---

TEST(QuestionTextSetTest, HoldsEnoughTextsEachInOneOfTheThreeSets) {
  const std::vector<std::string> names = TextNames();
  EXPECT_GE(names.size(), kMinTexts);
  std::map<std::string_view, int> perSet;
  for (const std::string& name : names) {
    const auto set = std::find_if(kSets.begin(), kSets.end(),
                                  [&](std::string_view start) { return StartsWith(name, start); });
    if (set == kSets.end()) {
      ADD_FAILURE() << name << " belongs to none of the sets";
    } else {
      ++perSet[*set];
    }
  }
  for (const std::string_view set : kSets) EXPECT_GT(perSet[set], 0) << "no text in " << set;
}

TEST(QuestionTextSetTest, AboutAThirdAreShiftJisAndSomeUtf8OnesCarryAByteOrderMark) {
  const std::vector<std::string> names = TextNames();
  ASSERT_FALSE(names.empty());
  int shiftJis = 0, withMark = 0;
  for (const std::string& name : names) {
    const std::string bytes = ReadBytes(name);
    if (JoinedText(bytes).encoding == TextEncoding::CodePage932) ++shiftJis;
    if (StartsWith(bytes, kByteOrderMark)) ++withMark;
  }
  const double share = static_cast<double>(shiftJis) / names.size();
  EXPECT_GE(share, kMinShiftJisShare) << shiftJis << " of " << names.size() << " are Shift_JIS";
  EXPECT_LE(share, kMaxShiftJisShare) << shiftJis << " of " << names.size() << " are Shift_JIS";
  EXPECT_GE(withMark, kMinTextsWithByteOrderMark);
}

}  // namespace
}  // namespace pelorin
