// SPDX-License-Identifier: MIT
#pragma once
// Where a copy of the game keeps its record, decided once at start-up.
//
// A copy is installed when its program folder holds the install mark: a
// regular file named kInstallMarkName, put there by the install step. The
// package manager owns an installed program folder, so each player keeps
// their own record at
//   $XDG_DATA_HOME/pelorin/data/record.dat
// where an XDG_DATA_HOME that is unset, empty or not absolute stands for
// <home>/.local/share. The player's home is $HOME when it is absolute, and
// otherwise the home folder the password database gives the account. An
// installed copy with neither an absolute XDG_DATA_HOME nor a home has no
// place for a record: its record path is empty. Nothing is ever placed in
// the program folder of an installed copy, whoever plays.
//
// Any other copy (the build folder, a copy unpacked anywhere) keeps the
// record beside the executable, at AppDir + "data/record.dat".

#include <optional>
#include <string>

namespace pelorin {

// The name of the install mark inside the program folder.
inline constexpr char kInstallMarkName[] = "installed.mark";

// The process's surroundings, behind a seam so tests can set them
// (system/process_environment.h gives the running process's own).
class Environment {
 public:
  virtual ~Environment() = default;
  // The value of the environment variable name; nothing when it is unset.
  virtual std::optional<std::string> Variable(const std::string& name) const = 0;
  // The home folder the password database names for the running account;
  // empty when it names none.
  virtual std::string AccountHome() const = 0;
  // Whether path names a regular file, links followed.
  virtual bool IsRegularFile(const std::string& path) const = 0;
};

// Surroundings with nothing in them: no variable set, no account home, no
// file.
class EmptyEnvironment final : public Environment {
 public:
  std::optional<std::string> Variable(const std::string&) const override { return std::nullopt; }
  std::string AccountHome() const override { return {}; }
  bool IsRegularFile(const std::string&) const override { return false; }
  // One for the whole program.
  static const EmptyEnvironment& Instance();
};

struct RecordLocation {
  bool installed = false;  // the program folder carries the install mark
  std::string recordPath;  // empty: an installed copy with no place for it
  // The player's home, ending in "/", for an installed copy; empty for any
  // other copy, or when no home is known.
  std::string home;
};

// The player's home folder ending in "/", or empty when none is known.
std::string HomeFolder(const Environment& environment);

// Whether the program folder appDir (ending in "/") carries the install mark.
bool IsInstalledCopy(const std::string& appDir, const Environment& environment);

// Where the copy in appDir (ending in "/") keeps its record.
RecordLocation LocateRecord(const std::string& appDir, const Environment& environment);

}  // namespace pelorin
