// Reading a question text whole: only regular files, never more than the
// limit, and nothing opened before its kind is known.

#include "engine/file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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
  int error;                 // 0: read whole
  std::uint64_t size;        // the bytes read, when read whole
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
    ::testing::Values(
        ReadCase{"AQuestionText",
                 [](const std::string&, const std::string& path) {
                   MakeFile(path, 5000);
                   return std::string();
                 },
                 0, 5000},
        ReadCase{"AFileOfExactlyTheLimit",
                 [](const std::string&, const std::string& path) {
                   MakeFile(path, kMaxReadBytes);
                   return std::string();
                 },
                 0, kMaxReadBytes},
        ReadCase{"AFileOneByteOverTheLimit",
                 [](const std::string&, const std::string& path) {
                   MakeFile(path, kMaxReadBytes + 1);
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
        ReadCase{"AMissingFile", [](const std::string&, const std::string&) { return std::string(); },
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
                   const bool own = ::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0;
                   EXPECT_EQ(::symlink(own ? node.c_str() : "/dev/zero", path.c_str()), 0);
                   return own ? node : std::string();
                 },
                 EINVAL, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelorin
