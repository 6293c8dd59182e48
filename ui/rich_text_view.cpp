#include "ui/rich_text_view.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextLayout>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "engine/decimal_text.h"
#include "engine/rtf_reader.h"
#include "engine/text_codec.h"
#include "engine/text_helpers.h"
#include "ui/bold_text.h"
#include "ui/fonts.h"
#include "ui/qt_formats.h"
#include "ui/rtf_document.h"

namespace pelorin::ui {

namespace {

// Calls back on every focus change of the watched widget, and on every key
// pressed in it before the widget acts on the key.
class FocusWatcher final : public QObject {
 public:
  FocusWatcher(std::function<void()> changed, std::function<void(int)> keyPressed)
      : changed_(std::move(changed)), keyPressed_(std::move(keyPressed)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) changed_();
    if (event->type() == QEvent::KeyPress) keyPressed_(static_cast<QKeyEvent*>(event)->key());
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> changed_;
  std::function<void(int)> keyPressed_;
};

// Sizes go in as pixels at 96 dpi: a point size would follow the screen's
// resolution and change the view's proportions against the window.
void SetSize(QTextCharFormat& format, int points) {
  format.setProperty(QTextFormat::FontPixelSize, PointsToPixels(points));
}

// What a mark's format changes in the text it covers; everything else (the
// face among them) stays.
QTextCharFormat Modifier(const MarkFormat& mark) {
  QTextCharFormat f;
  f.setForeground(ToQColor(mark.color));
  SetSize(f, mark.points);
  SetFontStyle(f, mark.style);
  return f;
}

// The formats a count's marks give, each made once from each format it is
// made from: a count gives the same few formats thousands of times, and Qt
// finds a format object it has seen before without hashing it again.
class MarkFormats {
 public:
  explicit MarkFormats(const Marking& marking)
      : occurrence_(Modifier(marking.occurrenceFormat)), number_(Modifier(marking.numberFormat)) {}

  // A marked unit that had the format `source`, of index `index`: the
  // occurrence's format merged over it, as Qt merges a selection's format.
  const QTextCharFormat& Occurrence(int index, const QTextCharFormat& source) {
    const auto [it, added] = occurrences_.try_emplace(index, source);
    if (added) it->second.merge(occurrence_);
    return it->second;
  }

  // A number inserted after a unit (or, at a paragraph's start, before its
  // first one): the format Qt gives text inserted there, the number's on top.
  const QTextCharFormat& Number(int index, const QTextCharFormat& source, bool marked) {
    const auto [it, added] = numbers_.try_emplace({index, marked});
    if (added) {
      QTextCharFormat f = marked ? Occurrence(index, source) : source;
      f.clearProperty(QTextFormat::ObjectIndex);
      f.clearProperty(QTextFormat::ObjectType);
      f.merge(number_);
      it->second = f;
    }
    return it->second;
  }

  const QTextCharFormat& OccurrenceModifier() const { return occurrence_; }
  const QTextCharFormat& NumberModifier() const { return number_; }

 private:
  QTextCharFormat occurrence_;
  QTextCharFormat number_;
  std::map<int, QTextCharFormat> occurrences_;
  std::map<std::pair<int, bool>, QTextCharFormat> numbers_;
};

// A stretch of a paragraph's text in one format, as the document holds it.
struct Piece {
  int start;
  QString text;
  int index;  // of the format among the document's
  QTextCharFormat format;
  int End() const { return start + static_cast<int>(text.size()); }
};

// The block's text in [from, to), piece by piece; before, when given, gets
// the unit before from if the block has one.
std::vector<Piece> PiecesOf(const QTextBlock& block, int from, int to, Piece* before = nullptr) {
  std::vector<Piece> pieces;
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment f = it.fragment();
    if (before && f.position() < from && from <= f.position() + f.length())
      *before = {from - 1, {}, f.charFormatIndex(), f.charFormat()};
    const int a = std::max(from, f.position());
    const int b = std::min(to, f.position() + f.length());
    if (a < b) pieces.push_back({a, f.text().mid(a - f.position(), b - a), f.charFormatIndex(), f.charFormat()});
  }
  return pieces;
}

// One paragraph's marks, [first, last), all inside it: the stretch from the
// first occurrence to the end of the last is written again in one pass, each
// run of text in its final format, so the paragraph ends as the steps leave
// it. Positions are the marks' plus shift.
struct MarkedStretch {
  QTextBlock block;
  const Mark* first;
  const Mark* last;
  int shift;
  int length;           // of each occurrence
  bool holdsLastMark;   // of the count

