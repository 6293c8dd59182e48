// SPDX-License-Identifier: MIT
#pragma once
// Counts the opens of one file or folder (a link to it followed) through
// inotify, for tests that show something is never opened.
//
//   OpenWatch watch(path);
//   ASSERT_TRUE(watch.watching());
//   ... ;
//   EXPECT_EQ(watch.Opens(), 0);

#include <sys/inotify.h>
#include <unistd.h>

#include <string>

namespace pelorin::testing {

class OpenWatch {
 public:
  explicit OpenWatch(const std::string& path) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    watching_ = fd_ >= 0 && ::inotify_add_watch(fd_, path.c_str(), IN_OPEN) >= 0;
  }
  ~OpenWatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;

  bool watching() const { return watching_; }

  // The opens since the last call (since the watch began, at first).
  int Opens() {
    int opens = 0;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;)
      for (char* p = buffer; p < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(p);
        if (event->mask & IN_OPEN) ++opens;
        p += sizeof(inotify_event) + event->len;
      }
    return opens;
  }

 private:
  int fd_;
  bool watching_ = false;
};

}  // namespace pelorin::testing
