#include "ui/rich_text_view.h"

#include <QEvent>
#include <QObject>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "engine/rtf_reader.h"
#include "engine/text_codec.h"
#include "ui/bold_text.h"
#include "ui/rtf_document.h"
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

// A bold format in a face without bold draws its text as outlines with a
// pen of its colour (see bold_text.h); any other format draws as Qt does.
void FitBoldOutline(QTextCharFormat& format) {
  const QPen outline = BoldOutline(format.font(), format.foreground().color());
  if (outline.style() == Qt::NoPen) format.clearProperty(QTextFormat::TextOutline);
  else format.setTextOutline(outline);
}

bool IsBreak(char16_t c) {
  return c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator || c == 0xFDD0 || c == 0xFDD1;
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

// How a cursor at `at` moves when [at, at + removed) is replaced by `added`
// units, as Qt moves its cursors: one standing at the place of the insertion
// ends after the inserted text.
void Follow(int& p, int at, int removed, int added) {
  if (p > at) p = p < at + removed ? at : p - removed;
  if (p >= at) p += added;
}

}  // namespace

// The text of the document and its formats during a batch, with a gap where
// the latest edit took place: the count edits from the start to the end, so
// each edit moves the gap only by the distance from the one before.
struct QtRichTextView::BatchText {
  struct Unit {
    char16_t ch;
    int format;  // -1: a paragraph break
  };
  std::vector<Unit> front;  // the units before the gap
  std::vector<Unit> back;   // the units after it, the last one first
  std::vector<QTextCharFormat> formats;
  std::map<std::pair<int, int>, int> merged;  // (format, modifier) -> format
  // The stretch that differs from the document, in the copy's positions, and
  // how much longer the copy is.
  int lo = INT_MAX;
  int hi = INT_MIN;
  int delta = 0;

  explicit BatchText(const QTextDocument* doc) {
    front.reserve(static_cast<std::size_t>(doc->characterCount()) + 1024);
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
      if (b != doc->begin()) front.push_back({doc->characterAt(b.position() - 1).unicode(), -1});
      for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        const int id = Intern(f.charFormat());
        for (const QChar c : f.text()) front.push_back({c.unicode(), id});
      }
    }
  }

  int Size() const { return static_cast<int>(front.size() + back.size()); }
  const Unit& At(int i) const {
    const auto f = static_cast<std::size_t>(i);
    return f < front.size() ? front[f] : back[back.size() - 1 - (f - front.size())];
  }
  Unit& At(int i) { return const_cast<Unit&>(std::as_const(*this).At(i)); }
  bool BreakAt(int i) const { return At(i).format < 0; }

  void MoveGapTo(int p) {
    const auto target = static_cast<std::size_t>(p);
    while (front.size() > target) {
      back.push_back(front.back());
      front.pop_back();
    }
    while (front.size() < target) {
      front.push_back(back.back());
      back.pop_back();
    }
  }

  int Intern(const QTextCharFormat& f) {
    for (std::size_t i = 0; i < formats.size(); ++i)
      if (formats[i] == f) return static_cast<int>(i);
    formats.push_back(f);
    return static_cast<int>(formats.size() - 1);
  }

  int Merge(int format, int modifierId, const QTextCharFormat& modifier) {
    const auto [it, added] = merged.try_emplace({format, modifierId}, -1);
    if (added) {
      QTextCharFormat f = formats[static_cast<std::size_t>(format)];
      f.merge(modifier);
      it->second = Intern(f);
    }
    return it->second;
  }

  // The format Qt gives text inserted at p with no pending format: at the
  // start of a paragraph that holds text, its first character's; otherwise
  // the character's before p. -1 in an empty paragraph (its break's format).
  int FormatForInsertAt(int p) const {
    const bool paragraphStart = p == 0 || BreakAt(p - 1);
    if (paragraphStart && p < Size() && !BreakAt(p)) return At(p).format;
    return p == 0 ? -1 : At(p - 1).format;
  }

  bool HasBreak(int from, int to) const {
    for (int i = from; i < to; ++i)
      if (BreakAt(i)) return true;
    return false;
  }

  void Changed(int from, int to) {
    lo = std::min(lo, from);
    hi = std::max(hi, to);
  }

  std::u16string Text() const {
    std::u16string text;
    text.reserve(static_cast<std::size_t>(Size()));
    for (int i = 0; i < Size(); ++i) {
      const char16_t c = At(i).ch;
      text += c == QChar::ParagraphSeparator ? u'\n' : c;
    }
    return text;
  }
};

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
  FitBoldOutline(base_);

  focusWatcher_ = std::make_unique<FocusWatcher>([this] {
    if (batchDepth_ == 0) ShowCursor(cursor_, true);
  });
  edit_->installEventFilter(focusWatcher_.get());
}

