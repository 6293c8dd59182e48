// SPDX-License-Identifier: MIT
#include "ui/rtf_document.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>
#include <fstream>
#include <iterator>

#include "engine/count_and_mark.h"
#include "system/posix_file_reader.h"
#include "ui/fonts.h"
#include "ui/rich_text_view.h"

namespace pelorin::ui {
namespace {

// Checks that RTF bytes become a QTextDocument holding just the visible text, with each run's own
// font, size and colour, and that counting a word marks it in that text. Fixture bytes, or RTF
// written inline, go through FillDocumentFromRtf on top of the Base format, or through a
// QtRichTextView that loads the file by path. RawText then gives a string whose indexes are also
// document positions, so a test finds a character there and hands its index to FormatAt. Each test
// builds its own document or editor, so they share no state and can run in any order.
std::string ReadFixture(const QString& name) {
  // Binary mode keeps line endings from being translated, so the bytes are those on disk.
  std::ifstream in((QStringLiteral(PELORIN_TEST_DATA "/rtf/") + name).toStdString(),
                   std::ios::binary);
  // The empty braces make the end-of-stream iterator. A file that fails to open gives an empty
  // string, not an error.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// toRawText is used because toPlainText would turn no-break spaces into plain ones and line
// separators into newlines, hiding differences the tests look for. Only the separator between
// blocks is mapped, one unit for one unit, so indexes still match cursor positions.
QString RawText(const QTextDocument& document) {
  QString raw = document.toRawText();
  raw.replace(QChar::ParagraphSeparator, QChar(u'\n'));
  return raw;
}

QTextCharFormat Base() {
  QTextCharFormat base;
  base.setFontFamilies(QStringList{kGameFace});
  base.setProperty(QTextFormat::FontPixelSize, PointsToPixels(13));
  base.setForeground(QColor(0, 0, 0));
  return base;
}

// The format of the character at position p.
QTextCharFormat FormatAt(QTextDocument& document, int p) {
  // charFormat describes the character before the cursor, so the cursor has to end at p + 1 to
  // report on p. This holds for a character inside a block; p must not be a block separator.
  QTextCursor c(&document);
  c.setPosition(p);
  c.setPosition(p + 1, QTextCursor::KeepAnchor);
  return c.charFormat();
}

std::string FixturePath(const char* name) { return std::string(PELORIN_TEST_DATA "/rtf/") + name; }

}  // namespace

class RtfDocumentTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Qt Test pairs this with the slot of the same name without _data and runs that slot once per
  // row. The file name doubles as the row name, so a failure tells which fixture broke.
  void fixtureFillsTheDocumentWithExactlyTheVisibleText_data() {
    QTest::addColumn<QString>("file");
    for (const char* file :
         {"libreoffice_fcharset128.txt", "abiword_ansicpg932.txt", "abiword_negative_u.txt",
          "libreoffice_table_picture.txt", "pandoc_field_line_table.txt"})
      QTest::newRow(file) << QString::fromLatin1(file);
  }
  void fixtureFillsTheDocumentWithExactlyTheVisibleText() {
    QFETCH(QString, file);
    const std::string bytes = ReadFixture(file);
    const RtfDocument read = ReadRtf(bytes);
    QTextDocument document;
    // Two lines of earlier content show that filling replaces the document; leftovers would break
    // both the text and the block count below.
    document.setPlainText(QStringLiteral("old content\nsecond line"));
    FillDocumentFromRtf(&document, bytes, Base());
    QCOMPARE(RawText(document), QString::fromStdU16String(RtfVisibleText(read)));
    QCOMPARE(document.blockCount(), static_cast<int>(read.paragraphs.size()));
    QVERIFY(!RawText(document).contains(QLatin1String("rtf")));
    QVERIFY(!RawText(document).contains(QLatin1Char('\\')));
  }

  void runsKeepTheirOwnFormats() {
    QTextDocument document;
    FillDocumentFromRtf(&document, ReadFixture(QStringLiteral("libreoffice_fcharset128.txt")),
                        Base());
    const QString text = RawText(document);

    const QTextCharFormat title =
        FormatAt(document, static_cast<int>(text.indexOf(QStringLiteral("表"))));
    QCOMPARE(title.fontFamilies().toStringList().value(0), QStringLiteral("ＭＳ Ｐゴシック"));
    QCOMPARE(title.property(QTextFormat::FontPixelSize).toInt(), 19);  // 14 points at 96 dpi
    QCOMPARE(title.foreground().color(), QColor(0, 0, 0));             // automatic: the base colour
    QCOMPARE(title.fontWeight(), static_cast<int>(QFont::Normal));

    const QTextCharFormat red =
        FormatAt(document, static_cast<int>(text.indexOf(QStringLiteral("赤"))));
    // The run's own font comes first and the base face stays behind it as the fallback.
    QCOMPARE(red.fontFamilies().toStringList(),
             (QStringList{QStringLiteral("IPAGothic"), kGameFace}));
    QCOMPARE(red.property(QTextFormat::FontPixelSize).toInt(), 16);  // 12 points
    QCOMPARE(red.foreground().color(), QColor(255, 0, 0));
    QCOMPARE(red.fontWeight(), static_cast<int>(QFont::Bold));

    const QTextCharFormat italic =
        FormatAt(document, static_cast<int>(text.indexOf(QStringLiteral("斜"))));
    QVERIFY(italic.fontItalic());
    QVERIFY(!italic.fontUnderline());
    QVERIFY(
        FormatAt(document, static_cast<int>(text.indexOf(QStringLiteral("線")))).fontUnderline());
    QVERIFY(
        FormatAt(document, static_cast<int>(text.indexOf(QStringLiteral("消")))).fontStrikeOut());
    QVERIFY(!FormatAt(document, static_cast<int>(text.indexOf(QStringLiteral("消")))).fontItalic());
  }

