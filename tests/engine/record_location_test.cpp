// SPDX-License-Identifier: MIT
// Where the record lives: beside the executable for an unmarked copy, in the
// player's data folder for an installed one. Real program folders and the
// real record store; the environment is the test's own.

#include "engine/record_location.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "engine/game_flow.h"
#include "engine/random_source.h"
#include "system/file_record_store.h"
#include "tests/engine/fake_directory_lister.h"
#include "tests/engine/fake_environment.h"
#include "tests/engine/fake_game_view.h"
#include "tests/engine/fake_services.h"

namespace pelorin {

// Stands in the namespace of GameRecord and outside the unnamed one, so that GoogleTest finds it
// by argument-dependent lookup.
void PrintTo(const GameRecord& r, std::ostream* os) {
  *os << "{" << r.RecQuestionNo << ", " << r.RecScore << ", " << r.RecHighScore << "}";
}

namespace {

using testing::FakeDirectoryLister;
using testing::FakeEnvironment;
using testing::FakeFileReader;
using testing::FakeGameView;
using ::testing::Optional;
using testing::ScratchProgramFolder;

// Uses lstat, so even a dangling link counts as existing. False therefore means that nothing with
// this name was left behind.
bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// --- The decision itself ---

enum class Mark { None, File, Folder };

// One set of surroundings and the location it must lead to. The optional variables keep "not set"
// apart from "set to an empty string", and both occur in the cases.
struct LocationCase {
  const char* name;
  Mark mark;
  std::optional<std::string> xdgDataHome;
  std::optional<std::string> home;
  std::string accountHome;
  std::string recordPath;  // "{app}" stands for the program folder
  // The expected home, with one slash at its end. It is empty for an unmarked copy, even when HOME
  // is set, and when no usable home is known.
  std::string searchHome;
};
void PrintTo(const LocationCase& c, std::ostream* os) { *os << c.name; }

class RecordLocationTest : public ::testing::TestWithParam<LocationCase> {};

TEST_P(RecordLocationTest, TheRecordGoesWhereTheCopyAndThePlayerSay) {
  const LocationCase& c = GetParam();
  ScratchProgramFolder folder;
  if (c.mark == Mark::File) folder.Mark();
  // A folder with the mark's name must not make the copy an installed one.
  if (c.mark == Mark::Folder) ::mkdir((folder.App() + kInstallMarkName).c_str(), 0755);
  FakeEnvironment environment;
  if (c.xdgDataHome) environment.variables["XDG_DATA_HOME"] = *c.xdgDataHome;
  if (c.home) environment.variables["HOME"] = *c.home;
  environment.accountHome = c.accountHome;

  std::string expected = c.recordPath;
  // The scratch folder is known only at run time, so the five characters of "{app}" are replaced
  // here. App() already ends in a slash: "{app}data/record.dat" becomes App() followed by
  // "data/record.dat".
  if (expected.rfind("{app}", 0) == 0) expected = folder.App() + expected.substr(5);
  const RecordLocation location = LocateRecord(folder.App(), environment);
  EXPECT_EQ(location.installed, c.mark == Mark::File);
  EXPECT_EQ(location.recordPath, expected);
  EXPECT_EQ(location.home, c.searchHome);
}

// For an installed copy an absolute XDG_DATA_HOME decides the record's path, while the home still
// comes from HOME. An unset, empty or relative value falls back to .local/share in the home, and a
// missing or relative HOME falls back to the account's home. Slashes are evened out: "/xdg/data//"
// leads to "/xdg/data/pelorin/data/record.dat". With nothing usable the path is empty.
INSTANTIATE_TEST_SUITE_P(
    Copies, RecordLocationTest,
    ::testing::Values(
        LocationCase{"AnUnmarkedCopyKeepsItBesideTheExecutable", Mark::None, "/xdg", "/home/a",
                     "/home/a", "{app}data/record.dat", ""},
        LocationCase{"AFolderNamedLikeTheMarkIsNoMark", Mark::Folder, "/xdg", "/home/a", "/home/a",
                     "{app}data/record.dat", ""},
        LocationCase{"AnInstalledCopyUsesAnAbsoluteXdgDataHome", Mark::File, "/xdg/data", "/home/a",
                     "/home/a", "/xdg/data/pelorin/data/record.dat", "/home/a/"},
        LocationCase{"ATrailingSlashOfXdgDataHomeIsNotDoubled", Mark::File, "/xdg/data//",
                     "/home/a/", "", "/xdg/data/pelorin/data/record.dat", "/home/a/"},
        LocationCase{"AnUnsetXdgDataHomeMeansLocalShareInTheHome", Mark::File, std::nullopt,
                     "/home/a", "/home/b", "/home/a/.local/share/pelorin/data/record.dat",
                     "/home/a/"},
        LocationCase{"AnEmptyXdgDataHomeMeansLocalShareInTheHome", Mark::File, "", "/home/a", "",
                     "/home/a/.local/share/pelorin/data/record.dat", "/home/a/"},
        LocationCase{"ARelativeXdgDataHomeMeansLocalShareInTheHome", Mark::File, "share", "/home/a",
                     "", "/home/a/.local/share/pelorin/data/record.dat", "/home/a/"},
        LocationCase{"WithoutHomeTheAccountsHomeStandsIn", Mark::File, std::nullopt, std::nullopt,
                     "/var/games", "/var/games/.local/share/pelorin/data/record.dat",
                     "/var/games/"},
        LocationCase{"ARelativeHomeCountsAsNone", Mark::File, std::nullopt, "a", "/home/a",
                     "/home/a/.local/share/pelorin/data/record.dat", "/home/a/"},
        LocationCase{"NoHomeAtAllStillAllowsAnXdgDataHome", Mark::File, "/xdg", "", "",
                     "/xdg/pelorin/data/record.dat", ""},
        LocationCase{"NoHomeAndNoXdgDataHomeLeaveNoPlace", Mark::File, std::nullopt, "", "", "",
                     ""}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The game over the decided place ---

// One start of the program in the scratch folder, with a question text the
// search finds and the real record store.
struct ProgramRun {
  ProgramRun(const ScratchProgramFolder& folder, const Environment& environment)
      : flow(view, GameServices{random, lister, files, store, folder.Executable(), &environment}) {
    // Adding the file after flow is built is early enough, because the search runs at the timer
    // tick.
    lister.AddFile(folder.App() + "question.txt", 2000);
  }
  FakeGameView view;
  SeededRandom random{5};
  FakeDirectoryLister lister;
  FakeFileReader files;
  FileRecordStore store;
  // Must stay the last member: its initializer uses the view and the services above, which have to
  // be built before it.
  GameFlow flow;
};

enum class Copy { Unmarked, Installed };

// Runs each test for both kinds of copy. Expected() and Other() swap their paths with the kind, so
// one test body can check that the right place is used and the other is not.
class RecordPlaceTest : public ::testing::TestWithParam<Copy> {
 protected:
  RecordPlaceTest() {
    if (GetParam() == Copy::Installed) folder_.Mark();
    // Both variables are set for the unmarked copy as well, which shows that it ignores them. They
    // point into the scratch folder, so no test touches the real home.
    environment_.variables["HOME"] = folder_.Root() + "/home";
    environment_.variables["XDG_DATA_HOME"] = folder_.Root() + "/xdg";
  }
  std::string BesideTheExecutable() const { return folder_.App() + "data/record.dat"; }
  std::string InTheDataFolder() const { return folder_.Root() + "/xdg/pelorin/data/record.dat"; }
  std::string Expected() const {
    return GetParam() == Copy::Installed ? InTheDataFolder() : BesideTheExecutable();
  }
  std::string Other() const {
    return GetParam() == Copy::Installed ? BesideTheExecutable() : InTheDataFolder();
  }

  ScratchProgramFolder folder_;
  FakeEnvironment environment_;
};

// The two places hold records that differ in all three numbers, so reading the wrong one would
// show as 990, question 3 or a score of 100.
TEST_P(RecordPlaceTest, ASavedGameIsResumedFromTheCopysOwnRecord) {
  FileRecordStore().Write(Expected(), GameRecord{6, 420, 810});
  FileRecordStore().Write(Other(), GameRecord{3, 100, 990});
  ProgramRun run(folder_, environment_);
  run.view.confirmAnswers = {Answer::Yes};
  run.flow.OnWindowCreated();
  run.flow.OnTimerTick();
  EXPECT_EQ(run.view.Caption(Label::HighScore), u"810 ");
  EXPECT_EQ(run.flow.State().QuestionNo, 6);
  EXPECT_EQ(run.flow.State().Score, 420);
  EXPECT_EQ(run.flow.RecordPath(), Expected());
}

TEST_P(RecordPlaceTest, ClosingAGameSavesItOnlyInTheCopysOwnPlace) {
  ProgramRun first(folder_, environment_);
  first.flow.OnWindowCreated();
  first.flow.OnTimerTick();
  first.flow.State().QuestionNo = 4;
  first.flow.State().Score = 250;
  first.view.confirmAnswers = {Answer::Yes};
  ASSERT_TRUE(first.flow.OnCloseRequested());
  // No record existed at the start, so the high score saved is the default of 500.
  EXPECT_THAT(FileRecordStore().Read(Expected()), Optional(GameRecord{4, 250, 500}));
  EXPECT_FALSE(Exists(Other()));
  // For an installed copy even an empty data folder beside the executable would be wrong.
  if (GetParam() == Copy::Installed) {
    EXPECT_FALSE(Exists(folder_.App() + "data"));
  }

  // Starts again over the same folder and environment, so the question and the score can come only
  // from the saved file.
  ProgramRun second(folder_, environment_);
  second.view.confirmAnswers = {Answer::Yes};
  second.flow.OnWindowCreated();
  second.flow.OnTimerTick();
  EXPECT_EQ(second.flow.State().QuestionNo, 4);
  EXPECT_EQ(second.flow.State().Score, 250);
}

INSTANTIATE_TEST_SUITE_P(Copies, RecordPlaceTest,
                         ::testing::Values(Copy::Unmarked, Copy::Installed), [](const auto& info) {
                           return std::string(info.param == Copy::Installed ? "Installed"
                                                                            : "Unmarked");
                         });

// Starting and searching must not write. Even the home folder, which is named in the environment
// but never made, has to be still missing afterwards.
TEST(InstalledCopy, AFirstRunStartsFromNothingAndCreatesNoFile) {
  ScratchProgramFolder folder;
  folder.Mark();
  FakeEnvironment environment;
  environment.variables["HOME"] = folder.Root() + "/home";
  ProgramRun run(folder, environment);
  run.flow.OnWindowCreated();
  run.flow.OnTimerTick();
  EXPECT_EQ(run.view.Caption(Label::HighScore), u"500 ");
  EXPECT_EQ(run.flow.State().QuestionNo, 1);
  EXPECT_TRUE(run.view.boxes.empty());
  EXPECT_FALSE(Exists(folder.Root() + "/home"));
  EXPECT_FALSE(Exists(folder.App() + "data"));
}

// XDG_DATA_HOME is not set, so the path goes through .local/share. None of its folders exist, so
// the save has to create the whole chain from home down. The record's score is 0 because none was
// loaded at the start.
TEST(InstalledCopy, ANewHighScoreGoesToTheDataFolderUnderTheHome) {
  ScratchProgramFolder folder;
  folder.Mark();
  FakeEnvironment environment;
  environment.variables["HOME"] = folder.Root() + "/home";
  ProgramRun run(folder, environment);
  run.flow.OnWindowCreated();
  run.flow.State().Score = 900;
  run.flow.EndGame();
  EXPECT_THAT(FileRecordStore().Read(folder.Root() + "/home/.local/share/pelorin/data/record.dat"),
              Optional(GameRecord{1, 0, 900}));
  EXPECT_FALSE(Exists(folder.App() + "data"));
}

TEST(InstalledCopy, WithoutAnyPlaceASaveFailsAndTheWindowStaysOpen) {
  ScratchProgramFolder folder;
  folder.Mark();
  FakeEnvironment environment;  // no HOME, no XDG_DATA_HOME, no account home
  ProgramRun run(folder, environment);
  run.flow.OnWindowCreated();
  // Having no place for the record does not hinder the start: it counts as no record, and the
  // default is shown.
  EXPECT_EQ(run.view.Caption(Label::HighScore), u"500 ");
  run.flow.State().QuestionNo = 3;
  run.view.confirmAnswers = {Answer::Yes};
  EXPECT_FALSE(run.flow.OnCloseRequested());
  // The two boxes are the question whether to save and the error after it. The size is asserted
  // first because back() needs a box to look at.
  ASSERT_EQ(run.view.boxes.size(), 2u);
  EXPECT_EQ(run.view.boxes.back().rfind(u"error: ", 0), 0u);
  EXPECT_FALSE(Exists(folder.App() + "data"));
  // An empty record path must not turn into a path relative to the working directory.
  EXPECT_FALSE(Exists("data/record.dat"));
}

}  // namespace
}  // namespace pelorin
