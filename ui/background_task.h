#pragma once
// Work that runs on a thread of its own while the caller goes on, such as
// warming what the window's first paint will need on another core.

#include <functional>
#include <system_error>
#include <thread>

namespace pelorin::ui {

// Starts work at once on a new thread; Wait(), or the destructor, returns
// once it is done. Where no thread can be started the work is skipped: it
// may only warm what would be done anyway when first needed.
class BackgroundTask {
 public:
  explicit BackgroundTask(std::function<void()> work) {
    try {
      thread_ = std::thread(std::move(work));
    } catch (const std::system_error&) {
    }
  }
  ~BackgroundTask() { Wait(); }
  BackgroundTask(const BackgroundTask&) = delete;
  BackgroundTask& operator=(const BackgroundTask&) = delete;

  void Wait() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};

}  // namespace pelorin::ui
