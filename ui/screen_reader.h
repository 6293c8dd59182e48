// SPDX-License-Identifier: MIT
#pragma once
// What a screen reader is told beyond what Qt's widgets tell it by
// themselves. Qt 6.4 passes name and description changes to AT-SPI without
// the new text, so a reader such as Orca 43 cannot speak them, and it drops
// alerts; what it does speak is an object with the notification role that
// starts showing, and the description of an object that takes the focus.
//
// - Menu commands are named by their captions without the access-key markup:
//   "ヘルプ" for "ヘルプ(&H)"; the key itself stays their accelerator.
// - A ScreenLabel is offered to the reader only while it shows some text.
// - A StatusLine is a status bar that takes the focus.
// - An Announcer says each sentence once, at the moment it is given, as a
//   notification of its own that keeps that one sentence as its name: a
//   reader looks a name up only when it comes to speak an event, and a
//   notification renamed meanwhile would have it say the later sentence
//   twice and the earlier one never. A notification has no description for
//   the reader to add.
// - The verdict marks are said as words: Orca's Japanese voice passes ○ on
//   by its English name ("white circle") and △ and × as bare symbols.

#include <QLabel>
#include <QString>
#include <QWidget>

namespace pelorin::ui {

// Installs the accessibility factory behind the three points above. Call
// after the application object exists; further calls do nothing.
void InstallScreenReaderSupport();

// A caption without its access-key markup: "(&H)" (also in full-width
// parentheses) goes as a whole, a single "&" goes, and "&&" is one "&".
QString WithoutAccessKey(const QString& caption);

// The text with each verdict mark as the word for it: ○ まる, △ さんかく,
// × ばつ; everything else as it is.
QString SpokenVerdict(const QString& text);
// What the verdict mark means: ○ ぴったり, △ おしい, × はずれ; empty for
// anything else.
QString VerdictMeaning(const QString& mark);

// A label of the game screen. While it shows no text (blank or spaces only)
// a reader finds it neither visible nor showing, though it keeps its name.
class ScreenLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
  // Sets the text and tells the reader when the label starts or stops
  // showing something.
  void SetShownText(const QString& text);
  bool ShowsText() const { return !text().trimmed().isEmpty(); }
};

// One sentence for a screen reader: an invisible notification named by it.
class Notification : public QWidget {
  Q_OBJECT
 public:
  Notification(const QString& sentence, QWidget* parent);
};

// Where the game screen's sentences for a screen reader appear: it takes no
// room, no focus and no click, and draws nothing.
class Announcer : public QWidget {
  Q_OBJECT
 public:
  explicit Announcer(QWidget* parent);
  // Shows a new notification named by the sentence, which makes the reader
  // speak it, and hides the one before. The last few stay, so that a reader
  // still behind finds each by its own sentence.
  void Say(const QString& sentence);
  // How many sentences were said, and the notification of the last one
  // (none before the first).
  int Said() const { return said_; }
  Notification* Last() const;

 private:
  int said_ = 0;
};

// One line that a listener reaches with Tab: a status bar for the reader,
// named by the line. It takes no room and draws nothing, so the screen does
// not change; a reader on it hears each new line as it comes.
class StatusLine : public QWidget {
  Q_OBJECT
 public:
  explicit StatusLine(QWidget* parent);
  void SetLine(const QString& line);
};

}  // namespace pelorin::ui
