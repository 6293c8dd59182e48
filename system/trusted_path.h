// SPDX-License-Identifier: MIT
#pragma once
// The record's path resolved one name at a time, each name looked up in the
// folder the previous one opened (held open, O_PATH), never by the kernel in
// one go: whoever runs the game (root too), a link is followed only when a
// user the game can trust made it.
//
// - A link anywhere on the way is followed only when it belongs to the user
//   the process runs as (its effective user) or to root; a link of anyone
//   else is refused. System links such as /home -> /var/home are root's and
//   keep working for every player.
// - The last two names (the record's folder and the record) are held to
//   more: a link there is followed only when it and what it leads to are the
//   running user's own (for a missing end, the folder it would be made in).
// - At most kMaxLinks links are followed in all (ELOOP beyond).
// - "." and ".." are taken as the folders they name where the walk is, as
//   the kernel takes them.
//
// Folders missing on the way are created (mkdir -p) only where the path
// itself names them, never at the end of a link; each created folder takes
// the owner and group of the folder it is made in.

#include <sys/stat.h>

#include <stdexcept>
#include <string>

#include "system/descriptor.h"

namespace pelorin {

// As many links as the kernel itself follows before it gives up.
inline constexpr int kMaxLinks = 40;

enum class PathRefusal {
  None,                  // a failure of the system: error says which
  LinkOfAnotherUser,     // a link on the way that the walk may not trust
  LinkToAnotherUsers,    // the record's or its folder's link leads to another user's
  LinkIntoOthersFolder,  // the record's link leads to a missing file in another user's folder
};

// Why a path cannot be resolved. where is the path as far as the walk came
// (the link itself, for a refused link), and folder whether that names a
// folder (else a file).
struct PathFailure : std::runtime_error {
  PathFailure(int error, PathRefusal refusal, std::string where, bool folder);
  int error;  // errno, 0 for a refusal
  PathRefusal refusal;
  std::string where;
  bool folder;
};

// Where a path ends: the folder of its last name, held open (O_PATH), and
// that name there, which is no link. exists says whether anything has the
// name; info is then what lstat says of it.
struct ResolvedPath {
  Descriptor folder;
  std::string name;
  bool exists = false;
  struct stat info {};
};

enum class MissingFolders { Fail, Create };

// Gives what a save created (name in the folder open as dir, or dir itself
// when name is empty) the owner and group in from, so that a run with sudo
// leaves nothing its player cannot replace. Where the process may not give
// it away (a player), it keeps the group alone when it may, else the
// default; either way the save goes on, with a line on standard error.
void TakeOwnerAt(int dir, const std::string& name, const struct stat& from,
                 const std::string& what);

// Resolves the record's path (its last name a file's, the one before a
// folder's) as above, into out. Throws PathFailure.
void ResolveRecordPath(const std::string& path, MissingFolders missing, ResolvedPath& out);

}  // namespace pelorin
