// SPDX-License-Identifier: MIT
#include "engine/text_file_search.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <new>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/search_pool.h"
#include "system/posix_directory_lister.h"
#include "tests/engine/fake_directory_lister.h"
#include "tests/engine/open_watch.h"
#include "tests/engine/scratch_folder.h"

namespace pelorin {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using testing::FakeDirectoryLister;
using ::testing::IsEmpty;
using ::testing::Not;
using testing::ScratchFolder;
using ::testing::UnorderedElementsAre;

// Counts its calls; allows a close from the closeAt-th call on (0: never).
class RecordingPump : public EventPump {
 public:
  int pumps = 0;
  int closeAt = 0;
  std::function<void()> onPump;
  void ProcessPendingEvents() override {
    ++pumps;
    if (onPump) onPump();
  }
  bool CloseAllowed() const override { return closeAt != 0 && pumps >= closeAt; }
};

std::vector<std::string> Search(DirectoryLister& lister, const std::string& folder) {
  RecordingPump pump;
  std::vector<std::string> list;
  FindQuestionTexts(lister, folder, list, pump);
  return list;
}

// What the one-folder walk finds, after checking that the pool finds the
// same in the same order, opens and describes the same entries and leaves
// nothing open; the fake's log then holds the one-folder walk's.
std::vector<std::string> SearchBothWays(FakeDirectoryLister& fs, const std::string& folder) {
  fs.openAttempts.clear();
  fs.described.clear();
  fs.workers = 3;
  const auto pool = Search(fs, folder);
  EXPECT_EQ(fs.OpenFolders(), 0) << "the pool left folders open";
  const std::set<std::string> poolOpened(fs.openAttempts.begin(), fs.openAttempts.end());
  const std::set<std::string> poolDescribed(fs.described.begin(), fs.described.end());
  fs.openAttempts.clear();
  fs.described.clear();
  fs.workers = 1;
  const auto one = Search(fs, folder);
  EXPECT_EQ(fs.OpenFolders(), 0) << "the one-folder walk left folders open";
  EXPECT_EQ(pool, one) << "the pool and the one-folder walk differ";
  EXPECT_EQ(poolOpened, std::set<std::string>(fs.openAttempts.begin(), fs.openAttempts.end()));
  EXPECT_EQ(poolDescribed, std::set<std::string>(fs.described.begin(), fs.described.end()));
  return one;
}

// A folder tree on the real file system, removed at the end of the test.
class TempTree {
 public:
  // base: where the tree is made; a tree of thousands of folders is made in
  // memory where the system has a tmpfs, in a fraction of the time.
  explicit TempTree(const std::string& base = "/tmp") : scratch_("pelorin-search", base + "/") {
    ::chmod(Root().c_str(), 0755);  // other users may list it
  }
  // Unlocked first, so that the scratch folder can remove what they hold.
  ~TempTree() {
    for (const auto& folder : locked_) ::chmod(folder.c_str(), 0755);
  }
  const std::string& Root() const { return scratch_.path(); }
  std::string Path(const std::string& rel) const { return Root() + "/" + rel; }

  void Folder(const std::string& rel) { std::filesystem::create_directories(Path(rel)); }
  void File(const std::string& rel, std::size_t size) {
    const std::string path = Path(rel);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << std::string(size, 'a');
  }
  void Symlink(const std::string& rel, const std::string& target) {
    ASSERT_EQ(::symlink(target.c_str(), Path(rel).c_str()), 0);
  }
  void Fifo(const std::string& rel) { ASSERT_EQ(::mkfifo(Path(rel).c_str(), 0644), 0); }
  void Lock(const std::string& rel) {
    locked_.push_back(Path(rel));
    ::chmod(locked_.back().c_str(), 0);
  }

