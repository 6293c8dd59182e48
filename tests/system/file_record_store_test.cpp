// SPDX-License-Identifier: MIT
#include "system/file_record_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/messages.h"
#include "engine/text_codec.h"
#include "engine/text_helpers.h"
#include "tests/engine/file_size_limit.h"
#include "tests/engine/open_watch.h"
#include "tests/engine/scratch_folder.h"

namespace pelorin {

// Failures show a record as its three numbers.
void PrintTo(const GameRecord& r, std::ostream* os) {
  *os << "{" << r.RecQuestionNo << ", " << r.RecScore << ", " << r.RecHighScore << "}";
}

namespace {

using testing::FileSizeLimit;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::OpenWatch;
using ::testing::Optional;
using testing::ScratchFolder;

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

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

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
  void MakeDataFolder() const { ASSERT_EQ(::mkdir(DataFolder().c_str(), 0755), 0); }

  ScratchFolder scratch_{"pelorin-record"};
  FileRecordStore store_;
};

// --- Reading what a file holds ---

struct ContentCase {
  const char* name;
  std::string bytes;
  GameRecord expected;
};
void PrintTo(const ContentCase& c, std::ostream* os) { *os << c.name; }

class RecordContentTest : public FileRecordStoreTest,
                          public ::testing::WithParamInterface<ContentCase> {};

TEST_P(RecordContentTest, ReadsTheFirstTwelveBytesAndLeavesTheRestZero) {
  MakeDataFolder();
  WriteFile(RecordPath(), GetParam().bytes);
  EXPECT_THAT(store_.Read(RecordPath()), Optional(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Contents, RecordContentTest,
    ::testing::Values(ContentCase{"EmptyFileIsAllZero", "", GameRecord{0, 0, 0}},
                      ContentCase{"TwelveBytesAreThreeLittleEndianFields",
                                  kFiveThreeEightySevenHundred, GameRecord{5, 380, 700}},
                      ContentCase{"SixBytesFillTheFirstFieldAndTheLowHalfOfTheSecond",
                                  Bytes({0x05, 0, 0, 0, 0x34, 0x12}), GameRecord{5, 0x1234, 0}},
                      ContentCase{"ElevenBytesLeaveTheTopByteOfTheHighScoreZero",
                                  Bytes({1, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF, 0xFF}),
                                  GameRecord{1, 2, 0x00FFFFFF}},
                      ContentCase{"BytesAfterTheTwelfthDoNotCount",
                                  kFiveThreeEightySevenHundred + Bytes({9, 9, 9, 9, 9, 9, 9, 9}),
                                  GameRecord{5, 380, 700}},
                      ContentCase{"ValuesAreSignedAndTakenUnchecked",
                                  Bytes({0x0B, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x80}),
                                  GameRecord{11, -1, INT32_MIN}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Names that are no record ---

TEST_F(FileRecordStoreTest, NoFileAndNoDataFolderMeanNoRecord) {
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
  const auto record = store_.Read(RecordPath());
  ::alarm(0);
  EXPECT_EQ(record, std::nullopt);
}

TEST_F(FileRecordStoreTest, ALinkToADeviceIsNoRecord) {
  MakeDataFolder();
  ASSERT_EQ(::symlink("/dev/zero", RecordPath().c_str()), 0);
  EXPECT_EQ(store_.Read(RecordPath()), std::nullopt);
}

TEST_F(FileRecordStoreTest, ALinkToARegularFileIsReadThroughTheLink) {
  MakeDataFolder();
  WriteFile(scratch_.path() + "/real.dat", kFiveThreeEightySevenHundred);
  ASSERT_EQ(::symlink("../real.dat", RecordPath().c_str()), 0);
  EXPECT_THAT(store_.Read(RecordPath()), Optional(GameRecord{5, 380, 700}));
}

// --- What the name is, read by an ordinary user ---

enum class ReadOutcome { NoRecord, Record, Failure, ChildFailed };

// Reads path with store as an ordinary user: root may read anything, so a
// test run as root reads in a child that has given root up. A failure's
// description is kept in why.
ReadOutcome ReadAsAnOrdinaryUser(FileRecordStore& store, const std::string& path,
                                 std::string& why) {
  auto read = [&]() -> ReadOutcome {
    try {
      return store.Read(path) ? ReadOutcome::Record : ReadOutcome::NoRecord;
    } catch (const RecordError& e) {
      why = e.what();
      return ReadOutcome::Failure;
    }
  };
  if (::geteuid() != 0) return read();
  int fds[2];
  if (::pipe(fds) != 0) return ReadOutcome::ChildFailed;
  const pid_t child = ::fork();
  if (child < 0) return ReadOutcome::ChildFailed;
  if (child == 0) {
    ::close(fds[0]);
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(99);
    const ReadOutcome outcome = read();
    const bool written =
        ::write(fds[1], why.data(), why.size()) == static_cast<ssize_t>(why.size());
    ::_exit(written ? static_cast<int>(outcome) : 98);
  }
  ::close(fds[1]);
  char buffer[512];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) why.append(buffer, n);
  ::close(fds[0]);
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) > 2)
    return ReadOutcome::ChildFailed;
  return static_cast<ReadOutcome>(WEXITSTATUS(status));
}

struct NameCase {
  const char* name;
  // Makes what the record's name is in folder; gives the path of what it
  // leads to, when that can be watched for opens, or "".
  std::function<std::string(const std::string& folder, const std::string& record)> make;
  ReadOutcome outcome;
  int error;  // the failure's system error, for ReadOutcome::Failure
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class RecordNameTest : public FileRecordStoreTest,
                       public ::testing::WithParamInterface<NameCase> {};

TEST_P(RecordNameTest, IsNoRecordWithoutBeingOpenedUnlessItIsARegularFile) {
  ASSERT_EQ(::chmod(scratch_.path().c_str(), 0755), 0);
  MakeDataFolder();
  const std::string watched = GetParam().make(DataFolder(), RecordPath());
  std::optional<OpenWatch> watch;
  if (!watched.empty()) {
    watch.emplace(watched);
    ASSERT_TRUE(watch->watching()) << watched;
  }
  ::alarm(30);  // a watchdog only: a blocking open would otherwise hang the run
  std::string why;
  const ReadOutcome outcome = ReadAsAnOrdinaryUser(store_, RecordPath(), why);
  ::alarm(0);

  EXPECT_EQ(outcome, GetParam().outcome) << why;
  if (GetParam().outcome == ReadOutcome::Failure) {
    EXPECT_THAT(why, HasSubstr(std::strerror(GetParam().error)));
    EXPECT_THAT(why, HasSubstr(RecordPath()));
  } else if (watch) {
    EXPECT_EQ(watch->Opens(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, RecordNameTest,
    ::testing::Values(
        NameCase{"ALoopOfLinks",
                 [](const std::string&, const std::string& record) {
                   EXPECT_EQ(::symlink("record.dat", record.c_str()), 0);
                   return std::string();
                 },
                 ReadOutcome::NoRecord, 0},
        NameCase{"ADanglingLink",
                 [](const std::string&, const std::string& record) {
                   EXPECT_EQ(::symlink("gone.dat", record.c_str()), 0);
                   return std::string();
                 },
                 ReadOutcome::NoRecord, 0},
        NameCase{"AFolder",
                 [](const std::string&, const std::string& record) {
                   EXPECT_EQ(::mkdir(record.c_str(), 0755), 0);
                   return record;
                 },
                 ReadOutcome::NoRecord, 0},
        NameCase{"APipe",
                 [](const std::string&, const std::string& record) {
                   EXPECT_EQ(::mkfifo(record.c_str(), 0666), 0);
                   return record;
                 },
                 ReadOutcome::NoRecord, 0},
        NameCase{"ASocket",
                 [](const std::string&, const std::string& record) {
                   const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
                   sockaddr_un address{};
                   address.sun_family = AF_UNIX;
                   std::strncpy(address.sun_path, record.c_str(), sizeof address.sun_path - 1);
                   EXPECT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address),
                             0);
                   ::close(s);
                   return record;
                 },
                 ReadOutcome::NoRecord, 0},
        NameCase{"ALinkToADeviceNode",
                 [](const std::string& folder, const std::string& record) {
                   // A node of its own, where the test may make one, so that
                   // nobody else's opens are counted.
                   const std::string node = folder + "/null";
                   const bool own = ::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
                   EXPECT_EQ(::symlink(own ? node.c_str() : "/dev/null", record.c_str()), 0);
                   return own ? node : std::string();
                 },
                 ReadOutcome::NoRecord, 0},
        NameCase{"ARegularFile",
                 [](const std::string&, const std::string& record) {
                   WriteFile(record, kFiveThreeEightySevenHundred);
                   return std::string();
                 },
                 ReadOutcome::Record, 0},
        NameCase{"ARegularFileThePlayerMayNotRead",
                 [](const std::string&, const std::string& record) {
                   WriteFile(record, kFiveThreeEightySevenHundred);
                   EXPECT_EQ(::chmod(record.c_str(), 0), 0);
                   return std::string();
                 },
                 ReadOutcome::Failure, EACCES}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Saving ---

// Whether check holds for an ordinary user. Root may write anything, so a
// test run as root checks in a child that has given root up.
bool HoldsForAnOrdinaryUser(const std::function<bool()>& check) {
  if (::geteuid() != 0) return check();
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    const bool dropped = ::setgid(65534) == 0 && ::setuid(65534) == 0;
    ::_exit(dropped && check() ? 0 : 1);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(FileRecordStoreTest, SavingCreatesTheDataFolderWithItsMissingParents) {
  const std::string path = scratch_.path() + "/a/b/data/record.dat";
  store_.Write(path, GameRecord{1, 0, 500});
  EXPECT_EQ(FileBytes(path), Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0xF4, 0x01, 0, 0}));
  EXPECT_THAT(Entries(scratch_.path() + "/a/b/data"), ::testing::ElementsAre("record.dat"));
}

TEST_F(FileRecordStoreTest, SavingWritesExactlyTwelveLittleEndianBytesOverALongerFile) {
  MakeDataFolder();
  WriteFile(RecordPath(), std::string(20, '\x55'));
  store_.Write(RecordPath(), GameRecord{-2, 0x12345678, INT32_MIN});
  EXPECT_EQ(FileBytes(RecordPath()),
            Bytes({0xFE, 0xFF, 0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0x80}));
  EXPECT_THAT(store_.Read(RecordPath()), Optional(GameRecord{-2, 0x12345678, INT32_MIN}));
}

TEST_F(FileRecordStoreTest, SavingKeepsTheReplacedFilesPermissions) {
  MakeDataFolder();
  WriteFile(RecordPath(), kFiveThreeEightySevenHundred);
  ASSERT_EQ(::chmod(RecordPath().c_str(), 0604), 0);
  store_.Write(RecordPath(), GameRecord{1, 380, 700});
  struct stat info {};
  ASSERT_EQ(::stat(RecordPath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0604u);
}

// The owner, group and permission bits of path.
struct Ownership {
  uid_t uid;
  gid_t gid;
  mode_t mode;
  bool operator==(const Ownership& o) const {
    return uid == o.uid && gid == o.gid && mode == o.mode;
  }
};
void PrintTo(const Ownership& o, std::ostream* os) {
  *os << o.uid << ":" << o.gid << " " << std::oct << o.mode << std::dec;
}
Ownership OwnershipOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) ADD_FAILURE() << "stat " << path;
  return Ownership{info.st_uid, info.st_gid, info.st_mode & 07777};
}

// A player other than the one running the tests, for tests run as root.
constexpr uid_t kPlayer = 65534;
constexpr gid_t kPlayersGroup = 65534;

TEST_F(FileRecordStoreTest, SavingAsRootKeepsTheOwnerGroupAndBitsOfAnotherPlayersRecord) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  MakeDataFolder();
  WriteFile(RecordPath(), kFiveThreeEightySevenHundred);
  ASSERT_EQ(::chown(RecordPath().c_str(), kPlayer, kPlayersGroup), 0);
  ASSERT_EQ(::chmod(RecordPath().c_str(), 0640), 0);
  store_.Write(RecordPath(), GameRecord{1, 380, 900});
  EXPECT_EQ(OwnershipOf(RecordPath()), (Ownership{kPlayer, kPlayersGroup, 0640}));
  EXPECT_THAT(store_.Read(RecordPath()), Optional(GameRecord{1, 380, 900}));
}

TEST_F(FileRecordStoreTest, SavingAsRootGivesWhatItCreatesTheOwnerOfTheFolderItIsCreatedIn) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  ASSERT_EQ(::chmod(scratch_.path().c_str(), 0755), 0);
  const std::string program = scratch_.path() + "/program";
  ASSERT_EQ(::mkdir(program.c_str(), 0755), 0);
  ASSERT_EQ(::chown(program.c_str(), kPlayer, kPlayersGroup), 0);
  store_.Write(program + "/data/record.dat", GameRecord{1, 0, 500});
  EXPECT_EQ(OwnershipOf(program + "/data").uid, kPlayer);
  EXPECT_EQ(OwnershipOf(program + "/data").gid, kPlayersGroup);
  EXPECT_EQ(OwnershipOf(program + "/data/record.dat").uid, kPlayer);
  EXPECT_EQ(OwnershipOf(program + "/data/record.dat").gid, kPlayersGroup);
  // And the player can save from then on.
  EXPECT_TRUE(HoldsForAnOrdinaryUser([&] {
    try {
      store_.Write(program + "/data/record.dat", GameRecord{1, 0, 777});
      return true;
    } catch (const RecordError&) {
      return false;
    }
  }));
  EXPECT_THAT(store_.Read(program + "/data/record.dat"), Optional(GameRecord{1, 0, 777}));
}

TEST_F(FileRecordStoreTest, WhereTheOwnerCannotBeSetTheSaveSucceedsWithTheDefaultOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs a folder of another user that anyone may write";
  // Root's folder, open to all: the player may create the record but not
  // give it to root.
  ASSERT_EQ(::chmod(scratch_.path().c_str(), 0777), 0);
  EXPECT_TRUE(HoldsForAnOrdinaryUser([&] {
    try {
      store_.Write(RecordPath(), GameRecord{1, 0, 500});
      return true;
    } catch (const RecordError&) {
      return false;
    }
  }));
  EXPECT_EQ(OwnershipOf(RecordPath()).uid, kPlayer);
  EXPECT_EQ(FileBytes(RecordPath()).size(), kRecordBytes);
}

// Whether check holds in a child that runs as the player, a member of the
// given groups only. For tests run as root.
bool HoldsForThePlayer(const std::vector<gid_t>& groups, const std::function<bool()>& check) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    const bool dropped = ::setgroups(groups.size(), groups.data()) == 0 &&
                         ::setgid(kPlayersGroup) == 0 && ::setuid(kPlayer) == 0;
    ::_exit(dropped && check() ? 0 : 1);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Whether check holds as the user uid, whom no account names and who is in
// no group but their own: in a child that gives root up when the test runs
// as root, else as whoever runs it.
bool HoldsForAUserOfItsOwn(uid_t uid, const std::function<bool()>& check) {
  if (::geteuid() != 0) return check();
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    const bool dropped = ::setgroups(0, nullptr) == 0 && ::setresgid(uid, uid, uid) == 0 &&
                         ::setresuid(uid, uid, uid) == 0;
    ::_exit(dropped && check() ? 0 : 1);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool Saves(FileRecordStore& store, const std::string& path, const GameRecord& record) {
  try {
    store.Write(path, record);
    return true;
  } catch (const RecordError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return false;
  }
}

// A group the player shares with another player, and that other player.
constexpr gid_t kSharedGroup = 4242;
constexpr uid_t kOtherPlayer = 4243;

TEST_F(FileRecordStoreTest, APlayerSavingASharedRecordOfAnotherPlayerKeepsItsGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs records of two players";
  ASSERT_EQ(::chmod(scratch_.path().c_str(), 0755), 0);
  MakeDataFolder();
  // The shared folder has no set-group-id bit: the group must come from the
  // record, not from the folder.
  ASSERT_EQ(::chown(DataFolder().c_str(), 0, kSharedGroup), 0);
  ASSERT_EQ(::chmod(DataFolder().c_str(), 0775), 0);
  WriteFile(RecordPath(), kFiveThreeEightySevenHundred);
  ASSERT_EQ(::chown(RecordPath().c_str(), kOtherPlayer, kSharedGroup), 0);
  ASSERT_EQ(::chmod(RecordPath().c_str(), 0664), 0);

  EXPECT_TRUE(HoldsForThePlayer({kSharedGroup}, [&] {
    return Saves(store_, RecordPath(), GameRecord{1, 380, 900});
  }));

  // The player may not give the file to the other player, but keeps it the
  // group's, so the other player can still save.
  EXPECT_EQ(OwnershipOf(RecordPath()), (Ownership{kPlayer, kSharedGroup, 0664}));
  EXPECT_THAT(store_.Read(RecordPath()), Optional(GameRecord{1, 380, 900}));
}

TEST_F(FileRecordStoreTest, APlayerCreatingTheDataFolderInASharedFolderGivesItThatGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs a folder of another player";
  ASSERT_EQ(::chmod(scratch_.path().c_str(), 0755), 0);
  const std::string program = scratch_.path() + "/program";
  ASSERT_EQ(::mkdir(program.c_str(), 0775), 0);
  ASSERT_EQ(::chown(program.c_str(), kOtherPlayer, kSharedGroup), 0);
  ASSERT_EQ(::chmod(program.c_str(), 0775), 0);

  EXPECT_TRUE(HoldsForThePlayer({kSharedGroup}, [&] {
    return Saves(store_, program + "/data/record.dat", GameRecord{1, 0, 500});
  }));

  EXPECT_EQ(OwnershipOf(program + "/data").uid, kPlayer);
  EXPECT_EQ(OwnershipOf(program + "/data").gid, kSharedGroup);
  EXPECT_EQ(OwnershipOf(program + "/data/record.dat").gid, kSharedGroup);
}

TEST_F(FileRecordStoreTest, APlayerOutsideTheRecordsGroupKeepsTheirOwnGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs records of two players";
  ASSERT_EQ(::chmod(scratch_.path().c_str(), 0755), 0);
  MakeDataFolder();
  ASSERT_EQ(::chmod(DataFolder().c_str(), 0777), 0);
  WriteFile(RecordPath(), kFiveThreeEightySevenHundred);
  ASSERT_EQ(::chown(RecordPath().c_str(), kOtherPlayer, kSharedGroup), 0);
  ASSERT_EQ(::chmod(RecordPath().c_str(), 0666), 0);

  EXPECT_TRUE(HoldsForThePlayer({}, [&] {
    return Saves(store_, RecordPath(), GameRecord{1, 0, 500});
  }));

  EXPECT_EQ(OwnershipOf(RecordPath()), (Ownership{kPlayer, kPlayersGroup, 0666}));
}

// --- Links on the way to the record ---

// Who runs the save, and whose the link and what it leads to are.
struct LinkCase {
  const char* name;
  bool dataIsTheLink;  // the data folder is the link, else record.dat is
  uid_t linkOwner;
  uid_t targetOwner;  // of the file and the folder the link leads to
  bool targetExists;
  bool byThePlayer;  // else by root
  bool written;
};
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class LinkOwnerTest : public FileRecordStoreTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LinkOwnerTest, IsWrittenThroughOnlyWhenLinkAndTargetAreTheSavingUsers) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs files of two users";
  const LinkCase& c = GetParam();
  const uid_t root = 0;
  ASSERT_EQ(::chmod(scratch_.path().c_str(), 0755), 0);
  const std::string elsewhere = scratch_.path() + "/elsewhere";
  ASSERT_EQ(::mkdir(elsewhere.c_str(), 0755), 0);
  ASSERT_EQ(::chown(elsewhere.c_str(), c.targetOwner, c.targetOwner == root ? 0 : kPlayersGroup),
            0);
  std::string link;
  std::string target;
  if (c.dataIsTheLink) {
    link = DataFolder();
    target = elsewhere + "/record.dat";
    ASSERT_EQ(::symlink("elsewhere", link.c_str()), 0);
  } else {
    MakeDataFolder();
    ASSERT_EQ(::chown(DataFolder().c_str(), c.linkOwner, c.linkOwner == root ? 0 : kPlayersGroup),
              0);
    link = RecordPath();
    target = elsewhere + "/real.dat";
    ASSERT_EQ(::symlink("../elsewhere/real.dat", link.c_str()), 0);
  }
  ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner == root ? 0 : kPlayersGroup), 0);
  if (c.targetExists) {
    WriteFile(target, kFiveThreeEightySevenHundred);
    ASSERT_EQ(::chown(target.c_str(), c.targetOwner, c.targetOwner == root ? 0 : kPlayersGroup), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
  }
  const auto elsewhereBefore = Entries(elsewhere);
  const auto dataBefore = Entries(DataFolder());

  const GameRecord record{1, 380, 900};
  const bool saved =
      c.byThePlayer ? HoldsForThePlayer({}, [&] { return Saves(store_, RecordPath(), record); })
                    : Saves(store_, RecordPath(), record);

  EXPECT_EQ(saved, c.written);
  struct stat info {};
  ASSERT_EQ(::lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link stays";
  if (c.written) {
    EXPECT_THAT(store_.Read(target), Optional(record));
  } else {
    // Nothing written anywhere: the target as it was, no new file.
    if (c.targetExists) {
      EXPECT_EQ(FileBytes(target), kFiveThreeEightySevenHundred);
    }
    EXPECT_EQ(Entries(elsewhere), elsewhereBefore);
    EXPECT_EQ(Entries(DataFolder()), dataBefore);
  }
}

// The message names what was refused and says what it is, in the game's
// words.
struct RefusalCase {
  const char* name;
  bool dataIsTheLink;  // else record.dat is
  std::u16string_view reason;
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class RefusalMessageTest : public FileRecordStoreTest,
                           public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalMessageTest, NamesTheRecordAndTheRefusedLinkAsAFolderOrAFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs files of two users";
  const RefusalCase& c = GetParam();
  const std::string secrets = scratch_.path() + "/secrets";
  ASSERT_EQ(::mkdir(secrets.c_str(), 0700), 0);
  WriteFile(secrets + "/record.dat", "root:x:0:0\n");
  std::string link;
  if (c.dataIsTheLink) {
    link = DataFolder();
    ASSERT_EQ(::symlink(secrets.c_str(), link.c_str()), 0);
  } else {
    MakeDataFolder();
    link = RecordPath();
    ASSERT_EQ(::symlink((secrets + "/record.dat").c_str(), link.c_str()), 0);
  }
  ASSERT_EQ(::lchown(link.c_str(), kPlayer, kPlayersGroup), 0);
  try {
    store_.Write(RecordPath(), GameRecord{1, 0, 500});
    ADD_FAILURE() << "saved through another user's link";
  } catch (const RecordError& e) {
    const std::string said = Utf16ToUtf8(text::kRecordNotSaved);
    EXPECT_THAT(e.what(), HasSubstr(said.substr(0, said.find("{}")) + RecordPath() + "」"));
    const std::string reason = Utf16ToUtf8(c.reason);
    EXPECT_THAT(e.what(), HasSubstr(reason.substr(0, reason.find("{}")) + link + "」"));
  }
  EXPECT_EQ(FileBytes(secrets + "/record.dat"), "root:x:0:0\n");
  EXPECT_THAT(Entries(secrets), ::testing::ElementsAre("record.dat"));
}

INSTANTIATE_TEST_SUITE_P(
    Links, RefusalMessageTest,
    ::testing::Values(RefusalCase{"TheDataFolder", true, text::kFolderLinkOfAnotherUser},
                      RefusalCase{"TheRecord", false, text::kFileLinkOfAnotherUser}),
    [](const auto& info) { return std::string(info.param.name); });

// A player flips the data folder with a link of theirs to a folder of
// root's, as fast as the system lets them, while root saves: whatever the
// moment, root writes into the real data folder or refuses, and never
// into root's folder.
TEST_F(FileRecordStoreTest, ADataFolderSwappedForALinkWhileRootSavesIsNeverWrittenThrough) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs files of two users";
  const std::string victim = scratch_.path() + "/etc";
  ASSERT_EQ(::mkdir(victim.c_str(), 0755), 0);
  WriteFile(victim + "/record.dat", "root's own");
  MakeDataFolder();
  const std::string planted = scratch_.path() + "/planted";
  ASSERT_EQ(::symlink("etc", planted.c_str()), 0);
  ASSERT_EQ(::lchown(planted.c_str(), kPlayer, kPlayersGroup), 0);

  const pid_t racer = ::fork();
  ASSERT_GE(racer, 0);
  if (racer == 0) {
    // Each state holds for a while of its own length, so that the saves
    // meet every moment of the flip.
    std::uint32_t wait = 1;
    for (;;) {
      ::renameat2(AT_FDCWD, planted.c_str(), AT_FDCWD, DataFolder().c_str(), RENAME_EXCHANGE);
      wait = wait * 1103515245u + 12345u;
      for (volatile std::uint32_t spin = (wait >> 16) % 4000; spin > 0; spin = spin - 1) {
      }
    }
  }
  // Saves for three seconds: a save that follows the link at any step
  // meets it within that time here. Refusals are expected.
  int saved = 0;
  int refused = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < end) {
    try {
      store_.Write(RecordPath(), GameRecord{1, 0, saved});
      ++saved;
    } catch (const RecordError&) {
      ++refused;
    }
  }
  ::kill(racer, SIGKILL);
  ::waitpid(racer, nullptr, 0);

