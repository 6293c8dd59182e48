// SPDX-License-Identifier: MIT
#include "ui/rich_text_view.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include "engine/rtf_reader.h"
#include "engine/text_codec.h"
#include "engine/text_helpers.h"
#include "ui/bold_text.h"
#include "ui/document_marks.h"
#include "ui/fonts.h"
#include "ui/last_mark_scroll.h"
#include "ui/qt_formats.h"
#include "ui/rtf_document.h"

namespace pelorin::ui {

namespace {

// Calls back on every focus change of the watched widget, and on every key
// pressed in it before the widget acts on the key. Keeps input methods out:
// a read-only QTextEdit that can be selected with the mouse still inserts
// what an input method commits.
class FocusWatcher final : public QObject {
 public:
  FocusWatcher(std::function<void()> changed, std::function<void(int)> keyPressed)
      : changed_(std::move(changed)), keyPressed_(std::move(keyPressed)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) changed_();
    if (event->type() == QEvent::KeyPress) keyPressed_(static_cast<QKeyEvent*>(event)->key());
    if (event->type() == QEvent::InputMethod) return true;
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> changed_;
  std::function<void(int)> keyPressed_;
};

// The keys that move the caret of a read-only document.
bool IsCaretKey(int key) {
  switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      return true;
    default:
      return false;
  }
}

// A bold format in a face without bold draws its text as outlines with a
// pen of its colour (see bold_text.h); any other format draws as Qt does.
void FitBoldOutline(QTextCharFormat& format) {
  const QPen outline = BoldOutline(format.font(), format.foreground().color());
  if (outline.style() == Qt::NoPen)
    format.clearProperty(QTextFormat::TextOutline);
  else
    format.setTextOutline(outline);
}

// Lines split at CR LF, lone CR and lone LF; each line followed by one '\n'
// (a break at the very end adds no empty line).
QString JoinLines(const std::u16string& text) {
  QString out;
  out.reserve(static_cast<qsizetype>(text.size()) + 1);
  ForEachLine(std::u16string_view(text), [&](std::u16string_view line) {
    out.append(QStringView(line.data(), static_cast<qsizetype>(line.size()))).append(QChar(u'\n'));
  });
  return out;
}

// The longest stretch of the text with no line-breaking opportunity.
qsizetype LongestUnbreakableRun(const QString& text) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
  qsizetype longest = 0;
  qsizetype previous = 0;
  for (qsizetype at = finder.toNextBoundary(); at != -1; at = finder.toNextBoundary()) {
    longest = std::max(longest, at - previous);
    previous = at;
  }
  return std::max(longest, text.size() - previous);
}

}  // namespace

QtRichTextView::QtRichTextView(QTextEdit* edit, FileReader& files)
    : edit_(edit),
      files_(files),
      cursor_(edit->document()),
      lines_(std::make_unique<QTextDocument>()) {
  edit_->setReadOnly(true);
  // The player reads the text with a caret of the keyboard (which a screen
  // reader follows) but cannot change it. The caret is drawn only once the
  // player has moved it with a key: until then the view looks as a view
  // without one.
  edit_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  edit_->setCursorWidth(0);
  edit_->setUndoRedoEnabled(false);
  edit_->setLineWrapMode(QTextEdit::WidgetWidth);
  edit_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  focusWatcher_ = std::make_unique<FocusWatcher>(
      [this] {
        TakePlayersCaret();
        ShowCursor(cursor_, true);
      },
      [this](int key) {
        if (IsCaretKey(key)) edit_->setCursorWidth(1);
      });
  edit_->installEventFilter(focusWatcher_.get());
}

QtRichTextView::~QtRichTextView() = default;

int QtRichTextView::Length() const { return edit_->document()->characterCount() - 1; }

int QtRichTextView::Clamp(int p) const { return std::clamp(p, 0, Length()); }

int QtRichTextView::SelectionStart() const { return cursor_.selectionStart(); }

int QtRichTextView::SelectionEnd() const { return cursor_.selectionEnd(); }

QTextCursor QtRichTextView::Selection(int from, int to) const {
  QTextCursor c(edit_->document());
  c.setPosition(Clamp(from));
  c.setPosition(Clamp(to), QTextCursor::KeepAnchor);
  return c;
}

std::u16string QtRichTextView::ReadText() const {
  // The document's own characters: a paragraph separator is the one unit of
  // a line break; everything else (U+00A0, U+2028) stays as it is.
  QString raw = edit_->document()->toRawText();
  raw.replace(QChar::ParagraphSeparator, QChar(u'\n'));
  return raw.toStdU16String();
}

// On the empty selection these set the cursor's pending format, which Qt
// drops as soon as the cursor moves.
void QtRichTextView::SetSelectionColor(Rgb color) {
  QTextCharFormat f;
  f.setForeground(ToQColor(color));
  cursor_.mergeCharFormat(f);
}

void QtRichTextView::SetSelectionSize(int points) {
  QTextCharFormat f;
  SetPointSize(f, points);
  cursor_.mergeCharFormat(f);
}

void QtRichTextView::MarkOccurrences(const Marking& marking) {
  if (marking.marks.empty()) return;
  // The first selection comes into sight while the text is as it stood.
  const int first = marking.marks.front().position;
  ShowCursor(Selection(first, first + marking.length), false);
  const int scrolledToFirst = edit_->verticalScrollBar()->value();
  if (const std::optional<WrittenMark> last = WriteMarks(*edit_->document(), marking))
    ScrollToLastMark(*edit_, scrolledToFirst, *last, *lines_);
  cursor_.setPosition(0);
  ShowCursor(cursor_, true);
}