 private:
  ScratchFolder scratch_;
  std::vector<std::string> locked_;
};

// Where the system has one, a tmpfs: a tree of many folders made in memory.
std::string InMemory() { return std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp"; }

// --- Which files qualify (real file system) ---

struct NameCase {
  const char* label;
  const char* name;
  std::size_t size;
  bool found;
};

class QualifyingFile : public ::testing::TestWithParam<NameCase> {};

TEST_P(QualifyingFile, IsFoundExactlyWhenItsNameAndSizeQualify) {
  TempTree tree;
  tree.File(GetParam().name, GetParam().size);
  PosixDirectoryLister lister;
  const auto list = Search(lister, tree.Root());
  if (GetParam().found)
    EXPECT_THAT(list, ElementsAre(tree.Path(GetParam().name)));
  else
    EXPECT_THAT(list, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    TextFileSearch, QualifyingFile,
    ::testing::Values(NameCase{"OneByteTooSmall", "memo.txt", 999, false},
                      NameCase{"Smallest", "memo.txt", 1000, true},
                      NameCase{"Largest", "memo.txt", 10000, true},
                      NameCase{"OneByteTooLarge", "memo.txt", 10001, false},
                      NameCase{"Empty", "memo.txt", 0, false},
                      NameCase{"UpperCaseExtension", "memo.TXT", 2000, false},
                      NameCase{"MixedCaseExtension", "memo.Txt", 2000, false},
                      NameCase{"ExtensionNotLast", "memo.txt.bak", 2000, false},
                      NameCase{"LongerExtension", "memo.text", 2000, false},
                      NameCase{"NoDotBeforeTxt", "memotxt", 2000, false},
                      NameCase{"NameIsOnlyTheExtension", ".txt", 2000, true},
                      NameCase{"HiddenFile", ".memo.txt", 2000, true}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return info.param.label; });

TEST(TextFileSearch, FindsLowerCaseTxtButNotUpperCaseTxtInTheSameFolder) {
  TempTree tree;
  tree.File("memo.TXT", 2000);
  tree.File("memo.txt", 2000);
  PosixDirectoryLister lister;
  EXPECT_THAT(Search(lister, tree.Root()), ElementsAre(tree.Path("memo.txt")));
}

TEST(TextFileSearch, EntersDotFoldersAndFolderNamedLikeATextButNeverListsAFolder) {
  TempTree tree;
  tree.File(".cache/a.txt", 2000);
  tree.File("notes.txt/b.txt", 2000);
  tree.Folder("empty.txt");
  PosixDirectoryLister lister;
  EXPECT_THAT(Search(lister, tree.Root()),
              UnorderedElementsAre(tree.Path(".cache/a.txt"), tree.Path("notes.txt/b.txt")));
}

TEST(TextFileSearch, NeitherFollowsNorListsSymbolicLinks) {
  TempTree tree;
  tree.File("real/in.txt", 2000);
  tree.Folder("links");
  tree.Symlink("links/to-folder", tree.Path("real"));
  tree.Symlink("links/to-file.txt", tree.Path("real/in.txt"));
  tree.Symlink("links/to-top", tree.Root());
  PosixDirectoryLister lister;
  EXPECT_THAT(Search(lister, tree.Path("links")), IsEmpty());
  EXPECT_THAT(Search(lister, tree.Root()), ElementsAre(tree.Path("real/in.txt")));
}

TEST(TextFileSearch, NeverOpensOrListsAPipeNamedLikeAText) {
  TempTree tree;
  tree.Fifo("x.txt");
  tree.File("y.txt", 2000);
  PosixDirectoryLister lister;
  ::alarm(20);  // opening the pipe would wait for a writer forever
  const auto list = Search(lister, tree.Root());
  ::alarm(0);
  EXPECT_THAT(list, ElementsAre(tree.Path("y.txt")));
}

TEST(TextFileSearch, KeepsTheListedBytesSoThePathOpensTheSameFileAgain) {
  TempTree tree;
  const std::string folder = "\x95\x5c";            // a Shift_JIS name ending in 0x5C
  const std::string name = "\x83\x81\x83\x82.txt";  // not UTF-8
  tree.File(folder + "/" + name, 1234);
  PosixDirectoryLister lister;
  const auto list = Search(lister, tree.Root());
  ASSERT_THAT(list, ElementsAre(tree.Root() + "/" + folder + "/" + name));
  EXPECT_EQ(std::filesystem::file_size(list[0]), 1234u);
}

TEST(TextFileSearch, OnlyAppendsToTheListAndAddsNothingWhenNothingQualifies) {
  TempTree tree;
  tree.File("small.txt", 10);
  tree.File("doc.md", 2000);
  tree.File("sub/large.txt", 20000);
  PosixDirectoryLister lister;
  RecordingPump pump;
  std::vector<std::string> list{"kept"};
  FindQuestionTexts(lister, tree.Root(), list, pump);
  EXPECT_THAT(list, ElementsAre("kept"));
  tree.File("sub/ok.txt", 5000);
  FindQuestionTexts(lister, tree.Root() + "/", list, pump);
  EXPECT_THAT(list, ElementsAre("kept", tree.Path("sub/ok.txt")));
}

// Runs fn in a child process and gives the lines it returns, or one line
// saying why the child failed.
std::vector<std::string> LinesFromChild(const std::function<std::vector<std::string>()>& fn) {
  int fds[2];
  if (::pipe(fds) != 0) return {"pipe failed"};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    std::string out;
    for (const auto& line : fn()) out += line + "\n";
    const bool written =
        ::write(fds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size());
    ::_exit(written ? 0 : 3);
  }
  ::close(fds[1]);
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {"child failed"};
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos;
       start = end + 1)
    lines.push_back(out.substr(start, end - start));
  return lines;
}

// Permission bits do not refuse root, so the search runs as nobody in a child.
std::vector<std::string> SearchAsNobody(const std::string& folder) {
  if (::geteuid() != 0) {
    PosixDirectoryLister lister;
    return Search(lister, folder);
  }
  return LinesFromChild([&] {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    PosixDirectoryLister lister;
    return Search(lister, folder);
  });
}

TEST(TextFileSearch, SkipsAFolderItMayNotListAndSearchesTheOthers) {
  TempTree tree;
  tree.File("a/x.txt", 2000);
  tree.File("b/y.txt", 2000);
  tree.File("c/z.txt", 2000);
  tree.Lock("b");
  EXPECT_THAT(SearchAsNobody(tree.Root()),
              UnorderedElementsAre(tree.Path("a/x.txt"), tree.Path("c/z.txt")));
}

TEST(TextFileSearch, DoesNotEnterAMountedFileSystemOnAnotherDevice) {
  PosixDirectoryLister lister;
  const auto dev = lister.DeviceOf("/dev/");
  const auto shm = lister.DeviceOf("/dev/shm/");
  if (!dev || !shm || *dev == *shm) GTEST_SKIP() << "no separate /dev/shm here";
  const ScratchFolder scratch("pelorin-search", "/dev/shm/");
  const std::string file = scratch.path() + "/x.txt";
  std::ofstream(file) << std::string(2000, 'a');
  const auto list = Search(lister, "/dev");
  EXPECT_EQ(std::count(list.begin(), list.end(), file), 0);
}

// What a search in a private mount namespace, with a tmpfs mounted at mnt
// inside the tree and one of its files bind-mounted over notes/trap.txt,
// saw of that tmpfs: the number of times its top folder was opened, and
// whether its texts were found; and whether the tree's own text in
// notes/deeper was. The table of mounts is hidden
// under a tmpfs over /proc when hideTable is set.
struct MountedSearch {
  bool ran = false;
  std::string why;  // when it could not run
  int opens = -1;
  bool foundInside = true;
  bool foundOutside = false;
  bool foundFileMount = true;  // the tmpfs's text bind-mounted over notes/trap.txt
};

MountedSearch SearchBesideAMountedTmpfs(const std::string& root, bool hideTable) {
  int fds[2];
  if (::pipe(fds) != 0) return {false, "pipe failed"};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    auto report = [&](const std::string& line) {
      const bool written =
          ::write(fds[1], line.data(), line.size()) == static_cast<ssize_t>(line.size());
      ::_exit(written ? 0 : 3);
    };
    if (::unshare(CLONE_NEWNS) != 0)
      report(std::string("skip unshare(CLONE_NEWNS): ") + std::strerror(errno));
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      report(std::string("skip private mounts: ") + std::strerror(errno));
    const std::string mnt = root + "/mnt";
    if (::mount("pelorin-test", mnt.c_str(), "tmpfs", 0, "size=1m") != 0)
      report(std::string("skip mounting a tmpfs: ") + std::strerror(errno));
    std::ofstream(mnt + "/inside.txt") << std::string(2000, 'a');
    std::ofstream(mnt + "/mounted-file.txt") << std::string(2000, 'a');
    const std::string trap = root + "/notes/trap.txt";
    if (::mount((mnt + "/mounted-file.txt").c_str(), trap.c_str(), nullptr, MS_BIND, nullptr) != 0)
      report(std::string("skip bind-mounting a file: ") + std::strerror(errno));
    if (hideTable && ::mount("pelorin-test", "/proc", "tmpfs", 0, "size=1m") != 0)
      report(std::string("skip hiding /proc: ") + std::strerror(errno));
    testing::OpenWatch watch(mnt);
    if (!watch.watching()) report(std::string("skip inotify: ") + std::strerror(errno));
    PosixDirectoryLister lister;
    const auto list = Search(lister, root);
    const int opens = watch.Opens();
    const bool inside = std::count(list.begin(), list.end(), mnt + "/inside.txt") != 0;
    const bool outside =
        std::count(list.begin(), list.end(), root + "/notes/deeper/outside.txt") != 0;
    const bool fileMount = std::count(list.begin(), list.end(), trap) != 0;
    report("ran " + std::to_string(opens) + " " + (inside ? "1" : "0") + (outside ? "1" : "0") +
           (fileMount ? "1" : "0"));
  }
  ::close(fds[1]);
  std::string out;
  char buffer[512];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  MountedSearch result;
  if (out.rfind("skip ", 0) == 0) {
    result.why = out.substr(5);
    return result;
  }
  int opens = -1;
  char inside = '1', outside = '0', fileMount = '1';
  if (std::sscanf(out.c_str(), "ran %d %c%c%c", &opens, &inside, &outside, &fileMount) != 4) {
    result.why = "the child failed: " + out;
    result.ran = true;  // a failure, not a reason to skip
    return result;
  }
  return MountedSearch{true, "", opens, inside == '1', outside == '1', fileMount == '1'};
}

class MountedTmpfs : public ::testing::TestWithParam<bool> {};

TEST_P(MountedTmpfs, InsideTheTreeIsNeverOpenedAndItsTextsAreNotFound) {
  TempTree tree;
  tree.Folder("mnt");
  tree.File("notes/trap.txt", 0);
  tree.File("notes/deeper/outside.txt", 2000);
  const MountedSearch seen = SearchBesideAMountedTmpfs(tree.Root(), GetParam());
  if (!seen.ran) GTEST_SKIP() << seen.why;
  ASSERT_TRUE(seen.why.empty()) << seen.why;
  EXPECT_EQ(seen.opens, 0);
  EXPECT_FALSE(seen.foundInside);
  EXPECT_FALSE(seen.foundFileMount);
  EXPECT_TRUE(seen.foundOutside);
}

INSTANTIATE_TEST_SUITE_P(TextFileSearch, MountedTmpfs, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "WithoutTheTableOfMounts" : "FromTheTableOfMounts";
                         });

TEST(TextFileSearch, RootIsTheHighestFolderOnTheProgramFoldersDevice) {
  PosixDirectoryLister lister;
  const auto proc = lister.DeviceOf("/proc/");
  if (!proc || proc == lister.DeviceOf("/") || !lister.DeviceOf("/proc/sys/"))
    GTEST_SKIP() << "no separate /proc here";
  EXPECT_EQ(SearchRootOf(lister, "/proc/sys/"), "/proc/");
}

// --- The order, the failures and the pump (virtual tree) ---

struct ListingCase {
  const char* label;
  std::size_t batchSize;
  bool hideKinds;
};

class ListingShape : public ::testing::TestWithParam<ListingCase> {};

TEST_P(ListingShape, GivesEachSubtreeWhereItsFolderCameInTheListing) {
  FakeDirectoryLister fs;
  fs.batchSize = GetParam().batchSize;
  fs.hideKinds = GetParam().hideKinds;
  fs.AddFile("/r/a.txt", 2000);
  fs.AddFile("/r/sub/c.txt", 2000);
  fs.AddSymlink("/r/sub/link");
  fs.AddFile("/r/sub/deeper/d.txt", 2000);
  fs.AddSpecial("/r/sub/pipe.txt");
  fs.AddFile("/r/sub/e.txt", 2000);
  fs.AddFolder("/r/empty");
  fs.AddSymlink("/r/link.txt");
  fs.AddFile("/r/b.txt", 2000);
  EXPECT_THAT(
      SearchBothWays(fs, "/r"),
      ElementsAre("/r/a.txt", "/r/sub/c.txt", "/r/sub/deeper/d.txt", "/r/sub/e.txt", "/r/b.txt"));
  EXPECT_THAT(fs.openAttempts, ElementsAre("/r/", "/r/sub/", "/r/sub/deeper/", "/r/empty/"));
}

INSTANTIATE_TEST_SUITE_P(TextFileSearch, ListingShape,
                         ::testing::Values(ListingCase{"OneEntryPerBatch", 1, false},
                                           ListingCase{"ThreeEntriesPerBatch", 3, false},
                                           ListingCase{"OneBatch", 100, false},
                                           ListingCase{"KindsNotListed", 3, true}),
                         [](const ::testing::TestParamInfo<ListingCase>& info) {
                           return info.param.label;
                         });

TEST(TextFileSearch, AsksForMetadataOnlyOfRegularFilesNamedLikeTexts) {
  FakeDirectoryLister fs;
  fs.AddFile("/r/a.txt", 20);
  fs.AddFile("/r/b.md", 2000);
  fs.AddFolder("/r/c.txt");
  fs.AddSymlink("/r/d.txt");
  fs.AddSpecial("/r/e.txt");
  fs.AddFile("/r/f.TXT", 2000);
  SearchBothWays(fs, "/r");
  EXPECT_THAT(fs.described, ElementsAre("/r/a.txt"));
}

TEST(TextFileSearch, SkipsAFileWhoseMetadataIsGone) {
  FakeDirectoryLister fs;
  fs.AddFile("/r/a.txt", 2000);
  fs.AddFile("/r/b.txt", 2000);
  fs.FailDescribe("/r/a.txt");
  EXPECT_THAT(SearchBothWays(fs, "/r"), ElementsAre("/r/b.txt"));
}

TEST(TextFileSearch, SkipsAnUnlistableFolderWithEverythingBelowIt) {
  FakeDirectoryLister fs;
  fs.AddFile("/r/a/x.txt", 2000);
  fs.AddFile("/r/a/deeper/y.txt", 2000);
  fs.AddFile("/r/b/z.txt", 2000);
  fs.FailListing("/r/a");
  EXPECT_THAT(SearchBothWays(fs, "/r"), ElementsAre("/r/b/z.txt"));
}

TEST(TextFileSearch, EndsAFolderWhoseListingFailsPartWayAndKeepsWhatItFound) {
  FakeDirectoryLister fs;
  fs.AddFile("/r/p/one.txt", 2000);
  fs.AddFile("/r/p/sub/s.txt", 2000);
  fs.AddFile("/r/p/two.txt", 2000);
  fs.AddFile("/r/q.txt", 2000);
  fs.FailListingAfter("/r/p", 2);
  EXPECT_THAT(SearchBothWays(fs, "/r"), ElementsAre("/r/p/one.txt", "/r/p/sub/s.txt", "/r/q.txt"));
}

TEST(TextFileSearch, FindsNothingWhenTheStartFolderCannotBeListed) {
  FakeDirectoryLister fs;
  fs.AddFile("/r/a.txt", 2000);
  fs.FailListing("/r");
  EXPECT_THAT(SearchBothWays(fs, "/r"), IsEmpty());
  EXPECT_THAT(SearchBothWays(fs, "/missing"), IsEmpty());
}

