#pragma once
// Test doubles for the player's surroundings: an Environment whose
// variables and account are set by the test and whose files are the real
// disk's, and a scratch program folder on the real disk that may carry the
// install mark.

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/record_location.h"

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
  ScratchProgramFolder() {
    char name[] = "/tmp/pelorin-install-XXXXXX";
    if (::mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = name;
    app_ = root_ + "/app/";
    ::mkdir(app_.c_str(), 0755);
  }
  ~ScratchProgramFolder() { std::system(("rm -rf '" + root_ + "'").c_str()); }
  ScratchProgramFolder(const ScratchProgramFolder&) = delete;
  ScratchProgramFolder& operator=(const ScratchProgramFolder&) = delete;

  // Marks the program folder as installed, as the install step does.
  void Mark() const { std::ofstream(app_ + kInstallMarkName) << "installed\n"; }

  const std::string& Root() const { return root_; }  // no final "/"
  const std::string& App() const { return app_; }    // ends in "/"
  std::string Executable() const { return app_ + "pelorin"; }

 private:
  std::string root_;
  std::string app_;
};

}  // namespace pelorin::testing