QtRichTextView::~QtRichTextView() = default;

int QtRichTextView::Length() const {
  return copy_ ? copy_->Size() : edit_->document()->characterCount() - 1;
}

int QtRichTextView::Clamp(int p) const { return std::clamp(p, 0, Length()); }

int QtRichTextView::SelectionStart() const {
  return InCopy() ? std::min(span_.first, span_.second) : cursor_.selectionStart();
}

int QtRichTextView::SelectionEnd() const {
  return InCopy() ? std::max(span_.first, span_.second) : cursor_.selectionEnd();
}

QTextCursor QtRichTextView::CursorAt(Span span) const {
  QTextCursor c(edit_->document());
  c.setPosition(span.first);
  c.setPosition(span.second, QTextCursor::KeepAnchor);
  return c;
}

std::u16string QtRichTextView::ReadText() const {
  if (copy_) return copy_->Text();
  // The document's own characters: a paragraph separator is the one unit of
  // a line break; everything else (U+00A0, U+2028) stays as it is.
  QString raw = edit_->document()->toRawText();
  raw.replace(QChar::ParagraphSeparator, QChar(u'\n'));
  return raw.toStdU16String();
}

void QtRichTextView::SetCaret(int p) {
  if (batchDepth_ > 0) batchTouched_ = true;
  p = Clamp(p);
  if (InCopy()) {
    // Placing the caret where it already stands keeps a pending format.
    if (span_ == Span{p, p}) return;
    span_ = {p, p};
    pendingFormat_ = -1;
    startFormat_.reset();
    return;
  }
  if (!cursor_.hasSelection() && cursor_.position() == p) return;
  if (cursor_.hasSelection()) FlushFormat();
  // A pending format on an empty selection ends when the caret moves.
  hasDeferredFormat_ = false;
  deferredFormat_ = QTextCharFormat();
  cursor_.setPosition(p);
  if (batchDepth_ == 0) ShowCursor(cursor_, true);
}

void QtRichTextView::SetSelectionLength(int n) {
  if (batchDepth_ > 0) batchTouched_ = true;
  if (InCopy()) {
    const int start = std::min(span_.first, span_.second);
    span_ = {start, Clamp(start + std::max(n, 0))};
    pendingFormat_ = -1;
    startFormat_.reset();
    if (batchChanged_) {
      // Measured once the batch is laid out.
      spanScrollTarget_ = span_;
    } else {
      // Nothing has changed yet: the document's layout is the one-by-one one.
      ShowCursor(CursorAt(span_), false);
      spanScrollTarget_.reset();
    }
    return;
  }
  FlushFormat();
  const int start = cursor_.selectionStart();
  cursor_.setPosition(start);
  cursor_.setPosition(Clamp(start + std::max(n, 0)), QTextCursor::KeepAnchor);
  if (batchDepth_ > 0 && batchChanged_) {
    batchScrollTarget_ = cursor_;
    return;
  }
  ShowCursor(cursor_, false);
  batchScrollTarget_.reset();
}