TEST(TextFileSearch, DoesNotEnterAFolderOnAnotherDeviceThatTheTableOfMountsMisses) {
  FakeDirectoryLister fs;
  fs.AddFile("/r/mnt/x.txt", 2000);
  fs.AddFile("/r/mnt/back/y.txt", 2000);
  fs.AddFile("/r/z.txt", 2000);
  fs.Mount("/r/mnt", 2, /*unlisted=*/true);
  fs.Mount("/r/mnt/back", 1, /*unlisted=*/true);
  EXPECT_THAT(SearchBothWays(fs, "/r"), ElementsAre("/r/z.txt"));
  EXPECT_THAT(fs.openAttempts, ElementsAre("/r/", "/r/mnt/"));
}

struct MountCase {
  const char* label;
  bool tableReadable;
  bool hideKinds;
  bool rootResolvable = true;
};
void PrintTo(const MountCase& c, std::ostream* os) { *os << c.label; }

class MountPointsInTheTree : public ::testing::TestWithParam<MountCase> {};

// Mount points of other volumes, one with a space in its name, beside a bind
// mount of the root's own volume and an ordinary folder.
TEST_P(MountPointsInTheTree, AreNeitherOpenedNorDescribedAndTheirFilesAreNotFound) {
  FakeDirectoryLister fs;
  fs.mountTableReadable = GetParam().tableReadable;
  fs.hideKinds = GetParam().hideKinds;
  fs.pathsResolvable = GetParam().rootResolvable;
  fs.AddFile("/r/a.txt", 2000);
  fs.AddFile("/r/net/x.txt", 2000);
  fs.AddFile("/r/media/usb stick/y.txt", 2000);
  fs.AddFile("/r/media/same/z.txt", 2000);
  fs.AddFile("/r/media/plain/w.txt", 2000);
  fs.Mount("/r/net", 2);
  fs.Mount("/r/media/usb stick", 3);
  fs.Mount("/r/media/same", 1);
  // A file of another volume mounted over a file of the tree.
  fs.AddFile("/r/media/trap.txt", 2000);
  fs.Mount("/r/media/trap.txt", 5);
  // Outside the tree: names nothing the search meets.
  fs.AddFolder("/elsewhere");
  fs.Mount("/elsewhere", 4);

  EXPECT_THAT(SearchBothWays(fs, "/r"),
              ElementsAre("/r/a.txt", "/r/media/same/z.txt", "/r/media/plain/w.txt"));
  EXPECT_THAT(fs.openAttempts,
              ElementsAre("/r/", "/r/media/", "/r/media/same/", "/r/media/plain/"));
  // Without the table only a look that never asks the volume tells.
  if (GetParam().tableReadable && GetParam().rootResolvable) {
    for (const auto& path : fs.described) {
      EXPECT_NE(path, "/r/net");
      EXPECT_NE(path, "/r/media/usb stick");
      EXPECT_NE(path, "/r/media/trap.txt");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    TextFileSearch, MountPointsInTheTree,
    ::testing::Values(MountCase{"FromTheTable", true, false},
                      MountCase{"FromTheTableKindsNotListed", true, true},
                      MountCase{"WithoutTheTable", false, false},
                      MountCase{"WithoutTheTableKindsNotListed", false, true},
                      MountCase{"WithoutTheRootsResolvedPath", true, false, false}),
    [](const ::testing::TestParamInfo<MountCase>& info) { return info.param.label; });

TEST(TextFileSearch, SkipsMountPointsBelowItsStartButSearchesTheOneItStartsAt) {
  FakeDirectoryLister fs;
  fs.AddFile("/home/alice/notes/a.txt", 2000);
  fs.AddFile("/home/alice/share/b.txt", 2000);
  fs.Mount("/home/alice/share", 2);
  EXPECT_THAT(SearchBothWays(fs, "/home/alice"), ElementsAre("/home/alice/notes/a.txt"));
  EXPECT_THAT(SearchBothWays(fs, "/home/alice/share"), ElementsAre("/home/alice/share/b.txt"));
}

TEST(TextFileSearch, WritesOneSlashBetweenFolderAndNameAlsoAtTheTop) {
  FakeDirectoryLister fs;
  fs.workers = 1;
  fs.AddFile("/x.txt", 2000);
  fs.AddFile("/home/y.txt", 2000);
  EXPECT_THAT(Search(fs, "/"), ElementsAre("/x.txt", "/home/y.txt"));
  EXPECT_THAT(Search(fs, "/home"), ElementsAre("/home/y.txt"));
  EXPECT_THAT(Search(fs, "/home/"), ElementsAre("/home/y.txt"));
  EXPECT_THAT(fs.openAttempts, ElementsAre("/", "/home/", "/home/", "/home/"));
}

TEST(TextFileSearch, SkipsAFolderWhosePathIsTooLongToOpenAgain) {
  FakeDirectoryLister fs;
  std::string deep = "/r";
  while (deep.size() < 4200) deep += "/" + std::string(200, 'd');
  fs.AddFile(deep + "/x.txt", 2000);
  fs.AddFile("/r/y.txt", 2000);
  EXPECT_THAT(SearchBothWays(fs, "/r"), ElementsAre("/r/y.txt"));
  for (const auto& opened : fs.openAttempts) EXPECT_LT(opened.size(), 4096u);
}

TEST(TextFileSearch, HandlesEventsOnceBeforeEachFoldersListingTheRootIncluded) {
  FakeDirectoryLister fs;
  fs.AddFile("/r/a/x.txt", 2000);
  fs.AddFolder("/r/a/b");
  fs.AddFolder("/r/locked");
  fs.AddFolder("/r/c");
  fs.FailListing("/r/locked");
  fs.workers = 1;
  std::vector<std::string> log;
  fs.onOpen = [&](const std::string& folder) { log.push_back(folder); };
  RecordingPump pump;
  pump.onPump = [&] { log.push_back("pump"); };
  std::vector<std::string> list;
  FindQuestionTexts(fs, "/r", list, pump);
  EXPECT_THAT(log, ElementsAre("pump", "/r/", "pump", "/r/a/", "pump", "/r/a/b/", "pump",
                               "/r/locked/", "pump", "/r/c/"));
}

struct CloseCase {
  int closeAt;  // the pump after which a close is allowed
  std::vector<std::string> found;
  std::vector<std::string> opened;
};

class CloseDuringSearch : public ::testing::TestWithParam<CloseCase> {};

TEST_P(CloseDuringSearch, EndsTheWholeSearchAtOnce) {
  FakeDirectoryLister fs;
  fs.workers = 1;
  fs.AddFile("/r/a.txt", 2000);
  fs.AddFile("/r/s/b.txt", 2000);
  fs.AddFile("/r/s/t/c.txt", 2000);
  fs.AddFile("/r/s/d.txt", 2000);
  fs.AddFile("/r/e.txt", 2000);
  RecordingPump pump;
  pump.closeAt = GetParam().closeAt;
  std::vector<std::string> list;
  FindQuestionTexts(fs, "/r", list, pump);
  EXPECT_EQ(list, GetParam().found);
  EXPECT_EQ(fs.openAttempts, GetParam().opened);
  EXPECT_EQ(pump.pumps, GetParam().closeAt);
  EXPECT_EQ(fs.OpenFolders(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    TextFileSearch, CloseDuringSearch,
    ::testing::Values(CloseCase{1, {}, {}}, CloseCase{2, {"/r/a.txt"}, {"/r/"}},
                      CloseCase{3, {"/r/a.txt", "/r/s/b.txt"}, {"/r/", "/r/s/"}}));

// A file system that lets only a few folders be open at once: a folder
// refused for want of descriptors is opened again once some are free,
// never skipped, by either walk, however deep the tree.
TEST(TextFileSearch, BothWalksOpenAgainAFolderRefusedForWantOfDescriptors) {
  FakeDirectoryLister fs;
  std::vector<std::string> expected;
  std::string deep = "/r";
  for (int level = 0; level < 12; ++level) {
    deep += "/d" + std::to_string(level);
    fs.AddFile(deep + "/t.txt", 2000);
    expected.push_back(deep + "/t.txt");
    fs.AddFile(deep + "-side/u.txt", 2000);
    expected.push_back(deep + "-side/u.txt");
  }
  fs.descriptorLimit = 2;
  const auto found = SearchBothWays(fs, "/r");
  EXPECT_EQ(std::set<std::string>(found.begin(), found.end()),
            std::set<std::string>(expected.begin(), expected.end()));
  EXPECT_EQ(found.size(), expected.size());
  EXPECT_GT(fs.refusedForDescriptors, 0) << "the limit was never met";
  EXPECT_LE(fs.MostOpenFolders(), 2);
}

// A fault of the program in one of the pool's threads reaches the caller's
// thread, where the window reports it, rather than ending the search with
// part of the list.
TEST(TextFileSearch, RaisesAWorkersFailureOnTheCallersThread) {
  FakeDirectoryLister fs;
  for (int i = 0; i < 20; ++i) fs.AddFile("/r/f" + std::to_string(i) + "/t.txt", 2000);
  fs.onOpen = [](const std::string& folder) {
    if (folder == "/r/f7/") throw std::logic_error("a fault in a worker");
  };
  fs.workers = 3;
  RecordingPump pump;
  std::vector<std::string> list;
  EXPECT_THROW(FindQuestionTexts(fs, "/r", list, pump), std::logic_error);
  EXPECT_THAT(list, IsEmpty());
  EXPECT_EQ(fs.OpenFolders(), 0);
}

// A thread that runs out of memory does not end the start-up: the walk
// that needs far less finds every text instead.
TEST(TextFileSearch, FindsEveryTextWhenAWorkerRunsOutOfMemory) {
  FakeDirectoryLister fs;
  std::vector<std::string> expected;
  for (int i = 0; i < 20; ++i) {
    expected.push_back("/r/f" + std::to_string(i) + "/t.txt");
    fs.AddFile(expected.back(), 2000);
  }
  bool failed = false;
  fs.onOpen = [&](const std::string& folder) {
    if (folder == "/r/f7/" && !failed) {
      failed = true;
      throw std::bad_alloc();
    }
  };
  fs.workers = 3;
  EXPECT_EQ(Search(fs, "/r"), expected);
  EXPECT_TRUE(failed);
  EXPECT_EQ(fs.OpenFolders(), 0);
}

// A worker blocked in the kernel (on a share whose server is gone) does
// not hold up a close of the window: the search ends at once, and the
// worker, once it returns, finds everything it uses still there.
TEST(TextFileSearch, EndsAtOnceAfterACloseWhileAWorkerIsBlockedAndLeavesItSafe) {
  auto fs = std::make_unique<FakeDirectoryLister>();
  for (int i = 0; i < 20; ++i) fs->AddFile("/r/f" + std::to_string(i) + "/t.txt", 2000);
  std::mutex mutex;
  std::condition_variable changed;
  bool blocked = false, released = false;
  fs->onOpen = [&](const std::string& folder) {
    if (folder != "/r/f3/") return;
    std::unique_lock<std::mutex> lock(mutex);
    blocked = true;
    changed.notify_all();
    changed.wait(lock, [&] { return released; });
  };
  fs->workers = 3;
  RecordingPump pump;
  pump.onPump = [&] {
    std::unique_lock<std::mutex> lock(mutex);
    if (blocked) pump.closeAt = pump.pumps;
  };
  std::vector<std::string> list;
  const auto start = std::chrono::steady_clock::now();
  FindQuestionTexts(*fs, "/r", list, pump);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::seconds(2)) << "the close waited for the blocked worker";
  EXPECT_THAT(list, IsEmpty());
  {
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_TRUE(blocked);
    released = true;
    changed.notify_all();
  }
  // The worker now finishes its folder and leaves; the fake must outlive it.
  for (int i = 0; i < 500 && fs->OpenFolders() != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(fs->OpenFolders(), 0) << "the abandoned worker left folders open";
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// --- The pool of workers against the one-folder walk (real file system) ---

int OpenDescriptors() {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

int Threads() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  return -1;
}

std::vector<std::string> SearchWith(int workers, const std::string& root, int budget = 0) {
  PosixDirectoryLister lister;
  lister.SetSearchWorkers(workers);
  if (budget > 0) lister.SetSearchDescriptorBudget(budget);
  return Search(lister, root);
}

// What a generated tree holds: the texts that must be found, and groups of
// paths that reach one file, of which exactly one must be.
struct Expected {
  std::set<std::string> texts;
  std::vector<std::vector<std::string>> sameFile;
};

struct TreeShape {
  const char* label;
  unsigned seed;
  int folders;
  int maxDepth;
  int filesPerFolder;
  int budget;  // 0: the lister's own
};
void PrintTo(const TreeShape& c, std::ostream* os) { *os << c.label; }

// Folders hung at random below earlier ones, each with files whose names
// and sizes lie on both sides of what qualifies, names with bytes that are
// not text, links, pipes and hard links to earlier texts.
Expected Generate(TempTree& tree, const TreeShape& shape) {
  std::mt19937 random(shape.seed);
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const std::vector<std::string> stems = {
      "a",        "memo",        "sp ace",   "nl\nline",
      "\x95\x5c", "back\\slash", "\xff\xfe", std::string(180, 'l'),
      ""};
  const std::vector<std::string> endings = {".txt",     ".txt",  ".txt", ".TXT",
                                            ".txt.bak", ".text", ""};
  const std::vector<std::size_t> sizes = {0, 999, 1000, 4321, 10000, 10001, 2000};
  std::vector<std::pair<std::string, int>> folders{{"", 0}};
  Expected expected;
  std::vector<std::string> texts;
  for (int i = 0; i < shape.folders; ++i) {
    const auto& [parent, depth] = folders[below(static_cast<int>(folders.size()))];
    const int d = depth < shape.maxDepth ? depth + 1 : depth;
    const std::string& base = depth < shape.maxDepth ? parent : folders[0].first;
    std::string name = (i % 7 == 3 ? "dir.txt" : "d") + std::to_string(i);
    folders.emplace_back(base + name + "/", d);
    tree.Folder(folders.back().first);
  }
  int n = 0;
  for (const auto& [folder, depth] : folders) {
    const int files = below(shape.filesPerFolder + 1);
    for (int f = 0; f < files; ++f, ++n) {
      const std::string stem = stems[below(static_cast<int>(stems.size()))] + std::to_string(n);
      const std::string name = stem + endings[below(static_cast<int>(endings.size()))];
      const std::size_t size = sizes[below(static_cast<int>(sizes.size()))];
      const std::string path = tree.Path(folder + name);
      switch (below(10)) {
        case 0:
          EXPECT_EQ(::symlink("/etc/hostname", path.c_str()), 0);
          continue;
        case 1:
          EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0);
          continue;
        case 2:
          if (!texts.empty() && name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0) {
            const std::string target = texts[below(static_cast<int>(texts.size()))];
            EXPECT_EQ(::link(target.c_str(), path.c_str()), 0);
            bool grouped = false;
            for (auto& group : expected.sameFile)
              if (group.front() == target) {
                group.push_back(path);
                grouped = true;
              }
            if (!grouped) {
              expected.texts.erase(target);
              expected.sameFile.push_back({target, path});
            }
            continue;
          }
          break;
        default:
          break;
      }
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      EXPECT_GE(fd, 0) << path;
      EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
      ::close(fd);
      const bool qualifies = name.size() >= 4 && name.compare(name.size() - 4, 4, ".txt") == 0 &&
                             size >= 1000 && size <= 10000;
      if (qualifies) {
        expected.texts.insert(path);
        texts.push_back(path);
      }
    }
  }
  return expected;
}

void ExpectFound(const std::vector<std::string>& found, const Expected& expected) {
  std::set<std::string> unique(found.begin(), found.end());
  EXPECT_EQ(unique.size(), found.size()) << "a path given twice";
  for (const auto& text : expected.texts) EXPECT_EQ(unique.count(text), 1u) << text;
  std::size_t grouped = 0;
  for (const auto& group : expected.sameFile) {
    int reached = 0;
    for (const auto& path : group) reached += static_cast<int>(unique.count(path));
    EXPECT_EQ(reached, 1) << "one file reached by " << group.size() << " paths, first " << group[0];
    grouped += group.size();
  }
  EXPECT_EQ(found.size(), expected.texts.size() + expected.sameFile.size());
  (void)grouped;
}

class PoolAgainstOneFolderWalk : public ::testing::TestWithParam<TreeShape> {};

TEST_P(PoolAgainstOneFolderWalk, FindsTheSameTextsInTheSameOrder) {
  TempTree tree(GetParam().folders > 100 ? InMemory() : "/tmp");
  const Expected expected = Generate(tree, GetParam());
  ASSERT_FALSE(expected.texts.empty());
  const auto one = SearchWith(1, tree.Root());
  const int before = OpenDescriptors();
  const int threads = Threads();
  const auto pool = SearchWith(kSearchWorkers, tree.Root(), GetParam().budget);
  EXPECT_EQ(OpenDescriptors(), before) << "descriptors left open";
  EXPECT_EQ(Threads(), threads) << "workers left running";
  EXPECT_EQ(pool, one);
  ExpectFound(pool, expected);
  EXPECT_EQ(SearchWith(3, tree.Root(), GetParam().budget), one);
}

INSTANTIATE_TEST_SUITE_P(
    TextFileSearch, PoolAgainstOneFolderWalk,
    ::testing::Values(TreeShape{"Small", 1, 30, 3, 6, 0}, TreeShape{"Bushy", 2, 400, 6, 4, 0},
                      TreeShape{"Deep", 3, 300, 150, 2, 0}, TreeShape{"Flat", 4, 500, 1, 2, 0},
                      TreeShape{"BushyPastTheBudget", 5, 400, 8, 3, 2},
                      TreeShape{"DeepPastTheBudget", 6, 300, 120, 2, 1}),
    [](const ::testing::TestParamInfo<TreeShape>& info) { return info.param.label; });

// A comb as deep as a path allows with two names a level, and a folder of
// many subfolders, searched by a process that may hold only a few dozen
// descriptors, or 16: one open folder per level of depth would run out long
// before the bottom, and a pool whose threads' descriptors were not counted
// would be refused folders and lose them.
TEST(TextFileSearch, BothWalksFindEverythingInATreeDeeperAndWiderThanTheirDescriptors) {
  TempTree tree(InMemory());
  std::set<std::string> expected;
  // The spine first, then the side folders: the spine's folders are older,
  // so a walk that goes down it first has every level's side folder still
  // waiting to be opened through its parent.
  std::string comb = "comb";
  for (int level = 0; level < 600; ++level) comb += "/n";
  tree.File(comb + "/bottom.txt", 2000);
  expected.insert(tree.Path(comb + "/bottom.txt"));
  comb = "comb";
  for (int level = 0; level < 600; ++level) {
    tree.File(comb + "/side/s.txt", 1000 + level);
    expected.insert(tree.Path(comb + "/side/s.txt"));
    comb += "/n";
  }
  for (int i = 0; i < 300; ++i) {
    const std::string rel = "wide/w" + std::to_string(i) + "/x/t.txt";
    tree.File(rel, 3000);
    expected.insert(tree.Path(rel));
  }
  auto underLimit = [&](int workers, rlim_t soft) {
    return LinesFromChild([&] {
      const struct rlimit limit { soft, soft };
      if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
        return std::vector<std::string>{"setrlimit failed"};
      const int before = OpenDescriptors();
      auto found = SearchWith(workers, tree.Root());
      if (OpenDescriptors() != before) found.push_back("descriptors left open");
      return found;
    });
  };
  for (const rlim_t soft : {16, 32, 48, 64}) {
    const auto one = underLimit(1, soft);
    EXPECT_EQ(std::set<std::string>(one.begin(), one.end()), expected) << "limit " << soft;
    EXPECT_EQ(one.size(), expected.size()) << "limit " << soft;
    EXPECT_EQ(underLimit(kSearchWorkers, soft), one) << "limit " << soft;
  }
}

// The process's address space in bytes, as the kernel counts it for
// RLIMIT_AS.
std::size_t AddressSpace() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmSize:", 0) == 0) return std::stoul(line.substr(7)) * 1024;
  return 0;
}

// AddressSanitizer maps a fake stack of its own beside every thread's
// (detect_stack_use_after_return).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitized = true;
#else
constexpr bool kAddressSanitized = false;
#endif
#else
constexpr bool kAddressSanitized = false;
#endif

// Under a limit on the address space that leaves room for a few threads'
// stacks but not for the whole pool's, nor for an arena of the C library
// per thread, the threads that cannot start are done without, and every
// text is found.
TEST(TextFileSearch, FindsEveryTextUnderALimitOnTheAddressSpace) {
  if (kAddressSanitized)
    GTEST_SKIP() << "AddressSanitizer's fake stacks for each thread do not fit a tight address "
                    "space: that would measure them, not the search";
  TempTree tree(InMemory());
  for (int i = 0; i < 40; ++i)
    for (int j = 0; j < 40; ++j)
      tree.File("f" + std::to_string(i) + "/g" + std::to_string(j) + "/t.txt", 2000);
  const auto one = SearchWith(1, tree.Root());
  ASSERT_EQ(one.size(), 1600u);
  const auto found = LinesFromChild([&] {
    PosixDirectoryLister lister;  // made first, as the game does, so the arenas are set
    const struct rlimit limit { AddressSpace() + (40u << 20), AddressSpace() + (40u << 20) };
    if (::setrlimit(RLIMIT_AS, &limit) != 0) return std::vector<std::string>{"setrlimit failed"};
    return Search(lister, tree.Root());
  });
  EXPECT_EQ(found, one);
}

TEST(TextFileSearch, GivesAFileReachedByTwoPathsOnceAtTheFirstInTheWalksOrder) {
  TempTree tree;
  tree.File("a/first.txt", 2000);
  tree.Folder("b");
  ASSERT_EQ(::link(tree.Path("a/first.txt").c_str(), tree.Path("b/again.txt").c_str()), 0);
  tree.File("b/own.txt", 2000);
  for (const int workers : {1, kSearchWorkers}) {
    const auto one = SearchWith(1, tree.Root());
    const auto found = SearchWith(workers, tree.Root());
    EXPECT_EQ(found, one);
    ASSERT_EQ(found.size(), 2u) << "workers " << workers;
    EXPECT_THAT(found, Contains(tree.Path("b/own.txt")));
    // Whichever of a and b the listing gives first holds the one path.
    std::string firstFolder;
    for (const auto& entry : std::filesystem::directory_iterator(tree.Root()))
      if (firstFolder.empty()) firstFolder = entry.path().filename();
    const bool aFirst = firstFolder == "a";
    EXPECT_THAT(found, Contains(aFirst ? tree.Path("a/first.txt") : tree.Path("b/again.txt")));
    EXPECT_THAT(found, Not(Contains(aFirst ? tree.Path("b/again.txt") : tree.Path("a/first.txt"))));
  }
}

TEST(TextFileSearch, PoolEndsAtOnceWhenTheWindowClosesAndLeavesNothingRunningOrOpen) {
  TempTree tree(InMemory());
  constexpr int kTexts = 100 * 200;
  for (int i = 0; i < 100; ++i)
    for (int j = 0; j < 200; ++j)
      tree.File("f" + std::to_string(i) + "/g" + std::to_string(j) + "/t.txt", 2000);
  PosixDirectoryLister lister;
  RecordingPump pump;
  pump.closeAt = 2;  // the first handling of events once the workers run
  int threadsWhileRunning = 0;
  pump.onPump = [&] {
    if (pump.pumps == 2) threadsWhileRunning = Threads();
  };
  const int before = OpenDescriptors();
  const int threads = Threads();
  std::vector<std::string> list;
  FindQuestionTexts(lister, tree.Root(), list, pump);
  EXPECT_EQ(pump.pumps, 2);
  EXPECT_EQ(threadsWhileRunning, threads + PoolWorkers(lister));
  EXPECT_LT(list.size(), static_cast<std::size_t>(kTexts)) << "the walk went on to the end";
  EXPECT_EQ(Threads(), threads);
  EXPECT_EQ(OpenDescriptors(), before);
}

// Folders that take a while each to open (a slow disk), so that the walk
// lasts far longer than the pool takes to start, also under a sanitizer.
TEST(TextFileSearch, KeepsHandlingTheWindowsEventsWhileTheWorkersRun) {
  FakeDirectoryLister fs;
  std::vector<std::string> expected;
  for (int i = 0; i < 60; ++i) {
    expected.push_back("/r/f" + std::to_string(i) + "/t.txt");
    fs.AddFile(expected.back(), 2000);
  }
  fs.onOpen = [](const std::string&) { std::this_thread::sleep_for(std::chrono::milliseconds(3)); };
  fs.workers = 3;
  RecordingPump pump;
  std::vector<std::thread::id> threads;
  pump.onPump = [&] { threads.push_back(std::this_thread::get_id()); };
  std::vector<std::string> list;
  FindQuestionTexts(fs, "/r", list, pump);
  EXPECT_EQ(list, expected);
  // Once before the walk and then at its own pace while the folders are
  // read (60 times 3 ms, on 3 workers), always on the caller's thread.
  EXPECT_GE(pump.pumps, 5);
  for (const auto& id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

// The most threads the process ran at any handling of events during a
// search of root by the game's pool, under a soft limit of open files and
// an unchanged hard one, and what it found.
std::vector<std::string> SearchWatchingThreadsUnder(rlim_t softLimit, const std::string& root) {
  return LinesFromChild([&] {
    struct rlimit limit;
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = softLimit;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return std::vector<std::string>{"setrlimit"};
    PosixDirectoryLister lister;
    RecordingPump pump;
    const int threads = Threads();
    int highest = threads;
    pump.onPump = [&] { highest = std::max(highest, Threads()); };
    std::vector<std::string> found;
    FindQuestionTexts(lister, root, found, pump);
    found.push_back(std::to_string(highest - threads));
    found.push_back(std::to_string(lister.SearchDescriptorBudget()));
    return found;
  });
}

// The kernel refuses descriptors past the soft limit, whatever the hard
// one allows: the pool's threads and the folders they keep open are
// counted within a quarter of it, and never more threads than the game's.
TEST(TextFileSearch, PoolTakesItsDescriptorsFromTheSoftLimitAndNeverGrowsPastItsWorkers) {
  TempTree tree(InMemory());
  for (int i = 0; i < 60; ++i)
    for (int j = 0; j < 60; ++j)
      tree.File("f" + std::to_string(i) + "/g" + std::to_string(j) + "/t.txt", 2000);
  const auto one = SearchWith(1, tree.Root());
  ASSERT_EQ(one.size(), 3600u);
  for (const rlim_t soft : {64, 1024}) {
    auto found = SearchWatchingThreadsUnder(soft, tree.Root());
    ASSERT_GE(found.size(), 2u) << found[0];
    const int budget = std::stoi(found.back());
    found.pop_back();
    const int threads = std::stoi(found.back());
    found.pop_back();
    EXPECT_EQ(budget, std::min<int>(256, static_cast<int>(soft / 4))) << "soft limit " << soft;
    EXPECT_LE(threads, std::min(kSearchWorkers, (budget - 1) / 2)) << "soft limit " << soft;
    EXPECT_EQ(found, one) << "soft limit " << soft;
  }
}

// A folder that becomes another volume's mount point after its parent was
// listed, which the table of mounts read before the walk cannot name, is
// refused once opened, before anything below it is opened.
TEST(TextFileSearch, BothWalksStopAtAFolderMountedAfterTheWalkBegan) {
  FakeDirectoryLister fs;
  fs.AddFile("/r/a/b/c/t.txt", 2000);
  fs.AddFile("/r/a/b/x.txt", 2000);
  fs.AddFile("/r/a/y.txt", 2000);
  fs.onOpen = [&](const std::string& folder) {
    if (folder == "/r/a/b/") fs.Mount("/r/a/b", 2, /*unlisted=*/true);
  };
  EXPECT_THAT(SearchBothWays(fs, "/r"), ElementsAre("/r/a/y.txt"));
  EXPECT_THAT(fs.openAttempts, ElementsAre("/r/", "/r/a/", "/r/a/b/"));
}

// A reader opens folders only, never through a link, and what one reader
// opened another lists and closes.
TEST(TextFileSearch, FolderReaderOpensFoldersButNeitherLinksToThemNorFiles) {
  TempTree tree;
  tree.File("real/deeper/t.txt", 2000);
  ASSERT_EQ(::symlink(tree.Path("real").c_str(), tree.Path("link").c_str()), 0);
  struct stat top, text;
  ASSERT_EQ(::stat(tree.Root().c_str(), &top), 0);
  ASSERT_EQ(::stat(tree.Path("real/deeper/t.txt").c_str(), &text), 0);
  PosixDirectoryLister lister;
  const auto one = lister.NewFolderReader();
  const auto other = lister.NewFolderReader();
  ASSERT_TRUE(one && other);
  const int before = OpenDescriptors();
  const auto root = one->Open(tree.Root());
  ASSERT_TRUE(root.opened());
  EXPECT_EQ(root.device, static_cast<std::uint64_t>(top.st_dev));
  EXPECT_EQ(one->OpenBelow(root.id, "link").outcome, OpenFolder::Outcome::Unlistable);
  EXPECT_EQ(one->OpenBelow(root.id, "link/deeper").outcome, OpenFolder::Outcome::Unlistable);
  const auto link = one->Describe(root.id, "link");
  ASSERT_TRUE(link);
  EXPECT_EQ(link->kind, EntryKind::SymbolicLink);
  const auto real = one->OpenBelow(root.id, "real/deeper");
  ASSERT_TRUE(real.opened());
  EXPECT_FALSE(other->OpenBelow(real.id, "t.txt").opened());
  std::vector<std::string> names;
  for (EntryBatch batch; (batch = other->NextBatch(real.id)).count != 0;)
    for (std::size_t i = 0; i < batch.count; ++i) {
      const DirectoryEntry& e = batch.entries[i];
      names.emplace_back(e.name, e.length);
      if (names.back() == "t.txt") {
        EXPECT_EQ(e.kind, EntryKind::RegularFile);
        EXPECT_EQ(e.inode, static_cast<std::uint64_t>(text.st_ino));
      }
    }
  EXPECT_THAT(names, UnorderedElementsAre(".", "..", "t.txt"));
  other->Close(real.id);
  other->Close(root.id);
  EXPECT_EQ(OpenDescriptors(), before);
}

// --- Devices as the system reports them ---

TEST(TextFileSearch, TellsAnEntrysDeviceAsStatDoesAlsoOfAMountPointAndNeverOpensOne) {
  PosixDirectoryLister lister;
  const auto reader = lister.NewFolderReader();
  const auto top = reader->Open("/");
  ASSERT_TRUE(top.opened());
  struct stat rootInfo;
  ASSERT_EQ(::stat("/", &rootInfo), 0);
  int mountPoints = 0;
  for (const char* name : {"proc", "sys", "dev", "run", "tmp", "etc", "usr"}) {
    struct stat st;
    if (::lstat((std::string("/") + name).c_str(), &st) != 0) continue;
    const bool mountPoint = st.st_dev != rootInfo.st_dev;
    mountPoints += mountPoint;
    const auto meta = reader->Describe(top.id, name);
    ASSERT_TRUE(meta) << name;
    EXPECT_EQ(meta->device, static_cast<std::uint64_t>(st.st_dev)) << name;
    if (mountPoint) {
      EXPECT_FALSE(reader->OpenBelow(top.id, name).opened()) << name;
    }
  }
  struct stat hostname;
  if (::lstat("/etc/hostname", &hostname) == 0) {
    const auto etc = reader->OpenBelow(top.id, "etc");
    ASSERT_TRUE(etc.opened());
    const auto meta = reader->Describe(etc.id, "hostname");
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->device, static_cast<std::uint64_t>(hostname.st_dev));
    EXPECT_EQ(meta->inode, static_cast<std::uint64_t>(hostname.st_ino));
    EXPECT_EQ(meta->size, static_cast<std::uint64_t>(hostname.st_size));
    reader->Close(etc.id);
  }
  reader->Close(top.id);
  if (mountPoints == 0) GTEST_SKIP() << "no mount point below / here";
}

TEST(TextFileSearch, RootIsTheHighestAncestorOnTheProgramFoldersDevice) {
  FakeDirectoryLister fs;
  fs.AddFolder("/opt/game");
  fs.AddFolder("/home/user/game");
  fs.AddFolder("/home/user/usb/game");
  fs.Mount("/home", 2);
  fs.Mount("/home/user/usb", 3);
  EXPECT_EQ(SearchRootOf(fs, "/opt/game/"), "/");
  EXPECT_EQ(SearchRootOf(fs, "/home/user/game/"), "/home/");
  EXPECT_EQ(SearchRootOf(fs, "/home/user/usb/game/"), "/home/user/usb/");
  EXPECT_EQ(SearchRootOf(fs, "/home/user/usb/"), "/home/user/usb/");
  EXPECT_EQ(SearchRootOf(fs, "/"), "/");
  EXPECT_EQ(SearchRootOf(fs, "/nowhere/"), "/nowhere/");
}

}  // namespace
}  // namespace pelorin
