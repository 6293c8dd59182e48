// SPDX-License-Identifier: MIT
// The program's own collaborators: they name the running executable, and
// the process's environment decides where an installed copy keeps its
// record.

#include "system/system_services.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/game_flow.h"
#include "tests/engine/fake_environment.h"
#include "tests/engine/fake_game_view.h"

namespace pelorin {
namespace {

using testing::FakeGameView;
using testing::ScratchProgramFolder;

// Sets a variable of the process for one test, and puts it back after.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(SystemServices, NameTheRunningExecutable) {
  SystemServices system;
  const GameServices services = system.Services();
  EXPECT_TRUE(std::filesystem::equivalent(services.executablePath, "/proc/self/exe"))
      << services.executablePath;
}

TEST(SystemServices, LetTheProcesssEnvironmentPlaceAnInstalledCopysRecord) {
  ScratchProgramFolder folder;
  folder.Mark();
  const ScopedVariable dataHome("XDG_DATA_HOME", folder.Root() + "/xdg");
  SystemServices system;
  GameServices services = system.Services();
  services.executablePath = folder.Executable();
  FakeGameView view;
  const GameFlow flow(view, services);
  EXPECT_EQ(flow.RecordPath(), folder.Root() + "/xdg/pelorin/data/record.dat");
}

}  // namespace
}  // namespace pelorin