void QtRichTextView::MergeFormat(int modifierId) {
  if (batchDepth_ > 0) batchTouched_ = true;
  if (InCopy()) {
    MergeFormatInCopy(modifierId);
    return;
  }
  const QTextCharFormat& modifier = modifiers_[static_cast<std::size_t>(modifierId)];
  if (batchDepth_ == 0) {
    // On an empty selection this sets the cursor's pending format, which Qt
    // drops as soon as the cursor moves.
    cursor_.mergeCharFormat(modifier);
    return;
  }
  // Settings in a row on one selection reach the document as one change:
  // merged in order they give the same format.
  deferredFormat_.merge(modifier);
  hasDeferredFormat_ = true;
}

void QtRichTextView::MergeFormatInCopy(int modifierId) {
  if (!copy_) copy_ = std::make_unique<BatchText>(edit_->document());
  BatchText& copy = *copy_;
  const QTextCharFormat& modifier = modifiers_[static_cast<std::size_t>(modifierId)];
  const int a = std::min(span_.first, span_.second);
  const int b = std::max(span_.first, span_.second);
  if (a == b) {
    const int current = pendingFormat_ >= 0 ? pendingFormat_
                        : startFormat_       ? copy.Intern(*startFormat_)
                                             : copy.FormatForInsertAt(a);
    if (current < 0) {
      WorkOnDocument();
      MergeFormat(modifierId);
      return;
    }
    pendingFormat_ = copy.Merge(current, modifierId, modifier);
    return;
  }
  if (copy.HasBreak(a, b)) {
    WorkOnDocument();
    MergeFormat(modifierId);
    return;
  }
  for (int i = a; i < b; ++i) {
    BatchText::Unit& u = copy.At(i);
    u.format = copy.Merge(u.format, modifierId, modifier);
  }
  copy.Changed(a, b);
  startFormat_.reset();
  batchChanged_ = true;
}

void QtRichTextView::FlushFormat() {
  if (!hasDeferredFormat_) return;
  hasDeferredFormat_ = false;
  if (cursor_.hasSelection()) {
    batchChanged_ = true;
    ForgetLines(cursor_.selectionStart(), cursor_.selectionEnd());
  }
  cursor_.mergeCharFormat(deferredFormat_);
  deferredFormat_ = QTextCharFormat();
}

void QtRichTextView::ForgetLines(int from, int to) {
  // Every change to a paragraph makes Qt walk all its old lines; the
  // paragraph is laid out afresh at EndEdit anyway, so drop them before its
  // first change. A long paragraph with thousands of marks would otherwise
  // cost time in proportion to its lines for every mark.
  QTextDocument* doc = edit_->document();
  const QTextBlock last = doc->findBlock(to);
  for (QTextBlock b = doc->findBlock(from); b.isValid(); b = b.next()) {
    if (b.layout()->lineCount() > 0) b.layout()->clearLayout();
    if (b == last) break;
  }
}

int QtRichTextView::Modifier(std::uint64_t key, const std::function<void(QTextCharFormat&)>& make) {
  // A count sets the same six formats thousands of times: each is made once.
  const auto [it, added] = modifierIds_.try_emplace(key, static_cast<int>(modifiers_.size()));
  if (added) {
    QTextCharFormat f;
    make(f);
    modifiers_.push_back(f);
  }
  return it->second;
}

void QtRichTextView::SetSelectionColor(Rgb color) {
  const std::uint64_t key = (1ull << 32) | (std::uint64_t{color.r} << 16) |
                            (std::uint64_t{color.g} << 8) | color.b;
  MergeFormat(Modifier(key, [color](QTextCharFormat& f) { f.setForeground(ToQColor(color)); }));
}

void QtRichTextView::SetSelectionSize(int points) {
  const std::uint64_t key = (2ull << 32) | static_cast<std::uint32_t>(points);
  MergeFormat(Modifier(key, [points](QTextCharFormat& f) { SetSize(f, points); }));
}

void QtRichTextView::SetSelectionStyle(FontStyle style) {
  const std::uint64_t key = (3ull << 32) | (style.bold ? 1u : 0u) | (style.italic ? 2u : 0u) |
                            (style.underline ? 4u : 0u) | (style.strikeOut ? 8u : 0u);
  MergeFormat(Modifier(key, [style](QTextCharFormat& f) { SetStyle(f, style); }));
}