  // Returns the units the numbers added. When the stretch holds the count's
  // last mark, lastBefore gets the formats its occurrence had.
  int Write(QTextCursor& c, MarkFormats& formats, std::vector<QTextCharFormat>& lastBefore) const {
    const int from = first->position + shift;
    const int to = (last - 1)->position + shift + length;
    Piece before{};  // the unit before the stretch, when the paragraph has one
    const std::vector<Piece> pieces = PiecesOf(block, from, to, &before);
    std::vector<std::pair<QString, const QTextCharFormat*>> runs;
    std::size_t piece = 0;
    const Piece* previous = &before;  // the unit a number is inserted after
    bool previousMarked = false;
    auto pieceAt = [&](int u) -> const Piece& {
      while (pieces[piece].End() <= u) ++piece;
      return pieces[piece];
    };
    auto add = [&runs](const QString& text, const QTextCharFormat* format) {
      if (!runs.empty() && runs.back().second == format) runs.back().first += text;
      else runs.emplace_back(text, format);
    };
    // [a, b) of the stretch, marked or as it was.
    auto copy = [&](int a, int b, bool marked) {
      while (a < b) {
        const Piece& p = pieceAt(a);
        const int end = std::min(b, p.End());
        add(p.text.mid(a - p.start, end - a), marked ? &formats.Occurrence(p.index, p.format) : &p.format);
        previous = &p;
        previousMarked = marked;
        a = end;
      }
    };
    int at = from;
    int added = 0;
    for (const Mark* mark = first; mark != last; ++mark) {
      const int v = mark->position + shift;
      copy(at, v, false);
      if (v == block.position()) {
        // At a paragraph's start Qt gives inserted text the format after it.
        previous = &pieceAt(v);
        previousMarked = true;
      }
      const QString number = QString::fromStdU16String(DecimalText(mark->number));
      add(number, &formats.Number(previous->index, previous->format, previousMarked));
      if (holdsLastMark && mark + 1 == last) {
        const std::size_t kept = piece;
        for (int u = v; u < v + length; ++u) lastBefore.push_back(pieceAt(u).format);
        piece = kept;
      }
      copy(v, v + length, true);
      at = v + length;
      added += static_cast<int>(number.size());
    }
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    for (const auto& [text, format] : runs) c.insertText(text, *format);
    return added;
  }
};

// A bold format in a face without bold draws its text as outlines with a
// pen of its colour (see bold_text.h); any other format draws as Qt does.
void FitBoldOutline(QTextCharFormat& format) {
  const QPen outline = BoldOutline(format.font(), format.foreground().color());
  if (outline.style() == Qt::NoPen) format.clearProperty(QTextFormat::TextOutline);
  else format.setTextOutline(outline);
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
    : edit_(edit), files_(files), cursor_(edit->document()), lines_(std::make_unique<QTextDocument>()) {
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
        switch (key) {
          case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
          case Qt::Key_Home: case Qt::Key_End: case Qt::Key_PageUp: case Qt::Key_PageDown:
            edit_->setCursorWidth(1);
            break;
          default:
            break;
        }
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
  SetSize(f, points);
  cursor_.mergeCharFormat(f);
}

void QtRichTextView::MarkOccurrences(const Marking& marking) {
  if (marking.marks.empty()) return;
  const int first = marking.marks.front().position;
  // The first selection comes into sight while nothing has changed yet, as
  // the document then stands.
  ShowCursor(Selection(first, first + marking.length), false);
  QScrollBar* bar = edit_->verticalScrollBar();
  const int scrolledToFirst = bar->value();
  ForgetLines(Clamp(first), Clamp(marking.marks.back().position));
  QTextDocument* doc = edit_->document();
  MarkFormats formats(marking);
  std::vector<QTextCharFormat> lastBefore;  // the last occurrence's units before its mark
  QTextCursor c(doc);
  c.beginEditBlock();
  int inserted = 0;
  const auto& marks = marking.marks;
  for (std::size_t k = 0; k < marks.size();) {
    const int from = Clamp(marks[k].position + inserted);
    const QTextBlock block = doc->findBlock(from);
    const int blockEnd = block.position() + block.length() - 1;  // where its break stands
    std::size_t n = k;
    while (n < marks.size() && marks[n].position + inserted >= from &&
           marks[n].position + inserted + marking.length <= blockEnd)
      ++n;
    if (n > k) {
      // The paragraph's marks, written in one pass.
      const MarkedStretch stretch{block, marks.data() + k, marks.data() + n, inserted,
                                  marking.length, n == marks.size()};
      inserted += stretch.Write(c, formats, lastBefore);
      k = n;
      continue;
    }
    // An occurrence that runs into a line break: the steps themselves. (The
    // view is then brought to where it ends up, not to where it was.)
    const int end = Clamp(from + marking.length);
    c.setPosition(from);
    c.setPosition(end, QTextCursor::KeepAnchor);
    c.mergeCharFormat(formats.OccurrenceModifier());
    c.setPosition(from);
    QTextCharFormat format = c.charFormat();
    format.clearProperty(QTextFormat::ObjectType);
    format.merge(formats.NumberModifier());
    const QString text = QString::fromStdU16String(DecimalText(marks[k].number));
    c.insertText(text, format);
    inserted += static_cast<int>(text.size());
    ++k;
  }
  c.endEditBlock();
  // Lays the document out and fits the scroll bars to it.
  const int digits = static_cast<int>(DecimalText(marks.back().number).size());
  const int last = Clamp(marks.back().position + inserted - digits);
  ShowCursor(Selection(last + digits, last + digits + marking.length), false);
  // From the first occurrence on, each selection only ever moved the view
  // down to bring itself into sight, so the view ends where the last one
  // brought it, measured before its own mark changed its line.
  if (const std::optional<QRect> rect = SelectionBeforeLastMark(last, digits, lastBefore)) {
    const int height = edit_->viewport()->height();
    int value = scrolledToFirst;
    // QTextEdit's rule for bringing a cursor rectangle into sight.
    if (rect->y() < value) value = rect->y();
    else if (rect->y() + rect->height() > value + height) value = rect->y() + rect->height() - height;
    bar->setValue(value);
  }
  cursor_.setPosition(0);
  ShowCursor(cursor_, true);
}

std::optional<QRect> QtRichTextView::SelectionBeforeLastMark(
    int at, int digits, const std::vector<QTextCharFormat>& occurrence) {
  // Qt lays out a paragraph as a whole; laying the last one out again, as
  // it stood, would double the cost of a count in a text of one long
  // paragraph. Only its lines around the last mark are laid out again, in a
  // document of their own with the same width and options: from two lines
  // before the number (a word the number pushed down starts one line
  // earlier without it) to two lines after the occurrence.
  QTextDocument* doc = edit_->document();
  const QTextBlock block = doc->findBlock(at);
  const int length = static_cast<int>(occurrence.size());
  if (at + digits + length >= block.position() + block.length()) return std::nullopt;
  doc->documentLayout()->blockBoundingRect(block);
  const QTextLayout* layout = block.layout();
  const int relative = at - block.position();
  const QTextLine firstLine =
      layout->lineAt(std::max(0, layout->lineForTextPosition(relative).lineNumber() - 2));
  const QTextLine lastLine = layout->lineAt(std::min(
      layout->lineCount() - 1, layout->lineForTextPosition(relative + digits + length).lineNumber() + 2));
  if (!firstLine.isValid() || !lastLine.isValid()) return std::nullopt;
  const int from = block.position() + firstLine.textStart();
  const int to = block.position() + lastLine.textStart() + lastLine.textLength();

  QTextDocument& lines = *lines_;
  lines.clear();
  lines.setDefaultFont(doc->defaultFont());
  lines.setDefaultTextOption(doc->defaultTextOption());
  lines.setDocumentMargin(doc->documentMargin());
  lines.setUseDesignMetrics(doc->useDesignMetrics());
  lines.setPageSize(doc->pageSize());
  QTextCursor w(&lines);
  // Laid out once, when it is measured.
  w.beginEditBlock();
  QTextBlockFormat blockFormat = block.blockFormat();
  if (firstLine.lineNumber() > 0) blockFormat.setTextIndent(0);
  w.setBlockFormat(blockFormat);
  w.setBlockCharFormat(block.charFormat());
  QTextCursor source(doc);
  source.setPosition(from);
  source.setPosition(to, QTextCursor::KeepAnchor);
  w.insertFragment(QTextDocumentFragment(source));
  // The last mark undone: no number yet, the occurrence as it was.
  w.setPosition(at - from);
  w.setPosition(at - from + digits, QTextCursor::KeepAnchor);
  w.removeSelectedText();
  for (int k = 0; k < length; ++k) {
    w.setPosition(at - from + k);
    w.setPosition(at - from + k + 1, QTextCursor::KeepAnchor);
    w.setCharFormat(occurrence[static_cast<std::size_t>(k)]);
  }
  w.endEditBlock();
  lines.documentLayout()->blockBoundingRect(lines.begin());
  const QTextLayout* laidOut = lines.begin().layout();
  // The caret after the occurrence, where the steps had the selection end.
  const QTextLine line = laidOut->lineForTextPosition(at + length - from);
  if (!line.isValid()) return std::nullopt;
  const qreal top = doc->documentLayout()->blockBoundingRect(block).top() + firstLine.y() +
                    line.y() - laidOut->lineAt(0).y();
  return QRectF(0, top, 1, line.height()).toRect();
}

void QtRichTextView::ForgetLines(int from, int to) {
  // Every change to a paragraph makes Qt walk all its old lines; the
  // paragraph is laid out afresh at the end of the edit block anyway, so drop
  // them before its first change. A long paragraph with thousands of marks
  // would otherwise cost time in proportion to its lines for every mark.
  QTextDocument* doc = edit_->document();
  const QTextBlock last = doc->findBlock(to);
  for (QTextBlock b = doc->findBlock(from); b.isValid(); b = b.next()) {
    if (b.layout()->lineCount() > 0) b.layout()->clearLayout();
    if (b == last) break;
  }
}

QTextCharFormat& QtRichTextView::Base() {
  // Made from the edit's font at the first text, not with the view: finding
  // how a bold face draws loads the font, which the window's first paint
  // does not need.
  if (!baseReady_) {
    const QFont font = edit_->font();
    base_.setFontFamilies(QStringList{kGameFace});
    base_.setProperty(QTextFormat::FontPixelSize,
                      font.pixelSize() > 0 ? font.pixelSize() : PointsToPixels(font.pointSizeF()));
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
  ForgetLines(0, Length());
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
  SetSize(base, points);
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
  QTextCharFormat format =
      (!cursor_.hasSelection() && cursor_.position() == end) ? cursor_.charFormat() : at.charFormat();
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
