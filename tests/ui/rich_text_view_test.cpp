// SPDX-License-Identifier: MIT
// The rich-text view on a real QTextEdit, offscreen: its operations read
// back from the document, and the count marking it.

#include "ui/rich_text_view.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QInputMethodEvent>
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
#include "system/posix_file_reader.h"
#include "tests/ui/step_by_step.h"
#include "ui/fonts.h"
#include "ui/window_layout.h"

using pelorin::FileReadError;
using pelorin::FontStyle;
using pelorin::Rgb;
using pelorin::ViewLoadError;
using pelorin::testing::Fragments;
using pelorin::testing::StepByStep;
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
  pelorin::ui::LayOutTextView(edit.get());
  return edit;
}

struct ViewUnderTest {
  std::unique_ptr<QTextEdit> edit = MakeEdit();
  MapReader reader;
  QtRichTextView view{edit.get(), reader};
  QTextDocument* doc() const { return edit->document(); }
};

// The view in a shown, active window, beside a box that can take the focus
// from it as the main window's controls do.
struct ShownView {
  QWidget window;
  ViewUnderTest t;
  QLineEdit* other = new QLineEdit(&window);
  ShownView() {
    t.edit->setParent(&window);
    window.resize(700, 400);
    window.show();
    window.activateWindow();
  }
  // The view holding text and the focus, its caret after the first unit,
  // where the player's keys then act.
  void HoldWithCaretAfterFirstUnit(const std::u16string& text) {
    t.view.SetText(text);
    t.edit->setFocus();
    QTest::keyClick(t.edit.get(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(t.edit.get(), Qt::Key_Right);
  }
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
         f.fontFamilies().toStringList() == QStringList{pelorin::ui::GameFace()};
}

// One letter per unit: 'n' a running number (blue, 15 pt = 20 px, bold
// italic), 'o' an occurrence (red, 20 px, bold), '.' the question text's
// base (black, 13 pt = 17 px, regular), '|' a line break, '?' anything else.
QString Kinds(const QTextDocument* doc) {
  QString kinds;
  for (int k = 0; k < doc->characterCount() - 1; ++k) {
    const auto f = FormatOfUnit(doc, k);
    if (!f)
      kinds += u'|';
    else if (Is(*f, QColor(0, 0, 255), 20, {true, true, false, false}))
      kinds += u'n';
    else if (Is(*f, QColor(255, 0, 0), 20, {true, false, false, false}))
      kinds += u'o';
    else if (Is(*f, QColor(0, 0, 0), 17, {}))
      kinds += u'.';
    else
      kinds += u'?';
  }
  return kinds;
}

QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }

std::int32_t Judge(QtRichTextView& view, const std::u16string& asked) {
  return pelorin::MarkEveryOccurrence(view, asked);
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
        << "x11y"
        << "1" << 2 << "x1121y\n"
        << ".nono.|";
    QTest::newRow("two equal double-byte characters in a row") << "あゃゃい"
                                                               << "ゃ" << 2 << "あ1ゃ2ゃい\n"
                                                               << ".nono.|";
    QTest::newRow("occurrences at the first and the last unit, the first number at 0")
        << "abca"
        << "a" << 2 << "1abc2a\n"
        << "no..no|";
    QTest::newRow("c asked: C and full-width c are other characters") << "CｃcC"
                                                                      << "c" << 1 << "Cｃ1cC\n"
                                                                      << "..no.|";
    QTest::newRow("occurrences on several lines") << "ab\nba\n"
                                                  << "a" << 2 << "1ab\nb2a\n"
                                                  << "no.|.no|";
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
    const QString html = t.doc()->toHtml();
    QCOMPARE(Judge(t.view, asked.toStdU16String()), 0);
    QCOMPARE(t.doc()->toHtml(), html);
    QCOMPARE(t.view.SelectionStart(), 8);
    QCOMPARE(t.view.SelectionEnd(), 8);
  }

