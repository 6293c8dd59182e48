// SPDX-License-Identifier: MIT
#pragma once
// The access-key markup of captions, read as Qt reads it for labels, buttons
// and menus: "&&" stands for one "&", a "&" before any other character marks
// that character as an access key and is not shown, and a "&" that ends the
// caption stands for nothing.

#include <QList>
#include <QString>

namespace pelorin::ui {

struct AccessKeyMarkup {
  QString shown;            // the caption as it is shown, markup gone
  QList<qsizetype> marked;  // where each marked character stands in shown, in order
};

AccessKeyMarkup ReadAccessKeyMarkup(const QString& caption);

// The caption's access key: its first marked character; null when none.
QChar AccessKeyOf(const QString& caption);

}  // namespace pelorin::ui
