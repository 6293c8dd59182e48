// SPDX-License-Identifier: MIT
#include "ui/document_marks.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>

#include "engine/decimal_text.h"
#include "ui/qt_formats.h"

namespace pelorin::ui {

namespace {

// What a mark's format changes in the text it covers; everything else (the
// face among them) stays.
QTextCharFormat Modifier(const MarkFormat& mark) {
  QTextCharFormat f;
  f.setForeground(ToQColor(mark.color));
  SetPointSize(f, mark.points);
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

  // A number whose text takes its format from a unit of format `source`, of
  // index `index`: the format Qt gives the text, the number's on top. The
  // number's format sets everything a mark's sets, so whether that unit is
  // marked by then makes no difference.
  const QTextCharFormat& Number(int index, const QTextCharFormat& source) {
    const auto [it, added] = numbers_.try_emplace(index);
    if (added) {
      QTextCharFormat f = source;
      f.clearProperty(QTextFormat::ObjectIndex);
      f.clearProperty(QTextFormat::ObjectType);
      f.merge(number_);
      it->second = f;
    }
    return it->second;
  }

 private:
  QTextCharFormat occurrence_;
  QTextCharFormat number_;
  std::map<int, QTextCharFormat> occurrences_;
  std::map<int, QTextCharFormat> numbers_;
};

// Units of the document in one format, as it holds them: part of a
// fragment's text, or one line break.
struct Piece {
  int start;
  QString text;
  int index;  // of the format among the document's
  QTextCharFormat format;
  bool isBreak;
  int End() const { return start + static_cast<int>(text.size()); }
};

// The units [from, to), from >= -1, piece by piece. A line break holds the
// format of the paragraph after it; unit -1 stands for the break before the
// first paragraph, whose format Qt gives text inserted into an empty first
// paragraph.
std::vector<Piece> PiecesOf(const QTextDocument& document, int from, int to) {
  const QString lineBreak(QChar::ParagraphSeparator);
  std::vector<Piece> pieces;
  const QTextBlock first = document.begin();
  if (from < 0)
    pieces.push_back({-1, lineBreak, first.charFormatIndex(), first.charFormat(), true});
  QTextBlock b = document.findBlock(std::max(from, 0));
  for (; b.isValid() && b.position() < to; b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      const int a = std::max(from, f.position());
      const int e = std::min(to, f.position() + f.length());
      if (a < e) {
        const QString text = f.text().mid(a - f.position(), e - a);
        pieces.push_back({a, text, f.charFormatIndex(), f.charFormat(), false});
      }
    }
    const int at = b.position() + b.length() - 1;
    if (from <= at && at < to)
      pieces.push_back({at, lineBreak, b.next().charFormatIndex(), b.next().charFormat(), true});
  }
  return pieces;
}

// One paragraph's share of the marks: its units [from, to) written again as
// runs, each in its final format, and its line break, when an occurrence
// covers it, given breakFormat.
struct ParagraphEdit {
  int from;
  int to;
  int breakAt;
  std::vector<std::pair<QString, const QTextCharFormat*>> runs;
  const QTextCharFormat* breakFormat = nullptr;
};

// Turns a count's marks into the paragraphs' edits. Positions are the
// units of the document as it stands before any mark; the numbers and
// occurrences come in text order.
class MarkWriter {
 public:
  MarkWriter(const QTextDocument& document, const Marking& marking)
      : document_(document),
        marking_(marking),
        textEnd_(document.characterCount() - 1),
        formats_(marking) {
    const int from = Clamp(marking.marks.front().position);
    const int to = std::min(Clamp(marking.marks.back().position) + marking.length, textEnd_);
    pieces_ = PiecesOf(document, from - 1, to);
  }

  int Clamp(int position) const { return std::clamp(position, 0, textEnd_); }

  void Number(int at, std::int32_t number) {
    const QString digits = QString::fromStdU16String(DecimalText(number));
    const QTextCharFormat& format = NumberFormat(at);
    Add(Reach(at), digits, format);
    last_.numberAt = at + inserted_;
    last_.numberLength = static_cast<int>(digits.size());
    inserted_ += last_.numberLength;
  }

  void Occurrence(int at) {
    lastOccurrence_ = at;
    last_.occurrenceAt = at + inserted_;
    const int end = OccurrenceEnd(at);
    for (int u = at; u < end;) {
      const Piece& p = PieceAt(u);
      const int stop = std::min(end, p.End());
      const QTextCharFormat& marked = formats_.Occurrence(p.index, p.format);
      ParagraphEdit& edit = Reach(u);
      if (p.isBreak) {
        edit.breakFormat = &marked;
      } else {
        Add(edit, p.text.mid(u - p.start, stop - u), marked);
        edit.to = stop;
      }
      u = stop;
    }
  }