  // The marks in one edit end exactly as the steps they stand for, made one
  // by one, each laid out and scrolled at once.
  void marksEndAsTheStepByStepEditsLeaveTheView_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<int>("scrolledTo");  // where the player left the view
    QByteArray prose;
    static const char* const kSentences[] = {
        "吾輩は猫である。名前はまだ無い。", "どこで生れたかとんと見当がつかぬ。",
        "山の上の空は青く、遠くの海まで見渡すことができた。",
        "彼女の話によれば、村の祭りは毎年秋の終わりに開かれるそうだ。",
        "この町の歴史は古く、千年以上前の記録も残っている。"};
    for (int i = 0; i < 60; ++i) {
      prose += kSentences[(i * 3) % 5];
      if (i % 4 == 3) prose += "\r\n";
    }
    QTest::newRow("Japanese prose") << prose << "の" << 0;
    QByteArray lines;
    for (int i = 0; i < 40; ++i) lines += QStringLiteral("第%1行 かきかけこ\n").arg(i).toUtf8();
    QTest::newRow("the last occurrence below the view") << lines << "か" << 0;
    QTest::newRow("the player scrolled below the first occurrence") << lines << "か" << 400;
    QTest::newRow("the player scrolled below occurrences that fit in the view")
        << lines + "a\nxa\nxxa\n" + lines << "a" << 100000;
    QByteArray lone;
    for (int i = 0; i < 40; ++i) lone += i == 39 ? "xxxxaxxxx\n" : "xxxxxxxxx\n";
    QTest::newRow("one occurrence alone on its line below the view") << lone << "a" << 0;
    QTest::newRow("all in sight") << QByteArray("かきくけこかか") << "か" << 0;
    QTest::newRow("a long run of one digit") << QByteArray(1000, '1') << "1" << 0;
    QByteArray edges;
    for (int i = 0; i < 30; ++i)
      edges += "aうえおかきくけこさしすせそたちつてとなにぬねのはひふへほa\n";
    QTest::newRow("marks at line starts and ends") << edges << "a" << 0;
    QByteArray wrapped;
    for (int i = 0; i < 12; ++i) wrapped += QByteArray(57, 'x') + "y";
    QTest::newRow("marks where a long run wraps") << wrapped << "y" << 0;
    // The number may push the last occurrence's word onto the next line:
    // the steps measured it where it stood before.
    for (int words = 600; words < 612; ++words) {
      QByteArray text;
      for (int i = 0; i < words; ++i) text += i % 3 ? "ab " : "abcd ";
      text += "wxyzq tail\n";
      QTest::newRow(qPrintable(QStringLiteral("a word at a line end after %1 words").arg(words)))
          << text << "q" << 0;
    }
    // The word ends a line at one of these widths of the word before it, and
    // the number may push it onto the next; lines above and below keep the
    // view from standing at either end of the text.
    for (int width = 1; width <= 100; ++width) {
      QTest::newRow(
          qPrintable(QStringLiteral("a word after one of %1 units, lines around").arg(width)))
          << lines + QByteArray(width, 'x') + " wxyzq tail\n" + lines << "q" << 0;
    }
    QTest::newRow("paragraphs without occurrences between and after")
        << QByteArray("a\nxxx\n\nxxx\nba\nxxx\n\n") << "a" << 0;
    QTest::newRow("line breaks as the occurrences") << QByteArray("ab\ncd\n\nef") << "\n" << 0;
    QTest::newRow("line breaks as the occurrences, the last below the view") << lines << "\n" << 0;
    QTest::newRow("line breaks as the occurrences, the player scrolled below the first")
        << lines << "\n"
        << 400;
    // A marked break gives the empty line after it the mark's height.
    QTest::newRow("empty lines, their breaks the occurrences") << QByteArray(60, '\n') << "\n" << 0;
    QTest::newRow("line breaks as the occurrences where long runs wrap")
        << wrapped + wrapped + wrapped + "\n" + wrapped + wrapped + "\nx"
        << "\n"
        << 0;
    QTest::newRow("occurrences side by side") << QByteArray("ゃゃゃあゃ\n\nゃ") << "ゃ" << 0;
    QTest::newRow("a rich text with faces and styles of its own")
        << QByteArray(
               "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}\\f0\\fs40 a\\b b\\b0 a"
               "\\par \\f1\\i a\\i0 b\\ul a\\ulnone\\par}")
        << "a" << 0;
  }
  void marksEndAsTheStepByStepEditsLeaveTheView() {
    QFETCH(QByteArray, file);
    QFETCH(QString, asked);
    QFETCH(int, scrolledTo);
    ViewUnderTest marked;
    ViewUnderTest stepped;
    for (ViewUnderTest* t : {&marked, &stepped}) {
      t->edit->show();
      SetQuestionBase(t->view);
      t->reader.files["/q.txt"] = file.toStdString();
      t->view.LoadFile("/q.txt");
      t->edit->verticalScrollBar()->setValue(scrolledTo);
    }
    const pelorin::Marking marking =
        pelorin::FindMarks(marked.view.ReadText(), asked.toStdU16String());
    QVERIFY(!marking.marks.empty());
    marked.view.MarkOccurrences(marking);
    StepByStep reference(stepped.edit.get());
    reference.Mark(marking);

    QCOMPARE(Q(marked.view.ReadText()), Q(stepped.view.ReadText()));
    QCOMPARE(marked.doc()->toHtml(), stepped.doc()->toHtml());
    QVERIFY(Fragments(marked.doc()) == Fragments(stepped.doc()));
    QCOMPARE(marked.view.SelectionStart(), reference.Cursor().selectionStart());
    QCOMPARE(marked.view.SelectionEnd(), reference.Cursor().selectionEnd());
    QCOMPARE(marked.edit->textCursor().anchor(), stepped.edit->textCursor().anchor());
    QCOMPARE(marked.edit->textCursor().position(), stepped.edit->textCursor().position());
    QCOMPARE(marked.edit->verticalScrollBar()->value(), stepped.edit->verticalScrollBar()->value());
    QCOMPARE(marked.edit->verticalScrollBar()->maximum(),
             stepped.edit->verticalScrollBar()->maximum());
    QCOMPARE(marked.doc()->documentLayout()->documentSize(),
             stepped.doc()->documentLayout()->documentSize());
    // Text inserted at the caret afterwards takes no format left behind.
    for (ViewUnderTest* t : {&marked, &stepped}) {
      QTextCursor at = t->edit->textCursor();
      at.insertText(QStringLiteral("!"));
    }
    QCOMPARE(marked.doc()->toHtml(), stepped.doc()->toHtml());
  }

  // --- The view's operations ---

  void loadedLineBreaksReadBackAsOneUnitEach_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("shown");
    QTest::newRow("lone LF") << QByteArray("ab\ncd\n\nef") << "ab\ncd\n\nef\n";
    QTest::newRow("CR LF") << QByteArray("ab\r\ncd\r\n\r\nef\r\n") << "ab\ncd\n\nef\n";
    QTest::newRow("lone CR") << QByteArray("ab\rcd\r\ref") << "ab\ncd\n\nef\n";
    QTest::newRow("UTF-8 with a no-break space and a line separator") << QByteArray(
                                                                             "a\xC2\xA0"
                                                                             "b\xE2\x80\xA8"
                                                                             "c\xE3\x81\x82\n")
                                                                      << "a\u00A0b\u2028cあ\n";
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
    QTest::newRow("CR LF, lone CR, lone LF") << "a\r\nb\rc\nd"
                                             << "a\nb\nc\nd\n";
    QTest::newRow("a final break adds no empty line") << "a\r\n"
                                                      << "a\n";
    QTest::newRow("breaks in a row make empty lines") << "\r\r\n\n"
                                                      << "\n\n\n";
    QTest::newRow("the welcome text's first lines") << "\r     Pelorin\r"
                                                    << "\n     Pelorin\n";
    QTest::newRow("empty clears the view") << ""
                                           << "";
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

  // A mark's position is the unit of the text read back at the same index,
  // breaks and special spaces included.
  void aMarkStandsAtTheUnitOfTheTextAtItsPosition() {
    const std::u16string text = u"a\u00A0b\u2028c\n\nあ\tz";
    ViewUnderTest probe;
    probe.view.SetText(text);
    const QString original = Q(probe.view.ReadText());
    QCOMPARE(original, Q(text + u"\n"));
    for (int p = 0; p < original.size(); ++p) {
      ViewUnderTest t;
      SetQuestionBase(t.view);
      t.view.SetText(text);
      pelorin::Marking marking = pelorin::FindMarks(u"x", u"x");
      marking.marks = {{p, 7}};
      t.view.MarkOccurrences(marking);
      QString expected = original;
      expected.insert(p, u'7');
      QCOMPARE(Q(t.view.ReadText()), expected);
      QString expectedKinds = Kinds(probe.doc());
      expectedKinds.replace(QLatin1Char('?'), QLatin1Char('.'));
      if (expectedKinds[p] != u'|') expectedKinds[p] = u'o';
      expectedKinds.insert(p, u'n');
      QCOMPARE(Kinds(t.doc()), expectedKinds);
      QCOMPARE(t.view.SelectionStart(), 0);
    }
  }

  void markingWritesIntoTheReadOnlyViewWithoutAnUndoStep() {
    ViewUnderTest t;
    t.view.SetText(u"abcd");
    QCOMPARE(Judge(t.view, u"b"), 1);
    QVERIFY(t.edit->isReadOnly());
    QCOMPARE(Q(t.view.ReadText()), QStringLiteral("a1bcd\n"));
    QVERIFY(!t.doc()->isUndoAvailable());
  }

  void aCountScrollsToItsLastOccurrenceAndLeavesTheCaretAtTheStart() {
    ViewUnderTest t;
    t.edit->show();
    SetQuestionBase(t.view);
    QString lines;
    for (int i = 0; i < 60; ++i)
      lines += QStringLiteral("line %1\n").arg(i, 2, 10, QLatin1Char('0'));
    lines.replace(QStringLiteral("line 50"), QStringLiteral("line #50"));
    t.view.SetText(lines.toStdU16String());
    QScrollBar* bar = t.edit->verticalScrollBar();
    QCOMPARE(bar->value(), 0);
    QCOMPARE(Judge(t.view, u"#"), 1);
    QVERIFY(bar->value() > 0);
    QTextCursor at(t.doc());
    at.setPosition(static_cast<int>(lines.indexOf(u'#')) + 1);
    QVERIFY(t.edit->viewport()->rect().contains(t.edit->cursorRect(at).topLeft()));
    QCOMPARE(t.edit->textCursor().position(), 0);
    QVERIFY(!t.edit->textCursor().hasSelection());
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
    QVERIFY(
        Is(*FormatOfUnit(t.doc(), 14 + 21), QColor(128, 0, 128), 37, {true, false, false, false}));
  }

  void anAppendedLineTakesNoPendingFormatFromElsewhere() {
    ViewUnderTest t;
    SetQuestionBase(t.view);
    t.view.SetText(u"ab");
    // A count leaves the caret at the start of the text.
    QCOMPARE(Judge(t.view, u"b"), 1);
    t.view.SetSelectionColor({128, 0, 128});
    t.view.AppendLine(u"cd");
    QCOMPARE(Q(t.view.ReadText()), QStringLiteral("a1b\ncd\n"));
    QCOMPARE(Kinds(t.doc()), QStringLiteral(".no|..|"));
  }

  void aSelectionIsHighlightedOnlyWhileTheViewHasFocus() {
    ShownView shown;
    QVERIFY(QTest::qWaitForWindowActive(&shown.window));
    ViewUnderTest& t = shown.t;
    QLineEdit* other = shown.other;
    t.view.SetText(u"abcdef");
    other->setFocus();
    const QImage plainUnfocused = t.edit->viewport()->grab().toImage();
    // The player selects with the mouse while the view has the focus.
    t.edit->setFocus();
    QVERIFY(t.edit->hasFocus());
    QTextCursor selected(t.doc());
    selected.setPosition(1);
    selected.setPosition(4, QTextCursor::KeepAnchor);
    t.edit->setTextCursor(selected);
    QVERIFY(t.edit->viewport()->grab().toImage() != plainUnfocused);
    other->setFocus();
    QVERIFY(!t.edit->textCursor().hasSelection());
    QCOMPARE(t.edit->viewport()->grab().toImage(), plainUnfocused);
  }

  // The player reads the text with the keys of a read-only document. The
  // text "abc", "defg", "hi" in lines, each ending in a break: units 0-2,
  // break 3; 4-7, break 8; 9-10, break 11; the empty last line at 12. The
  // caret starts at 1 (on "b"); the whole text fits in the view.
  void caretKeysMoveTheCaretAndShiftSelects_data() {
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("anchor");
    QTest::newRow("Right") << QKeySequence(Qt::Key_Right) << 2 << 2;
    QTest::newRow("Left") << QKeySequence(Qt::Key_Left) << 0 << 0;
    QTest::newRow("Down: same column, next line") << QKeySequence(Qt::Key_Down) << 5 << 5;
    QTest::newRow("Down twice") << QKeySequence(Qt::Key_Down, Qt::Key_Down) << 10 << 10;
    QTest::newRow("Down then Up") << QKeySequence(Qt::Key_Down, Qt::Key_Up) << 1 << 1;
    QTest::newRow("End of the line") << QKeySequence(Qt::Key_End) << 3 << 3;
    QTest::newRow("Home of the line") << QKeySequence(Qt::Key_Down, Qt::Key_Home) << 4 << 4;
    QTest::newRow("Ctrl+End") << QKeySequence(Qt::CTRL | Qt::Key_End) << 12 << 12;
    QTest::newRow("Ctrl+End then Ctrl+Home")
        << QKeySequence(Qt::CTRL | Qt::Key_End, Qt::CTRL | Qt::Key_Home) << 0 << 0;
    QTest::newRow("Page Down: the end, the text fits")
        << QKeySequence(Qt::Key_PageDown) << 12 << 12;
    // Vertical moves keep the column the caret had: back on "b".
    QTest::newRow("Page Down then Page Up")
        << QKeySequence(Qt::Key_PageDown, Qt::Key_PageUp) << 1 << 1;
    QTest::newRow("Shift+Down selects") << QKeySequence(Qt::SHIFT | Qt::Key_Down) << 5 << 1;
    QTest::newRow("Shift+End selects") << QKeySequence(Qt::SHIFT | Qt::Key_End) << 3 << 1;
    QTest::newRow("Shift+Right twice")
        << QKeySequence(Qt::SHIFT | Qt::Key_Right, Qt::SHIFT | Qt::Key_Right) << 3 << 1;
  }
  void caretKeysMoveTheCaretAndShiftSelects() {
    QFETCH(QKeySequence, keys);
    QFETCH(int, position);
    QFETCH(int, anchor);
    ShownView shown;
    QVERIFY(QTest::qWaitForWindowActive(&shown.window));
    ViewUnderTest& t = shown.t;
    shown.HoldWithCaretAfterFirstUnit(u"abc\ndefg\nhi");
    QCOMPARE(t.edit->textCursor().position(), 1);
    for (int i = 0; i < keys.count(); ++i) QTest::keySequence(t.edit.get(), QKeySequence(keys[i]));
    QCOMPARE(t.edit->textCursor().position(), position);
    QCOMPARE(t.edit->textCursor().anchor(), anchor);
    QCOMPARE(Q(t.view.ReadText()), QStringLiteral("abc\ndefg\nhi\n"));
  }

  // Read-only: no key the player types changes the text, nor moves the
  // caret unless it is a caret key.
  void typingInTheViewChangesNothing_data() {
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("a letter") << QKeySequence(Qt::Key_X);
    QTest::newRow("a digit") << QKeySequence(Qt::Key_5);
    QTest::newRow("Return") << QKeySequence(Qt::Key_Return);
    QTest::newRow("Backspace") << QKeySequence(Qt::Key_Backspace);
    QTest::newRow("Delete") << QKeySequence(Qt::Key_Delete);
    QTest::newRow("cut") << QKeySequence(QKeySequence::Cut);
    QTest::newRow("paste") << QKeySequence(QKeySequence::Paste);
    QTest::newRow("undo") << QKeySequence(QKeySequence::Undo);
  }
  void typingInTheViewChangesNothing() {
    QFETCH(QKeySequence, keys);
    ShownView shown;
    QVERIFY(QTest::qWaitForWindowActive(&shown.window));
    ViewUnderTest& t = shown.t;
    // With "bc" selected, which typing would replace.
    shown.HoldWithCaretAfterFirstUnit(u"abc\ndefg");
    QTest::keyClick(t.edit.get(), Qt::Key_End, Qt::ShiftModifier);
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    QTest::keySequence(t.edit.get(), keys);
    QTest::keyClicks(t.edit.get(), QStringLiteral("typed"));
    QCOMPARE(Q(t.view.ReadText()), QStringLiteral("abc\ndefg\n"));
    QCOMPARE(t.edit->textCursor().position(), 3);
    QCOMPARE(t.edit->textCursor().anchor(), 1);
  }

  // No caret is drawn until the player moves it with a key; then it is.
  // Where the player leaves it, it stays when the focus goes and comes
  // back, and the view's own caret is there.
  void thePlayersCaretIsDrawnOnceMovedAndStaysAcrossFocus() {
    ShownView shown;
    QVERIFY(QTest::qWaitForWindowActive(&shown.window));
    ViewUnderTest& t = shown.t;
    QLineEdit* other = shown.other;
    t.view.SetText(u"abc\ndefg\nhi");
    t.edit->setFocus();
    QCOMPARE(t.edit->cursorWidth(), 0);
    QTest::keyClick(t.edit.get(), Qt::Key_Tab);  // not a caret key
    QCOMPARE(t.edit->cursorWidth(), 0);
    t.edit->setFocus();
    QTest::keyClick(t.edit.get(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(t.edit.get(), Qt::Key_Down);
    QVERIFY(t.edit->cursorWidth() > 0);
    QCOMPARE(t.edit->textCursor().position(), 4);
    other->setFocus();
    QCOMPARE(t.view.SelectionStart(), 4);
    QCOMPARE(t.view.SelectionEnd(), 4);
    t.edit->setFocus();
    QCOMPARE(t.edit->textCursor().position(), 4);
    // A new text puts the view's caret where the operation says.
    t.view.SetText(u"uvwxyz");
    QCOMPARE(t.edit->textCursor().position(), 7);
  }

  // Japanese is typed through an input method, which hands the view its
  // composition and then commits it: none of that changes the text, over
  // an empty selection or one that a commit would replace.
  void anInputMethodCannotChangeTheText_data() {
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QString>("preedit");
    QTest::newRow("commit at the caret") << false << QString();
    QTest::newRow("commit over a selection") << true << QString();
    QTest::newRow("composition, then commit") << false << QStringLiteral("かぞえ");
  }
  void anInputMethodCannotChangeTheText() {
    QFETCH(bool, selected);
    QFETCH(QString, preedit);
    ShownView shown;
    QVERIFY(QTest::qWaitForWindowActive(&shown.window));
    ViewUnderTest& t = shown.t;
    shown.HoldWithCaretAfterFirstUnit(u"abc\ndefg");
    if (selected) QTest::keyClick(t.edit.get(), Qt::Key_End, Qt::ShiftModifier);
    if (!preedit.isEmpty()) {
      QInputMethodEvent composing(preedit, {});
      QApplication::sendEvent(t.edit.get(), &composing);
    }
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("数える"));
    QApplication::sendEvent(t.edit.get(), &commit);
    QCOMPARE(Q(t.view.ReadText()), QStringLiteral("abc\ndefg\n"));
    QCOMPARE(t.edit->toPlainText(), QStringLiteral("abc\ndefg\n"));
  }

  // Every key that moves the caret draws it, also the ones that move it a
  // page; a key that moves nothing draws none.
  void eachCaretKeyDrawsTheCaret_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("Left") << int(Qt::Key_Left) << 0 << true;
    QTest::newRow("Right") << int(Qt::Key_Right) << 0 << true;
    QTest::newRow("Up") << int(Qt::Key_Up) << 0 << true;
    QTest::newRow("Down") << int(Qt::Key_Down) << 0 << true;
    QTest::newRow("Home") << int(Qt::Key_Home) << 0 << true;
    QTest::newRow("End") << int(Qt::Key_End) << 0 << true;
    QTest::newRow("Page Up") << int(Qt::Key_PageUp) << 0 << true;
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << 0 << true;
    QTest::newRow("Ctrl+Home") << int(Qt::Key_Home) << int(Qt::ControlModifier) << true;
    QTest::newRow("Ctrl+End") << int(Qt::Key_End) << int(Qt::ControlModifier) << true;
    QTest::newRow("Shift+Page Down") << int(Qt::Key_PageDown) << int(Qt::ShiftModifier) << true;
    QTest::newRow("a letter") << int(Qt::Key_X) << 0 << false;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << false;
  }
  void eachCaretKeyDrawsTheCaret() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, drawn);
    ShownView shown;
    QVERIFY(QTest::qWaitForWindowActive(&shown.window));
    ViewUnderTest& t = shown.t;
    t.view.SetText(u"abc\ndefg\nhi");
    t.edit->setFocus();
    QTextCursor middle = t.edit->textCursor();
    middle.setPosition(5);
    t.edit->setTextCursor(middle);
    QCOMPARE(t.edit->cursorWidth(), 0);
    QTest::keyClick(t.edit.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(t.edit->cursorWidth() > 0, drawn);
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
