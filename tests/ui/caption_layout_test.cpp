// Captions laid out from the game face's raw font against Qt's own layout of
// the same font: the same glyphs at the same places on the same lines, the
// same size of a label, and Qt's layout kept wherever it does more than
// place glyphs.

#include "ui/caption_layout.h"

#include <QApplication>
#include <QGlyphRun>
#include <QLabel>
#include <QTextLayout>
#include <QtTest>
#include <algorithm>

#include "ui/fonts.h"

using pelorin::ui::CaptionSize;
using pelorin::ui::GameFont;
using pelorin::ui::LayOutCaption;

namespace {

// The captions the window shows, and text of every kind a caption holds:
// digits, Latin letters that kern in many faces, full-width and
// half-width punctuation, spaces on either side, lines.
const QStringList& Captions() {
  static const QStringList captions{
      QStringLiteral("個"),
      QStringLiteral("正解:"),
      QStringLiteral("第１問"),
      QStringLiteral(" 0 "),
      QStringLiteral("12345 "),
      QStringLiteral("スコア"),
      QStringLiteral("ハイスコア"),
      QStringLiteral("正解: 1234個"),
      QStringLiteral("判定中..."),
      QStringLiteral("スタート"),
      QStringLiteral("AVAWTo, yes."),
      QStringLiteral("（ぱす）　"),
      QStringLiteral("データ読み込み中...\nしばらくお待ちください。"),
      QStringLiteral("正解: 3\n第１問\n0 "),
      // A glyph whose ink reaches past its advance, on one line and on two.
      QStringLiteral("Pelorin of"),
      QStringLiteral("of\nスコア"),
  };
  return captions;
}

// The label fonts' sizes and styles.
void AddFontRows() {
  QTest::addColumn<int>("pixels");
  QTest::addColumn<bool>("bold");
  QTest::addColumn<bool>("italic");
  const struct {
    int pixels;
    bool bold, italic;
  } fonts[] = {{16, true, false}, {19, true, false}, {24, true, false}, {32, true, false},
               {48, true, true},  {96, true, false}, {12, false, false}};
  for (const auto& f : fonts)
    QTest::addRow("%d px%s%s", f.pixels, f.bold ? " bold" : "", f.italic ? " italic" : "")
        << f.pixels << f.bold << f.italic;
}

// The label font of the row AddFontRows made.
QFont RowFont() {
  QFETCH(int, pixels);
  QFETCH(bool, bold);
  QFETCH(bool, italic);
  return GameFont(pixels, bold, italic);
}

}  // namespace

class CaptionLayoutTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    pelorin::ui::InstallFontSubstitutions();
    if (!pelorin::ui::IsInstalledFamily(pelorin::ui::GameFace()))
      QSKIP("no Japanese gothic face is installed");
  }

  // Every glyph where Qt's layout of the same font puts it, every line as
  // long.
  void aCaptionStandsWhereQtLaysItOut_data() { AddFontRows(); }
  void aCaptionStandsWhereQtLaysItOut() {
    const QFont font = RowFont();
    for (const QString& text : Captions()) {
      const auto caption = LayOutCaption(font, text);
      QVERIFY2(caption, qPrintable(text));
      QCOMPARE(caption->face.pixelSize(), font.pixelSize());
      QString lines = text;
      lines.replace(QChar(u'\n'), QChar::LineSeparator);
      QTextLayout layout(lines, font);
      QTextOption option;
      option.setWrapMode(QTextOption::NoWrap);
      option.setFlags(QTextOption::IncludeTrailingSpaces);
      layout.setTextOption(option);
      layout.beginLayout();
      while (layout.createLine().isValid()) {
      }
      layout.endLayout();
      QCOMPARE(caption->lines.size(), layout.lineCount());
      for (int l = 0; l < layout.lineCount(); ++l) {
        const QTextLine line = layout.lineAt(l);
        // Qt starts a run of glyphs wherever the script changes.
        QList<quint32> glyphs;
        QList<QPointF> positions;
        for (const QGlyphRun& run : line.glyphRuns()) {
          glyphs += run.glyphIndexes();
          positions += run.positions();
        }
        const pelorin::ui::CaptionLine& ours = caption->lines[l];
        QCOMPARE(ours.glyphs, glyphs);
        QCOMPARE(ours.positions.size(), positions.size());
        for (qsizetype i = 0; i < positions.size(); ++i) {
          QCOMPARE(ours.positions[i], positions[i].x());
          QCOMPARE(positions[i].y(), line.y() + line.ascent());
        }
        QCOMPARE(caption->face.ascent(), line.ascent());
        QCOMPARE(caption->face.descent(), line.descent());
        QCOMPARE(ours.advance, line.horizontalAdvance());
      }
    }
  }

  // A label measured from the face is as wide as its longest line's
  // advance; Qt's, as its longest line's advance and the ink of the line's
  // last glyph past its end. Both are as high.
  void aLabelMeasuresWhatQtMeasures_data() { AddFontRows(); }
  void aLabelMeasuresWhatQtMeasures() {
    const QFont font = RowFont();
    for (const QString& text : Captions()) {
      QLabel label;
      label.setFont(font);
      label.setTextFormat(Qt::PlainText);
      label.setText(text);
      const auto size = CaptionSize(font, text);
      const QStringList lines = text.split(QChar(u'\n'));
      // A line ending in an italic glyph is left to Qt.
      const bool slantedEnd =
          font.italic() && std::any_of(lines.begin(), lines.end(),
                                       [](const QString& line) { return !line.back().isSpace(); });
      QCOMPARE(!size, slantedEnd);
      if (!size) continue;
      QCOMPARE(size->height(), label.sizeHint().height());
      // Qt's measure of each line: its advance, and the ink of its last
      // glyph past its end.
      qreal advance = 0, natural = 0;
      for (const QString& shown : lines) {
        QTextLayout layout(shown, font);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        advance = std::max(advance, line.horizontalAdvance());
        natural = std::max(natural, line.naturalTextWidth());
      }
      QCOMPARE(size->width(), static_cast<int>(std::ceil(advance)));
      QCOMPARE(label.sizeHint().width(), static_cast<int>(std::ceil(natural)));
    }
  }

  // The captions the window starts with, in their labels' fonts, measure
  // from the face as Qt measures them: the first paint shows them whole.
  void theWindowsFirstCaptionsMeasureFromTheFace_data() {
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QString>("text");
    QTest::newRow("Label1") << GameFont(24, true) << QStringLiteral("個");
    QTest::newRow("LblSeikai") << GameFont(24, true)
                               << QStringLiteral("データ読み込み中...\nしばらくお待ちください。");
    QTest::newRow("LblMondaiNo") << GameFont(32, true) << QStringLiteral("第１問");
    QTest::newRow("LblTotalScore") << GameFont(48, true, true) << QStringLiteral(" 0 ");
    QTest::newRow("LblHighScore") << GameFont(48, true, true) << QStringLiteral("500 ");
  }
  void theWindowsFirstCaptionsMeasureFromTheFace() {
    QFETCH(QFont, font);
    QFETCH(QString, text);
    QLabel label;
    label.setFont(font);
    label.setTextFormat(Qt::PlainText);
    label.setText(text);
    const auto size = CaptionSize(font, text);
    QVERIFY(size);
    QCOMPARE(*size, label.sizeHint());
  }

  // Whatever Qt's layout does beyond placing the face's glyphs one after
  // the other stays Qt's.
  void textThatNeedsQtsLayoutIsLeftToIt_data() {
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QString>("text");
    const QFont bold = GameFont(24, true);
    QTest::newRow("an empty line") << bold << QStringLiteral("正解:\n\n3");
    QTest::newRow("a line break at the end") << bold << QStringLiteral("正解:\n");
    QTest::newRow("a space before a line break") << bold << QStringLiteral("正解: \n3");
    QTest::newRow("a carriage return") << bold << QStringLiteral("正解:\r3");
    QTest::newRow("a tab") << bold << QStringLiteral("正解:\t3");
    QTest::newRow("a character the face lacks") << bold << QStringLiteral("スコア\u0E01");
    QTest::newRow("a character beyond 16 bits") << bold << QStringLiteral("スコア\U0001F600");
    QTest::newRow("a voicing mark the face composes") << bold << QStringLiteral("か\u3099");
    QTest::newRow("empty") << bold << QString();
    QFont underlined = GameFont(24, true, false, true);
    QTest::newRow("underlined") << underlined << QStringLiteral("スコア");
    QFont spaced = bold;
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    QTest::newRow("letter spacing") << spaced << QStringLiteral("スコア");
    QFont capitals = bold;
    capitals.setCapitalization(QFont::AllUppercase);
    QTest::newRow("capitals") << capitals << QStringLiteral("yes");
    QFont points = bold;
    points.setPointSize(18);
    QTest::newRow("sized in points") << points << QStringLiteral("スコア");
    QFont substituted = bold;
    substituted.setFamily(pelorin::ui::kGameFace);
    if (pelorin::ui::GameFace() != pelorin::ui::kGameFace)
      QTest::newRow("a face Qt substitutes") << substituted << QStringLiteral("スコア");
    // A Latin face that kerns, joins letters and runs right to left.
    QFont latin = bold;
    latin.setFamily(QStringLiteral("DejaVu Sans"));
    QTest::newRow("kerned") << latin << QStringLiteral("AV");
    QTest::newRow("a ligature") << latin << QStringLiteral("fi");
    QTest::newRow("a composed accent") << latin << QStringLiteral("i\u0301");
    QTest::newRow("Hebrew, right to left") << latin << QStringLiteral("\u05E9\u05DC\u05D5\u05DD");
  }
  void textThatNeedsQtsLayoutIsLeftToIt() {
    QFETCH(QFont, font);
    QFETCH(QString, text);
    QVERIFY(!LayOutCaption(font, text));
    QVERIFY(!CaptionSize(font, text));
  }

  // The raw fonts are resized copies of one loaded face: laying a caption
  // out changes nothing for the next one at another size.
  void aCaptionAtOneSizeLeavesTheNextAtAnotherAlone() {
    const QString text = QStringLiteral("第１問");
    const auto small = LayOutCaption(GameFont(16, true), text);
    const auto large = LayOutCaption(GameFont(48, true), text);
    const auto smallAgain = LayOutCaption(GameFont(16, true), text);
    QVERIFY(small && large && smallAgain);
    QCOMPARE(small->face.pixelSize(), 16.0);
    QCOMPARE(large->face.pixelSize(), 48.0);
    QCOMPARE(smallAgain->lines.front().positions, small->lines.front().positions);
    QCOMPARE(pelorin::ui::RegularReference(GameFont(48, true)).pixelSize(), 12.0);
  }
};

QTEST_MAIN(CaptionLayoutTest)
#include "caption_layout_test.moc"