void QtRichTextView::ReplaceSelection(const std::u16string& text) {
  if (batchDepth_ > 0) batchTouched_ = true;
  const QString inserted = QString::fromStdU16String(text);
  if (InCopy()) {
    ReplaceInCopy(inserted);
    return;
  }
  FlushFormat();
  if (batchDepth_ > 0) {
    batchChanged_ = true;
    ForgetLines(cursor_.selectionStart(), cursor_.selectionEnd());
  }
  // The document keeps no undo history, and a document cursor writes
  // although the widget is read-only.
  cursor_.insertText(inserted);
  if (batchDepth_ == 0) ShowCursor(cursor_, true);
}

void QtRichTextView::ReplaceInCopy(const QString& text) {
  if (!copy_) copy_ = std::make_unique<BatchText>(edit_->document());
  BatchText& copy = *copy_;
  const int a = std::min(span_.first, span_.second);
  const int b = std::max(span_.first, span_.second);
  // Qt takes the format before it removes the selection.
  const int format = (a == b && pendingFormat_ >= 0) ? pendingFormat_
                     : startFormat_                  ? copy.Intern(*startFormat_)
                                                     : copy.FormatForInsertAt(span_.second);
  const bool addsBreak = std::any_of(text.begin(), text.end(),
                                     [](QChar c) { return IsBreak(c.unicode()); });
  if (format < 0 || addsBreak || copy.HasBreak(a, b)) {
    WorkOnDocument();
    ReplaceSelection(text.toStdU16String());
    return;
  }
  const int k = static_cast<int>(text.size());
  copy.MoveGapTo(b);
  copy.front.resize(copy.front.size() - static_cast<std::size_t>(b - a));
  for (const QChar c : text) copy.front.push_back({c.unicode(), format});
  if (copy.hi > a) copy.hi = (copy.hi >= b ? copy.hi - (b - a) : a) + k;
  copy.Changed(a, a + k);
  copy.delta += k - (b - a);
  if (spanScrollTarget_) {
    Follow(spanScrollTarget_->first, a, b - a, k);
    Follow(spanScrollTarget_->second, a, b - a, k);
  }
  span_ = {a + k, a + k};
  pendingFormat_ = -1;
  startFormat_.reset();
  batchChanged_ = true;
}

void QtRichTextView::WorkOnDocument() {
  if (copy_) {
    BatchText& copy = *copy_;
    if (copy.hi >= copy.lo) {
      // Only the changed stretch is written, paragraph by paragraph: the
      // breaks between them never change in the copy, so the paragraphs and
      // their own formats stay.
      copy.MoveGapTo(copy.Size());
      const int oldHi = copy.hi - copy.delta;
      ForgetLines(copy.lo, oldHi);
      QTextDocument* doc = edit_->document();
      QTextCursor w(doc);
      int s = copy.lo;
      int d = copy.lo;
      int shift = 0;  // how much longer the paragraphs written so far became
      for (;;) {
        int sEnd = s;
        while (sEnd < copy.hi && copy.front[static_cast<std::size_t>(sEnd)].format >= 0) ++sEnd;
        const QTextBlock block = doc->findBlock(d);
        const int dEnd = std::min(block.position() + block.length() - 1, oldHi + shift);
        shift += (sEnd - s) - (dEnd - d);
        w.setPosition(d);
        w.setPosition(dEnd, QTextCursor::KeepAnchor);
        if (w.hasSelection()) w.removeSelectedText();
        for (int i = s; i < sEnd;) {
          const int format = copy.front[static_cast<std::size_t>(i)].format;
          QString run;
          int j = i;
          for (; j < sEnd && copy.front[static_cast<std::size_t>(j)].format == format; ++j)
            run += QChar(copy.front[static_cast<std::size_t>(j)].ch);
          w.insertText(run, copy.formats[static_cast<std::size_t>(format)]);
          i = j;
        }
        d += sEnd - s;
        if (sEnd >= copy.hi) break;
        s = sEnd + 1;
        d += 1;
      }
    }
  }
  if (cursor_.anchor() != span_.first || cursor_.position() != span_.second) {
    cursor_.setPosition(span_.first);
    cursor_.setPosition(span_.second, QTextCursor::KeepAnchor);
  }
  if (copy_ && pendingFormat_ >= 0)
    cursor_.setCharFormat(copy_->formats[static_cast<std::size_t>(pendingFormat_)]);
  if (spanScrollTarget_) batchScrollTarget_ = CursorAt(*spanScrollTarget_);
  copy_.reset();
  spanScrollTarget_.reset();
  pendingFormat_ = -1;
  startFormat_.reset();
  batchDirect_ = true;
}

