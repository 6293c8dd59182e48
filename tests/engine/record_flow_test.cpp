// SPDX-License-Identifier: MIT
// The record as the game flow uses it: loaded at window creation, offered
// for resuming after the start-up search, saved at the end of a game and on
// closing. Real files in a scratch program folder, read and written by the
// real store, and found by the real search.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/game_flow.h"
#include "engine/messages.h"
#include "engine/random_source.h"
#include "system/file_record_store.h"
#include "system/posix_directory_lister.h"
#include "system/posix_file_reader.h"
#include "tests/engine/fake_game_view.h"
#include "tests/engine/file_size_limit.h"
#include "tests/engine/scratch_folder.h"

namespace pelorin {

// Failures show a record as its three numbers.
void PrintTo(const GameRecord& r, std::ostream* os) {
  *os << "{" << r.RecQuestionNo << ", " << r.RecScore << ", " << r.RecHighScore << "}";
}

namespace {

using testing::Control;
using ::testing::ElementsAre;
using testing::FakeGameView;
using testing::FileSizeLimit;
using ::testing::Optional;
using testing::ScratchFolder;

// Gives a text the prefix that FakeGameView puts on information boxes, so that it can be compared
// with an entry of view.boxes as a whole.
std::u16string Info(std::u16string_view text) { return u"info: " + std::u16string(text); }

// Tests the prefix alone, since rfind from position 0 can match nowhere later. The wording of the
// error stays free.
MATCHER(IsErrorBox, "an error box") { return arg.rfind(u"error: ", 0) == 0; }

int ErrorBoxes(const FakeGameView& view) {
  int n = 0;
  for (const auto& box : view.boxes) n += box.rfind(u"error: ", 0) == 0 ? 1 : 0;
  return n;
}

// Follows symbolic links, and a path that cannot be examined counts as no folder.
bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A file that cannot be opened reads as an empty string and not as a failure. A comparison of
// before and after therefore needs a record that was really written first, which the callers do
// with SaveFile.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The start-up search walks the whole volume that holds the program folder,
// so the program folder goes on a small memory volume where there is one.
std::string ScratchParent() {
  // The folder must exist and also be writable. Otherwise the tests fall back to the temporary
  // folder of GoogleTest, where the search may have much more to walk.
  if (IsFolder("/dev/shm") && ::access("/dev/shm", W_OK) == 0) return "/dev/shm/";
  return ::testing::TempDir();
}

// One run of the program: its window and its game flow.
struct ProgramRun {
  // The callback captures this, so a run must stay at the address where it was built. Start() sees
  // to that by building it on the heap and handing out the pointer.
  ProgramRun(RandomSource& random, DirectoryLister& lister, FileReader& files, RecordStore& store,
             const std::string& executable)
      : flow(view, GameServices{random, lister, files, store, executable}) {
    view.onAnswerChange = [this] { flow.OnAnswerChanged(); };
  }
  // Must stay declared before flow: members are built in declaration order, and flow is
  // constructed from the view.
  FakeGameView view;
  GameFlow flow;
};

class RecordFlowTest : public ::testing::Test {
 protected:
  // The program folder has to be made first, because an ofstream creates no folders. The data
  // folder is left out on purpose: a test that puts something at the record's path by hand calls
  // MakeDataFolder first.
  RecordFlowTest() {
    ::mkdir(app_.c_str(), 0755);
    // One question text the search can find.
    std::ofstream(app_ + "question.txt") << std::string(2000, 'a');
  }

  std::string DataFolder() const { return app_ + "data"; }
  std::string RecordPath() const { return app_ + "data/record.dat"; }
  void MakeDataFolder() const { ::mkdir(DataFolder().c_str(), 0755); }
  // Writes through the real store, so the file has the format the game reads. No folder is made
  // here, so callers that skip MakeDataFolder rely on the store to create it.
  void SaveFile(const GameRecord& r) { FileRecordStore().Write(RecordPath(), r); }
  // Gives nullopt when there is no record file, which lets a test tell "not saved yet" from a
  // saved record.
  std::optional<GameRecord> FileRecord() { return FileRecordStore().Read(RecordPath()); }

  // A new start of the program over the same folder.
  std::unique_ptr<ProgramRun> Start(RecordStore& store) {
    // No file named pelorin is created. The path alone places the program folder, and with it
    // data/record.dat beside the executable.
    return std::make_unique<ProgramRun>(random_, lister_, files_, store, app_ + "pelorin");
  }
  std::unique_ptr<ProgramRun> Start() { return Start(store_); }

  // Must come before app_, whose initializer asks it for the path.
  ScratchFolder scratch_{"pelorin-record-flow", ScratchParent()};
  std::string app_ = scratch_.path() + "/app/";
  SeededRandom random_{7};
  PosixDirectoryLister lister_;
  PosixFileReader files_;
  FileRecordStore store_;
};

// --- Loading at window creation ---

enum class Place { Nothing, Bytes, Folder, Pipe, LinkLoop, DanglingLink };

// The bytes are used with Place::Bytes alone. The expected caption includes the space that follows
// the number on the label.
struct LoadCase {
  const char* name;
  Place place;
  std::string bytes;
  std::u16string highScore;
};
// Prints the name alone, because the bytes hold NULs and other unprintable values.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class RecordLoadTest : public RecordFlowTest, public ::testing::WithParamInterface<LoadCase> {};

// Puts one kind of thing at the record's path, then creates the window. Besides the caption, it
// checks that creation went on past the load (the input method is off) and that the player was
// shown no box.
TEST_P(RecordLoadTest, WindowCreationShowsTheHighScoreOfWhatTheRecordNameHolds) {
  MakeDataFolder();
  switch (GetParam().place) {
    case Place::Nothing:
      break;
    case Place::Bytes:
      // The temporary stream is closed at the end of the statement, so the bytes are in the file
      // before the load. Inserting a std::string also writes the NULs inside it.
      std::ofstream(RecordPath(), std::ios::binary) << GetParam().bytes;
      break;
    case Place::Folder:
      ASSERT_EQ(::mkdir(RecordPath().c_str(), 0755), 0);
      break;
    case Place::Pipe:
      ASSERT_EQ(::mkfifo(RecordPath().c_str(), 0644), 0);
      break;
    case Place::LinkLoop:
      // A relative target is resolved from the link's own folder, so record.dat points to itself
      // and opening it can never succeed.
      ASSERT_EQ(::symlink("record.dat", RecordPath().c_str()), 0);
      break;
    case Place::DanglingLink:
      // Nothing creates gone.dat, so the name record.dat exists while opening it finds no file.
      ASSERT_EQ(::symlink("gone.dat", RecordPath().c_str()), 0);
      break;
  }
  auto run = Start();
  // A watchdog only: a start-up that waits for a writer would hang the run.
  ::alarm(30);
  // An unhandled SIGALRM ends the whole test process, so the alarm is cancelled right after this
  // call and cannot strike a later test.
  run->flow.OnWindowCreated();
  ::alarm(0);
  EXPECT_EQ(run->view.Caption(Label::HighScore), GetParam().highScore);
  EXPECT_TRUE(run->view.windowInputMethodOff);
  EXPECT_TRUE(run->view.boxes.empty());
}

// A record is three little-endian 32-bit numbers. In the third case 2A 03 00 00 is 0x032A, so 810
// is shown, and FE FF FF FF is -2. The length 12 is passed because the string would otherwise end
// at its first NUL. An empty file counts as a record of zeros, unlike a missing one, which gives
// the default of 500.
INSTANTIATE_TEST_SUITE_P(
    Records, RecordLoadTest,
    ::testing::Values(LoadCase{"NoFileGives500", Place::Nothing, "", u"500 "},
                      LoadCase{"AnEmptyFileGives0", Place::Bytes, "", u"0 "},
                      LoadCase{"ARecordGivesItsHighScore", Place::Bytes,
                               std::string("\x01\0\0\0\xF0\0\0\0\x2A\x03\0\0", 12), u"810 "},
                      LoadCase{"ANegativeHighScoreIsShownAsRead", Place::Bytes,
                               std::string("\x01\0\0\0\0\0\0\0\xFE\xFF\xFF\xFF", 12), u"-2 "},
                      LoadCase{"AFolderNamedRecordDatGives500", Place::Folder, "", u"500 "},
                      LoadCase{"APipeNamedRecordDatGives500WithoutWaiting", Place::Pipe, "",
                               u"500 "},
                      LoadCase{"ALoopOfLinksGives500", Place::LinkLoop, "", u"500 "},
                      LoadCase{"ADanglingLinkGives500", Place::DanglingLink, "", u"500 "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordFlowTest, ARecordThePlayerMayNotReadStopsWindowCreationAfterTheLoad) {
  MakeDataFolder();
  // Twelve bytes make a complete record, so the missing permission is the one thing that can make
  // this load fail.
  std::ofstream(RecordPath(), std::ios::binary) << std::string(12, '\0');
  ASSERT_EQ(::chmod(RecordPath().c_str(), 0), 0);
  // Lets another user pass through the scratch folder. Without it the child might be stopped on
  // the way and never reach the unreadable file itself.
  ASSERT_EQ(::chmod(scratch_.path().c_str(), 0755), 0);
  auto run = Start();
  // True when RecordError leaves OnWindowCreated before the caption is set and before the input
  // method is turned off. Counting the map entry tells a label never set from one set to empty
  // text.
  auto createRefused = [&] {
    try {
      run->flow.OnWindowCreated();
      return false;
    } catch (const RecordError&) {
      return run->view.captions.count(Label::HighScore) == 0 && !run->view.windowInputMethodOff;
    }
  };
  // Root reads anything, so a test run as root starts as nobody in a child.
  if (::geteuid() != 0) {
    EXPECT_TRUE(createRefused());
    return;
  }
  // Giving up root cannot be undone, so it happens in a child and the remaining tests keep their
  // rights.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first, because after setuid the process may no longer change it. The child
    // leaves through _exit, so it runs no destructors and cannot remove the scratch folder the
    // parent still uses.
    const bool dropped = ::setgid(65534) == 0 && ::setuid(65534) == 0;
    ::_exit(dropped && createRefused() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A failed expectation in the child would not reach the parent, so the outcome travels as the
  // exit status. A child ended by a signal fails too.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// --- The resume offer after the start-up search ---

struct OfferCase {
  std::int32_t recQuestionNo;
  bool offered;
};

class ResumeOfferTest : public RecordFlowTest, public ::testing::WithParamInterface<OfferCase> {};

// The answer No is queued in each case, also where no offer is expected. The saved score of 240
// must not show up in the new game, and declining must not rewrite the file.
TEST_P(ResumeOfferTest, DecliningOrNoOfferStartsAtQuestionOneAndLeavesTheFile) {
  SaveFile(GameRecord{GetParam().recQuestionNo, 240, 810});
  const std::string before = FileBytes(RecordPath());
  auto run = Start();
  run->view.confirmAnswers = {Answer::No};
  run->flow.OnWindowCreated();
  run->flow.OnTimerTick();

  // Stops here if the search found nothing, since a missing offer would then prove nothing about
  // the question number.
  ASSERT_TRUE(run->view.IsEnabled(Control::DrawTextButton)) << "the search found no text";
  EXPECT_EQ(run->view.Showed(u"confirm: " + std::u16string(text::kResumeOffer)),
            GetParam().offered);
  EXPECT_EQ(run->view.Caption(Label::QuestionNumber), u"第1問");
  EXPECT_EQ(run->view.Caption(Label::Score), u"0 ");
  EXPECT_EQ(FileBytes(RecordPath()), before);
}

// Covers both edges of the offered range: 1 and 2 below, 10 and 11 above.
INSTANTIATE_TEST_SUITE_P(QuestionNumbers, ResumeOfferTest,
                         ::testing::Values(OfferCase{0, false}, OfferCase{1, false},
                                           OfferCase{2, true}, OfferCase{10, true},
                                           OfferCase{11, false}, OfferCase{-2, false}),
                         [](const auto& info) {
                           // GoogleTest does not accept a minus sign in a test name, so -2 becomes
                           // Minus2IsNotOffered.
                           const auto n = info.param.recQuestionNo;
                           return (n < 0 ? "Minus" + std::to_string(-n) : std::to_string(n)) +
                                  (info.param.offered ? "IsOffered" : "IsNotOffered");
                         });

TEST_F(RecordFlowTest, AcceptingTheOfferGoesOnAtTheSavedQuestionWithTheSavedScore) {
  SaveFile(GameRecord{2, 240, 810});
  const std::string before = FileBytes(RecordPath());
  auto run = Start();
  run->view.confirmAnswers = {Answer::Yes};
  run->flow.OnWindowCreated();
  run->flow.OnTimerTick();

  EXPECT_TRUE(run->view.Showed(u"confirm: " + std::u16string(text::kResumeOffer)));
  EXPECT_EQ(run->view.Caption(Label::QuestionNumber), u"第2問");
  EXPECT_EQ(run->view.Caption(Label::Score), u"240 ");
  EXPECT_EQ(run->flow.State().QuestionNo, 2);
  EXPECT_EQ(run->flow.State().Score, 240);
  // Resuming leaves the record in place: the file is not changed by accepting the offer.
  EXPECT_EQ(FileBytes(RecordPath()), before);
}

// --- Saving at the end of a game ---

struct EndCase {
  const char* name;
  // Empty means that no record file exists when the program starts.
  std::optional<GameRecord> atStart;
  std::int32_t finalScore;
  std::optional<GameRecord> beforeTheReset;  // the file while the last box is shown
  // Its score is the one loaded at the start, not finalScore: starting from {4, 240, 500}, a game
  // that ends with 650 leaves {1, 240, 650}.
  GameRecord atEnd;
  std::u16string nextHighScoreCaption;  // at the next start
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class EndGameSaveTest : public RecordFlowTest, public ::testing::WithParamInterface<EndCase> {};

// Sets the state straight to question 10 instead of playing. A second start then proves that the
// high score really came back from the file.
TEST_P(EndGameSaveTest, TheFileEndsAsOneTheStartUpScoreAndTheHighScore) {
  const EndCase& c = GetParam();
  if (c.atStart) SaveFile(*c.atStart);
  auto run = Start();
  run->flow.OnWindowCreated();
  run->flow.State().QuestionNo = 10;
  run->flow.State().Score = c.finalScore;
  std::optional<GameRecord> beforeTheReset;
  // Reads the file while the restart hint is up, that is, after the save of a new high score and
  // before the save that resets the record.
  run->view.onInform = [&](const std::u16string& box) {
    if (box == text::kRestartHint) beforeTheReset = FileRecord();
  };

  run->flow.EndGame();

  EXPECT_EQ(beforeTheReset, c.beforeTheReset);
  EXPECT_THAT(FileRecord(), Optional(c.atEnd));
  EXPECT_EQ(ErrorBoxes(run->view), 0);

  auto next = Start();
  next->flow.OnWindowCreated();
  EXPECT_EQ(next->view.Caption(Label::HighScore), c.nextHighScoreCaption);
}

// 420 stays below the default of 500, so no file exists until the reset writes {1, 0, 500}. 650
// beats 500 and is saved at once, with question 4 still in the record. 700 against 700 is no new
// high score, so the record is unchanged until the reset.
INSTANTIATE_TEST_SUITE_P(
    Games, EndGameSaveTest,
    ::testing::Values(EndCase{"FirstRunBelowTheDefaultHighScoreCreatesTheFile", std::nullopt, 420,
                              std::nullopt, GameRecord{1, 0, 500}, u"500 "},
                      EndCase{"ANewHighScoreIsSavedTwiceKeepingTheSavedGameUntilTheReset",
                              GameRecord{4, 240, 500}, 650, GameRecord{4, 240, 650},
                              GameRecord{1, 240, 650}, u"650 "},
                      EndCase{"AScoreEqualToTheHighScoreSavesOnlyAtTheEnd", GameRecord{3, 120, 700},
                              700, GameRecord{3, 120, 700}, GameRecord{1, 120, 700}, u"700 "}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Saves that fail ---

class FailedSaveTest : public RecordFlowTest {
 protected:
  // A game that beats the high score of 500 ends: both saves are tried.
  void EndAGameOf650(ProgramRun& run) {
    run.flow.OnWindowCreated();
    run.flow.State().QuestionNo = 10;
    run.flow.State().Score = 650;
    // With one known file and an emptied list, the later comparison of the two lists shows that
    // the reset refilled it. Two empty lists would be equal without that.
    run.flow.State().AllTextFiles = {app_ + "question.txt"};
    run.flow.State().TextFileList.clear();
    run.flow.EndGame();
  }
  // Each failed save reaches the error box, and the game still ends and is
  // reset for the next one.
  void ExpectTheGameEndedPastTwoFailedSaves(ProgramRun& run) {
    // The order of the boxes ties each error to its save: the first follows the new high score,
    // the second comes after the restart hint. The new high score of 650 stays in memory although
    // neither save worked.
    EXPECT_THAT(run.view.boxes, ElementsAre(Info(text::kNewHighScore), IsErrorBox(), Info(u"並！"),
                                            Info(text::kRestartHint), IsErrorBox()));
    const GameState& s = run.flow.State();
    EXPECT_EQ(s.QuestionNo, 1);
    EXPECT_EQ(s.Score, 0);
    EXPECT_EQ(s.HighScore, 650);
    EXPECT_EQ(s.TextFileList, s.AllTextFiles);
    EXPECT_FALSE(run.view.IsEnabled(Control::StartButton));
  }
};

TEST_F(FailedSaveTest, AFolderNamedRecordDatMakesBothEndOfGameSavesFailAndStays) {
  MakeDataFolder();
  ASSERT_EQ(::mkdir(RecordPath().c_str(), 0755), 0);
  auto run = Start();
  EndAGameOf650(*run);
  ExpectTheGameEndedPastTwoFailedSaves(*run);
  // The store must neither remove nor replace a folder that has the record's name.
  EXPECT_TRUE(IsFolder(RecordPath()));
}

TEST_F(FailedSaveTest, AShortWriteAtTheEndOfAGameLeavesThePreviousRecordByteForByte) {
  SaveFile(GameRecord{4, 240, 500});
  const std::string before = FileBytes(RecordPath());
  auto run = Start();
  {
    // Six bytes is half of a 12-byte record, so a write can start but not finish. The block ends
    // the limit before the results are checked.
    FileSizeLimit limit(6);
    ASSERT_TRUE(limit.active());
    EndAGameOf650(*run);
  }
  ExpectTheGameEndedPastTwoFailedSaves(*run);
  EXPECT_EQ(FileBytes(RecordPath()), before);
}

// --- Saving on closing ---

const std::u16string kSaveBox = u"confirm: " + std::u16string(text::kSaveGame) + u" [cancel]";

// Unlike the end of a game, closing saves the current question and score: {5, 380, 700}. The high
// score keeps its loaded value because 380 does not beat it.
TEST_F(RecordFlowTest, ClosingWithYesSavesTheGameAndTheNextStartOffersToGoOnThere) {
  SaveFile(GameRecord{1, 0, 700});
  auto run = Start();
  run->flow.OnWindowCreated();
  run->flow.State().QuestionNo = 5;  // question 4 judged
  run->flow.State().Score = 380;
  run->view.confirmAnswers = {Answer::Yes};
  EXPECT_TRUE(run->flow.OnCloseRequested());
  EXPECT_THAT(FileRecord(), Optional(GameRecord{5, 380, 700}));

  auto next = Start();
  next->view.confirmAnswers = {Answer::Yes};
  next->flow.OnWindowCreated();
  next->flow.OnTimerTick();
  EXPECT_TRUE(next->view.Showed(u"confirm: " + std::u16string(text::kResumeOffer)));
  EXPECT_EQ(next->view.Caption(Label::QuestionNumber), u"第5問");
  EXPECT_EQ(next->view.Caption(Label::Score), u"380 ");
  EXPECT_EQ(next->view.Caption(Label::HighScore), u"700 ");
}

TEST_F(RecordFlowTest, AFailedSaveOnClosingKeepsTheWindowOpenAndThePreviousRecord) {
  SaveFile(GameRecord{1, 0, 700});
  const std::string before = FileBytes(RecordPath());
  auto run = Start();
  run->flow.OnWindowCreated();
  run->flow.State().QuestionNo = 5;
  run->flow.State().Score = 380;
  // The answers are used up in order: Yes for the first attempt to close, whose save fails, and No
  // for the second.
  run->view.confirmAnswers = {Answer::Yes, Answer::No};
  {
    FileSizeLimit limit(6);
    ASSERT_TRUE(limit.active());
    EXPECT_FALSE(run->flow.OnCloseRequested());
  }
  // Checked before the second attempt, which asks again and would add another box.
  EXPECT_THAT(run->view.boxes, ElementsAre(kSaveBox, IsErrorBox()));
  EXPECT_EQ(FileBytes(RecordPath()), before);

  // The player can still close without saving.
  EXPECT_TRUE(run->flow.OnCloseRequested());
  EXPECT_EQ(FileBytes(RecordPath()), before);
}

}  // namespace
}  // namespace pelorin
