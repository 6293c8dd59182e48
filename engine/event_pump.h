// SPDX-License-Identifier: MIT
#pragma once
// Keeps the window alive from inside a long operation.

namespace pelorin {

// Handles the window's pending events from inside a long operation, so the
// window stays painted and movable. After each call, CloseAllowed() tells
// whether a request to close the window was granted meanwhile.
class EventPump {
 public:
  virtual ~EventPump() = default;
  virtual void ProcessPendingEvents() = 0;
  virtual bool CloseAllowed() const = 0;
};

}  // namespace pelorin
