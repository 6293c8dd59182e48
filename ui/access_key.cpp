// SPDX-License-Identifier: MIT
#include "ui/access_key.h"

namespace pelorin::ui {

// Drops the markup in one pass, noting marked positions, from which the access key is looked up.
AccessKeyMarkup ReadAccessKeyMarkup(const QString& caption) {
  AccessKeyMarkup markup;
  markup.shown.reserve(caption.size());
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] != u'&') {
      markup.shown += caption[i];
      continue;
    }
    if (i + 1 == caption.size()) break;
    ++i;
    // Recorded before the append, so the size is the character's own index: "A&&B&C" gives "A&BC"
    // and 3.
    if (caption[i] != u'&') markup.marked.append(markup.shown.size());
    markup.shown += caption[i];
  }
  return markup;
}

QChar AccessKeyOf(const QString& caption) {
  const AccessKeyMarkup markup = ReadAccessKeyMarkup(caption);
  return markup.marked.isEmpty() ? QChar() : markup.shown[markup.marked.first()];
}

}  // namespace pelorin::ui
