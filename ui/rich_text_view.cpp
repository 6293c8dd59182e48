#include "ui/rich_text_view.h"

#include <QEvent>
#include <QObject>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextEdit>
#include <functional>
#include <utility>

#include "engine/text_codec.h"
#include "ui/fonts.h"

namespace pelorin::ui {

namespace {

// Calls back on every focus change of the watched widget.
class FocusWatcher final : public QObject {
 public:
  explicit FocusWatcher(std::function<void()> changed) : changed_(std::move(changed)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) changed_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> changed_;
};

QColor ToQColor(Rgb c) { return QColor(c.r, c.g, c.b); }

void SetStyle(QTextCharFormat& format, FontStyle style) {
  format.setFontWeight(style.bold ? QFont::Bold : QFont::Normal);
  format.setFontItalic(style.italic);
  format.setFontUnderline(style.underline);
  format.setFontStrikeOut(style.strikeOut);
}

// Sizes go in as pixels at 96 dpi: a point size would follow the screen's
// resolution and change the view's proportions against the window.
void SetSize(QTextCharFormat& format, int points) {
  format.setProperty(QTextFormat::FontPixelSize, PointsToPixels(points));
}

// Lines split at CR LF, lone CR and lone LF; each line followed by one '\n'
// (a break at the very end adds no empty line).
QString JoinLines(const std::u16string& text) {
  QString out;
  out.reserve(static_cast<qsizetype>(text.size()) + 1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      out += QChar(u'\n');
    } else {
      out += QChar(c);
    }
  }
  if (!out.isEmpty() && !out.endsWith(QChar(u'\n'))) out += QChar(u'\n');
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
    : edit_(edit), files_(files), cursor_(edit->document()) {
  edit_->setReadOnly(true);
  edit_->setUndoRedoEnabled(false);
  edit_->setLineWrapMode(QTextEdit::WidgetWidth);
  edit_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  const QFont font = edit_->font();
  base_.setFontFamilies(QStringList{kGameFace});
  base_.setProperty(QTextFormat::FontPixelSize,
                    font.pixelSize() > 0 ? font.pixelSize() : PointsToPixels(font.pointSizeF()));
  base_.setForeground(edit_->palette().color(QPalette::Text));
  SetStyle(base_, {font.bold(), font.italic(), font.underline(), font.strikeOut()});

  focusWatcher_ = std::make_unique<FocusWatcher>([this] {
    if (batchDepth_ == 0) ShowCursor(cursor_, true);
  });
  edit_->installEventFilter(focusWatcher_.get());
}

QtRichTextView::~QtRichTextView() = default;

int QtRichTextView::Length() const { return edit_->document()->characterCount() - 1; }

int QtRichTextView::Clamp(int p) const { return std::clamp(p, 0, Length()); }

void QtRichTextView::Touch() {
  if (batchDepth_ > 0) batchTouched_ = true;
}

std::u16string QtRichTextView::ReadText() const {
  // The document's own characters: a paragraph separator is the one unit of
  // a line break; everything else (U+00A0, U+2028) stays as it is.
  QString raw = edit_->document()->toRawText();
  raw.replace(QChar::ParagraphSeparator, QChar(u'\n'));
  return raw.toStdU16String();
}

void QtRichTextView::SetCaret(int p) {
  Touch();
  p = Clamp(p);
  // Placing the caret where it already stands keeps a pending format.
  if (!cursor_.hasSelection() && cursor_.position() == p) return;
  cursor_.setPosition(p);
  if (batchDepth_ == 0) ShowCursor(cursor_, true);
}

void QtRichTextView::SetSelectionLength(int n) {
  Touch();
  const int start = cursor_.selectionStart();
  cursor_.setPosition(start);
  cursor_.setPosition(Clamp(start + std::max(n, 0)), QTextCursor::KeepAnchor);
  if (batchDepth_ > 0 && batchChanged_) {
    // Measured once the batch is laid out.
    batchScrollTarget_ = cursor_;
    return;
  }
  // Outside a batch, or before it has changed anything: the layout is the
  // current one, so this scroll is the one-by-one scroll.
  ShowCursor(cursor_, false);
  batchScrollTarget_.reset();
}

void QtRichTextView::MergeFormat(const QTextCharFormat& modifier) {
  Touch();
  if (cursor_.hasSelection() && batchDepth_ > 0) batchChanged_ = true;
  // On an empty selection this sets the cursor's pending format, which Qt
  // drops as soon as the cursor moves.
  cursor_.mergeCharFormat(modifier);
}

void QtRichTextView::SetSelectionColor(Rgb color) {
  QTextCharFormat f;
  f.setForeground(ToQColor(color));
  MergeFormat(f);
}

void QtRichTextView::SetSelectionSize(int points) {
  QTextCharFormat f;
  SetSize(f, points);
  MergeFormat(f);
}

void QtRichTextView::SetSelectionStyle(FontStyle style) {
  QTextCharFormat f;
  SetStyle(f, style);
  MergeFormat(f);
}

void QtRichTextView::ReplaceSelection(const std::u16string& text) {
  Touch();
  if (batchDepth_ > 0) batchChanged_ = true;
  // The document keeps no undo history, and a document cursor writes
  // although the widget is read-only.
  cursor_.insertText(QString::fromStdU16String(text));
  if (batchDepth_ == 0) ShowCursor(cursor_, true);
}

void QtRichTextView::ReplaceContent(const QString& content, bool caretAtEnd) {
  Touch();
  if (batchDepth_ > 0) batchChanged_ = true;
  const QTextOption::WrapMode wrap = LongestUnbreakableRun(content) > kLongestWordWrappedRun
                                         ? QTextOption::WrapAnywhere
                                         : QTextOption::WrapAtWordBoundaryOrAnywhere;
  QTextDocument* doc = edit_->document();
  QTextCursor c(doc);
  c.beginEditBlock();
  c.select(QTextCursor::Document);
  c.removeSelectedText();
  c.setBlockFormat(QTextBlockFormat());
  c.setBlockCharFormat(base_);
  // Changing the wrap mode lays out the document again: do it while the
  // document is empty.
  if (edit_->wordWrapMode() != wrap) edit_->setWordWrapMode(wrap);
  c.insertText(content, base_);
  c.endEditBlock();
  cursor_.setPosition(caretAtEnd ? Length() : 0);
  if (batchDepth_ == 0) {
    ShowCursor(cursor_, true);
    edit_->verticalScrollBar()->setValue(0);
  }
}

void QtRichTextView::SetText(const std::u16string& text) { ReplaceContent(JoinLines(text), true); }

void QtRichTextView::SetBaseSize(int points) { SetSize(base_, points); }
void QtRichTextView::SetBaseColor(Rgb color) { base_.setForeground(ToQColor(color)); }
void QtRichTextView::SetBaseStyle(FontStyle style) { SetStyle(base_, style); }

void QtRichTextView::LoadFile(const std::string& path) {
  std::string bytes;
  try {
    bytes = files_.ReadWholeFile(path);
  } catch (const FileReadError& e) {
    throw ViewLoadError(e.what());
  }
  ReplaceContent(JoinLines(DecodeText(JoinedText(bytes))), false);
}

void QtRichTextView::AppendLine(const std::u16string& line) {
  Touch();
  if (batchDepth_ > 0) batchChanged_ = true;
  QTextDocument* doc = edit_->document();
  const int end = Length();
  QTextCursor at(doc);
  at.movePosition(QTextCursor::End);
  // With the caret at the end, the line takes its pending format.
  const QTextCharFormat format =
      (!cursor_.hasSelection() && cursor_.position() == end) ? cursor_.charFormat() : at.charFormat();
  QString text;
  if (end > 0 && doc->characterAt(end - 1) != QChar::ParagraphSeparator) text += QChar(u'\n');
  text += QString::fromStdU16String(line);
  text += QChar(u'\n');
  at.insertText(text, format);
  if (batchDepth_ == 0) ShowCursor(cursor_, true);
}

void QtRichTextView::BeginEdit() {
  if (batchDepth_++ > 0) return;
  batchTouched_ = false;
  batchChanged_ = false;
  batchScrollTarget_.reset();
  cursor_.beginEditBlock();
}

void QtRichTextView::EndEdit() {
  if (batchDepth_ == 0 || --batchDepth_ > 0) return;
  // The one layout of the batch.
  cursor_.endEditBlock();
  if (!batchTouched_) return;
  if (batchScrollTarget_) {
    ShowCursor(*batchScrollTarget_, false);
    batchScrollTarget_.reset();
  }
  ShowCursor(cursor_, true);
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
  if (keepScroll) {
    vertical->setValue(v);
    horizontal->setValue(h);
  }
}

}  // namespace pelorin::ui
