// SPDX-License-Identifier: MIT
#include "system/trusted_path.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <utility>

#include "engine/diagnostics.h"

namespace pelorin {
namespace {

// One name of the path still to be walked.
struct Step {
  std::string name;
  bool last = false;  // the record's own name: what the walk ends at
  bool own = false;   // held to the record's rule (the record and its folder)
  // Named by a link of the record's rule: what it ends at must be the
  // user's too. via is that link, as the player knows it.
  bool ownLinked = false;
  std::string via;
  bool fromLink = false;  // named by a link's text, not by the path itself
};

std::deque<Step> StepsOf(const std::string& path) {
  std::deque<Step> steps;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string name = path.substr(start, end - start);
    if (!name.empty() && name != ".") {
      steps.emplace_back();
      steps.back().name = std::move(name);
    }
    start = end + 1;
  }
  return steps;
}

// Opens name in the folder dir as it is, a link included, without any effect
// on it (O_PATH): -1 with errno when it cannot.
int OpenAsIs(int dir, const std::string& name) {
  return ::openat(dir, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
}

// The text of the link open (O_PATH) as fd; empty with errno when unreadable.
std::string LinkText(int fd) {
  std::string text(4096, '\0');
  const ssize_t n = ::readlinkat(fd, "", text.data(), text.size());
  if (n < 0) return {};
  if (static_cast<std::size_t>(n) >= text.size()) {
    errno = ENAMETOOLONG;
    return {};
  }
  text.resize(static_cast<std::size_t>(n));
  return text;
}

class Walk {
 public:
  Walk(const std::string& path, MissingFolders missing)
      : steps_(StepsOf(path)), missing_(missing), user_(::geteuid()) {
    if (!steps_.empty()) steps_.back().last = true;
    for (std::size_t i = steps_.size() >= 2 ? steps_.size() - 2 : 0; i < steps_.size(); ++i)
      steps_[i].own = true;
    StartAt(path.empty() || path[0] != '/' ? "." : "/");
  }

  void Run(ResolvedPath& out) {
    while (!steps_.empty()) {
      Step step = std::move(steps_.front());
      steps_.pop_front();
      if (step.name == "..") {
        Enter(step, ::openat(here_.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        continue;
      }
      Descriptor next(Open(step));
      if (next.get() < 0) return Missing(step, out);
      struct stat info {};
      if (::fstat(next.get(), &info) != 0) Fail(errno, step);
      if (S_ISLNK(info.st_mode)) {
        Follow(step, info, next.get());
      } else if (step.ownLinked && info.st_uid != user_) {
        throw PathFailure(0, PathRefusal::LinkToAnotherUsers, step.via, !step.last);
      } else if (step.last) {
        return End(step, info, out);
      } else if (!S_ISDIR(info.st_mode)) {
        Fail(ENOTDIR, step);
      } else {
        Enter(step, next.Release());
      }
    }
    throw PathFailure(EISDIR, PathRefusal::None, walked_, true);
  }

 private:
  void StartAt(const char* folder) {
    here_.reset(::open(folder, O_PATH | O_DIRECTORY | O_CLOEXEC));
    walked_ = folder[0] == '/' ? "/" : "";
    if (here_.get() < 0) throw PathFailure(errno, PathRefusal::None, folder, true);
  }

  [[noreturn]] void Fail(int error, const Step& step) const {
    throw PathFailure(error, PathRefusal::None, walked_ + step.name, !step.last);
  }

  void Enter(const Step& step, int folder) {
    if (folder < 0) Fail(errno, step);
    here_.reset(folder);
    walked_ += step.name + "/";
  }

  // The walk ends at the step's name in the folder it has come to.
  void End(const Step& step, const struct stat& info, ResolvedPath& out) {
    out.folder.reset(here_.Release());
    out.name = step.name;
    out.exists = true;
    out.info = info;
  }

  // Opens the step's name as it is; a folder the path itself names is made
  // when it is missing and the walk may make it.
  int Open(const Step& step) {
    const int fd = OpenAsIs(here_.get(), step.name);
    if (fd >= 0 || errno != ENOENT || step.last || step.fromLink ||
        missing_ != MissingFolders::Create)
      return fd;
    if (::mkdirat(here_.get(), step.name.c_str(), 0777) == 0) {
      struct stat parent {};
      if (::fstat(here_.get(), &parent) == 0)
        TakeOwnerAt(here_.get(), step.name, parent, walked_ + step.name);
    } else if (errno != EEXIST) {
      return -1;
    }
    return OpenAsIs(here_.get(), step.name);
  }

  // Nothing has the step's name: the end of the walk for the record (a file
  // to be created), a failure for a folder.
  void Missing(const Step& step, ResolvedPath& out) {
    if (errno != ENOENT || !step.last) Fail(errno, step);
    struct stat folder {};
    if (step.ownLinked && (::fstat(here_.get(), &folder) != 0 || folder.st_uid != user_))
      throw PathFailure(0, PathRefusal::LinkIntoOthersFolder, step.via, false);
    End(step, folder, out);
    out.exists = false;
  }

  // A link: trusted as far as whoever made it may be (as the kernel's
  // protected symlinks trust one), or refused before anything is written.
  void Follow(const Step& step, const struct stat& link, int fd) {
    const bool trusted = step.own ? link.st_uid == user_ : link.st_uid == user_ || link.st_uid == 0;
    if (!trusted)
      throw PathFailure(0, PathRefusal::LinkOfAnotherUser, walked_ + step.name, !step.last);
    if (++links_ > kMaxLinks) Fail(ELOOP, step);
    const std::string text = LinkText(fd);
    if (text.empty()) Fail(errno == 0 ? ENOENT : errno, step);
    std::deque<Step> target = StepsOf(text);
    // A link to "/" names no step of its own: the walk ends in the root.
    if (target.empty()) target.emplace_back().name = ".";
    for (Step& s : target) s.fromLink = true;
    Step& end = target.back();
    end.last = step.last;
    end.own = step.own;
    end.ownLinked = step.own;
    end.via = step.ownLinked ? step.via : walked_ + step.name;
    steps_.insert(steps_.begin(), target.begin(), target.end());
    if (text[0] == '/') StartAt("/");
  }

  std::deque<Step> steps_;
  MissingFolders missing_;
  uid_t user_;
  Descriptor here_;
  std::string walked_;  // the folder here_ is, as the walk met it, ending in '/'
  int links_ = 0;
};

}  // namespace

PathFailure::PathFailure(int error, PathRefusal refusal, std::string where, bool folder)
    : std::runtime_error(where + (error != 0 ? std::string(": ") + std::strerror(error)
                                             : std::string(": refused link"))),
      error(error),
      refusal(refusal),
      where(std::move(where)),
      folder(folder) {}

void TakeOwnerAt(int dir, const std::string& name, const struct stat& from,
                 const std::string& what) {
  const int flags = name.empty() ? AT_EMPTY_PATH : AT_SYMLINK_NOFOLLOW;
  if (::fchownat(dir, name.c_str(), from.st_uid, from.st_gid, flags) == 0) return;
  const int error = errno;
  // A player may give a file any group they belong to: a shared,
  // group-writable record stays the group's.
  if (error == EPERM &&
      ::fchownat(dir, name.c_str(), static_cast<uid_t>(-1), from.st_gid, flags) == 0) {
    NotePassedOver("cannot give " + what + " its owner, kept its group: " + std::strerror(error));
    return;
  }
  NotePassedOver("cannot give " + what + " its owner: " + std::strerror(error));
}

void ResolveRecordPath(const std::string& path, MissingFolders missing, ResolvedPath& out) {
  Walk(path, missing).Run(out);
}

}  // namespace pelorin
