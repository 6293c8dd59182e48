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
// - An Announcer says a sentence once, at the moment it is given one, and
//   nothing else: it has no description for the reader to add.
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

// An invisible notification on the game screen: it takes no room, no focus
// and no click, and is hidden until the first sentence.
class Announcer : public QWidget {
  Q_OBJECT
 public:
  explicit Announcer(QWidget* parent);
  // Becomes the notification named by the sentence and shows again, which
  // makes the reader speak it.
  void Say(const QString& sentence);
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
