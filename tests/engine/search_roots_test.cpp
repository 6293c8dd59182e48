// SPDX-License-Identifier: MIT
// The start-up search's roots: the volume of the program folder, and for an
// installed copy the player's home when it lies on another volume.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/game_flow.h"
#include "engine/messages.h"
#include "engine/random_source.h"
#include "engine/text_file_search.h"
#include "tests/engine/fake_directory_lister.h"
#include "tests/engine/fake_environment.h"
#include "tests/engine/fake_game_view.h"
#include "tests/engine/fake_services.h"

namespace pelorin {
namespace {

using ::testing::Contains;
using testing::Control;
using ::testing::ElementsAre;
using testing::FakeDirectoryLister;
using testing::FakeEnvironment;
using testing::FakeFileReader;
using testing::FakeGameView;
using testing::FakeRecordStore;
using ::testing::Not;
using testing::ScratchProgramFolder;

// Checks where the start-up search begins and what it finds there, with fakes in place of disk,
// window and environment. The table-driven tests call SearchRootsOf directly on a small tree with
// three volumes and compare the roots it returns. The fixture tests run a whole GameFlow instead:
// each prepares its fakes, calls Start(), then reads the texts found, the folders the search tried
// to open and the message boxes shown. Files, the mark and callbacks must be in place before
// Start(), because the game is built and its start-up events are sent inside that call.
struct RootsCase {
  const char* name;
  std::string appDir;
  std::string home;
  std::vector<std::string> roots;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RootsCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const RootsCase& c, std::ostream* os) { *os << c.name; }

class SearchRootsTest : public ::testing::TestWithParam<RootsCase> {};

// The program under /usr on the root volume, homes on a volume of their own
// mounted at /home, and one more volume mounted deeper, at /srv/users.
TEST_P(SearchRootsTest, ThePlayersHomeFollowsWhenItIsOnAnotherVolume) {
  FakeDirectoryLister fs;
  fs.AddFile("/usr/lib/pelorin/pelorin", 500000);
  fs.AddFolder("/root");
  fs.AddFolder("/home/alice");
  fs.Mount("/home", 2);
  fs.AddFolder("/srv/users/bob/notes");
  fs.Mount("/srv/users", 3);
  const RootsCase& c = GetParam();
  // Vectors compare in order, so this also fixes that the program's root comes before the home.
  EXPECT_EQ(SearchRootsOf(fs, c.appDir, c.home), c.roots);
}

// A program folder that cannot be examined is its own root, while such a home is dropped. With
// both at /home/alice/ the root is the mount point /home/, which already covers the home, so it is
// not added again. The names become parts of test names and must be unique, without spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Volumes, SearchRootsTest,
    ::testing::Values(
        RootsCase{"NoHomeGivesTheProgramsVolumeOnly", "/usr/lib/pelorin/", "", {"/"}},
        RootsCase{"AHomeOnTheSameVolumeAddsNothing", "/usr/lib/pelorin/", "/root/", {"/"}},
        RootsCase{"AHomeOnAnotherVolumeAddsTheHomeNotThatVolumesTop",
                  "/usr/lib/pelorin/",
                  "/home/alice/",
                  {"/", "/home/alice/"}},
        RootsCase{"AHomeWithoutFinalSlashIsTheSame",
                  "/usr/lib/pelorin/",
                  "/home/alice",
                  {"/", "/home/alice/"}},
        RootsCase{"AHomeDeepInsideAnotherVolumeIsSearchedFromItself",
                  "/usr/lib/pelorin/",
                  "/srv/users/bob/notes/",
                  {"/", "/srv/users/bob/notes/"}},
        RootsCase{
            "AProgramOnTheHomesVolumeSearchesItOnce", "/home/alice/", "/home/alice/", {"/home/"}},
        RootsCase{
            "AHomeThatCannotBeExaminedAddsNothing", "/usr/lib/pelorin/", "/home/gone/", {"/"}},
        RootsCase{"AProgramFolderThatCannotBeExaminedStillGetsTheHome",
                  "/opt/gone/",
                  "/home/alice/",
                  {"/opt/gone/", "/home/alice/"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The game over a fake file system that holds the scratch program folder on
// the root volume, and the homes of two players on a volume of its own.
class SecondRootTest : public ::testing::Test {
 protected:
  SecondRootTest() {
    directories.AddFile(folder.Executable(), 500000);
    directories.AddFile("/home/alice/novel.txt", 3000);
    directories.AddFile("/home/shared/poem.txt", 1500);
    directories.Mount("/home", 2);
    environment.variables["HOME"] = "/home/alice";
    environment.variables["XDG_DATA_HOME"] = folder.Root() + "/xdg";
  }

  // The game is built here rather than in the constructor, so a test can still change the fakes.
  // The returned reference points into `flow` and is dead after a second Start().
  GameFlow& Start() {
    flow.emplace(
        view, GameServices{random, directories, files, records, folder.Executable(), &environment});
    flow->OnWindowCreated();
    flow->OnTimerTick();
    return *flow;
  }

  ScratchProgramFolder folder;
  FakeEnvironment environment;
  FakeGameView view;
  SeededRandom random{1};
  FakeDirectoryLister directories;
  FakeFileReader files;
  FakeRecordStore records;
  // Declared last so that it is destroyed first, while the fakes and services handed to it still
  // exist.
  std::optional<GameFlow> flow;
};

// poem.txt is the bait: a search from the top of the /home volume would open /home/ and list it.
// ElementsAre also fixes the order, the program's volume before the home.
TEST_F(SecondRootTest, AnInstalledCopyFindsTextsInThePlayersHomeAfterItsOwnVolumeAndNoOtherHome) {
  folder.Mark();
  directories.AddFile(folder.App() + "help.txt", 2000);
  const GameFlow& game = Start();
  EXPECT_THAT(game.State().AllTextFiles,
              ElementsAre(folder.App() + "help.txt", "/home/alice/novel.txt"));
  EXPECT_THAT(directories.openAttempts, Not(Contains("/home/")));
  EXPECT_THAT(directories.openAttempts, Not(Contains("/home/shared/")));
  EXPECT_THAT(view.boxes, Not(Contains(u"info: " + std::u16string(text::kNoTextsAtStartup))));
}

// No text file is added on the program's volume, so an empty box list shows that the home's one
// text is enough to hold back the message.
TEST_F(SecondRootTest, TextsOnlyInTheHomeAreEnoughForAnInstalledCopy) {
  folder.Mark();
  const GameFlow& game = Start();
  EXPECT_THAT(game.State().AllTextFiles, ElementsAre("/home/alice/novel.txt"));
  EXPECT_TRUE(view.boxes.empty());
}

// HOME is set here too; the only difference from the installed case is that Mark() is not called.
TEST_F(SecondRootTest, AnUnmarkedCopySearchesOnlyItsOwnVolume) {
  directories.AddFile(folder.App() + "help.txt", 2000);
  const GameFlow& game = Start();
  EXPECT_THAT(game.State().AllTextFiles, ElementsAre(folder.App() + "help.txt"));
  EXPECT_THAT(directories.openAttempts, Not(Contains("/home/alice/")));
}

// The close is allowed at the moment the home is opened, after the first root. The docs folder
// below it must then stay unopened, and the list must end empty even though help.txt lies on the
// volume searched first. A count of 0 means the button has no entry at all, neither enabled nor
// disabled.
TEST_F(SecondRootTest, AWindowClosedDuringTheHomesSearchEndsTheStartUpQuietly) {
  folder.Mark();
  directories.workers = 1;  // events handled before each folder's opening
  directories.AddFile(folder.App() + "help.txt", 2000);
  directories.AddFile("/home/alice/docs/story.txt", 2000);
  directories.onOpen = [this](const std::string& path) {
    if (path == "/home/alice/") view.closeAllowed = true;
  };
  const GameFlow& game = Start();
  EXPECT_THAT(directories.openAttempts, Contains("/home/alice/"));
  EXPECT_THAT(directories.openAttempts, Not(Contains("/home/alice/docs/")));
  EXPECT_TRUE(game.State().AllTextFiles.empty());
  EXPECT_EQ(view.enabled.count(Control::DrawTextButton), 0u);
  EXPECT_TRUE(view.boxes.empty());
}

}  // namespace
}  // namespace pelorin
