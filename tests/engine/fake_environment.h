// SPDX-License-Identifier: MIT
#pragma once
// Test doubles for the player's surroundings: an Environment whose
// variables and account are set by the test and whose files are the real
// disk's, and a scratch program folder on the real disk that may carry the
// install mark.

#include <sys/stat.h>

#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "engine/record_location.h"
#include "tests/engine/scratch_folder.h"

namespace pelorin::testing {

// Variables set in `variables` exist (possibly empty); all others are unset.
class FakeEnvironment : public Environment {
 public:
  std::map<std::string, std::string> variables;
  std::string accountHome;

  std::optional<std::string> Variable(const std::string& name) const override {
    const auto it = variables.find(name);
    if (it == variables.end()) return std::nullopt;
    return it->second;
  }
  std::string AccountHome() const override { return accountHome; }
  bool IsRegularFile(const std::string& path) const override {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
  }
};

// A fresh folder under /tmp holding a program folder "app/", removed with
// everything below it at the end of the test.
class ScratchProgramFolder {
 public:
  ScratchProgramFolder() : app_(root_.path() + "/app/") { ::mkdir(app_.c_str(), 0755); }

  // Marks the program folder as installed, as the install step does.
  void Mark() const { std::ofstream(app_ + kInstallMarkName) << "installed\n"; }

  const std::string& Root() const { return root_.path(); }  // no final "/"
  const std::string& App() const { return app_; }           // ends in "/"
  std::string Executable() const { return app_ + "pelorin"; }

 private:
  ScratchFolder root_{"pelorin-install", "/tmp/"};
  std::string app_;
};

}  // namespace pelorin::testing