  EXPECT_EQ(FileBytes(victim + "/record.dat"), "root's own")
      << saved << " saved, " << refused << " refused";
  EXPECT_THAT(Entries(victim), ::testing::ElementsAre("record.dat"));
}

constexpr uid_t kRoot = 0;

INSTANTIATE_TEST_SUITE_P(
    Owners, LinkOwnerTest,
    ::testing::Values(
        LinkCase{"RootsLinkToRootsFile", false, kRoot, kRoot, true, false, true},
        LinkCase{"PlayersLinkToRootsFile", false, kPlayer, kRoot, true, false, false},
        LinkCase{"RootsLinkToPlayersFile", false, kRoot, kPlayer, true, false, false},
        LinkCase{"PlayersLinkToPlayersFileSavedByRoot", false, kPlayer, kPlayer, true, false,
                 false},
        LinkCase{"PlayersLinkToPlayersFileSavedByThePlayer", false, kPlayer, kPlayer, true, true,
                 true},
        LinkCase{"RootsLinkToAMissingFileInRootsFolder", false, kRoot, kRoot, false, false, true},
        LinkCase{"RootsLinkToAMissingFileInPlayersFolder", false, kRoot, kPlayer, false, false,
                 false},
        LinkCase{"PlayersLinkToAMissingFileInRootsFolder", false, kPlayer, kRoot, false, false,
                 false},
        LinkCase{"DataIsRootsLinkToRootsFolder", true, kRoot, kRoot, true, false, true},
        LinkCase{"DataIsPlayersLinkToRootsFolder", true, kPlayer, kRoot, true, false, false},
        LinkCase{"DataIsRootsLinkToPlayersFolder", true, kRoot, kPlayer, true, false, false},
        LinkCase{"DataIsPlayersLinkToPlayersFolderSavedByThePlayer", true, kPlayer, kPlayer, true,
                 true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Links higher up the way to the record ---

// A user no account has, who may have planted a link.
constexpr uid_t kStranger = 4244;

// A link that stands for a folder on the way to the program folder, as
// /home may stand for /var/home, or a player may plant one in a folder of
// theirs that root's copy of the game lies in.
struct WayCase {
  const char* name;
  uid_t linkOwner;
  bool byThePlayer;  // else by root
  bool written;
};
void PrintTo(const WayCase& c, std::ostream* os) { *os << c.name; }

class LinkOnTheWayTest : public FileRecordStoreTest,
                         public ::testing::WithParamInterface<WayCase> {};

TEST_P(LinkOnTheWayTest, IsFollowedOnlyWhenTheSavingUserOrRootMadeIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs links of other users";
  const WayCase& c = GetParam();
  ASSERT_EQ(::chmod(scratch_.path().c_str(), 0755), 0);
  const std::string real = scratch_.path() + "/real";
  ASSERT_EQ(::mkdir(real.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((real + "/Pelorin").c_str(), 0755), 0);
  const uid_t saver = c.byThePlayer ? kPlayer : 0;
  ASSERT_EQ(::chown((real + "/Pelorin").c_str(), saver, saver == 0 ? 0 : kPlayersGroup), 0);
  const std::string link = scratch_.path() + "/games";
  ASSERT_EQ(::symlink("real", link.c_str()), 0);
  ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner == 0 ? 0 : kPlayersGroup), 0);
  const std::string record = link + "/Pelorin/data/record.dat";

  const bool saved = c.byThePlayer ? HoldsForThePlayer({},
                                                       [&] {
                                                         return Saves(store_, record, {1, 0, 500});
                                                       })
                                   : Saves(store_, record, {1, 0, 500});

  EXPECT_EQ(saved, c.written);
  if (c.written) {
    EXPECT_EQ(FileBytes(real + "/Pelorin/data/record.dat"),
              Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0xF4, 0x01, 0, 0}));
  } else {
    EXPECT_THAT(Entries(real + "/Pelorin"), IsEmpty()) << "no data folder made";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Owners, LinkOnTheWayTest,
    ::testing::Values(WayCase{"RootsLinkSavedByThePlayer", kRoot, true, true},
                      WayCase{"RootsLinkSavedByRoot", kRoot, false, true},
                      WayCase{"ThePlayersOwnLinkSavedByThePlayer", kPlayer, true, true},
                      WayCase{"ThePlayersLinkSavedByRoot", kPlayer, false, false},
                      WayCase{"AnotherUsersLinkSavedByRoot", kStranger, false, false},
                      WayCase{"AnotherUsersLinkSavedByThePlayer", kStranger, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Missing folders are made where the path names them, never where a link
// leads (as mkdir -p would not): a dangling link on the way fails the save.
TEST_F(FileRecordStoreTest, NoFolderIsMadeWhereADanglingLinkOnTheWayLeads) {
  ASSERT_EQ(::symlink("elsewhere/deep", (scratch_.path() + "/games").c_str()), 0);
  EXPECT_THROW(store_.Write(scratch_.path() + "/games/Pelorin/data/record.dat", {1, 0, 500}),
               RecordError);
  EXPECT_THAT(Entries(scratch_.path()), ::testing::ElementsAre("games"));
}

// Root's own link, as ~/.local/share/pelorin may be, whose text leads
// through a link that another user planted in a folder of theirs.
TEST_F(FileRecordStoreTest, RootsOwnLinkLeadingThroughAnotherUsersLinkIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs links of other users";
  const std::string victim = scratch_.path() + "/victim";
  ASSERT_EQ(::mkdir(victim.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((victim + "/data").c_str(), 0755), 0);
  WriteFile(victim + "/data/record.dat", "root's own");
  const std::string theirs = scratch_.path() + "/theirs";
  ASSERT_EQ(::mkdir(theirs.c_str(), 0755), 0);
  ASSERT_EQ(::chown(theirs.c_str(), kStranger, kStranger), 0);
  ASSERT_EQ(::symlink("../victim", (theirs + "/games").c_str()), 0);
  ASSERT_EQ(::lchown((theirs + "/games").c_str(), kStranger, kStranger), 0);
  ASSERT_EQ(::symlink("theirs/games", (scratch_.path() + "/share").c_str()), 0);
  const std::string record = scratch_.path() + "/share/data/record.dat";

  try {
    store_.Write(record, GameRecord{1, 0, 500});
    ADD_FAILURE() << "saved through another user's link";
  } catch (const RecordError& e) {
    const std::string reason = Utf16ToUtf8(text::kFolderLinkOfAnotherUser);
    EXPECT_THAT(e.what(), HasSubstr(reason.substr(0, reason.find("{}")) + theirs + "/games」"));
  }
  EXPECT_EQ(FileBytes(victim + "/data/record.dat"), "root's own");
  EXPECT_THAT(Entries(victim + "/data"), ::testing::ElementsAre("record.dat"));
  EXPECT_EQ(store_.Read(record), std::nullopt);
}

// Where another user's link stands on the way to a record that root runs
// the game with, and what it leads to.
struct PlantedReadCase {
  const char* name;
  const char* link;    // the path of the link, below the scratch folder
  const char* target;  // its text
};
void PrintTo(const PlantedReadCase& c, std::ostream* os) { *os << c.name; }

class PlantedReadTest : public FileRecordStoreTest,
                        public ::testing::WithParamInterface<PlantedReadCase> {};

TEST_P(PlantedReadTest, RootNeverReadsARecordThroughAnotherUsersLink) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs links of other users";
  const PlantedReadCase& c = GetParam();
  // A file only root may read, that looks like a record.
  const std::string secret = scratch_.path() + "/shadow/data";
  ASSERT_EQ(::mkdir((scratch_.path() + "/shadow").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(secret.c_str(), 0700), 0);
  WriteFile(secret + "/record.dat", kFiveThreeEightySevenHundred);
  ASSERT_EQ(::chmod((secret + "/record.dat").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir((scratch_.path() + "/game").c_str(), 0755), 0);
  ASSERT_EQ(::chown((scratch_.path() + "/game").c_str(), kStranger, kStranger), 0);
  const std::string link = scratch_.path() + "/" + c.link;
  std::filesystem::create_directories(FolderOf(link));
  ASSERT_EQ(::symlink(c.target, link.c_str()), 0);
  ASSERT_EQ(::lchown(link.c_str(), kStranger, kStranger), 0);

  EXPECT_EQ(store_.Read(scratch_.path() + "/game/Pelorin/data/record.dat"), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Links, PlantedReadTest,
    ::testing::Values(PlantedReadCase{"TheRecord", "game/Pelorin/data/record.dat",
                                      "../../../shadow/data/record.dat"},
                      PlantedReadCase{"TheDataFolder", "game/Pelorin/data", "../../shadow/data"},
                      PlantedReadCase{"TheProgramFolder", "game/Pelorin", "../shadow"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- What a save removes beside the record ---

// No process ever has this id: the kernel's ids stop at 2^22.
const std::string kGonePid = std::to_string((1 << 22) + 1);
// The first process is there as long as the system is.
const std::string kLivePid = "1";

enum class Kind { File, Folder, Pipe, Link, SecondName };

struct SweepCase {
  const char* name;
  std::string entry;  // its name in the data folder
  Kind kind;
  long ageSeconds;  // how long ago it was last written
  bool removed;
};
void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.name; }

// Sets the last change of the entry at path (not of what a link points to).
void Age(const std::string& path, long seconds) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const timespec times[2] = {{now.tv_sec - seconds, 0}, {now.tv_sec - seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

class StaleSweepTest : public FileRecordStoreTest,
                       public ::testing::WithParamInterface<SweepCase> {};

TEST_P(StaleSweepTest, RemovesOnlyTheLeftOverNewFilesOfSaves) {
  const SweepCase& c = GetParam();
  MakeDataFolder();
  WriteFile(RecordPath(), kFiveThreeEightySevenHundred);
  const std::string entry = DataFolder() + "/" + c.entry;
  const std::string outside = scratch_.path() + "/outside";
  WriteFile(outside, "the player's");
  switch (c.kind) {
    case Kind::File:
      WriteFile(entry, "half");
      break;
    case Kind::Folder:
      ASSERT_EQ(::mkdir(entry.c_str(), 0755), 0);
      break;
    case Kind::Pipe:
      ASSERT_EQ(::mkfifo(entry.c_str(), 0644), 0);
      break;
    case Kind::Link:
      ASSERT_EQ(::symlink(outside.c_str(), entry.c_str()), 0);
      break;
    case Kind::SecondName:
      ASSERT_EQ(::link(outside.c_str(), entry.c_str()), 0);
      break;
  }
  Age(entry, c.ageSeconds);

  store_.Write(RecordPath(), GameRecord{1, 380, 700});

  struct stat info {};
  EXPECT_EQ(::lstat(entry.c_str(), &info) != 0, c.removed);
  EXPECT_EQ(FileBytes(outside), "the player's");
  const auto left = Entries(DataFolder());
  if (c.removed) {
    EXPECT_THAT(left, ::testing::UnorderedElementsAre("record.dat"));
  } else {
    EXPECT_THAT(left, ::testing::UnorderedElementsAre("record.dat", c.entry));
  }
  EXPECT_THAT(store_.Read(RecordPath()), Optional(GameRecord{1, 380, 700}));
}

constexpr long kJustNow = 0;
constexpr long kTwoMinutes = 2L * 60;
constexpr long kTwoHours = 2L * 60 * 60;

INSTANTIATE_TEST_SUITE_P(
    Entries, StaleSweepTest,
    ::testing::Values(
        // A save's new file whose maker is gone, from a save that would have
        // ended long ago.
        SweepCase{"MakerGoneTwoMinutesAgo", ".record.dat." + kGonePid + ".123456.tmp", Kind::File,
                  kTwoMinutes, true},
        SweepCase{"MakerGoneNumberZero", ".record.dat." + kGonePid + ".0.tmp", Kind::File,
                  kTwoMinutes, true},
        SweepCase{"MakerGoneNineDigitNumber", ".record.dat." + kGonePid + ".999999999.tmp",
                  Kind::File, kTwoMinutes, true},
        // A save in progress in a copy this process cannot see.
        SweepCase{"MakerGoneButJustWritten", ".record.dat." + kGonePid + ".123456.tmp", Kind::File,
                  kJustNow, false},
        // A live maker may still be saving; an id held for hours is another process's.
        SweepCase{"MakerAliveTwoMinutes", ".record.dat." + kLivePid + ".123456.tmp", Kind::File,
                  kTwoMinutes, false},
        SweepCase{"MakerAliveTwoHours", ".record.dat." + kLivePid + ".123456.tmp", Kind::File,
                  kTwoHours, true},
        // The player's own files, however old.
        SweepCase{"Backup", ".record.dat.bak", Kind::File, kTwoHours, false},
        SweepCase{"Original", ".record.dat.orig", Kind::File, kTwoHours, false},
        SweepCase{"CopyOfANewFile", ".record.dat." + kGonePid + ".123456.tmp.bak", Kind::File,
                  kTwoHours, false},
        SweepCase{"NoSuffix", ".record.dat." + kGonePid + ".123456", Kind::File, kTwoHours, false},
        SweepCase{"OtherSuffix", ".record.dat." + kGonePid + ".123456.TMP", Kind::File, kTwoHours,
                  false},
        SweepCase{"NoNumber", ".record.dat." + kGonePid + "..tmp", Kind::File, kTwoHours, false},
        SweepCase{"NoProcess", ".record.dat..123456.tmp", Kind::File, kTwoHours, false},
        SweepCase{"ProcessZero", ".record.dat.0.123456.tmp", Kind::File, kTwoHours, false},
        SweepCase{"LetterInTheProcess", ".record.dat.1x.123456.tmp", Kind::File, kTwoHours, false},
        SweepCase{"TenDigitNumber", ".record.dat." + kGonePid + ".1234567890.tmp", Kind::File,
                  kTwoHours, false},
        SweepCase{"ThreeNumbers", ".record.dat." + kGonePid + ".1.2.tmp", Kind::File, kTwoHours,
                  false},
        SweepCase{"WithoutTheDot", "record.dat." + kGonePid + ".123456.tmp", Kind::File, kTwoHours,
                  false},
        // The right name on something a save never makes.
        SweepCase{"AFolder", ".record.dat." + kGonePid + ".1.tmp", Kind::Folder, kTwoHours, false},
        SweepCase{"APipe", ".record.dat." + kGonePid + ".1.tmp", Kind::Pipe, kTwoHours, false},
        SweepCase{"ALink", ".record.dat." + kGonePid + ".1.tmp", Kind::Link, kTwoHours, false},
        SweepCase{"ASecondNameOfAFile", ".record.dat." + kGonePid + ".1.tmp", Kind::SecondName,
                  kTwoHours, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The first process is root's: to anyone else it is alive but may not be
// signalled (EPERM), which says nothing of it being gone.
TEST_F(FileRecordStoreTest, ANewFileOfAnotherUsersLiveProcessStays) {
  MakeDataFolder();
  WriteFile(RecordPath(), kFiveThreeEightySevenHundred);
  const std::string entry = DataFolder() + "/.record.dat." + kLivePid + ".123456.tmp";
  WriteFile(entry, "half");
  Age(entry, kTwoMinutes);
  ASSERT_EQ(::chmod(scratch_.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(DataFolder().c_str(), 0777), 0);
  ASSERT_EQ(::chmod(RecordPath().c_str(), 0666), 0);

  // As root, in a child that is a user no account has; as anyone else, as
  // they are.
  EXPECT_TRUE(HoldsForAUserOfItsOwn(kStranger, [&] {
    return ::kill(1, 0) != 0 && errno == EPERM && Saves(store_, RecordPath(), {1, 0, 500});
  }));

  struct stat info {};
  EXPECT_EQ(::lstat(entry.c_str(), &info), 0) << "the live maker's new file was removed";
}

// Names of the new files' shape, many more than one save looks at: each
// save looks at no more than its share, and a round of saves, each going on
// where the last stopped, finds every left-over however the folder lists
// its names.
TEST_F(FileRecordStoreTest, EachSaveLooksAtItsShareOfNamesAndARoundOfSavesFindsEveryLeftOver) {
  constexpr std::size_t kShare = kSweepEntriesPerSave;
  MakeDataFolder();
  WriteFile(RecordPath(), kFiveThreeEightySevenHundred);
  for (std::size_t i = 0; i < 3 * kShare; ++i)
    WriteFile(DataFolder() + "/.record.dat." + kLivePid + "." + std::to_string(i) + ".tmp", "");
  std::vector<std::string> leftOvers;
  for (std::size_t i = 0; i < kShare; ++i) {
    leftOvers.push_back(DataFolder() + "/.record.dat." + kGonePid + "." + std::to_string(i) +
                        ".tmp");
    WriteFile(leftOvers.back(), "half");
    Age(leftOvers.back(), kTwoHours);
  }
  auto leftOversThere = [&] {
    return std::count_if(leftOvers.begin(), leftOvers.end(), [](const std::string& path) {
      struct stat info {};
      return ::lstat(path.c_str(), &info) == 0;
    });
  };

  store_.Write(RecordPath(), GameRecord{1, 0, 500});
  EXPECT_GT(leftOversThere(), 0) << "one save looked at every name";

  // 4 shares and the record: 5 saves go round once, whatever the order.
  for (int save = 0; save < 5; ++save) store_.Write(RecordPath(), GameRecord{1, 0, 500});
  EXPECT_EQ(leftOversThere(), 0);
  EXPECT_EQ(Entries(DataFolder()).size(), 3 * kShare + 1) << "the live makers' files stay";
}

// A replaced record keeps every mode bit, the set-id and sticky bits too.
class ModeBitsTest : public FileRecordStoreTest, public ::testing::WithParamInterface<mode_t> {};

TEST_P(ModeBitsTest, AReplacedRecordKeepsThem) {
  MakeDataFolder();
  WriteFile(RecordPath(), kFiveThreeEightySevenHundred);
  ASSERT_EQ(::chmod(RecordPath().c_str(), GetParam()), 0);
  struct stat before {};
  ASSERT_EQ(::stat(RecordPath().c_str(), &before), 0);
  ASSERT_EQ(before.st_mode & 07777, GetParam()) << "the file system keeps no such bits";
  store_.Write(RecordPath(), GameRecord{1, 380, 700});
  EXPECT_EQ(OwnershipOf(RecordPath()).mode, GetParam());
  EXPECT_THAT(store_.Read(RecordPath()), Optional(GameRecord{1, 380, 700}));
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeBitsTest,
                         ::testing::Values(04644, 02644, 01644, 06755, 07600, 0600),
                         [](const auto& info) {
                           std::ostringstream name;
                           name << "Mode" << std::oct << info.param;
                           return name.str();
                         });

// Two copies of the game saving over the same record at the same moment,
// each in a process of its own: neither ever takes the other's new file.
TEST_F(FileRecordStoreTest, TwoCopiesSavingAtOnceBothAlwaysSucceed) {
  constexpr int kSaves = 300;
  MakeDataFolder();
  WriteFile(RecordPath(), kFiveThreeEightySevenHundred);
  int gate[2];
  ASSERT_EQ(::pipe(gate), 0);
  pid_t copies[2];
  for (int copy = 0; copy < 2; ++copy) {
    copies[copy] = ::fork();
    ASSERT_GE(copies[copy], 0);
    if (copies[copy] == 0) {
      ::close(gate[1]);
      char go;
      if (::read(gate[0], &go, 1) < 0) ::_exit(254);
      FileRecordStore store;
      int failed = 0;
      for (int i = 0; i < kSaves; ++i) {
        try {
          store.Write(RecordPath(), GameRecord{1, copy, i});
        } catch (const RecordError& e) {
          if (failed++ == 0) std::fprintf(stderr, "copy %d: %s\n", copy, e.what());
        }
      }
      ::_exit(failed > 200 ? 200 : failed);
    }
  }
  ::close(gate[0]);
  ::close(gate[1]);  // both start now
  for (int copy = 0; copy < 2; ++copy) {
    int status = 0;
    ASSERT_EQ(::waitpid(copies[copy], &status, 0), copies[copy]);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed saves of copy " << copy;
  }
  EXPECT_THAT(Entries(DataFolder()), ::testing::ElementsAre("record.dat"));
  const auto last = store_.Read(RecordPath());
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->RecHighScore, kSaves - 1);
}

// The folder the failing flush was asked to flush.
std::string g_flushedFolder;

TEST_F(FileRecordStoreTest, AFolderThatCannotBeFlushedAfterTheRenameIsASuccessfulSave) {
  MakeDataFolder();
  WriteFile(RecordPath(), kFiveThreeEightySevenHundred);
  g_flushedFolder.clear();
  FileRecordStore store(+[](int fd) {
    char path[4096] = {};
    if (::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1) > 0)
      g_flushedFolder = path;
    errno = EIO;
    return -1;
  });
  EXPECT_NO_THROW(store.Write(RecordPath(), GameRecord{1, 380, 900}));
  EXPECT_EQ(g_flushedFolder, DataFolder());
  EXPECT_THAT(store.Read(RecordPath()), Optional(GameRecord{1, 380, 900}));
  EXPECT_THAT(Entries(DataFolder()), ::testing::ElementsAre("record.dat"));
}

// --- Descriptors ---

// The descriptors the process holds open, by number.
std::set<int> OpenDescriptors() {
  std::set<int> open;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    open.insert(std::stoi(entry.path().filename().string()));
  return open;
}

struct SaveCase {
  const char* name;
  // Prepares the folder for the save; the save throws when it says so.
  std::function<bool(const std::string& dataFolder, const std::string& recordPath)> prepare;
};
void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

class SaveDescriptorTest : public FileRecordStoreTest,
                           public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveDescriptorTest, ASaveClosesEveryDescriptorItOpened) {
  const bool fails = GetParam().prepare(DataFolder(), RecordPath());
  // The iterator's own descriptor is closed by the time the set is made.
  const std::set<int> before = OpenDescriptors();
  if (fails)
    EXPECT_THROW(store_.Write(RecordPath(), GameRecord{1, 0, 900}), RecordError);
  else
    EXPECT_NO_THROW(store_.Write(RecordPath(), GameRecord{1, 0, 900}));
  EXPECT_EQ(OpenDescriptors(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Saves, SaveDescriptorTest,
    ::testing::Values(SaveCase{"CreatingTheRecordAndItsFolder",
                               [](const std::string&, const std::string&) { return false; }},
                      SaveCase{"ReplacingARecordBesideOtherFiles",
                               [](const std::string& folder, const std::string& record) {
                                 EXPECT_EQ(::mkdir(folder.c_str(), 0755), 0);
                                 WriteFile(record, kFiveThreeEightySevenHundred);
                                 WriteFile(folder + "/.record.dat.1.2.tmp", "");
                                 WriteFile(folder + "/notes.txt", "x");
                                 return false;
                               }},
                      SaveCase{"RefusedOverAFolderNamedRecordDat",
                               [](const std::string& folder, const std::string& record) {
                                 EXPECT_EQ(::mkdir(folder.c_str(), 0755), 0);
                                 EXPECT_EQ(::mkdir(record.c_str(), 0755), 0);
                                 return true;
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileRecordStoreTest, SavingThroughALinkReplacesTheFileItPointsToAndKeepsTheLink) {
  MakeDataFolder();
  const std::string elsewhere = scratch_.path() + "/elsewhere";
  ASSERT_EQ(::mkdir(elsewhere.c_str(), 0755), 0);
  WriteFile(elsewhere + "/real.dat", kFiveThreeEightySevenHundred);
  ASSERT_EQ(::symlink("../elsewhere/real.dat", RecordPath().c_str()), 0);

  store_.Write(RecordPath(), GameRecord{1, 380, 900});

  struct stat info {};
  ASSERT_EQ(::lstat(RecordPath().c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(FileBytes(elsewhere + "/real.dat"),
            Bytes({1, 0, 0, 0, 0x7C, 0x01, 0, 0, 0x84, 0x03, 0, 0}));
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
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  EXPECT_THAT(Entries(DataFolder()), ::testing::ElementsAre("record.dat"));
}

// The game's sentence naming path, as the message holds it.
std::string Sentence(std::u16string_view text, const std::string& path) {
  std::string sentence = Utf16ToUtf8(text);
  return sentence.replace(sentence.find("{}"), 2, path);
}

TEST_F(FileRecordStoreTest, SavingFailsWhenDataIsAFileAndLeavesThatFileAlone) {
  WriteFile(DataFolder(), "not a folder");
  try {
    store_.Write(RecordPath(), GameRecord{1, 0, 500});
    ADD_FAILURE() << "no RecordError";
  } catch (const RecordError& e) {
    // The game's sentence first, then the system's words for what failed.
    EXPECT_THAT(e.what(), HasSubstr(Sentence(text::kRecordNotSaved, RecordPath()) + "\r" +
                                    DataFolder() + ": " + std::strerror(ENOTDIR)));
  }
  EXPECT_EQ(FileBytes(DataFolder()), "not a folder");
}

TEST_F(FileRecordStoreTest, SavingOverAPipeIsRefusedInTheGamesWordsNamingIt) {
  MakeDataFolder();
  ASSERT_EQ(::mkfifo(RecordPath().c_str(), 0644), 0);
  try {
    store_.Write(RecordPath(), GameRecord{1, 0, 500});
    ADD_FAILURE() << "no RecordError";
  } catch (const RecordError& e) {
    EXPECT_EQ(std::string(e.what()), Sentence(text::kRecordNotSaved, RecordPath()) + "\r" +
                                         Sentence(text::kNameTakenByNoFile, RecordPath()));
  }
  EXPECT_THAT(Entries(DataFolder()), ::testing::ElementsAre("record.dat"));
}

TEST_F(FileRecordStoreTest, ARecordThatCannotBeReadIsSaidInTheGamesWordsAndTheSystems) {
  ASSERT_EQ(::chmod(scratch_.path().c_str(), 0755), 0);
  MakeDataFolder();
  WriteFile(RecordPath(), kFiveThreeEightySevenHundred);
  ASSERT_EQ(::chmod(RecordPath().c_str(), 0), 0);
  std::string why;
  ASSERT_EQ(ReadAsAnOrdinaryUser(store_, RecordPath(), why), ReadOutcome::Failure);
  EXPECT_EQ(why, Sentence(text::kRecordNotRead, RecordPath()) + "\r" + std::strerror(EACCES));
}

TEST_F(FileRecordStoreTest, AReadOnlyRecordIsNotReplacedThoughItsFolderIsWritable) {
  MakeDataFolder();
  WriteFile(RecordPath(), kFiveThreeEightySevenHundred);
  ASSERT_EQ(::chmod(RecordPath().c_str(), 0444), 0);
  ASSERT_EQ(::chmod(scratch_.path().c_str(), 0777), 0);
  ASSERT_EQ(::chmod(DataFolder().c_str(), 0777), 0);
  EXPECT_TRUE(HoldsForAnOrdinaryUser([&] {
    try {
      store_.Write(RecordPath(), GameRecord{1, 0, 9999});
      return false;
    } catch (const RecordError& e) {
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
