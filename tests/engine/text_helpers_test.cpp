// SPDX-License-Identifier: MIT
// The shared helpers on paths and lines.

#include "engine/text_helpers.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace pelorin {
namespace {

// Tables of literal inputs pin down the path helpers, the line splitter and the surrogate
// predicates. Each path case goes through both FolderOf and WithOneSlash, while each line case
// goes through Lines, which gathers what ForEachLine hands its callback so that whole results
// compare at once. The surrogate test needs no table and probes the range edges directly.
struct PathCase {
  const char* path;
  const char* folder;  // FolderOf
  const char* withOneSlash;
  // The quotes keep the empty path visible in a failure message, as "".
  friend void PrintTo(const PathCase& c, std::ostream* os) { *os << '"' << c.path << '"'; }
};

class Paths : public ::testing::TestWithParam<PathCase> {};

TEST_P(Paths, GiveTheirFolderAndTheirOneSlashForm) {
  EXPECT_EQ(FolderOf(GetParam().path), GetParam().folder);
  EXPECT_EQ(WithOneSlash(GetParam().path), GetParam().withOneSlash);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, Paths,
    ::testing::Values(PathCase{"/opt/pelorin/pelorin", "/opt/pelorin/", "/opt/pelorin/pelorin/"},
                      PathCase{"/pelorin", "/", "/pelorin/"},
                      PathCase{"/home/ann//", "/home/ann//", "/home/ann/"}, PathCase{"/", "/", "/"},
                      PathCase{"//", "//", "/"}, PathCase{"pelorin", "./", "pelorin/"},
                      PathCase{"", "./", "/"}));

std::vector<std::u16string> Lines(std::u16string_view text) {
  std::vector<std::u16string> lines;
  // Each view is copied into a string of its own, so the result does not depend on how long the
  // views stay valid.
  ForEachLine(text, [&](std::u16string_view line) { lines.emplace_back(line); });
  return lines;
}

struct LinesCase {
  const char* name;
  std::u16string text;
  std::vector<std::u16string> lines;
  friend void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }
};

class LineSplitting : public ::testing::TestWithParam<LinesCase> {};

TEST_P(LineSplitting, CutsAtEveryKindOfBreak) {
  EXPECT_EQ(Lines(GetParam().text), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Breaks, LineSplitting,
    ::testing::Values(
        LinesCase{"empty", u"", {}}, LinesCase{"no break", u"あい", {u"あい"}},
        LinesCase{"final CR LF adds no line", u"あ\r\n", {u"あ"}},
        LinesCase{"CR LF, lone CR, lone LF", u"a\r\nb\rc\nd", {u"a", u"b", u"c", u"d"}},
        LinesCase{"LF CR is two breaks", u"a\n\rb", {u"a", u"", u"b"}},
        LinesCase{"empty lines stay", u"\r\n\r\nx", {u"", u"", u"x"}},
        LinesCase{"other separators are no breaks", u"a\u2028b\u2029c", {u"a\u2028b\u2029c"}}),
    [](const auto& info) {
      // GoogleTest takes only letters, digits and underscores here, and names must stay unique
      // after the replacement: "LF CR is two breaks" becomes "LF_CR_is_two_breaks".
      std::string name = info.param.name;
      // Without the cast, a negative char would be undefined behaviour in isalnum.
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

TEST(Surrogates, AreToldApartByHalf) {
  EXPECT_TRUE(IsHighSurrogate(0xD800) && IsHighSurrogate(0xDBFF));
  EXPECT_TRUE(IsLowSurrogate(0xDC00) && IsLowSurrogate(0xDFFF));
  // 0xDBFF and 0xDC00 are neighbours, so a half reaching one unit too far fails here.
  EXPECT_FALSE(IsHighSurrogate(0xDC00) || IsLowSurrogate(0xDBFF));
  EXPECT_FALSE(IsHighSurrogate(0xD7FF) || IsLowSurrogate(0xE000));
  EXPECT_TRUE(IsSurrogate(0xD800) && IsSurrogate(0xDBFF) && IsSurrogate(0xDC00) &&
              IsSurrogate(0xDFFF));
  EXPECT_FALSE(IsSurrogate(0xD7FF) || IsSurrogate(0xE000));
}

}  // namespace
}  // namespace pelorin