QTextCharFormat& QtRichTextView::Base() {
  // Made from the edit's font at the first text, not with the view: finding
  // how a bold face draws loads the font, which the window's first paint
  // does not need.
  if (!baseReady_) {
    const QFont font = edit_->font();
    base_.setFontFamilies(QStringList{GameFace()});
    base_.setProperty(QTextFormat::FontPixelSize, PixelSizeOf(font));
    base_.setForeground(edit_->palette().color(QPalette::Text));
    SetFontStyle(base_, {font.bold(), font.italic(), font.underline(), font.strikeOut()});
    FitBoldOutline(base_);
    baseReady_ = true;
  }
  return base_;
}

void QtRichTextView::ReplaceContent(const QString& content, bool caretAtEnd,
                                    const std::function<void(QTextCursor&)>& insert) {
  const QTextOption::WrapMode wrap = LongestUnbreakableRun(content) > kLongestWordWrappedRun
                                         ? QTextOption::WrapAnywhere
                                         : QTextOption::WrapAtWordBoundaryOrAnywhere;
  QTextDocument* doc = edit_->document();
  // The whole text goes: its old lines need no walking.
  ForgetLaidOutLines(*doc, 0, Length());
  QTextCursor c(doc);
  c.beginEditBlock();
  c.select(QTextCursor::Document);
  c.removeSelectedText();
  c.setBlockFormat(QTextBlockFormat());
  c.setBlockCharFormat(Base());
  // Changing the wrap mode lays out the document again: do it while the
  // document is empty.
  if (edit_->wordWrapMode() != wrap) edit_->setWordWrapMode(wrap);
  if (insert) {
    insert(c);
  } else {
    c.insertText(content, Base());
  }
  c.endEditBlock();
  cursor_.setPosition(caretAtEnd ? Length() : 0);
  ShowCursor(cursor_, true);
  edit_->verticalScrollBar()->setValue(0);
}

void QtRichTextView::SetText(const std::u16string& text) { ReplaceContent(JoinLines(text), true); }

void QtRichTextView::SetBaseSize(int points) {
  QTextCharFormat& base = Base();
  SetPointSize(base, points);
  FitBoldOutline(base);
}
void QtRichTextView::SetBaseColor(Rgb color) {
  QTextCharFormat& base = Base();
  base.setForeground(ToQColor(color));
  FitBoldOutline(base);
}
void QtRichTextView::SetBaseStyle(FontStyle style) {
  QTextCharFormat& base = Base();
  SetFontStyle(base, style);
  FitBoldOutline(base);
}

void QtRichTextView::LoadFile(const std::string& path) {
  std::string bytes;
  try {
    bytes = files_.ReadWholeFile(path);
  } catch (const FileReadError& e) {
    throw ViewLoadError(e.what());
  }
  // A rich-text file shows with its own formats, and only its visible text
  // is part of the view's text; anything else is plain text.
  if (IsRtf(bytes)) {
    const RtfDocument rtf = ReadRtf(bytes);
    ReplaceContent(QString::fromStdU16String(RtfVisibleText(rtf)), false,
                   [&](QTextCursor& c) { InsertRtf(c, rtf, Base()); });
    return;
  }
  ReplaceContent(JoinLines(DecodeText(JoinedText(bytes))), false);
}

void QtRichTextView::AppendLine(const std::u16string& line) {
  QTextDocument* doc = edit_->document();
  const int end = Length();
  QTextCursor at(doc);
  at.movePosition(QTextCursor::End);
  // With the caret at the end, the line takes its pending format.
  QTextCharFormat format = (!cursor_.hasSelection() && cursor_.position() == end)
                               ? cursor_.charFormat()
                               : at.charFormat();
  FitBoldOutline(format);
  QString text;
  if (end > 0 && doc->characterAt(end - 1) != QChar::ParagraphSeparator) text += QChar(u'\n');
  text += QString::fromStdU16String(line);
  text += QChar(u'\n');
  at.insertText(text, format);
  ShowCursor(cursor_, true);
}

void QtRichTextView::TakePlayersCaret() {
  const QTextCursor now = edit_->textCursor();
  if (now.position() == shownPosition_ && now.anchor() == shownAnchor_) return;
  // The player moved it: it is the view's caret now, as in a control that
  // has only one.
  cursor_.setPosition(Clamp(now.anchor()));
  cursor_.setPosition(Clamp(now.position()), QTextCursor::KeepAnchor);
}

void QtRichTextView::ShowCursor(const QTextCursor& cursor, bool keepScroll) {
  QTextCursor shown = cursor;
  // An unfocused view shows no selection.
  if (!edit_->hasFocus()) shown.clearSelection();
  QScrollBar* vertical = edit_->verticalScrollBar();
  QScrollBar* horizontal = edit_->horizontalScrollBar();
  const int v = vertical->value();
  const int h = horizontal->value();
  // setTextCursor scrolls the cursor into sight.
  edit_->setTextCursor(shown);
  shownPosition_ = shown.position();
  shownAnchor_ = shown.anchor();
  if (keepScroll) {
    vertical->setValue(v);
    horizontal->setValue(h);
  }
}

}  // namespace pelorin::ui
