// SPDX-License-Identifier: MIT
// A count's marks written into a plain QTextDocument, against the steps
// they stand for made one by one with Qt's own cursor on the same document.

#include "ui/document_marks.h"

#include <QAbstractTextDocumentLayout>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <memory>
#include <optional>
#include <vector>

#include "engine/count_and_mark.h"
#include "tests/ui/step_by_step.h"

using pelorin::Mark;
using pelorin::Marking;
using pelorin::testing::Fragments;
using pelorin::testing::StepByStep;
using pelorin::ui::ForgetLaidOutLines;
using pelorin::ui::WriteMarks;
using pelorin::ui::WrittenMark;

namespace {

// Unit k's own format, told apart from every other unit's by its
// background; -1 is the first paragraph's. A number shows by its
// background which unit it took its format from.
QTextCharFormat UnitFormat(int k) {
  // The unit's index goes into green and blue as two base-256 digits, with k shifted by one so
  // that -1 gives black: unit 0 gets (0, 0, 1) and unit 255 gets (0, 1, 0). Texts of up to 65535
  // units keep their backgrounds distinct.
  QTextCharFormat f;
  f.setBackground(QColor(0, (k + 1) / 256, (k + 1) % 256));
  return f;
}

// text ('\n' a line break), each unit in a format of its own.
std::unique_ptr<QTextDocument> Document(const QString& text) {
  auto document = std::make_unique<QTextDocument>();
  QTextCursor c(document.get());
  c.setBlockCharFormat(UnitFormat(-1));
  // One insertion for each UTF-16 unit, so the two halves of a surrogate pair get different
  // formats as well, and a '\n' opens a new paragraph. Unit k ends up at document position k,
  // which lets the tests use text indexes as positions.
  for (int k = 0; k < text.size(); ++k) c.insertText(QString(text[k]), UnitFormat(k));
  return document;
}

// The raw text, each line break one '\n'.
QString Text(const QTextDocument& document) {
  // The raw text has one character for each document position, with U+2029 between paragraphs, so
  // indexes into the result are still document positions.
  QString raw = document.toRawText();
  raw.replace(QChar::ParagraphSeparator, QChar(u'\n'));
  return raw;
}

// A marking of occurrences length units long at the given positions, numbered from 1 in the order
// given. It starts from a search of empty text, so whatever is not set here keeps the value such a
// search leaves.
Marking MarkingAt(const QList<int>& positions, int length) {
  Marking marking = pelorin::FindMarks(u"", u"");
  marking.length = length;
  for (int k = 0; k < positions.size(); ++k) marking.marks.push_back({positions[k], k + 1});
  return marking;
}

}  // namespace

class DocumentMarksTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // lastNumberAt and lastOccurrenceAt are positions in the marked text. In the first row the
  // second occurrence stands at 3; the number before the first pushes it to 4, where its own
  // number goes, and the occurrence itself moves to 5.
  void marksEndAsTheStepsLeaveTheDocument_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("marked");
    QTest::addColumn<int>("lastNumberAt");
    QTest::addColumn<int>("lastOccurrenceAt");
    QTest::newRow("each number just before its occurrence")
        << "abca" << QList<int>{0, 3} << 1 << "1abc2a" << 4 << 5;
    // The eleventh occurrence stands at 10. Nine numbers of one digit and one of two come before
    // it, 11 units in all, so its number starts at 21 and, being two digits long, leaves the
    // occurrence at 23.
    QTest::newRow("numbers of two digits shift the marks after them")
        << "aaaaaaaaaaa" << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << 1
        << "1a2a3a4a5a6a7a8a9a10a11a" << 21 << 23;
    QTest::newRow("occurrences side by side in two paragraphs")
        << "aa\naa" << QList<int>{0, 1, 3, 4} << 1 << "1a2a\n3a4a" << 7 << 8;
    QTest::newRow("an occurrence at the end of the text")
        << "abc" << QList<int>{2} << 1 << "ab1c" << 2 << 3;
    QTest::newRow("an occurrence running across a line break")
        << "ab\ncd" << QList<int>{1} << 2 << "a1b\ncd" << 1 << 2;
    // The occurrence is units 1 to 3: both line breaks and the b. Its number still goes in front
    // of the first break, at the end of the first paragraph.
    QTest::newRow("an occurrence across an empty paragraph")
        << "a\n\nbc" << QList<int>{1} << 3 << "a1\n\nbc" << 1 << 2;
    QTest::newRow("line breaks as occurrences, one the whole of an empty paragraph")
        << "ab\n\ncd" << QList<int>{2, 3} << 1 << "ab1\n2\ncd" << 4 << 5;
    QTest::newRow("a line break at the very start")
        << "\nab" << QList<int>{0, 2} << 1 << "1\na2b" << 3 << 4;
    QTest::newRow("a paragraph starting with an occurrence after a marked break")
        << "a\nab" << QList<int>{1, 2} << 1 << "a1\n2ab" << 3 << 4;
    QTest::newRow("surrogate pairs as occurrences") << "a\U0001F600b\U0001F600" << QList<int>{1, 4}
                                                    << 2 << "a1\U0001F600b2\U0001F600" << 5 << 6;
    // Units 1 and 3 are the second halves of the pairs, so each number lands between the halves of
    // a pair. Positions count units, not characters.
    QTest::newRow("the low halves of surrogate pairs")
        << "\U0001F600\U0001F600" << QList<int>{1, 3} << 1
        << QStringView(
               u"\xD83D"
               u"1"
               u"\xDE00"
               u"\xD83D"
               u"2"
               u"\xDE00")
               .toString()
        << 4 << 5;
  }
  void marksEndAsTheStepsLeaveTheDocument() {
    QFETCH(QString, text);
    QFETCH(QList<int>, positions);
    QFETCH(int, length);
    QFETCH(QString, marked);
    QFETCH(int, lastNumberAt);
    QFETCH(int, lastOccurrenceAt);
    const Marking marking = MarkingAt(positions, length);
    // Two equal documents, one marked by the code under test and one by the single steps, so that
    // each difference found below comes from the marking.
    const std::unique_ptr<QTextDocument> written = Document(text);
    const std::unique_ptr<QTextDocument> stepped = Document(text);
    const std::optional<WrittenMark> last = WriteMarks(*written, marking);
    StepByStep(stepped.get()).Mark(marking);

    QCOMPARE(Text(*written), marked);
    QCOMPARE(Text(*written), Text(*stepped));
    // Equal text would not show a number or an occurrence in the wrong format; the HTML and the
    // fragments bring the formats into the comparison.
    QCOMPARE(written->toHtml(), stepped->toHtml());
    QVERIFY(Fragments(written.get()) == Fragments(stepped.get()));
    QVERIFY(last.has_value());
    QCOMPARE(last->numberAt, lastNumberAt);
    // The last number equals the count of marks, so it has a second digit from ten marks on. The
    // rows stay well below a hundred.
    QCOMPARE(last->numberLength, 1 + (positions.size() >= 10));
    QCOMPARE(last->occurrenceAt, lastOccurrenceAt);
    std::vector<QTextCharFormat> before;
    // The formats the last occurrence had before marking, one for each unit. They are found by the
    // unmarked positions, because UnitFormat numbers the units of the original text.
    for (int k = 0; k < length; ++k) before.push_back(UnitFormat(positions.back() + k));
    QVERIFY(last->occurrenceBefore == before);
  }

  void aMarkingWithoutMarksLeavesTheDocumentUntouched() {
    const std::unique_ptr<QTextDocument> document = Document(QStringLiteral("ab\ncd"));
    const QString html = document->toHtml();
    // An edit that changed nothing visible could still leave an undo step, so the steps are
    // compared along with the HTML.
    const int steps = document->availableUndoSteps();
    QVERIFY(!WriteMarks(*document, MarkingAt({}, 1)).has_value());
    QCOMPARE(document->toHtml(), html);
    QCOMPARE(document->availableUndoSteps(), steps);
  }

  void theMarksAreOneEditThatOneUndoTakesBack() {
    const std::unique_ptr<QTextDocument> document = Document(QStringLiteral("xa\nax\n\nxa"));
    const QString html = document->toHtml();
    // Marks of several kinds: a letter within a paragraph (1), a line break (2), a paragraph's
    // first letter (3), the break of the empty paragraph (6) and the last letter (8). A single
    // undo must take back all five.
    WriteMarks(*document, MarkingAt({1, 2, 3, 6, 8}, 1));
    QVERIFY(document->toHtml() != html);
    document->undo();
    QCOMPARE(document->toHtml(), html);
  }

  void forgettingLinesDropsThoseOfTheParagraphsBetweenOnly() {
    QTextDocument document(QStringLiteral("ab\ncd\nef\ngh"));
    document.setTextWidth(200);
    document.documentLayout()->documentSize();  // lays everything out
    // Position 4 lies in the second paragraph (3 to 5) and 7 in the third (6 to 8), so those two
    // lose their lines whole, though the range starts and ends inside them.
    ForgetLaidOutLines(document, 4, 7);
    QList<int> lines;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
      lines.append(b.layout()->lineCount());
    // A paragraph whose layout was dropped reports no lines. The parentheses keep the macro from
    // splitting the list at its commas.
    QCOMPARE(lines, (QList<int>{1, 0, 0, 1}));
  }
};

QTEST_MAIN(DocumentMarksTest)
#include "document_marks_test.moc"
