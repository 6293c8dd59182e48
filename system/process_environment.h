// SPDX-License-Identifier: MIT
#pragma once
// The running process's own surroundings, behind the Environment seam
// (engine/record_location.h).

#include <optional>
#include <string>

#include "engine/record_location.h"

namespace pelorin {

class ProcessEnvironment final : public Environment {
 public:
  std::optional<std::string> Variable(const std::string& name) const override;
  std::string AccountHome() const override;
  bool IsRegularFile(const std::string& path) const override;
  // One for the whole program.
  static const ProcessEnvironment& Instance();
};

}  // namespace pelorin
