// SPDX-License-Identifier: MIT
#pragma once
// The game's modal boxes. Each returns when the player has closed it.

#include <QString>

#include "engine/game_view.h"

class QWidget;

namespace pelorin::ui {

// Turns the game's "\r" line starts into line breaks.
QString BoxText(const std::u16string& text);

// Caption "Pelorin", no icon, one "OK" that Enter and Escape press.
void InformationBox(QWidget* parent, const QString& text);

// Caption "確認", a question mark, "はい(&Y)" (the default), "いいえ(&N)" and,
// with withCancel, "キャンセル". Escape answers Cancel where there is one,
// otherwise No; the title-bar close button answers Cancel.
Answer ConfirmationBox(QWidget* parent, const QString& text, bool withCancel);

// Caption "Pelorin", an error icon, one "OK".
void ErrorBox(QWidget* parent, const QString& text);

}  // namespace pelorin::ui
