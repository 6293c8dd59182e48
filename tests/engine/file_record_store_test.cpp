/*
 * Runs FileRecordStore against real files, folders, links, a pipe and devices, and checks what
 * Read returns and what Write leaves on disk. The fixture gives each test its own scratch folder
 * but not the data folder, so a test can also start without one. Reads are checked against bytes
 * laid down by hand and saves against the raw bytes of the file, so the format is pinned
 * independently of the store's own round trip. Folder listings after a save show whether a stray
 * file stayed behind. Failures are provoked with link loops, file modes and a size limit, and must
 * arrive as RecordError.
 */
#include "engine/file_record_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/engine/file_size_limit.h"

namespace pelorin {

// Failures show a record as its three numbers.
void PrintTo(const GameRecord& r, std::ostream* os) {
  *os << "{" << r.RecQuestionNo << ", " << r.RecScore << ", " << r.RecHighScore << "}";
}

namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Optional;
using testing::FileSizeLimit;

// A fresh folder for each test, removed with everything in it afterwards.
class ScratchFolder {
 public:
  ScratchFolder() {
    // mkdtemp overwrites the six X characters in place, so the pattern is a mutable string and is
    // copied to path_ only after the call.
    std::string pattern = ::testing::TempDir() + "pelorin-record-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
    path_ = pattern;
  }
  // The quotes keep a path with spaces as one shell word. rm removes links without following them,
  // so links to devices leave the devices alone.
  ~ScratchFolder() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  // A copy would remove the same folder a second time, perhaps while the other object still uses
  // it.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Takes int so that values above 0x7F can be listed without a narrowing error. Zero bytes count
// too, because the string is built by appending and not from a C string.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  ASSERT_TRUE(out.good()) << path;
}

// A file that cannot be opened gives an empty string, so comparing with non-empty bytes also
// proves that the file exists.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Names come in the order readdir gives them, unsorted. A folder that cannot be opened gives an
// empty list.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
  }
  return names;
}

// 5, 380, 700 as the file holds them.
const std::string kFiveThreeEightySevenHundred =
    Bytes({0x05, 0, 0, 0, 0x7C, 0x01, 0, 0, 0xBC, 0x02, 0, 0});

class FileRecordStoreTest : public ::testing::Test {
 protected:
  std::string DataFolder() const { return scratch_.path() + "/data"; }
  std::string RecordPath() const { return DataFolder() + "/record.dat"; }
  // Called by the tests themselves, since some need the folder to be missing or to be a plain
  // file.
  void MakeDataFolder() const { ASSERT_EQ(::mkdir(DataFolder().c_str(), 0755), 0); }

  ScratchFolder scratch_;
  FileRecordStore store_;
};

// --- Reading what a file holds ---

