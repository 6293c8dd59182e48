// SPDX-License-Identifier: MIT
#pragma once
// A DocumentOpener that opens nothing, for widget tests that never open a
// document.

#include "ui/document_opener.h"

namespace pelorin::testing {

class NullOpener : public ui::DocumentOpener {
 public:
  void OpenFile(const QByteArray&) override {}
  void OpenAddress(const QString&) override {}
};

}  // namespace pelorin::testing
