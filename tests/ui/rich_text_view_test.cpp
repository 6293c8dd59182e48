// The rich-text view on a real QTextEdit, offscreen: its operations read
// back from the document, and the count marking it.

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <map>
#include <memory>

#include "engine/count_and_mark.h"
#include "engine/file_reader.h"
#include "ui/fonts.h"
#include "ui/main_window.h"
#include "ui/rich_text_view.h"

using pelorin::FileReadError;
using pelorin::FontStyle;
using pelorin::Rgb;
using pelorin::ViewLoadError;
using pelorin::ui::QtRichTextView;

namespace {

class MapReader final : public pelorin::FileReader {
 public:
  std::map<std::string, std::string> files;
  std::string ReadWholeFile(const std::string& path) override {
    const auto it = files.find(path);
    if (it == files.end()) throw FileReadError("cannot open " + path);
    return it->second;
  }
};

// The widget as the main window sets it up.
std::unique_ptr<QTextEdit> MakeEdit() {
  auto edit = std::make_unique<QTextEdit>();
  pelorin::ui::LayOutRichEdit1(edit.get());
  return edit;
}

struct ViewUnderTest {
  std::unique_ptr<QTextEdit> edit = MakeEdit();
  MapReader reader;
  QtRichTextView view{edit.get(), reader};
  QTextDocument* doc() const { return edit->document(); }
};

// The question text's base font, as each question sets it.
void SetQuestionBase(QtRichTextView& view) {
  view.SetText(u"");
  view.SetBaseSize(13);
  view.SetBaseColor({0, 0, 0});
  view.SetBaseStyle({});
}

// The format of the character at unit k; a line break has none to read.
std::optional<QTextCharFormat> FormatOfUnit(const QTextDocument* doc, int k) {
  const QTextBlock block = doc->findBlock(k);
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment f = it.fragment();
    if (f.position() <= k && k < f.position() + f.length()) return f.charFormat();
  }
  return std::nullopt;
}

int PixelSize(const QTextCharFormat& f) { return f.property(QTextFormat::FontPixelSize).toInt(); }

bool Is(const QTextCharFormat& f, QColor color, int px, FontStyle style) {
  return f.foreground().color() == color && PixelSize(f) == px &&
         (f.fontWeight() >= QFont::Bold) == style.bold && f.fontItalic() == style.italic &&
         f.fontUnderline() == style.underline && f.fontStrikeOut() == style.strikeOut &&
         f.fontFamilies().toStringList() == QStringList{pelorin::ui::kGameFace};
}

// One letter per unit: 'n' a running number (blue, 15 pt = 20 px, bold
// italic), 'o' an occurrence (red, 20 px, bold), '.' the question text's
// base (black, 13 pt = 17 px, regular), '|' a line break, '?' anything else.
QString Kinds(const QTextDocument* doc) {
  QString kinds;
  for (int k = 0; k < doc->characterCount() - 1; ++k) {
    const auto f = FormatOfUnit(doc, k);
    if (!f) kinds += u'|';
    else if (Is(*f, QColor(0, 0, 255), 20, {true, true, false, false})) kinds += u'n';
    else if (Is(*f, QColor(255, 0, 0), 20, {true, false, false, false})) kinds += u'o';
    else if (Is(*f, QColor(0, 0, 0), 17, {})) kinds += u'.';
    else kinds += u'?';
  }
  return kinds;
}

QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }

std::int32_t Judge(QtRichTextView& view, const std::u16string& asked) {
  view.BeginEdit();
  const std::int32_t count = pelorin::CountAndMark(view, asked);
  view.EndEdit();
  return count;
}

}  // namespace

class RichTextViewTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() { pelorin::ui::InstallFontSubstitutions(); }

  // --- Counting and marking on the real view ---

  void countMarksEveryOccurrenceWithItsNumberBeforeIt_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("kinds");
    QTest::newRow("two digits 1 show as 1 1 2 1, the inserted digits not counted")
        << "x11y" << "1" << 2 << "x1121y\n" << ".nono.|";
    QTest::newRow("two equal double-byte characters in a row")
        << "あゃゃい" << "ゃ" << 2 << "あ1ゃ2ゃい\n" << ".nono.|";
    QTest::newRow("occurrences at the first and the last unit, the first number at 0")
        << "abca" << "a" << 2 << "1abc2a\n" << "no..no|";
    QTest::newRow("c asked: C and full-width c are other characters")
        << "CｃcC" << "c" << 1 << "Cｃ1cC\n" << "..no.|";
    QTest::newRow("occurrences on several lines")
        << "ab\nba\n" << "a" << 2 << "1ab\nb2a\n" << "no.|.no|";
  }
  void countMarksEveryOccurrenceWithItsNumberBeforeIt() {
    QFETCH(QString, text);
    QFETCH(QString, asked);
    QFETCH(int, count);
    QFETCH(QString, shown);
    QFETCH(QString, kinds);
    ViewUnderTest t;
    SetQuestionBase(t.view);
    t.view.SetText(text.toStdU16String());
    QCOMPARE(Judge(t.view, asked.toStdU16String()), count);
    QCOMPARE(Q(t.view.ReadText()), shown);
    QCOMPARE(Kinds(t.doc()), kinds);
  }

  void theEleventhOccurrenceIsMarkedAtItsIndexPlusEleven() {
    ViewUnderTest t;
    SetQuestionBase(t.view);
    // "a-a-...": the eleventh 'a' stands at index 20.
    QString text;
    for (int i = 0; i < 12; ++i) text += QStringLiteral("a-");
    t.view.SetText(text.toStdU16String());
    QCOMPARE(Judge(t.view, u"a"), 12);
    const QString shown = Q(t.view.ReadText());
    const QString kinds = Kinds(t.doc());
    // Marked at 20 + 11 = 31, where its number now stands before it; the
    // tenth (index 18) at 18 + 9 = 27.
    QCOMPARE(shown.mid(31, 3), QStringLiteral("11a"));
    QCOMPARE(kinds.mid(31, 3), QStringLiteral("nno"));
    QCOMPARE(shown.mid(27, 3), QStringLiteral("10a"));
    QCOMPARE(kinds.mid(27, 3), QStringLiteral("nno"));
    QCOMPARE(shown.mid(0, 3), QStringLiteral("1a-"));
  }

  void theCaretEndsAtZeroAfterACountWithOccurrences() {
    ViewUnderTest t;
    SetQuestionBase(t.view);
    t.view.SetText(u"xyzx");
    Judge(t.view, u"x");
    QCOMPARE(t.view.SelectionStart(), 0);
    QCOMPARE(t.view.SelectionEnd(), 0);
    QCOMPARE(t.edit->textCursor().position(), 0);
  }

  void aCountWithoutOccurrenceLeavesViewAndCaretUntouched_data() {
    QTest::addColumn<QString>("asked");
    QTest::newRow("absent character") << "z";
    QTest::newRow("no asked character") << "";
  }
  void aCountWithoutOccurrenceLeavesViewAndCaretUntouched() {
    QFETCH(QString, asked);
    ViewUnderTest t;
    SetQuestionBase(t.view);
    t.view.SetText(u"abc\ndef");
    t.view.SetCaret(2);
    t.view.SetSelectionLength(3);
    const QString html = t.doc()->toHtml();
    QCOMPARE(Judge(t.view, asked.toStdU16String()), 0);
    QCOMPARE(t.doc()->toHtml(), html);
    QCOMPARE(t.view.SelectionStart(), 2);
    QCOMPARE(t.view.SelectionEnd(), 5);
  }

  // One edit block with one layout at the end leaves the view exactly as the
  // same steps taken one by one, each laid out and scrolled at once.
  void aBatchedCountEndsLikeTheStepByStepCount_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<int>("scrolledTo");  // where the player left the view
    QString lines;
    for (int i = 0; i < 40; ++i) lines += QStringLiteral("第%1行 かきかけこ\n").arg(i);
    QTest::newRow("the last occurrence below the view") << lines << "か" << 0;
    QTest::newRow("the player scrolled below the first occurrence") << lines << "か" << 400;
    QTest::newRow("all in sight") << "かきくけこかか" << "か" << 0;
    QString digits(1000, u'1');
    QTest::newRow("a long run of one digit") << digits << "1" << 0;
  }
  void aBatchedCountEndsLikeTheStepByStepCount() {
    QFETCH(QString, text);
    QFETCH(QString, asked);
    QFETCH(int, scrolledTo);
    ViewUnderTest batched;
    ViewUnderTest stepped;
    for (ViewUnderTest* t : {&batched, &stepped}) {
      t->edit->show();
      SetQuestionBase(t->view);
      t->view.SetText(text.toStdU16String());
      t->edit->verticalScrollBar()->setValue(scrolledTo);
    }
    const std::int32_t count = Judge(batched.view, asked.toStdU16String());
    QCOMPARE(pelorin::CountAndMark(stepped.view, asked.toStdU16String()), count);
    QVERIFY(count > 0);
    QCOMPARE(batched.doc()->toHtml(), stepped.doc()->toHtml());
    QCOMPARE(batched.view.SelectionStart(), 0);
    QCOMPARE(stepped.view.SelectionStart(), 0);
    QCOMPARE(batched.edit->verticalScrollBar()->value(), stepped.edit->verticalScrollBar()->value());
    QCOMPARE(batched.edit->verticalScrollBar()->maximum(),
             stepped.edit->verticalScrollBar()->maximum());
  }

  // Any edits, not only a count's, end the same in a batch as one by one,
  // including those that add line breaks or format across one.
  void editsInABatchEndLikeTheSameEditsOneByOne_data() {
    QTest::addColumn<QString>("script");
    QTest::newRow("format and insert in the middle of paragraphs") << "c2 l3 r s15 b c0 c4 k s15 i:12 c0";
    QTest::newRow("a selection across a line break") << "c1 l6 r c9 k i:xy";
    QTest::newRow("a text with a line break inserted") << "c3 k i:a\nb c7 l2 r";
    QTest::newRow("a selection replaced, then the caret moved back") << "c5 l3 i:Z c0 c5 l1 b";
    QTest::newRow("a pending format at an empty paragraph") << "c11 k s15 i:new c0";
    QTest::newRow("a pending format dropped when the caret moves") << "c4 k c5 c4 i:45";
  }
  void editsInABatchEndLikeTheSameEditsOneByOne() {
    QFETCH(QString, script);
    ViewUnderTest batched;
    ViewUnderTest stepped;
    for (ViewUnderTest* t : {&batched, &stepped}) {
      SetQuestionBase(t->view);
      t->view.SetText(u"abcdef\nghi\n\njklmnop");
    }
    batched.view.BeginEdit();
    for (ViewUnderTest* t : {&batched, &stepped}) {
      for (const QString& op : script.split(u' ')) {
        const QString arg = op.mid(1);
        switch (op[0].unicode()) {
          case u'c': t->view.SetCaret(arg.toInt()); break;
          case u'l': t->view.SetSelectionLength(arg.toInt()); break;
          case u'r': t->view.SetSelectionColor({255, 0, 0}); break;
          case u'k': t->view.SetSelectionColor({0, 0, 255}); break;
          case u's': t->view.SetSelectionSize(arg.toInt()); break;
          case u'b': t->view.SetSelectionStyle({true, true, false, false}); break;
          case u'i': t->view.ReplaceSelection(QString(arg.mid(1)).replace(QStringLiteral("\\n"), QStringLiteral("\n")).toStdU16String()); break;
        }
      }
    }
    QCOMPARE(Q(batched.view.ReadText()), Q(stepped.view.ReadText()));
    QCOMPARE(batched.view.SelectionStart(), stepped.view.SelectionStart());
    QCOMPARE(batched.view.SelectionEnd(), stepped.view.SelectionEnd());
    batched.view.EndEdit();
    QCOMPARE(batched.doc()->toHtml(), stepped.doc()->toHtml());
    QCOMPARE(Q(batched.view.ReadText()), Q(stepped.view.ReadText()));
    QCOMPARE(batched.view.SelectionStart(), stepped.view.SelectionStart());
    QCOMPARE(batched.view.SelectionEnd(), stepped.view.SelectionEnd());
    // A pending format left by the batch still applies, as it would.
    for (ViewUnderTest* t : {&batched, &stepped}) t->view.ReplaceSelection(u"!");
    QCOMPARE(batched.doc()->toHtml(), stepped.doc()->toHtml());
  }

  // --- The view's operations ---

  void loadedLineBreaksReadBackAsOneUnitEach_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("shown");
    QTest::newRow("lone LF") << QByteArray("ab\ncd\n\nef") << "ab\ncd\n\nef\n";
    QTest::newRow("CR LF") << QByteArray("ab\r\ncd\r\n\r\nef\r\n") << "ab\ncd\n\nef\n";
    QTest::newRow("lone CR") << QByteArray("ab\rcd\r\ref") << "ab\ncd\n\nef\n";
    QTest::newRow("UTF-8 with a no-break space and a line separator")
        << QByteArray("a\xC2\xA0" "b\xE2\x80\xA8" "c\xE3\x81\x82\n") << "a\u00A0b\u2028cあ\n";
    QTest::newRow("empty file") << QByteArray() << "";
  }
  void loadedLineBreaksReadBackAsOneUnitEach() {
    QFETCH(QByteArray, file);
    QFETCH(QString, shown);
    ViewUnderTest t;
    t.reader.files["/q.txt"] = file.toStdString();
    t.view.LoadFile("/q.txt");
    QCOMPARE(Q(t.view.ReadText()), shown);
    QCOMPARE(t.doc()->characterCount() - 1, shown.size());
  }

  void aFileThatCannotBeReadFailsTheLoad() {
    ViewUnderTest t;
    QVERIFY_THROWS_EXCEPTION(ViewLoadError, t.view.LoadFile("/missing.txt"));
  }

  void aTextThatHasGrownFarPastItsSizeFailsTheLoadAndLeavesTheViewAsItWas() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("grown.txt")).toStdString();
    QFile grown(QString::fromStdString(path));
    QVERIFY(grown.open(QIODevice::WriteOnly));
    QVERIFY(grown.resize(qint64{4} << 30));  // sparse: no data behind it
    grown.close();
    std::unique_ptr<QTextEdit> edit = MakeEdit();
    pelorin::PosixFileReader reader;
    QtRichTextView view(edit.get(), reader);
    view.SetText(u"before");
    const QString before = Q(view.ReadText());
    QVERIFY_THROWS_EXCEPTION(ViewLoadError, view.LoadFile(path));
    QCOMPARE(Q(view.ReadText()), before);
  }

  void loadedPlainTextTakesTheBaseFontInPixelsAtNinetySixDpi() {
    ViewUnderTest t;
    t.reader.files["/q.txt"] = "ab\ncd";
    SetQuestionBase(t.view);
    t.view.LoadFile("/q.txt");
    QCOMPARE(Kinds(t.doc()), QStringLiteral("..|..|"));
    // The base font changes what loads next, never what is shown.
    t.view.SetBaseSize(20);
    t.view.SetBaseColor({1, 2, 3});
    t.view.SetBaseStyle({false, true, true, true});
    QCOMPARE(Kinds(t.doc()), QStringLiteral("..|..|"));
    t.view.LoadFile("/q.txt");
    QVERIFY(Is(*FormatOfUnit(t.doc(), 0), QColor(1, 2, 3), 27, {false, true, true, true}));
  }

  void setTextSplitsAtEveryKindOfBreak_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("CR LF, lone CR, lone LF") << "a\r\nb\rc\nd" << "a\nb\nc\nd\n";
    QTest::newRow("a final break adds no empty line") << "a\r\n" << "a\n";
    QTest::newRow("breaks in a row make empty lines") << "\r\r\n\n" << "\n\n\n";
    QTest::newRow("the welcome text's first lines") << "\r     Pelorin\r" << "\n     Pelorin\n";
    QTest::newRow("empty clears the view") << "" << "";
  }
  void setTextSplitsAtEveryKindOfBreak() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    ViewUnderTest t;
    t.view.SetText(u"old text\nwith two lines");
    t.view.SetText(text.toStdU16String());
    QCOMPARE(Q(t.view.ReadText()), shown);
    QCOMPARE(t.view.SelectionStart(), shown.size());
  }

  // Every position the caret and the selection take is the unit of the text
  // read back at the same index, breaks and special spaces included.
  void caretSelectionAndFormatAgreeUnitForUnitWithTheText() {
    const std::u16string text = u"a\u00A0b\u2028c\n\nあ\tz";
    ViewUnderTest probe;
    probe.view.SetText(text);
    const QString original = Q(probe.view.ReadText());
    QCOMPARE(original, Q(text + u"\n"));
    for (int p = 0; p < original.size(); ++p) {
      ViewUnderTest t;
      SetQuestionBase(t.view);
      t.view.SetText(text);
      t.view.SetCaret(p);
      t.view.SetSelectionLength(1);
      t.view.SetSelectionColor({255, 0, 0});
      t.view.SetSelectionSize(15);
      t.view.SetSelectionStyle({true, false, false, false});
      QString expectedKinds = Kinds(probe.doc());
      expectedKinds.replace(QLatin1Char('?'), QLatin1Char('.'));
      if (expectedKinds[p] != u'|') expectedKinds[p] = u'o';
      QCOMPARE(Kinds(t.doc()), expectedKinds);
      t.view.ReplaceSelection(u"#");
      QString expected = original;
      expected[p] = u'#';
      QCOMPARE(Q(t.view.ReadText()), expected);
      QCOMPARE(t.view.SelectionStart(), p + 1);
    }
  }

  void aPendingFormatHoldsOnlyUntilTheCaretMoves_data() {
    QTest::addColumn<bool>("caretMoved");
    QTest::addColumn<QString>("kinds");
    QTest::newRow("caret stays") << false << ".n..|";
    QTest::newRow("caret moved away and back") << true << "....|";
  }
  void aPendingFormatHoldsOnlyUntilTheCaretMoves() {
    QFETCH(bool, caretMoved);
    QFETCH(QString, kinds);
    ViewUnderTest t;
    SetQuestionBase(t.view);
    t.view.SetText(u"abc");
    t.view.SetCaret(1);
    t.view.SetSelectionColor({0, 0, 255});
    t.view.SetSelectionSize(15);
    t.view.SetSelectionStyle({true, true, false, false});
    if (caretMoved) {
      t.view.SetCaret(2);
      t.view.SetCaret(1);
    }
    t.view.ReplaceSelection(u"X");
    QCOMPARE(Q(t.view.ReadText()), QStringLiteral("aXbc\n"));
    QCOMPARE(Kinds(t.doc()), kinds);
    QCOMPARE(t.view.SelectionStart(), 2);
  }

  void replacingWritesIntoTheReadOnlyViewWithoutAnUndoStep() {
    ViewUnderTest t;
    t.view.SetText(u"abcd");
    t.view.SetCaret(1);
    t.view.SetSelectionLength(2);
    t.view.ReplaceSelection(u"XYZ");
    QVERIFY(t.edit->isReadOnly());
    QCOMPARE(Q(t.view.ReadText()), QStringLiteral("aXYZd\n"));
    QCOMPARE(t.view.SelectionStart(), 4);
    QVERIFY(!t.doc()->isUndoAvailable());
  }

  void onlySettingTheSelectionLengthScrolls() {
    ViewUnderTest t;
    t.edit->show();
    SetQuestionBase(t.view);
    QString lines;
    for (int i = 0; i < 60; ++i) lines += QStringLiteral("line %1\n").arg(i, 2, 10, QLatin1Char('0'));
    t.view.SetText(lines.toStdU16String());
    QScrollBar* bar = t.edit->verticalScrollBar();
    QCOMPARE(bar->value(), 0);
    const int line50 = lines.indexOf(QStringLiteral("line 50"));
    t.view.SetCaret(line50);
    QCOMPARE(bar->value(), 0);
    t.view.SetSelectionLength(4);
    QVERIFY(bar->value() > 0);
    QTextCursor at(t.doc());
    at.setPosition(line50 + 4);
    QVERIFY(t.edit->viewport()->rect().contains(t.edit->cursorRect(at)));
    const int scrolled = bar->value();
    t.view.SetCaret(0);
    QCOMPARE(bar->value(), scrolled);
  }

  void theWelcomeTextShowsTheCreditLineInThePendingFormat() {
    ViewUnderTest t;
    t.view.SetText(u"\r     Pelorin\r");
    t.view.SetSelectionColor({128, 0, 128});
    t.view.SetSelectionSize(28);
    const std::u16string credit = std::u16string(21, u' ') + u"制作";
    t.view.AppendLine(credit);
    QCOMPARE(Q(t.view.ReadText()), QStringLiteral("\n     Pelorin\n") + Q(credit) + u'\n');
    // "Pelorin" in the base font: 64 px, green, bold.
    QVERIFY(Is(*FormatOfUnit(t.doc(), 6), QColor(0, 128, 0), 64, {true, false, false, false}));
    // The credit: purple, 28 pt = 37 px, still bold.
    QVERIFY(Is(*FormatOfUnit(t.doc(), 14 + 21), QColor(128, 0, 128), 37, {true, false, false, false}));
  }

  void anAppendedLineTakesNoPendingFormatFromElsewhere() {
    ViewUnderTest t;
    SetQuestionBase(t.view);
    t.view.SetText(u"ab");
    t.view.SetCaret(0);
    t.view.SetSelectionColor({128, 0, 128});
    t.view.AppendLine(u"cd");
    QCOMPARE(Q(t.view.ReadText()), QStringLiteral("ab\ncd\n"));
    QCOMPARE(Kinds(t.doc()), QStringLiteral("..|..|"));
  }

  void theSelectionIsHighlightedOnlyWhileTheViewHasFocus() {
    QWidget window;
    ViewUnderTest t;
    auto* other = new QLineEdit(&window);
    t.edit->setParent(&window);
    window.resize(700, 400);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    t.view.SetText(u"abcdef");
    other->setFocus();
    t.view.SetCaret(1);
    t.view.SetSelectionLength(3);
    const QImage selectedUnfocused = t.edit->viewport()->grab().toImage();
    t.view.SetCaret(1);
    const QImage plainUnfocused = t.edit->viewport()->grab().toImage();
    QCOMPARE(selectedUnfocused, plainUnfocused);
    t.view.SetSelectionLength(3);
    t.edit->setFocus();
    QVERIFY(t.edit->hasFocus());
    QCOMPARE(t.edit->textCursor().selectionStart(), 1);
    QCOMPARE(t.edit->textCursor().selectionEnd(), 4);
    QVERIFY(t.edit->viewport()->grab().toImage() != plainUnfocused);
    other->setFocus();
    QVERIFY(!t.edit->textCursor().hasSelection());
    QCOMPARE(t.view.SelectionEnd(), 4);
  }

  void aLongRunWithoutBreakOpportunityWrapsAnywhereAndJapaneseByItsRules() {
    ViewUnderTest t;
    t.view.SetText(std::u16string(QtRichTextView::kLongestWordWrappedRun + 1, u'1'));
    QCOMPARE(t.edit->wordWrapMode(), QTextOption::WrapAnywhere);
    t.view.SetText(u"これは、日本語の文です。\nOrdinary words wrap at their boundaries.");
    QCOMPARE(t.edit->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
  }
};

QTEST_MAIN(RichTextViewTest)
#include "rich_text_view_test.moc"
