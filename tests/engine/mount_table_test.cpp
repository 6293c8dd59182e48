// SPDX-License-Identifier: MIT
// Reading the system's table of mounts.

#include "engine/mount_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/sysmacros.h>

#include <ostream>
#include <string>
#include <vector>

namespace pelorin {

// Feeds whole mount tables as text to ParseMountInfo and compares the full list it returns, so a
// missing, extra or reordered mount fails. Each row pairs a table with the mounts expected from
// it, path and device number together. This printer stands outside the unnamed namespace because
// argument-dependent lookup from googletest would not find it in there; it splits the device into
// major and minor so that a mismatch can be read against the table.
void PrintTo(const MountPoint& m, std::ostream* os) {
  *os << "{" << m.path << ", " << major(m.device) << ":" << minor(m.device) << "}";
}

namespace {

struct TableCase {
  const char* name;
  // Holds a complete table, possibly several lines, and the last line may lack its newline.
  std::string text;
  std::vector<MountPoint> mounts;
};
void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

class MountInfoTest : public ::testing::TestWithParam<TableCase> {};

TEST_P(MountInfoTest, GivesEachMountPointWithItsDevice) {
  EXPECT_EQ(ParseMountInfo(GetParam().text), GetParam().mounts);
}

// Backslashes are doubled for C++, so the parser sees \040, octal for 32, a space; \134 is 92, a
// backslash. In a\9b\04 neither backslash has three octal digits after it, so both stay. The minor
// 1048577 is 2^20 + 1, which a 20-bit field would cut to 1. Unusable lines drop out singly: the
// table ending in /good/ still gives /good, without its final slash.
INSTANTIATE_TEST_SUITE_P(
    Lines, MountInfoTest,
    ::testing::Values(
        TableCase{"TheRootAndAMountBelowIt",
                  "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                  "31 22 0:27 / /home/alice/net rw shared:12 - nfs4 srv:/home rw\n",
                  {{"/", makedev(8, 1)}, {"/home/alice/net", makedev(0, 27)}}},
        TableCase{"OctalEscapesAreDecoded",
                  "40 22 0:45 / /media/USB\\040stick/a\\011b\\134c rw - vfat /dev/sdb1 rw\n",
                  {{"/media/USB stick/a\tb\\c", makedev(0, 45)}}},
        TableCase{"ABackslashWithoutThreeOctalDigitsStaysAsItIs",
                  "40 22 0:45 / /mnt/a\\9b\\04 rw - tmpfs none rw\n",
                  {{"/mnt/a\\9b\\04", makedev(0, 45)}}},
        TableCase{"BytesNotValidAsTextPassUnchanged",
                  "41 22 0:46 / /mnt/\x95\x5c\x8e\x9a rw - tmpfs none rw\n",
                  {{"/mnt/\x95\x5c\x8e\x9a", makedev(0, 46)}}},
        TableCase{"LargeDeviceNumbersKeepBothHalves",
                  "50 22 259:1048577 / /data rw - xfs x rw",
                  {{"/data", makedev(259, 1048577)}}},
        TableCase{"LinesWithoutTheFieldsAreLeftOut",
                  "\n"
                  "garbage\n"
                  "60 22 0:50 /\n"
                  "61 22 zero:50 / /bad rw - tmpfs none rw\n"
                  "62 22 0:50 / relative rw - tmpfs none rw\n"
                  "63 22 0:51 / /good/ rw - tmpfs none rw\n",
                  {{"/good", makedev(0, 51)}}},
        TableCase{"AnEscapeAtTheVeryEndOfAFieldIsDecoded",
                  "70 22 0:52 / /mnt/trailing\\040 rw - tmpfs none rw\n"
                  "71 22 0:53 / /\\134 rw - tmpfs none rw\n"
                  "72 22 0:54 / /mnt/tab\\011",
                  {{"/mnt/trailing ", makedev(0, 52)},
                   {"/\\", makedev(0, 53)},
                   {"/mnt/tab\t", makedev(0, 54)}}},
        TableCase{"NothingGivesNothing", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelorin
