// SPDX-License-Identifier: MIT
// The running process's own surroundings: its variables, its account's
// home, and what its paths name on the real disk.

#include "system/process_environment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "tests/engine/scratch_folder.h"

namespace pelorin {
namespace {

using ::testing::Optional;
using testing::ScratchFolder;

// Runs the environment object against real process state, with no fakes between: a variable
// changed through setenv and unsetenv, and files, folders, links and a pipe made on disk. The
// first test asks for the same variable after each change, so the answer has to follow the current
// state. The parameterised test runs one body over a table of cases. Each case puts something, or
// nothing, at the same path name in a scratch folder and states whether that counts as a regular
// file.
TEST(ProcessEnvironment, ReadsTheProcesssVariablesAndAccount) {
  ::setenv("PELORIN_TEST_VARIABLE", "", 1);
  // A variable set to the empty string is still set: the result holds an empty string, not the
  // nullopt expected after unsetenv.
  EXPECT_THAT(ProcessEnvironment::Instance().Variable("PELORIN_TEST_VARIABLE"),
              Optional(std::string()));
  ::setenv("PELORIN_TEST_VARIABLE", "a value", 1);
  EXPECT_THAT(ProcessEnvironment::Instance().Variable("PELORIN_TEST_VARIABLE"),
              Optional(std::string("a value")));
  ::unsetenv("PELORIN_TEST_VARIABLE");
  EXPECT_EQ(ProcessEnvironment::Instance().Variable("PELORIN_TEST_VARIABLE"), std::nullopt);
  // Every account the tests run under has a home in the password database.
  EXPECT_EQ(ProcessEnvironment::Instance().AccountHome().substr(0, 1), "/");
}

struct FileCase {
  const char* name;
  // Puts something at path.
  std::function<void(const std::string& folder, const std::string& path)> make;
  bool regular;
};
// GoogleTest finds this by argument-dependent lookup and prints a failing case by its name.
// Without it the struct would be shown as raw bytes.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

void MakeFile(const std::string& path) { std::ofstream(path) << "installed\n"; }

class IsRegularFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(IsRegularFileTest, TellsARegularFileLinksFollowedFromAnythingElse) {
  ScratchFolder scratch("pelorin-environment");
  const std::string folder = scratch.path() + "/";
  const std::string path = folder + "installed.mark";
  GetParam().make(folder, path);
  EXPECT_EQ(ProcessEnvironment::Instance().IsRegularFile(path), GetParam().regular);
}

INSTANTIATE_TEST_SUITE_P(
    Names, IsRegularFileTest,
    ::testing::Values(
        FileCase{"ARegularFile",
                 [](const std::string&, const std::string& path) { MakeFile(path); }, true},
        FileCase{"AnEmptyRegularFile",
                 [](const std::string&, const std::string& path) { std::ofstream{path}; }, true},
        FileCase{"ALinkToARegularFile",
                 [](const std::string& folder, const std::string& path) {
                   MakeFile(folder + "target");
                   // The link's text is relative, so it is resolved from the folder that holds the
                   // link, where target was just made, and not from the working directory.
                   ASSERT_EQ(::symlink("target", path.c_str()), 0);
                 },
                 true},
        FileCase{"Nothing", [](const std::string&, const std::string&) {}, false},
        FileCase{"AFolder",
                 [](const std::string&, const std::string& path) {
                   ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
                 },
                 false},
        FileCase{"ALinkToAFolder",
                 [](const std::string& folder, const std::string& path) {
                   ASSERT_EQ(::mkdir((folder + "target").c_str(), 0755), 0);
                   ASSERT_EQ(::symlink("target", path.c_str()), 0);
                 },
                 false},
        FileCase{"ADanglingLink",
                 [](const std::string&, const std::string& path) {
                   // Nothing named missing is made, so following the link finds no file, although
                   // the link itself exists.
                   ASSERT_EQ(::symlink("missing", path.c_str()), 0);
                 },
                 false},
        FileCase{"APipe",
                 [](const std::string&, const std::string& path) {
                   // No writer ever opens this pipe, so a check that opened the path for reading
                   // in the usual blocking way would hang here.
                   ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
                 },
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelorin
