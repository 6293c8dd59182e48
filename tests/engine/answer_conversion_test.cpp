// SPDX-License-Identifier: MIT
#include "engine/answer_conversion.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace pelorin {
namespace {

// Runs tables of typed lines through ConvertAnswer and compares each result with the expected
// 32-bit value, or with nullopt where the line must be refused. One parameterized test serves
// three tables: decimal numbers, hexadecimal numbers and failures. A new case needs only a new
// entry in the table it belongs to.
struct Case {
  const char16_t* line;
  std::optional<std::int32_t> value;
};

class AnswerConversion : public ::testing::TestWithParam<Case> {};

TEST_P(AnswerConversion, GivesTheValueOrAFailure) {
  const Case& c = GetParam();
  // A failure message adds the line's length in UTF-16 units, which helps to tell apart lines that
  // differ in spaces.
  EXPECT_EQ(ConvertAnswer(c.line), c.value) << std::u16string(c.line).size();
}

// Leading spaces and zeros are passed over, and both ends of the 32-bit range are pinned:
// 2147483647 converts, one more is refused instead of wrapping.
INSTANTIATE_TEST_SUITE_P(
    Decimal, AnswerConversion,
    ::testing::Values(Case{u"7", 7}, Case{u"0", 0}, Case{u"007", 7}, Case{u"   42", 42},
                      Case{u"+5", 5}, Case{u"-3", -3}, Case{u"-0", 0}, Case{u" -12", -12},
                      Case{u"2147483647", 2147483647}, Case{u"-2147483648", INT32_MIN},
                      Case{u"2147483648", std::nullopt}, Case{u"-2147483649", std::nullopt},
                      Case{u"99999999999999999999", std::nullopt}));

// Hexadecimal may fill all 32 bits and is read as a signed pattern, so $FFFFFFFF gives -1, while
// $100000000 needs a 33rd bit and fails. A prefix without digits fails too.
INSTANTIATE_TEST_SUITE_P(Hexadecimal, AnswerConversion,
                         ::testing::Values(Case{u"$1F", 31}, Case{u"x10", 16}, Case{u"X10", 16},
                                           Case{u"0x1a", 26}, Case{u"0XFF", 255}, Case{u"-$10", 16},
                                           Case{u"+0x10", 16}, Case{u"  $a", 10},
                                           Case{u"$FFFFFFFF", -1}, Case{u"$7FFFFFFF", INT32_MAX},
                                           Case{u"$100000000", std::nullopt},
                                           Case{u"$", std::nullopt}, Case{u"0x", std::nullopt},
                                           Case{u"$G", std::nullopt}));

// Spaces are allowed only in front: "7 " and "- 1" fail, and so does a leading tab. Full-width
// digits are no digits here, even after an ASCII one.
INSTANTIATE_TEST_SUITE_P(Failures, AnswerConversion,
                         ::testing::Values(Case{u"", std::nullopt}, Case{u"   ", std::nullopt},
                                           Case{u"a", std::nullopt}, Case{u"+", std::nullopt},
                                           Case{u"-", std::nullopt}, Case{u"7 ", std::nullopt},
                                           Case{u"1.5", std::nullopt}, Case{u"1e3", std::nullopt},
                                           Case{u"--1", std::nullopt}, Case{u"+-1", std::nullopt},
                                           Case{u"- 1", std::nullopt}, Case{u"\t1", std::nullopt},
                                           Case{u"７", std::nullopt}, Case{u"1０", std::nullopt},
                                           Case{u"0x-1", std::nullopt}));

}  // namespace
}  // namespace pelorin
