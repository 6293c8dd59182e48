// SPDX-License-Identifier: MIT
#pragma once
// The one scratch folder of the tests: a fresh folder made for one test and
// removed with everything in it when the helper goes out of scope.
//
//   ScratchFolder scratch("pelorin-record");             // under the tests' temporary folder
//   ScratchFolder tree("pelorin-search", "/dev/shm/");  // or under a parent of the test's own
//   scratch.path();  // e.g. /tmp/pelorin-record-Ab12Cd, without a final "/"
//
// A folder that cannot be made throws std::system_error. The removal takes no
// shell, so no name in the tree is ever read as a command, and whatever
// cannot be removed stays behind rather than failing a test that passed; a
// test that locks a folder unlocks it before the helper goes.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

namespace pelorin::testing {

class ScratchFolder {
 public:
  // parent ends in "/".
  explicit ScratchFolder(const std::string& prefix,
                         const std::string& parent = ::testing::TempDir()) {
    std::string pattern = parent + prefix + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
      throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace pelorin::testing
