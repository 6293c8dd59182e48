// Reading a question text whole: only regular files, never more than the
// limit, and nothing opened before its kind is known.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "system/posix_file_reader.h"
#include "tests/engine/open_watch.h"
#include "tests/engine/scratch_folder.h"

namespace pelorin {
namespace {

using ::testing::HasSubstr;
using testing::OpenWatch;
using testing::ScratchFolder;

// A file of size bytes, all 'a', or (sparse) of that size without any data.
void MakeFile(const std::string& path, std::uint64_t size, bool sparse = false) {
  if (sparse) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    ::close(fd);
    return;
  }
  std::ofstream(path, std::ios::binary) << std::string(size, 'a');
}

struct ReadCase {
  const char* name;
  // Puts something at path inside folder; gives what path leads to when
  // that can be watched for opens, or "".
  std::function<std::string(const std::string& folder, const std::string& path)> make;
  int error;           // 0: read whole
  std::uint64_t size;  // the bytes read, when read whole
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadWholeFileTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadWholeFileTest, ReadsARegularFileUpToTheLimitAndRefusesAnythingElseUnopened) {
  ScratchFolder scratch("pelorin-reader");
  const std::string path = scratch.path() + "/text.txt";
  const std::string watched = GetParam().make(scratch.path(), path);
  std::optional<OpenWatch> watch;
  if (!watched.empty()) {
    watch.emplace(watched);
    ASSERT_TRUE(watch->watching()) << watched;
  }
  PosixFileReader reader;
  ::alarm(30);  // a watchdog only: a blocking open would otherwise hang the run
  try {
    const std::string bytes = reader.ReadWholeFile(path);
    ::alarm(0);
    EXPECT_EQ(GetParam().error, 0) << "read " << bytes.size() << " bytes";
    EXPECT_EQ(bytes.size(), GetParam().size);
  } catch (const FileReadError& e) {
    ::alarm(0);
    ASSERT_NE(GetParam().error, 0) << e.what();
    EXPECT_THAT(e.what(), HasSubstr(std::strerror(GetParam().error)));
    EXPECT_THAT(e.what(), HasSubstr(path));
    if (watch) {
      EXPECT_EQ(watch->Opens(), 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadWholeFileTest,
    ::testing::Values(ReadCase{"AQuestionText",
                               [](const std::string&, const std::string& path) {
                                 MakeFile(path, 5000);
                                 return std::string();
                               },
                               0, 5000},
                      ReadCase{"AFileOfExactly64KiB",
                               [](const std::string&, const std::string& path) {
                                 MakeFile(path, 65536);
                                 return std::string();
                               },
                               0, 65536},
                      ReadCase{"AFileOneByteOver64KiB",
                               [](const std::string&, const std::string& path) {
                                 MakeFile(path, 65537);
                                 return path;
                               },
                               EFBIG, 0},
                      ReadCase{"ASparseFileOfFourGibibytes",
                               [](const std::string&, const std::string& path) {
                                 MakeFile(path, std::uint64_t{4} << 30, /*sparse=*/true);
                                 return path;
                               },
                               EFBIG, 0},
                      ReadCase{"ALinkToATextIsFollowed",
                               [](const std::string& folder, const std::string& path) {
                                 MakeFile(folder + "/real.txt", 1500);
                                 EXPECT_EQ(::symlink("real.txt", path.c_str()), 0);
                                 return std::string();
                               },
                               0, 1500},
                      ReadCase{"AMissingFile",
                               [](const std::string&, const std::string&) { return std::string(); },
                               ENOENT, 0},
                      ReadCase{"AFolder",
                               [](const std::string&, const std::string& path) {
                                 EXPECT_EQ(::mkdir(path.c_str(), 0755), 0);
                                 return path;
                               },
                               EISDIR, 0},
                      ReadCase{"APipe",
                               [](const std::string&, const std::string& path) {
                                 EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0);
                                 return path;
                               },
                               EINVAL, 0},
                      ReadCase{"ALinkToADeviceNode",
                               [](const std::string& folder, const std::string& path) {
                                 // A node of its own where the test may make one, so that
                                 // nobody else's opens are counted.
                                 const std::string node = folder + "/zero";
                                 const bool own =
                                     ::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0;
                                 EXPECT_EQ(
                                     ::symlink(own ? node.c_str() : "/dev/zero", path.c_str()), 0);
                                 return own ? node : std::string();
                               },
                               EINVAL, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// --- What the opened file says of itself, through the system-call seam ---

// The bytes the seam's read gives in all, and how many it has given.
std::uint64_t g_readGives = 0;
std::uint64_t g_readGiven = 0;
int g_fstatError = 0;

// A read that hands out 'a's until g_readGives bytes are out, whatever the
// file held when it was opened: a file growing while it is read.
ssize_t GrowingRead(int, void* buffer, std::size_t size) {
  const std::uint64_t left = g_readGives - g_readGiven;
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, left));
  std::memset(buffer, 'a', n);
  g_readGiven += n;
  return static_cast<ssize_t>(n);
}

int FailingFstat(int, struct stat*) {
  errno = g_fstatError;
  return -1;
}

const FileCalls kGrowingFile{SystemFileCalls().fstat, GrowingRead};
const FileCalls kFstatFails{FailingFstat, SystemFileCalls().read};

struct GrowthCase {
  const char* name;
  std::uint64_t grownTo;  // what the reads give, from a file of 5000 bytes
  bool refused;
};
void PrintTo(const GrowthCase& c, std::ostream* os) { *os << c.name; }

class GrowingFileTest : public ::testing::TestWithParam<GrowthCase> {};

TEST_P(GrowingFileTest, IsRefusedOnceWhatIsReadPassesTheLimit) {
  ScratchFolder scratch("pelorin-reader");
  const std::string path = scratch.path() + "/text.txt";
  MakeFile(path, 5000);
  g_readGives = GetParam().grownTo;
  g_readGiven = 0;
  PosixFileReader reader(kGrowingFile);
  if (GetParam().refused) {
    try {
      const std::string bytes = reader.ReadWholeFile(path);
      ADD_FAILURE() << "read " << bytes.size() << " bytes of a file grown past the limit";
    } catch (const FileReadError& e) {
      EXPECT_THAT(e.what(), HasSubstr(std::strerror(EFBIG)));
      EXPECT_THAT(e.what(), HasSubstr(path));
    }
    // It stops at the first byte past the limit, not at the end of the file.
    EXPECT_LE(g_readGiven, 65536u + 16384u);
  } else {
    EXPECT_EQ(reader.ReadWholeFile(path), std::string(GetParam().grownTo, 'a'));
  }
}

INSTANTIATE_TEST_SUITE_P(Growth, GrowingFileTest,
                         ::testing::Values(GrowthCase{"To64KiB", 65536, false},
                                           GrowthCase{"OneBytePast64KiB", 65537, true},
                                           GrowthCase{"ToTwiceTheLimit", 131072, true},
                                           GrowthCase{"ToAGibibyte", std::uint64_t{1} << 30, true}),
                         [](const auto& info) { return std::string(info.param.name); });

class FstatFailureTest : public ::testing::TestWithParam<int> {};

TEST_P(FstatFailureTest, OfTheOpenedFileIsAReadFailureWithItsReason) {
  ScratchFolder scratch("pelorin-reader");
  const std::string path = scratch.path() + "/text.txt";
  MakeFile(path, 5000);
  g_fstatError = GetParam();
  PosixFileReader reader(kFstatFails);
  try {
    const std::string bytes = reader.ReadWholeFile(path);
    ADD_FAILURE() << "read " << bytes.size() << " bytes of a file fstat could not describe";
  } catch (const FileReadError& e) {
    EXPECT_THAT(e.what(), HasSubstr(std::strerror(GetParam())));
    EXPECT_THAT(e.what(), HasSubstr(path));
  }
}

INSTANTIATE_TEST_SUITE_P(Errors, FstatFailureTest, ::testing::Values(EIO, EOVERFLOW, ENOMEM));

}  // namespace
}  // namespace pelorin