  void charactersQtWouldTurnIntoBreaksStayOneUnitEach() {
    // CR, LF, U+2028, U+2029 and Qt's frame markers U+FDD0/U+FDD1 written as
    // \u escapes: the document must gain exactly the reader's units.
    const std::string rtf =
        "{\\rtf1\\uc0 a\\u13 b\\u10 c\\u8232 d\\u8233 e\\u-560 f\\u-559 g\\u160 h}";
    QTextDocument document;
    FillDocumentFromRtf(&document, rtf, Base());
    QCOMPARE(RawText(document), QString::fromStdU16String(RtfVisibleText(ReadRtf(rtf))));
    // CR and LF vanish, the two separators each start a new block, and the frame markers (-560 +
    // 65536 = 0xFDD0) become U+FFFD.
    QCOMPARE(RawText(document), QStringLiteral("abc\nd\ne\uFFFDf\uFFFDg\u00A0h"));
  }

  void emptyParagraphTakesTheSizeItWasWrittenIn() {
    QTextDocument document;
    // Sizes are in half-points: \fs40 is 20 points, and 20 * 96 / 72 = 26.67 rounds to 27 pixels.
    // The middle paragraph has no characters, so its size can only be read from the block's own
    // character format.
    FillDocumentFromRtf(&document, "{\\rtf1 a\\par{\\fs40\\par}b}", Base());
    QCOMPARE(document.blockCount(), 3);
    QCOMPARE(
        document.findBlockByNumber(1).charFormat().property(QTextFormat::FontPixelSize).toInt(),
        27);
  }

  void countOnARichTextViewMarksTheVisibleText() {
    // 表 stands twice in the table's cells; the picture, the table's
    // markup and the fonts are no part of the text counted.
    QTextEdit edit;
    // The editor and the reader are declared before the view, so they are destroyed after it.
    PosixFileReader files;
    QtRichTextView view(&edit, files);
    view.LoadFile(FixturePath("libreoffice_table_picture.txt"));
    QCOMPARE(MarkEveryOccurrence(view, u"表"), 2);
    // Read after marking, because the inserted running numbers shift every later position.
    const QString after = QString::fromStdU16String(view.ReadText());
    QCOMPARE(after, QStringLiteral("前の段落絵の後\n1表\n太字の2表\n左下\n青\n後の段落\n"));

    const QTextCharFormat number =
        FormatAt(*edit.document(), static_cast<int>(after.indexOf(QLatin1Char('2'))));
    QCOMPARE(number.foreground().color(), QColor(0, 0, 255));
    QVERIFY(number.fontItalic());
    // Adding 1 steps over the inserted digit to the marked character itself.
    const QTextCharFormat mark =
        FormatAt(*edit.document(), static_cast<int>(after.indexOf(QStringLiteral("2表")) + 1));
    QCOMPARE(mark.foreground().color(), QColor(255, 0, 0));
    QCOMPARE(mark.fontWeight(), static_cast<int>(QFont::Bold));
    QCOMPARE(mark.property(QTextFormat::FontPixelSize).toInt(), PointsToPixels(15));
    // The character before the mark keeps its own bold and size.
    const QTextCharFormat before =
        FormatAt(*edit.document(), static_cast<int>(after.indexOf(QStringLiteral("字"))));
    QCOMPARE(before.fontWeight(), static_cast<int>(QFont::Bold));
    QCOMPARE(before.property(QTextFormat::FontPixelSize).toInt(), 16);
  }

  void countSkipsWhatOnlyTheMarkupHolds() {
    // The link's address holds 表 too, inside the field instruction.
    QTextEdit edit;
    PosixFileReader files;
    QtRichTextView view(&edit, files);
    view.LoadFile(FixturePath("pandoc_field_line_table.txt"));
    QCOMPARE(MarkEveryOccurrence(view, u"表"), 1);
    QVERIFY(QString::fromStdU16String(view.ReadText()).contains(QStringLiteral("右\n1表\n😀")));
  }
};

}  // namespace pelorin::ui

// Supplies main with the application object that QTextEdit needs. The moc include has to follow
// the class, since Q_OBJECT is used in a .cpp file.
QTEST_MAIN(pelorin::ui::RtfDocumentTest)
#include "rtf_document_test.moc"