struct ContentCase {
  // Becomes part of the test's name, so it must be unique and hold only letters and digits.
  const char* name;
  std::string bytes;
  GameRecord expected;
};
void PrintTo(const ContentCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class RecordContentTest : public FileRecordStoreTest,
                          public ::testing::WithParamInterface<ContentCase> {};

TEST_P(RecordContentTest, ReadsTheFirstTwelveBytesAndLeavesTheRestZero) {
  MakeDataFolder();
  WriteFile(RecordPath(), GetParam().bytes);
  // Optional fails on nullopt, so an empty file must give a record of zeros and not "no record".
  EXPECT_THAT(store_.Read(RecordPath()), Optional(GetParam().expected));
}

// The low byte comes first: 0x7C, 0x01 is 124 + 256 = 380, and 0xBC, 0x02 is 188 + 512 = 700. Four
// 0xFF bytes are -1, and 0x80 in the top byte alone is INT32_MIN.
INSTANTIATE_TEST_SUITE_P(
    Contents, RecordContentTest,
    ::testing::Values(
        ContentCase{"EmptyFileIsAllZero", "", GameRecord{0, 0, 0}},
        ContentCase{"TwelveBytesAreThreeLittleEndianFields", kFiveThreeEightySevenHundred,
                    GameRecord{5, 380, 700}},
        ContentCase{"SixBytesFillTheFirstFieldAndTheLowHalfOfTheSecond",
                    Bytes({0x05, 0, 0, 0, 0x34, 0x12}), GameRecord{5, 0x1234, 0}},
        ContentCase{"ElevenBytesLeaveTheTopByteOfTheHighScoreZero",
                    Bytes({1, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF, 0xFF}), GameRecord{1, 2, 0x00FFFFFF}},
        ContentCase{"BytesAfterTheTwelfthDoNotCount",
                    kFiveThreeEightySevenHundred + Bytes({9, 9, 9, 9, 9, 9, 9, 9}),
                    GameRecord{5, 380, 700}},
        ContentCase{"ValuesAreSignedAndTakenUnchecked",
                    Bytes({0x0B, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x80}),
                    GameRecord{11, -1, INT32_MIN}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Names that are no record ---

TEST_F(FileRecordStoreTest, NoFileAndNoDataFolderMeanNoRecord) {
  // Asked twice: first with the whole folder missing, then with only the file missing.
  EXPECT_EQ(store_.Read(RecordPath()), std::nullopt);
  MakeDataFolder();
  EXPECT_EQ(store_.Read(RecordPath()), std::nullopt);
}

TEST_F(FileRecordStoreTest, AFolderNamedRecordDatIsNoRecord) {
  MakeDataFolder();
  ASSERT_EQ(::mkdir(RecordPath().c_str(), 0755), 0);
  EXPECT_EQ(store_.Read(RecordPath()), std::nullopt);
}

TEST_F(FileRecordStoreTest, APipeNamedRecordDatIsNoRecordAndDoesNotWaitForAWriter) {
  MakeDataFolder();
  ASSERT_EQ(::mkfifo(RecordPath().c_str(), 0644), 0);
  // A watchdog only: a blocking open would otherwise hang the run.
  ::alarm(30);
  // Opening a pipe for reading normally blocks until a writer appears. The result is kept so that
  // the alarm is cancelled before the check.
  const auto record = store_.Read(RecordPath());
  ::alarm(0);
  EXPECT_EQ(record, std::nullopt);
}

TEST_F(FileRecordStoreTest, ALinkToADeviceIsNoRecord) {
  MakeDataFolder();
  // This device yields endless zero bytes, so reading it like a file would give a record of three
  // zeros instead of nullopt.
  ASSERT_EQ(::symlink("/dev/zero", RecordPath().c_str()), 0);
  EXPECT_EQ(store_.Read(RecordPath()), std::nullopt);
}

TEST_F(FileRecordStoreTest, ALinkToARegularFileIsReadThroughTheLink) {
  MakeDataFolder();
  WriteFile(scratch_.path() + "/real.dat", kFiveThreeEightySevenHundred);
  // A relative target is resolved from the link's own folder, so this leads from data/ up to the
  // scratch folder.
  ASSERT_EQ(::symlink("../real.dat", RecordPath().c_str()), 0);
  EXPECT_THAT(store_.Read(RecordPath()), Optional(GameRecord{5, 380, 700}));
}

TEST_F(FileRecordStoreTest, ARecordThatCannotBeOpenedThrowsWithTheSystemsDescription) {
  MakeDataFolder();
  // A link to itself exists but can never be opened, whoever runs the test.
  ASSERT_EQ(::symlink("record.dat", RecordPath().c_str()), 0);
  try {
    store_.Read(RecordPath());
    ADD_FAILURE() << "no RecordError";
  } catch (const RecordError& e) {
    EXPECT_THAT(e.what(), HasSubstr(std::strerror(ELOOP)));
    EXPECT_THAT(e.what(), HasSubstr(RecordPath()));
  }
}

// --- Saving ---

TEST_F(FileRecordStoreTest, SavingCreatesTheDataFolderWithItsMissingParents) {
  const std::string path = scratch_.path() + "/a/b/data/record.dat";
  store_.Write(path, GameRecord{1, 0, 500});
  // 500 is 0x01F4, stored as F4 01 00 00.
  EXPECT_EQ(FileBytes(path), Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0xF4, 0x01, 0, 0}));
  EXPECT_THAT(Entries(scratch_.path() + "/a/b/data"), ::testing::ElementsAre("record.dat"));
}

TEST_F(FileRecordStoreTest, SavingWritesExactlyTwelveLittleEndianBytesOverALongerFile) {
  MakeDataFolder();
  // The old file is eight bytes longer than a record, so an overwrite without truncation would
  // leave 0x55 bytes at the end.
  WriteFile(RecordPath(), std::string(20, '\x55'));
  store_.Write(RecordPath(), GameRecord{-2, 0x12345678, INT32_MIN});
  EXPECT_EQ(FileBytes(RecordPath()),
            Bytes({0xFE, 0xFF, 0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0x80}));
  EXPECT_THAT(store_.Read(RecordPath()), Optional(GameRecord{-2, 0x12345678, INT32_MIN}));
}

TEST_F(FileRecordStoreTest, SavingKeepsTheReplacedFilesPermissions) {
  MakeDataFolder();
  WriteFile(RecordPath(), kFiveThreeEightySevenHundred);
  // An unusual mode, so that a new file created with common default permissions would not match by
  // chance.
  ASSERT_EQ(::chmod(RecordPath().c_str(), 0604), 0);
  store_.Write(RecordPath(), GameRecord{1, 380, 700});
  struct stat info {};
  ASSERT_EQ(::stat(RecordPath().c_str(), &info), 0);
  // The mask drops the file type bits, which st_mode also carries.
  EXPECT_EQ(info.st_mode & 07777, 0604u);
}

TEST_F(FileRecordStoreTest, SavingThroughALinkReplacesTheFileItPointsToAndKeepsTheLink) {
  MakeDataFolder();
  const std::string elsewhere = scratch_.path() + "/elsewhere";
  ASSERT_EQ(::mkdir(elsewhere.c_str(), 0755), 0);
  WriteFile(elsewhere + "/real.dat", kFiveThreeEightySevenHundred);
  ASSERT_EQ(::symlink("../elsewhere/real.dat", RecordPath().c_str()), 0);

  store_.Write(RecordPath(), GameRecord{1, 380, 900});

  struct stat info {};
  // lstat looks at the link itself; stat would follow it and report the target.
  ASSERT_EQ(::lstat(RecordPath().c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(FileBytes(elsewhere + "/real.dat"),
            Bytes({1, 0, 0, 0, 0x7C, 0x01, 0, 0, 0x84, 0x03, 0, 0}));
  // The target lies in another folder than the link, so both are listed to catch a leftover in
  // either.
  EXPECT_THAT(Entries(elsewhere), ::testing::ElementsAre("real.dat"));
  EXPECT_THAT(Entries(DataFolder()), ::testing::ElementsAre("record.dat"));
}

TEST_F(FileRecordStoreTest, SavingThroughALinkToAMissingFileCreatesThatFile) {
  MakeDataFolder();
  ASSERT_EQ(::symlink("kept.dat", RecordPath().c_str()), 0);
  store_.Write(RecordPath(), GameRecord{1, 0, 500});
  EXPECT_EQ(FileBytes(DataFolder() + "/kept.dat").size(), 12u);
  struct stat info {};
  ASSERT_EQ(::lstat(RecordPath().c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
}

TEST_F(FileRecordStoreTest, SavingOverAFolderNamedRecordDatFailsAndLeavesNoNewFile) {
  MakeDataFolder();
  ASSERT_EQ(::mkdir(RecordPath().c_str(), 0755), 0);
  EXPECT_THROW(store_.Write(RecordPath(), GameRecord{1, 0, 500}), RecordError);
  struct stat info {};
  ASSERT_EQ(::stat(RecordPath().c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_THAT(Entries(DataFolder()), ::testing::ElementsAre("record.dat"));
}

TEST_F(FileRecordStoreTest, SavingThroughALinkToADeviceIsRefusedAndTheDeviceUntouched) {
  MakeDataFolder();
  ASSERT_EQ(::symlink("/dev/null", RecordPath().c_str()), 0);
  EXPECT_THROW(store_.Write(RecordPath(), GameRecord{1, 0, 500}), RecordError);
  struct stat info {};
  ASSERT_EQ(::stat("/dev/null", &info), 0);
  // Replacing the device with a new file would make this a regular file.
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  EXPECT_THAT(Entries(DataFolder()), ::testing::ElementsAre("record.dat"));
}

TEST_F(FileRecordStoreTest, SavingFailsWhenDataIsAFileAndLeavesThatFileAlone) {
  WriteFile(DataFolder(), "not a folder");
  try {
    store_.Write(RecordPath(), GameRecord{1, 0, 500});
    ADD_FAILURE() << "no RecordError";
  } catch (const RecordError& e) {
    EXPECT_THAT(e.what(), HasSubstr(std::strerror(ENOTDIR)));
  }
  EXPECT_EQ(FileBytes(DataFolder()), "not a folder");
}

// Whether check holds for an ordinary user. Root may write anything, so a
// test run as root checks in a child that has given root up.
bool HoldsForAnOrdinaryUser(const std::function<bool()>& check) {
  // File modes do not stop root, so the check needs a process without that privilege.
  if (::geteuid() != 0) return check();
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    // The group goes first, because after setuid the process may no longer change it. The child
    // leaves through _exit, which skips destructors and so keeps the parent's scratch folder in
    // place.
    const bool dropped = ::setgid(65534) == 0 && ::setuid(65534) == 0;
    ::_exit(dropped && check() ? 0 : 1);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return false;
  // A child killed by a signal counts as a failed check, just as one that could not drop root
  // does.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(FileRecordStoreTest, AReadOnlyRecordIsNotReplacedThoughItsFolderIsWritable) {
  MakeDataFolder();
  WriteFile(RecordPath(), kFiveThreeEightySevenHundred);
  ASSERT_EQ(::chmod(RecordPath().c_str(), 0444), 0);
  // mkdtemp makes the folder accessible to its owner only, so the unprivileged child could not
  // otherwise reach the record.
  ASSERT_EQ(::chmod(scratch_.path().c_str(), 0777), 0);
  ASSERT_EQ(::chmod(DataFolder().c_str(), 0777), 0);
  // The lambda answers with a bool because a gtest failure recorded in the forked child would not
  // reach the parent.
  EXPECT_TRUE(HoldsForAnOrdinaryUser([&] {
    try {
      store_.Write(RecordPath(), GameRecord{1, 0, 9999});
      return false;
    } catch (const RecordError& e) {
      // A RecordError for another reason gives false, so only a refusal for lack of permission
      // passes.
      return std::string(e.what()).find(std::strerror(EACCES)) != std::string::npos;
    }
  }));
  EXPECT_EQ(FileBytes(RecordPath()), kFiveThreeEightySevenHundred);
  EXPECT_THAT(Entries(DataFolder()), ::testing::ElementsAre("record.dat"));
}

TEST_F(FileRecordStoreTest, AShortWriteFailsAndTheOldRecordKeepsEveryByte) {
  MakeDataFolder();
  WriteFile(RecordPath(), kFiveThreeEightySevenHundred);
  {
    // Six bytes is half a record, so the twelve-byte write cannot complete. The inner block ends
    // the limit's lifetime before the old bytes are checked.
    FileSizeLimit limit(6);
    ASSERT_TRUE(limit.active());
    try {
      store_.Write(RecordPath(), GameRecord{1, 0, 9999});
      ADD_FAILURE() << "no RecordError";
    } catch (const RecordError& e) {
      EXPECT_THAT(e.what(), HasSubstr(std::strerror(EFBIG)));
    }
  }
  EXPECT_EQ(FileBytes(RecordPath()), kFiveThreeEightySevenHundred);
  EXPECT_THAT(Entries(DataFolder()), ::testing::ElementsAre("record.dat"));
}

}  // namespace
}  // namespace pelorin
