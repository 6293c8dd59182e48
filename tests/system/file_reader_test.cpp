// SPDX-License-Identifier: MIT
// Reading a question text whole: only regular files, never more than the
// limit, and nothing opened before its kind is known.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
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
#include <tuple>
#include <vector>

#include "engine/event_pump.h"
#include "engine/text_file_search.h"
#include "system/posix_directory_lister.h"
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

// --- A pipe put where the text was, between the look and the open ---

int g_fstatCalls = 0;

// The first fstat (on the name, before anything is opened for reading)
// says "a regular text", as it was when the name was looked at; the rest
// say what the file is.
int FstatThatSawARegularFileFirst(int fd, struct stat* info) {
  if (g_fstatCalls++ > 0) return ::fstat(fd, info);
  *info = {};
  info->st_mode = S_IFREG | 0644;
  info->st_size = 5000;
  return 0;
}

TEST(PipeSwappedIn, IsARefusedReadAndTheOpenDoesNotWaitForAWriter) {
  ScratchFolder scratch("pelorin-reader");
  const std::string path = scratch.path() + "/text.txt";
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::alarm(5);  // an open that waits for a writer is killed here
    g_fstatCalls = 0;
    const FileCalls calls{FstatThatSawARegularFileFirst, SystemFileCalls().read};
    PosixFileReader reader(calls);
    try {
      reader.ReadWholeFile(path);
    } catch (const FileReadError& e) {
      ::_exit(std::string(e.what()).find(std::strerror(EINVAL)) != std::string::npos ? 0 : 2);
    }
    ::_exit(3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_FALSE(WIFSIGNALED(status)) << "the open waited for a writer";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "exit " << WEXITSTATUS(status);
}

// --- Texts below the folders the search walked ---

// The searched folder is <scratch>/root/; what the case puts there, and
// which path below it is read.
struct BeneathCase {
  const char* name;
  std::function<void(const std::string& root)> make;
  const char* read;  // below root
  bool readable;
};
void PrintTo(const BeneathCase& c, std::ostream* os) { *os << c.name; }

// The kernel's openat2, or the walk name by name that stands in for it.
struct Opener {
  const char* name;
  BeneathOpener open;
};

void PrintTo(const Opener& o, std::ostream* os) { *os << o.name; }

const Opener kOpeners[] = {{"Openat2", OpenBeneath}, {"NameByName", OpenBeneathByName}};

class BeneathTest : public ::testing::TestWithParam<std::tuple<BeneathCase, Opener>> {};

TEST_P(BeneathTest, ATextIsReadOnlyAsTheSearchFoundIt) {
  const auto& [c, opener] = GetParam();
  ScratchFolder scratch("pelorin-reader");
  const std::string root = scratch.path() + "/root";
  ASSERT_EQ(::mkdir(root.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((root + "/sub").c_str(), 0755), 0);
  MakeFile(root + "/sub/real.txt", 1500);
  c.make(root);
  // The search met the root through a link above it: that one counts.
  ASSERT_EQ(::symlink("root", (scratch.path() + "/above").c_str()), 0);
  const std::string searched = scratch.path() + "/above/";
  PosixFileReader reader(SystemFileCalls(), opener.open);
  reader.ReadFoundTextsBeneath({searched});
  const std::string path = searched + c.read;
  try {
    const std::string bytes = reader.ReadWholeFile(path);
    EXPECT_TRUE(c.readable) << "read " << bytes.size() << " bytes";
  } catch (const FileReadError& e) {
    EXPECT_FALSE(c.readable) << e.what();
    EXPECT_THAT(e.what(), HasSubstr(path));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, BeneathTest,
    ::testing::Combine(
        ::testing::Values(
            BeneathCase{"ARegularText", [](const std::string&) {}, "sub/real.txt", true},
            BeneathCase{"TheTextIsNowALink",
                        [](const std::string& root) {
                          EXPECT_EQ(::symlink("real.txt", (root + "/sub/text.txt").c_str()), 0);
                        },
                        "sub/text.txt", false},
            BeneathCase{"AFolderOnTheWayIsNowALink",
                        [](const std::string& root) {
                          EXPECT_EQ(::symlink("sub", (root + "/linked").c_str()), 0);
                        },
                        "linked/real.txt", false},
            BeneathCase{"TheTextIsNowAPipe",
                        [](const std::string& root) {
                          EXPECT_EQ(::mkfifo((root + "/sub/pipe.txt").c_str(), 0644), 0);
                        },
                        "sub/pipe.txt", false}),
        ::testing::ValuesIn(kOpeners)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// A mount below the searched folder, in a mount namespace of its own so
// that nobody else sees it (root only): what is mounted at root/mnt, and
// whether the text mnt/text.txt on it is read.
struct MountBelowCase {
  const char* name;
  // Mounts at mnt and puts text.txt there; false when it cannot.
  bool (*mount)(const std::string& root, const std::string& mnt);
  bool readable;
};
void PrintTo(const MountBelowCase& c, std::ostream* os) { *os << c.name; }

class MountedBelowTest : public ::testing::TestWithParam<std::tuple<MountBelowCase, Opener>> {};

class NoEvents final : public EventPump {
 public:
  void ProcessPendingEvents() override {}
  bool CloseAllowed() const override { return false; }
};

// A text is read exactly where the search finds one: on another volume
// mounted there, neither; on a bind mount of a folder of the searched
// volume, which the search walks, both.
TEST_P(MountedBelowTest, ATextIsReadOnlyOnTheSearchedVolume) {
  const auto& [c, opener] = GetParam();
  if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  ScratchFolder scratch("pelorin-reader");
  const std::string root = scratch.path() + "/root";
  ASSERT_EQ(::mkdir(root.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((root + "/mnt").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((root + "/elsewhere").c_str(), 0755), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        !c.mount(root, root + "/mnt"))
      ::_exit(77);
    PosixDirectoryLister lister;
    std::vector<std::string> found;
    NoEvents events;
    FindQuestionTexts(lister, root, found, events);
    const bool searchFound = std::count(found.begin(), found.end(), root + "/mnt/text.txt") != 0;
    if (searchFound != c.readable) ::_exit(6);
    const int folder = ::open(root.c_str(), O_PATH | O_DIRECTORY);
    if (folder < 0) ::_exit(4);
    const int opened = opener.open(folder, "mnt/text.txt", O_PATH);
    if (opened >= 0) ::close(opened);
    // The opener itself never steps onto another volume: on a share that
    // hangs, a step onto it could be the last.
    if ((opened >= 0) != c.readable || (!c.readable && errno != EXDEV)) ::_exit(5);
    PosixFileReader reader(SystemFileCalls(), opener.open);
    reader.ReadFoundTextsBeneath({root + "/"});
    try {
      ::_exit(reader.ReadWholeFile(root + "/mnt/text.txt").size() == 1500 && c.readable ? 0 : 3);
    } catch (const FileReadError& e) {
      const bool refused = std::string(e.what()).find(std::strerror(EXDEV)) != std::string::npos;
      ::_exit(refused && !c.readable ? 0 : 2);
    }
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace here";
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << "2: not read, 3: read when it should not be, 5: the opener disagrees, "
         "6: the search disagrees";
}

INSTANTIATE_TEST_SUITE_P(
    Mounts, MountedBelowTest,
    ::testing::Combine(
        ::testing::Values(MountBelowCase{"AnotherVolume",
                                         [](const std::string&, const std::string& mnt) {
                                           if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, nullptr) !=
                                               0)
                                             return false;
                                           MakeFile(mnt + "/text.txt", 1500);
                                           return true;
                                         },
                                         false},
                          MountBelowCase{"ABindOfTheSameVolume",
                                         [](const std::string& root, const std::string& mnt) {
                                           MakeFile(root + "/elsewhere/text.txt", 1500);
                                           return ::mount((root + "/elsewhere").c_str(),
                                                          mnt.c_str(), nullptr, MS_BIND,
                                                          nullptr) == 0;
                                         },
                                         true}),
        ::testing::ValuesIn(kOpeners)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

}  // namespace
}  // namespace pelorin