  const std::vector<ParagraphEdit>& Edits() const { return edits_; }

  WrittenMark Last() const {
    WrittenMark last = last_;
    for (int u = lastOccurrence_; u < OccurrenceEnd(lastOccurrence_); ++u)
      last.occurrenceBefore.push_back(PieceAt(u).format);
    return last;
  }

 private:
  int OccurrenceEnd(int at) const { return std::min(at + marking_.length, textEnd_); }

  const Piece& PieceAt(int unit) const {
    const auto after = std::upper_bound(pieces_.begin(), pieces_.end(), unit,
                                        [](int u, const Piece& p) { return u < p.start; });
    return *(after - 1);
  }

  // Text inserted at a paragraph's start takes the format of the unit after
  // it, unless the paragraph is empty; anywhere else that of the unit
  // before it.
  const QTextCharFormat& NumberFormat(int at) {
    const QTextBlock block = document_.findBlock(at);
    const Piece& p = PieceAt(at == block.position() && block.length() > 1 ? at : at - 1);
    return formats_.Number(p.index, p.format);
  }

  // The edit of the paragraph that holds position at, written up to at:
  // the units before at that no mark changes are kept as they are.
  ParagraphEdit& Reach(int at) {
    const QTextBlock block = document_.findBlock(at);
    const int breakAt = block.position() + block.length() - 1;
    if (edits_.empty() || edits_.back().breakAt != breakAt) edits_.push_back({at, at, breakAt, {}});
    ParagraphEdit& edit = edits_.back();
    while (edit.to < at) {
      const Piece& p = PieceAt(edit.to);
      const int end = std::min(at, p.End());
      Add(edit, p.text.mid(edit.to - p.start, end - edit.to), p.format);
      edit.to = end;
    }
    return edit;
  }

  static void Add(ParagraphEdit& edit, const QString& text, const QTextCharFormat& format) {
    if (!edit.runs.empty() && edit.runs.back().second == &format)
      edit.runs.back().first += text;
    else
      edit.runs.emplace_back(text, &format);
  }

  const QTextDocument& document_;
  const Marking& marking_;
  const int textEnd_;
  std::vector<Piece> pieces_;
  MarkFormats formats_;
  std::vector<ParagraphEdit> edits_;
  int inserted_ = 0;  // units of the numbers so far
  int lastOccurrence_ = 0;
  WrittenMark last_;
};

// The edits made on the document, in one edit block; each edit's positions
// move by the units the edits before it added.
void Apply(QTextDocument& document, const std::vector<ParagraphEdit>& edits) {
  QTextCursor c(&document);
  c.beginEditBlock();
  int added = 0;
  for (const ParagraphEdit& edit : edits) {
    c.setPosition(edit.from + added);
    c.setPosition(edit.to + added, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    added -= edit.to - edit.from;
    for (const auto& [text, format] : edit.runs) {
      c.insertText(text, *format);
      added += static_cast<int>(text.size());
    }
    if (edit.breakFormat) {
      c.setPosition(edit.breakAt + added);
      c.setPosition(edit.breakAt + added + 1, QTextCursor::KeepAnchor);
      c.setCharFormat(*edit.breakFormat);
    }
  }
  c.endEditBlock();
}

}  // namespace

std::optional<WrittenMark> WriteMarks(QTextDocument& document, const Marking& marking) {
  if (marking.marks.empty()) return std::nullopt;
  MarkWriter writer(document, marking);
  for (const Mark& mark : marking.marks) {
    const int at = writer.Clamp(mark.position);
    // Each running number goes just before its occurrence.
    writer.Number(at, mark.number);
    writer.Occurrence(at);
  }
  ForgetLaidOutLines(document, writer.Clamp(marking.marks.front().position),
                     writer.Clamp(marking.marks.back().position));
  Apply(document, writer.Edits());
  return writer.Last();
}

void ForgetLaidOutLines(QTextDocument& document, int from, int to) {
  const QTextBlock last = document.findBlock(to);
  for (QTextBlock b = document.findBlock(from); b.isValid(); b = b.next()) {
    if (b.layout()->lineCount() > 0) b.layout()->clearLayout();
    if (b == last) break;
  }
}

}  // namespace pelorin::ui