void QtRichTextView::ReplaceContent(const QString& content, bool caretAtEnd,
                                    const std::function<void(QTextCursor&)>& insert) {
  if (batchDepth_ > 0) {
    batchTouched_ = true;
    if (InCopy()) WorkOnDocument();
    batchChanged_ = true;
  }
  FlushFormat();
  const QTextOption::WrapMode wrap = LongestUnbreakableRun(content) > kLongestWordWrappedRun
                                         ? QTextOption::WrapAnywhere
                                         : QTextOption::WrapAtWordBoundaryOrAnywhere;
  QTextDocument* doc = edit_->document();
  // The whole text goes: its old lines need no walking.
  ForgetLines(0, Length());
  QTextCursor c(doc);
  c.beginEditBlock();
  c.select(QTextCursor::Document);
  c.removeSelectedText();
  c.setBlockFormat(QTextBlockFormat());
  c.setBlockCharFormat(base_);
  // Changing the wrap mode lays out the document again: do it while the
  // document is empty.
  if (edit_->wordWrapMode() != wrap) edit_->setWordWrapMode(wrap);
  if (insert) {
    insert(c);
  } else {
    c.insertText(content, base_);
  }
  c.endEditBlock();
  cursor_.setPosition(caretAtEnd ? Length() : 0);
  if (batchDepth_ == 0) {
    ShowCursor(cursor_, true);
    edit_->verticalScrollBar()->setValue(0);
  }
}

void QtRichTextView::SetText(const std::u16string& text) { ReplaceContent(JoinLines(text), true); }

void QtRichTextView::SetBaseSize(int points) {
  SetSize(base_, points);
  FitBoldOutline(base_);
}
void QtRichTextView::SetBaseColor(Rgb color) {
  base_.setForeground(ToQColor(color));
  FitBoldOutline(base_);
}
void QtRichTextView::SetBaseStyle(FontStyle style) {
  SetStyle(base_, style);
  FitBoldOutline(base_);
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
                   [&](QTextCursor& c) { InsertRtf(c, rtf, base_); });
    return;
  }
  ReplaceContent(JoinLines(DecodeText(JoinedText(bytes))), false);
}

void QtRichTextView::AppendLine(const std::u16string& line) {
  if (batchDepth_ > 0) {
    batchTouched_ = true;
    if (InCopy()) WorkOnDocument();
    batchChanged_ = true;
  }
  FlushFormat();
  QTextDocument* doc = edit_->document();
  const int end = Length();
  QTextCursor at(doc);
  at.movePosition(QTextCursor::End);
  // With the caret at the end, the line takes its pending format.
  QTextCharFormat format =
      (!cursor_.hasSelection() && cursor_.position() == end) ? cursor_.charFormat() : at.charFormat();
  FitBoldOutline(format);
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
  batchDirect_ = false;
  batchScrollTarget_.reset();
  span_ = {cursor_.anchor(), cursor_.position()};
  spanScrollTarget_.reset();
  pendingFormat_ = -1;
  // What Qt would give a text inserted before the caret moves, pending
  // format included.
  startFormat_ = cursor_.charFormat();
  cursor_.beginEditBlock();
}

void QtRichTextView::EndEdit() {
  if (batchDepth_ == 0) return;
  if (batchDepth_ > 1) {
    --batchDepth_;
    return;
  }
  if (InCopy()) WorkOnDocument();
  FlushFormat();
  batchDepth_ = 0;
  batchDirect_ = false;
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
