// SPDX-License-Identifier: MIT
// The main window under Qt's offscreen platform: layout, fonts, colours,
// boxes, the answer box and the judging notice.

#include "ui/main_window.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/messages.h"
#include "engine/phase.h"
#include "engine/random_source.h"
#include "tests/engine/fake_services.h"
#include "tests/ui/game_window.h"
#include "ui/document_opener.h"
#include "ui/fonts.h"
#include "ui/message_boxes.h"
#include "ui/screen_reader.h"

using pelorin::Answer;
using pelorin::ui::MainWindow;

namespace {

using pelorin::testing::GameWindow;
using pelorin::testing::Named;
using pelorin::testing::NullOpener;

// The inherited constructor still hands arrange a GameWindow, which is why the lambdas passed to
// it below take that type and not Window.
struct Window : pelorin::testing::GameWindow {
  using GameWindow::GameWindow;

  // Draws one of two texts of thirty different kana and poses a question.
  void PoseAQuestion() {
    // Both files hold the same text, so it makes no difference which one is drawn. No kana occurs
    // twice, so the right count is 1 whichever character is asked.
    const std::string text = "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほ\r\n";
    files.files["/texts/a.txt"] = text;
    files.files["/texts/b.txt"] = text;
    // The list is filled by hand because the search that would fill it does not run here.
    form->Flow().State().TextFileList = {"/texts/a.txt", "/texts/b.txt"};
    form->Flow().OnDrawTextClicked();
  }
};

// Acts on the next message box to open, from inside its own event loop.
void WhenBoxOpens(std::function<void(QMessageBox*)> action) {
  // Call this before the code that opens the box, since that code returns only once the box is
  // closed. The timer then ticks inside the box's event loop until the active modal widget is a
  // message box.
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, action] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      // Stopped before the action runs: an action may wait in an event loop of its own, and
      // another tick there would run it a second time.
      timer->stop();
      timer->deleteLater();
      action(box);
    }
  });
  timer->start();
}

// The captions from left to right as they stand on the screen. The order of buttons() need not be
// that order, so they are sorted by x, which has meaning only once the box is laid out.
QStringList ButtonTexts(QMessageBox* box) {
  QList<QAbstractButton*> buttons = box->buttons();
  std::sort(buttons.begin(), buttons.end(),
            [](QAbstractButton* a, QAbstractButton* b) { return a->x() < b->x(); });
  QStringList texts;
  for (QAbstractButton* b : buttons) texts << b->text();
  return texts;
}

// Asks about the face Qt really uses: QFontInfo resolves the requested font first, so a family
// that is missing and gets replaced is judged by its replacement.
bool IsJapaneseFace(const QFont& font) {
  return QFontDatabase::writingSystems(QFontInfo(font).family()).contains(QFontDatabase::Japanese);
}

// Both keys that mean Enter: the main one and the keypad's.
void EnterKeyRows() {
  QTest::addColumn<int>("key");
  QTest::newRow("Return") << int(Qt::Key_Return);
  QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
}

// The welcome text as the view's text holds it: an empty line, Pelorin, and
// the credit line.
QString WelcomeText() {
  // Positions in this text, used by the tests below: the line break is 0, five spaces follow, the
  // P of the title is 6, and the title's own line break is 13. The last line starts at 14 and its
  // credit, after 21 spaces, at 35.
  return QStringLiteral("\n     Pelorin\n") + QString(21, u' ') +
         QString::fromStdU16String(std::u16string(pelorin::text::kCredit)) + u'\n';
}

// The colour of the unit at position in the view.
QColor ColourAt(QTextEdit* edit, int position) {
  // A cursor without a selection reports the format of the unit before it, so it has to stand one
  // past the unit asked about.
  QTextCursor cursor(edit->document());
  cursor.setPosition(position + 1);
  return cursor.charFormat().foreground().color();
}

// Counts the paints of the client area, and what the window showed at the
// first one.
struct PaintWatch : QObject {
  QWidget* window;
  QTextEdit* view;
  QLabel* notice;
  int paints = 0;
  QString viewAtFirstPaint, noticeAtFirstPaint;
  bool iconAtFirstPaint = false;
  PaintWatch(QWidget* form, QTextEdit* edit, QLabel* label)
      : window(form), view(edit), notice(label) {}
  bool eventFilter(QObject*, QEvent* event) override {
    // The counter goes up only for paint events, because the left side is tested first. The first
    // paint finds it at 0 and falls through to the recording; later ones are just counted.
    // Returning false lets the widget handle the event as usual.
    if (event->type() != QEvent::Paint || paints++ > 0) return false;
    // An event filter runs before the widget itself gets the event, so this is the state the first
    // paint is about to draw.
    viewAtFirstPaint = view->toPlainText();
    noticeAtFirstPaint = notice->text();
    iconAtFirstPaint = !window->windowIcon().isNull();
    return false;
  }
};

// Counts the pixels of rect, given in the image's own coordinates, that are close to pure lime.
// The margins let in slightly blended edges of letters but keep out the olive background, whose
// green is only 128. QRect's bottom and right are the last row and column inside it, hence the <=
// in both loops.
int LimePixels(const QImage& image, const QRect& rect) {
  int count = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.green() > 200 && c.red() < 80 && c.blue() < 80) ++count;
    }
  return count;
}

// Each cell of a phase row, and the state of the control it sets: a
// command's enabled, a label's shown.
struct PhaseCell {
  const char* name;
  // A pointer to member, so one loop can read the same cell from whichever row is being shown.
  pelorin::Shows pelorin::PhaseRow::*cell;
  // state reads the control and set forces it, so a test can put a known value there before a
  // phase is shown and see afterwards whether it was changed.
  std::function<bool(const Window&)> state;
  std::function<void(const Window&, bool)> set;
};

// The table that ties the cells of a phase row to the controls. A cell added to the row is tested
// only once it has an entry here.
std::vector<PhaseCell> PhaseCells() {
  using pelorin::PhaseRow;
  const auto button = [](const char* name, pelorin::Shows PhaseRow::*cell) {
    return PhaseCell{name, cell, [name](const Window& w) { return w.Button(name)->isEnabled(); },
                     [name](const Window& w, bool on) { w.Button(name)->setEnabled(on); }};
  };
  // isHidden() and not isVisible(): in a window that has not been shown, no child counts as
  // visible, while the hidden flag already tells what was set on the label itself.
  const auto label = [](const char* name, pelorin::Shows PhaseRow::*cell) {
    return PhaseCell{name, cell, [name](const Window& w) { return !w.Label(name)->isHidden(); },
                     [name](const Window& w, bool on) { w.Label(name)->setVisible(on); }};
  };
  return {button("BtnStart", &PhaseRow::startButton),
          button("BtnMondaiBun", &PhaseRow::drawTextButton),
          button("BtnPass", &PhaseRow::passButton),
          {"MemoAnswer", &PhaseRow::answerBox,
           [](const Window& w) { return w.AnswerBox()->isEnabled(); },
           [](const Window& w, bool on) { w.AnswerBox()->setEnabled(on); }},
          {"Help1", &PhaseRow::helpMenu,
           [](const Window& w) { return w.HelpMenu()->menuAction()->isEnabled(); },
           [](const Window& w, bool on) { w.HelpMenu()->menuAction()->setEnabled(on); }},
          label("LblVesk", &PhaseRow::askedCharLabel),
          label("LblHantei", &PhaseRow::verdictLabel),
          label("LblSeikai", &PhaseRow::noticeLabel)};
}

}  // namespace

// Qt Test runs each slot as a test, and a slot with a partner named with _data once for every row
// the partner adds. Tests that need a window build their own, so no game state passes from one to
// the next.
class MainWindowTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Runs once before the tests, so the substitutions are in place when the first window asks for
  // its fonts.
  void initTestCase() { pelorin::ui::InstallFontSubstitutions(); }

  void theWindowIsAFixedOliveClientAreaCaptionedPelorin() {
    Window w;
    QCOMPARE(w.form->windowTitle(), QStringLiteral("Pelorin"));
    QCOMPARE(w.form->Client()->size(), QSize(688, 512));
    // Equal minimum and maximum sizes are what keep the window from being resized; the missing
    // maximize button is checked apart from that.
    QCOMPARE(w.form->minimumSize(), w.form->maximumSize());
    QVERIFY(!(w.form->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(w.form->windowFlags() & Qt::WindowMinimizeButtonHint);
    const QImage image = w.form->Client()->grab().toImage();
    // A point left of all the controls, the nearest of which start at x 8, so it shows the bare
    // background.
    QCOMPARE(image.pixelColor(2, 500), QColor(128, 128, 0));
  }

  void theWindowCarriesTheGameIconFromItsCreation() {
    Window w;
    QVERIFY(!w.form->windowIcon().isNull());
    // An icon may hand out a pixmap smaller than the one asked for, so an exact 32 by 32 means it
    // has a picture at least that large.
    QCOMPARE(w.form->windowIcon().pixmap(32, 32).size(), QSize(32, 32));
    QVERIFY(w.form->windowIcon().availableSizes().contains(QSize(128, 128)));
  }

  // sizing tells which part of the box is binding. For "fixed" it is the whole rectangle. The
  // other labels take their size from their caption, and so from the installed face: "left" holds
  // the top left corner, "right" the top and the right edge.
  void everyControlStandsWhereTheLayoutPutsIt_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("box");
    QTest::addColumn<QString>("sizing");
    QTest::newRow("LblVesk") << "LblVesk" << QRect(32, 368, 105, 105) << "fixed";
    QTest::newRow("Label1") << "Label1" << QRect(272, 392, 25, 24) << "left";
    QTest::newRow("LblHantei") << "LblHantei" << QRect(312, 384, 97, 97) << "left";
    QTest::newRow("LblSeikai") << "LblSeikai" << QRect(240, 432, 56, 24) << "right";
    QTest::newRow("LblMondaiNo") << "LblMondaiNo" << QRect(576, 355, 89, 33) << "left";
    QTest::newRow("LblTotalScore") << "LblTotalScore" << QRect(620, 384, 57, 48) << "right";
    QTest::newRow("LblFileName") << "LblFileName" << QRect(8, 0, 673, 33) << "fixed";
    QTest::newRow("LblHighScore") << "LblHighScore" << QRect(636, 450, 41, 48) << "right";
    QTest::newRow("Label2") << "Label2" << QRect(624, 432, 44, 16) << "left";
    QTest::newRow("Label3") << "Label3" << QRect(592, 496, 75, 16) << "left";
    QTest::newRow("LblYomi") << "LblYomi" << QRect(16, 480, 129, 25) << "fixed";
    QTest::newRow("RichEdit1") << "RichEdit1" << QRect(8, 32, 665, 321) << "fixed";
    QTest::newRow("BtnStart") << "BtnStart" << QRect(416, 408, 65, 33) << "fixed";
    QTest::newRow("MemoAnswer") << "MemoAnswer" << QRect(160, 384, 105, 33) << "fixed";
    QTest::newRow("BtnMondaiBun") << "BtnMondaiBun" << QRect(416, 368, 65, 33) << "fixed";
    QTest::newRow("BtnPass") << "BtnPass" << QRect(416, 448, 65, 33) << "fixed";
  }
  void everyControlStandsWhereTheLayoutPutsIt() {
    QFETCH(QString, name);
    QFETCH(QRect, box);
    QFETCH(QString, sizing);
    Window w;
    auto* control = w.form->findChild<QWidget*>(name);
    QVERIFY(control);
    const QRect g = control->geometry();
    if (sizing == "fixed") {
      QCOMPARE(g, box);
    } else if (sizing == "left") {
      QCOMPARE(g.topLeft(), box.topLeft());
    } else {
      // The right edge is x plus width, since QRect::right() is one less. For LblSeikai that is
      // 240 + 56 = 296, whatever width the caption takes.
      QCOMPARE(g.x() + g.width(), box.x() + box.width());
      QCOMPARE(g.y(), box.y());
    }
  }

  void aRightAlignedLabelGrowsToTheLeft() {
    Window w;
    w.form->SetCaption(pelorin::Label::Notice, u"正解: 1234個");
    const QRect one = w.Label("LblSeikai")->geometry();
    // 296 is the right edge of the label's design-time box and 56 its width there. The longer
    // caption must widen it while that edge stays put.
    QCOMPARE(one.x() + one.width(), 296);
    QVERIFY(one.width() > 56);
    // The '\r' is the game's line break: the label must become about two lines high. The four
    // pixels of slack allow for a second line that adds a little less than the first one took.
    w.form->SetCaption(pelorin::Label::Notice, u"データ読み込み中...\rしばらくお待ちください。");
    const QRect two = w.Label("LblSeikai")->geometry();
    QCOMPARE(two.x() + two.width(), 296);
    QVERIFY(two.height() >= 2 * one.height() - 4);
  }

  // An auto-size label takes the size Qt measures for its caption, before
  // and after the window appears alike.
  void aCaptionTakesQtsMeasure() {
    Window w;
    QLabel* notice = w.Label("LblSeikai");
    // sizeHint() is worked out by Qt from the label's current text, so comparing it with the real
    // size shows whether the window resized the label after setting the caption.
    QCOMPARE(notice->size(), notice->sizeHint());
    w.form->SetCaption(pelorin::Label::Notice, u"Pelorin of");
    QCOMPARE(notice->size(), notice->sizeHint());
    QCOMPARE(notice->x() + notice->width(), 296);
    w.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
    // A different caption from the one before, so a size kept from the earlier caption would not
    // pass.
    w.form->SetCaption(pelorin::Label::Notice, u"Pelorin off");
    QCOMPARE(notice->size(), notice->sizeHint());
    QCOMPARE(notice->x() + notice->width(), 296);
  }

  void everyControlHasItsFontAndColour_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::newRow("LblVesk") << "LblVesk" << 96 << QColor(0, 128, 0) << true << false;
    QTest::newRow("Label1") << "Label1" << 24 << QColor(0, 0, 0) << true << false;
    QTest::newRow("LblHantei") << "LblHantei" << 96 << QColor(255, 0, 0) << true << false;
    QTest::newRow("LblSeikai") << "LblSeikai" << 24 << QColor(0, 0, 255) << true << false;
    QTest::newRow("LblMondaiNo") << "LblMondaiNo" << 32 << QColor(0, 255, 0) << true << false;
    QTest::newRow("LblTotalScore") << "LblTotalScore" << 48 << QColor(255, 0, 255) << true << true;
    QTest::newRow("LblFileName") << "LblFileName" << 13 << QColor(255, 255, 255) << true << false;
    QTest::newRow("LblHighScore") << "LblHighScore" << 48 << QColor(255, 255, 255) << true << true;
    QTest::newRow("Label2") << "Label2" << 16 << QColor(255, 0, 255) << true << false;
    QTest::newRow("Label3") << "Label3" << 16 << QColor(255, 255, 255) << true << false;
    QTest::newRow("LblYomi") << "LblYomi" << 19 << QColor(255, 255, 255) << true << false;
    QTest::newRow("BtnStart") << "BtnStart" << 16 << QColor(128, 0, 128) << true << false;
    QTest::newRow("BtnMondaiBun") << "BtnMondaiBun" << 16 << QColor(0, 128, 128) << true << false;
    QTest::newRow("BtnPass") << "BtnPass" << 16 << QColor(128, 0, 0) << true << false;
    QTest::newRow("MemoAnswer") << "MemoAnswer" << 27 << QColor(0, 0, 0) << true << false;
  }
  void everyControlHasItsFontAndColour() {
    QFETCH(QString, name);
    QFETCH(int, pixels);
    QFETCH(QColor, color);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    Window w;
    auto* control = w.form->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->font().pixelSize(), pixels);
    QCOMPARE(control->font().bold(), bold);
    QCOMPARE(control->font().italic(), italic);
    // The family the font asks for, not the one it resolves to; which face Qt ends up using is
    // checked in theTextIsDrawnInAJapaneseFace.
    QCOMPARE(control->font().family(), pelorin::ui::GameFace());
    // The text colour sits in a different palette role for each kind of control: labels use
    // WindowText, buttons ButtonText and the answer box Text. Reading the wrong role would return
    // a default colour.
    QPalette::ColorRole role = QPalette::WindowText;
    if (qobject_cast<QPushButton*>(control)) role = QPalette::ButtonText;
    if (qobject_cast<QLineEdit*>(control)) role = QPalette::Text;
    QCOMPARE(control->palette().color(QPalette::Active, role), color);
  }

  void theLabelBackgroundsAreYellowOliveOrNone() {
    Window w;
    QVERIFY(w.Label("LblVesk")->autoFillBackground());
    QCOMPARE(w.Label("LblVesk")->palette().color(QPalette::Window), QColor(255, 255, 0));
    // This label has no background of its own, so only the fill flag is checked and no colour.
    QVERIFY(!w.Label("LblTotalScore")->autoFillBackground());
    QCOMPARE(w.Label("LblHighScore")->palette().color(QPalette::Window), QColor(128, 128, 0));
    // A text view paints its page with the Base role, not with Window as a label does.
    QCOMPARE(w.TextView()->palette().color(QPalette::Base), QColor(166, 202, 240));
  }

  void theTextIsDrawnInAJapaneseFace() {
    Window w;
    // Lets events already posted be handled before the fonts are read.
    QCoreApplication::processEvents();
    QVERIFY2(IsJapaneseFace(w.Label("LblMondaiNo")->font()),
             qPrintable(QFontInfo(w.Label("LblMondaiNo")->font()).family()));
    QVERIFY(IsJapaneseFace(w.Button("BtnStart")->font()));
    QVERIFY(IsJapaneseFace(w.TextView()->font()));
    QVERIFY(IsJapaneseFace(w.form->menuBar()->font()));
    QVERIFY(IsJapaneseFace(w.HelpMenu()->font()));
  }

  // Every row of the phase table, shown over controls that all stand one
  // way and then all the other: each control takes its cell's state, or
  // keeps its own where the cell leaves it; the start button its caption.
  void everyPhaseIsShownAsItsRowSays_data() {
    // The phase travels as an int and is cast back in the test. Each row of the table gives two
    // test rows, one for each starting state.
    QTest::addColumn<int>("phase");
    QTest::addColumn<bool>("before");
    for (const pelorin::PhaseRow& row : pelorin::PhaseTable::kRows)
      for (const bool before : {false, true})
        QTest::addRow("phase %d over %s", int(row.phase), before ? "on" : "off")
            << int(row.phase) << before;
  }
  void everyPhaseIsShownAsItsRowSays() {
    QFETCH(int, phase);
    QFETCH(bool, before);
    Window w;
    const pelorin::PhaseRow& row = pelorin::RowOf(static_cast<pelorin::Phase>(phase));
    // One starting state would not be enough: over controls that are on, a cell that leaves its
    // control alone looks the same as one that turns it on, and over controls that are off, the
    // same as one that turns it off.
    for (const PhaseCell& c : PhaseCells()) c.set(w, before);
    w.form->ShowPhase(row);
    for (const PhaseCell& c : PhaseCells()) {
      const pelorin::Shows cell = row.*c.cell;
      // AsLeft expects the starting state, On expects true, and what remains expects false.
      const bool expected = cell == pelorin::Shows::AsLeft ? before : cell == pelorin::Shows::On;
      QVERIFY2(c.state(w) == expected, c.name);
    }
    QCOMPARE(w.Button("BtnStart")->text().toStdU16String(), std::u16string(row.startCaption));
  }

  void theWindowOpensWithEveryCommandDisabled() {
    Window w;
    QVERIFY(!w.Button("BtnStart")->isEnabled());
    QVERIFY(!w.Button("BtnMondaiBun")->isEnabled());
    QVERIFY(!w.Button("BtnPass")->isEnabled());
    QVERIFY(!w.AnswerBox()->isEnabled());
    // A menu in the menu bar is enabled or disabled through its menuAction(). The commands inside
    // keep their own state, so Help2 is enabled although the menu that holds it is not.
    QVERIFY(!w.HelpMenu()->menuAction()->isEnabled());
    QVERIFY(w.Command("Help2")->isEnabled());
    QVERIFY(w.Command("N1")->isSeparator());
    QCOMPARE(w.HelpMenu()->title(), QStringLiteral("ヘルプ(&H)"));
    QCOMPARE(w.Command("Help2")->text(), QStringLiteral("ヘルプ(&H)"));
    QCOMPARE(w.Command("About1")->text(), QStringLiteral("バージョン情報(&V)"));
    QCOMPARE(w.Button("BtnStart")->text(), QStringLiteral("スタート"));
    QCOMPARE(w.Button("BtnMondaiBun")->text(), QStringLiteral("問題文"));
    QCOMPARE(w.Button("BtnPass")->text(), QStringLiteral("パス"));
    QVERIFY(w.Label("LblVesk")->isHidden());
    QVERIFY(w.Label("LblHantei")->isHidden());
    QCOMPARE(w.Label("LblSeikai")->text(), QStringLiteral("正解:"));
    QCOMPARE(w.Label("LblMondaiNo")->text(), QStringLiteral("第１問"));
    QCOMPARE(w.Label("LblTotalScore")->text(), QStringLiteral(" 0 "));
    QCOMPARE(w.Label("Label1")->text(), QStringLiteral("個"));
    QCOMPARE(w.Label("Label2")->text(), QStringLiteral("スコア"));
    QCOMPARE(w.Label("Label3")->text(), QStringLiteral("ハイスコア"));
    // The helper has already stopped the timer, but stopping it does not change its interval.
    QCOMPARE(Named<QTimer>(w.form.get(), "Timer1")->interval(), 100);
  }

  void theHighScoreOfTheRecordIsShownAtCreation() {
    // The record has to be in place before the window exists, because the label is filled while
    // the window is being made. Of the three values, it is the last that appears, followed by a
    // space.
    Window w([](GameWindow& w) { w.records.record = pelorin::GameRecord{1, 240, 810}; });
    QCOMPARE(w.Label("LblHighScore")->text(), QStringLiteral("810 "));
    // Here the fake store is left as it comes, and the label reads 500.
    Window none;
    QCOMPARE(Named<QLabel>(none.form->Client(), "LblHighScore")->text(), QStringLiteral("500 "));
  }

  void theTimerRunsFromCreation() {
    // Built without the Window helper, which stops the timer before a test could see it running.
    // The fakes are declared before the window because it works on them by reference, and so must
    // be destroyed before they are.
    pelorin::SeededRandom random{1};
    pelorin::testing::FakeDirectoryLister directories;
    pelorin::testing::FakeFileReader files;
    pelorin::testing::FakeRecordStore records;
    NullOpener opener;
    MainWindow form(pelorin::GameServices{random, directories, files, records, "/opt/p/pelorin"},
                    opener);
    QVERIFY(Named<QTimer>(&form, "Timer1")->isActive());
    // Stopped before an event loop gets the chance to deliver a tick, which would start the
    // search.
    Named<QTimer>(&form, "Timer1")->stop();
  }

  // After the controls, Tab reaches what the window shows at a glance (the
  // question number, the score and the high score) as one line for a
  // listener, which takes no room on the screen.
  void tabGoesFromStartToAnswerToViewToQuestionTextToPassThenTheStatus() {
    Window w;
    const QList<QWidget*> order{w.Button("BtnStart"),     w.AnswerBox(),       w.TextView(),
                                w.Button("BtnMondaiBun"), w.Button("BtnPass"), w.form->Status()};
    QList<QWidget*> seen;
    QWidget* widget = w.Button("BtnStart");
    // The focus chain is a ring that also passes through widgets not listed, so those are skipped
    // and the listed ones noted on their first visit. The guard ends the walk if one of them is
    // missing from the ring; the comparison then fails instead of looping forever.
    for (int guard = 0; guard < 200 && seen.size() < order.size(); ++guard) {
      if (order.contains(widget) && !seen.contains(widget)) seen << widget;
      widget = widget->nextInFocusChain();
    }
    QCOMPARE(seen, order);
    // TabFocus alone means the line can be reached with the keyboard but takes no focus from a
    // click.
    QCOMPARE(w.form->Status()->focusPolicy(), Qt::TabFocus);
    QVERIFY(w.form->Status()->geometry().isEmpty());
    for (QLabel* label : w.form->findChildren<QLabel*>())
      QCOMPARE(label->focusPolicy(), Qt::NoFocus);
  }

  // The welcome text, typed here line by line: an empty line, five spaces
  // and the title in the view's base font (64 px, green, bold), then 21
  // spaces and the credit in purple at 28 points, still bold.
  void theWindowOpensWithTheWelcomeText() {
    Window w;
    const QString credit = QStringLiteral("Pelorin 制作チーム");
    const QStringList lines{QString(), QStringLiteral("     Pelorin"), QString(21, u' ') + credit};
    QCOMPARE(w.TextView()->toPlainText(), lines.join(u'\n') + u'\n');

    QTextDocument* doc = w.TextView()->document();
    const auto formatAt = [doc](int position) {
      QTextCursor cursor(doc);
      cursor.setPosition(position + 1);  // the format of the unit before the cursor
      return cursor.charFormat();
    };
    // The first line is empty, so the title starts at 0 + 1 + 5 = 6. The second line is 12 units
    // long, which puts the credit at 0 + 1 + 12 + 1 + 21 = 35. The added ones are the line breaks.
    const int title = static_cast<int>(lines[0].size() + 1 + lines[1].indexOf(u'P'));
    const int creditStart = static_cast<int>(lines[0].size() + 1 + lines[1].size() + 1 + 21);
    for (int k = title; k < title + 7; ++k) {
      const QTextCharFormat f = formatAt(k);
      // A character format holds only the font properties set on it; the document's default font
      // supplies the rest, so both are needed to know the size in use.
      const QFont font = f.font().resolve(doc->defaultFont());
      QCOMPARE(f.foreground().color(), QColor(0, 128, 0));
      QCOMPARE(QFontInfo(font).pixelSize(), 64);
      QVERIFY(font.bold());
    }
    // The size comes from 28 * 96 / 72 = 37.33 pixels, of which the whole 37 are used.
    for (int k = creditStart; k < creditStart + credit.size(); ++k) {
      const QTextCharFormat f = formatAt(k);
      const QFont font = f.font().resolve(doc->defaultFont());
      QCOMPARE(f.foreground().color(), QColor(128, 0, 128));
      // 28 points at 96 dots per inch, to the whole pixel.
      QCOMPARE(QFontInfo(font).pixelSize(), 37);
      QVERIFY(font.bold());
    }
  }

  void theInputMethodIsOffForTheWindowButNotForTheAnswerBox() {
    Window w;
    QVERIFY(!w.form->testAttribute(Qt::WA_InputMethodEnabled));
    QVERIFY(w.AnswerBox()->testAttribute(Qt::WA_InputMethodEnabled));
  }

  void aFailureAtCreationGoesToTheErrorBoxAndSkipsTheRestOfIt() {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    // Set up before the window is made, because the error box opens inside the window's
    // constructor, which does not return until the box is closed.
    WhenBoxOpens([&](QMessageBox* box) {
      title = box->windowTitle();
      text = box->text();
      icon = box->icon();
      buttons = ButtonTexts(box);
      box->buttons().first()->click();
    });
    Window w([](GameWindow& w) { w.records.failReads = true; });
    QCOMPARE(title, QStringLiteral("Pelorin"));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons, QStringList{QStringLiteral("OK")});
    QVERIFY(text.contains(QStringLiteral("Permission denied")));
    // Neither the 500 of an untouched record nor a number read from the store: the failed read
    // ended the work before the high score was filled in.
    QCOMPARE(w.Label("LblHighScore")->text(), QStringLiteral("0 "));
    // The error does not stop the window from being made; it is a top-level window with its text
    // view in place.
    QVERIFY(w.form->isWindow() && w.TextView());
  }

  void everyBoxStandsInTheCentreOfTheScreenWhereverTheWindowIs_data() {
    QTest::addColumn<QString>("box");
    QTest::newRow("information") << "information";
    QTest::newRow("confirmation") << "confirmation";
    QTest::newRow("error") << "error";
    QTest::newRow("error while the window is built") << "creation";
  }
  void everyBoxStandsInTheCentreOfTheScreenWhereverTheWindowIs() {
    QFETCH(QString, box);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QRect shown;
    WhenBoxOpens([&](QMessageBox* opened) {
      // Gives the box time to be placed before its frame is read. The timer that called this has
      // already stopped, so waiting here does not start the action again.
      QTest::qWait(20);
      shown = opened->frameGeometry();
      opened->buttons().first()->click();
    });
    if (box == "creation") {
      // The box opens and closes within this declaration, while the window is still being built
      // and has no place on the screen to centre on.
      Window w([](GameWindow& w) { w.records.failReads = true; });
    } else {
      Window w;
      // Moved to the corner of the screen, so that a box centred on its window would end up in a
      // different place from one centred on the screen.
      w.form->move(available.topLeft() + QPoint(3, 5));
      w.form->show();
      QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
      // Checks that the move took effect. Were the two centres close together, the comparison
      // below would prove nothing.
      QVERIFY(qAbs(w.form->frameGeometry().center().x() - available.center().x()) > 20);
      if (box == "information") w.form->Inform(u"お知らせ");
      if (box == "confirmation") w.form->Confirm(u"確認しますか？", true);
      if (box == "error") w.form->ShowError(u"エラー");
    }
    // If no box had opened, shown would still be an empty rectangle, which is not valid.
    QVERIFY(shown.isValid());
    // The sum of the horizontal and vertical distances; up to four pixels are allowed for rounding
    // and for the frame.
    QVERIFY2((shown.center() - available.center()).manhattanLength() <= 4,
             qPrintable(QStringLiteral("box at %1,%2 %3x%4, screen centre %5,%6")
                            .arg(shown.x())
                            .arg(shown.y())
                            .arg(shown.width())
                            .arg(shown.height())
                            .arg(available.center().x())
                            .arg(available.center().y())));
  }

  void theInformationBoxHasOneOkThatEnterAndEscapePress_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
  }
  void theInformationBoxHasOneOkThatEnterAndEscapePress() {
    QFETCH(int, key);
    QString title, text;
    QStringList buttons;
    // Starts as an icon the box should not have, so that NoIcon at the end must have been read
    // from the box.
    QMessageBox::Icon icon = QMessageBox::Critical;
    WhenBoxOpens([&](QMessageBox* box) {
      title = box->windowTitle();
      text = box->text();
      buttons = ButtonTexts(box);
      icon = box->icon();
      QTest::keyClick(box, Qt::Key(key));
    });
    // Should the key do nothing, this closes the box so the test can fail
    // instead of hanging; it lives on the stack, so it never fires later.
    QTimer rescue;
    rescue.setSingleShot(true);
    bool rescued = false;
    QObject::connect(&rescue, &QTimer::timeout, [&] {
      if (QWidget* box = QApplication::activeModalWidget()) {
        // Remembered before closing, because closing lets InformationBox return as if the key had
        // worked; the flag is then all that tells the two apart.
        rescued = true;
        box->close();
      }
    });
    rescue.start(3000);
    // Blocks until the box is closed, so the key press and the rescue both happen inside this
    // call. BoxText turns the game's '\r' into the '\n' seen in the box's text.
    pelorin::ui::InformationBox(nullptr, pelorin::ui::BoxText(u"一行目\r二行目"));
    rescue.stop();
    QVERIFY2(!rescued, "the key left the box open");
    QCOMPARE(title, QStringLiteral("Pelorin"));
    QCOMPARE(text, QStringLiteral("一行目\n二行目"));
    QCOMPARE(buttons, QStringList{QStringLiteral("OK")});
    QCOMPARE(icon, QMessageBox::NoIcon);
  }

  // Escape and the close button differ when there is no Cancel: Escape then presses No, while
  // closing the box still answers Cancel. A caller may therefore get Cancel from a box that did
  // not offer it.
  void theConfirmationBoxAnswersAsThePlayerChose_data() {
    QTest::addColumn<bool>("withCancel");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("answer");
    QTest::newRow("Enter answers Yes") << true << "enter" << int(Answer::Yes);
    QTest::newRow("Escape answers Cancel") << true << "escape" << int(Answer::Cancel);
    QTest::newRow("the close button answers Cancel") << true << "close" << int(Answer::Cancel);
    QTest::newRow("No answers No") << true << "no" << int(Answer::No);
    QTest::newRow("without Cancel Enter answers Yes") << false << "enter" << int(Answer::Yes);
    QTest::newRow("without Cancel Escape answers No") << false << "escape" << int(Answer::No);
    QTest::newRow("without Cancel the close button answers Cancel")
        << false << "close" << int(Answer::Cancel);
  }
  void theConfirmationBoxAnswersAsThePlayerChose() {
    QFETCH(bool, withCancel);
    QFETCH(QString, action);
    QFETCH(int, answer);
    QString title;
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    WhenBoxOpens([&](QMessageBox* box) {
      title = box->windowTitle();
      buttons = ButtonTexts(box);
      icon = box->icon();
      if (action == "enter") QTest::keyClick(box, Qt::Key_Return);
      if (action == "escape") QTest::keyClick(box, Qt::Key_Escape);
      if (action == "close") box->close();
      // The button is found by its caption, since no key is tried for it here.
      if (action == "no") {
        for (QAbstractButton* b : box->buttons())
          if (b->text() == QStringLiteral("いいえ(&N)")) b->click();
      }
    });
    const Answer got =
        pelorin::ui::ConfirmationBox(nullptr, QStringLiteral("保存しますか？"), withCancel);
    QCOMPARE(int(got), answer);
    QCOMPARE(title, QStringLiteral("確認"));
    QCOMPARE(icon, QMessageBox::Question);
    // Left to right on the screen, as ButtonTexts sorts them; Cancel comes last and only when
    // asked for.
    QStringList expected{QStringLiteral("はい(&Y)"), QStringLiteral("いいえ(&N)")};
    if (withCancel) expected << QStringLiteral("キャンセル");
    QCOMPARE(buttons, expected);
  }

  void clearingAnEmptyAnswerBoxRaisesNoChangeAndClearingANumberRaisesOne() {
    Window w;
    // The spy counts every textChanged from here on: none for clearing an empty box, one for the
    // number set and a second for clearing it.
    QSignalSpy changes(w.AnswerBox(), &QLineEdit::textChanged);
    w.form->ClearAnswer();
    QCOMPARE(changes.count(), 0);
    w.AnswerBox()->setEnabled(true);
    w.AnswerBox()->setText(QStringLiteral("12"));
    QCOMPARE(changes.count(), 1);
    w.form->ClearAnswer();
    QCOMPARE(changes.count(), 2);
    QCOMPARE(w.form->AnswerText(), std::u16string());
  }

  // However the number gets into the box (typed, written by the program, or
  // by a screen reader through the box's accessible value or text), the
  // game reacts to the change: a positive number turns 「スタート」 into the
  // judge button 「判定」, and any change ends the chance to pass.
  void aChangeOfTheAnswerBoxReachesTheGameHoweverItIsMade_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("startCaption");
    QTest::addColumn<bool>("startEnabled");
    QTest::newRow("typed, positive") << "typed"
                                     << "3"
                                     << "判定" << true;
    QTest::newRow("written by the program, positive") << "setText"
                                                      << "3"
                                                      << "判定" << true;
    QTest::newRow("screen reader sets the value, positive") << "value"
                                                            << "25"
                                                            << "判定" << true;
    QTest::newRow("screen reader inserts text, positive") << "insert"
                                                          << "7"
                                                          << "判定" << true;
    QTest::newRow("written by the program, zero") << "setText"
                                                  << "0"
                                                  << "スタート" << false;
    QTest::newRow("screen reader sets the value, negative") << "value"
                                                            << "-4"
                                                            << "スタート" << false;
  }
  // Each row starts from a freshly posed question, and the checks before the change pin that state
  // down: answer box open, start button disabled under its first caption, pass still possible.
  // What is seen afterwards is then the effect of the change.
  void aChangeOfTheAnswerBoxReachesTheGameHoweverItIsMade() {
    QFETCH(QString, way);
    QFETCH(QString, number);
    QFETCH(QString, startCaption);
    QFETCH(bool, startEnabled);
    Window w;
    w.PoseAQuestion();
    QVERIFY(w.AnswerBox()->isEnabled());
    QCOMPARE(w.Button("BtnStart")->text(), QStringLiteral("スタート"));
    QVERIFY(!w.Button("BtnStart")->isEnabled());
    QVERIFY(w.Button("BtnPass")->isEnabled());

    QLineEdit* box = w.AnswerBox();
    // The interface a screen reader works through. It changes the box without key events, so a
    // game that listened for keys alone would miss these changes.
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(box);
    QVERIFY(reader);
    if (way == "typed") {
      QTest::keyClicks(box, number);
    } else if (way == "setText") {
      box->setText(number);
    } else if (way == "value") {
      reader->setText(QAccessible::Value, number);
    } else {
      QVERIFY(reader->editableTextInterface());
      reader->editableTextInterface()->insertText(0, number);
    }
    // The text arrives unaltered, the minus sign included: a number that is not positive is not
    // refused by the box but simply leaves the start button disabled.
    QCOMPARE(box->text(), number);
    QCOMPARE(w.Button("BtnStart")->text(), startCaption);
    QCOMPARE(w.Button("BtnStart")->isEnabled(), startEnabled);
    // Holds for every row, also for zero and the negative number, where the start button does not
    // change.
    QVERIFY(!w.Button("BtnPass")->isEnabled());
  }

  void theAnswerBoxIsRightAlignedAndRefusesASeventhCharacter() {
    Window w;
    w.AnswerBox()->setEnabled(true);
    w.AnswerBox()->setFocus();
    // Seven keys, of which the last must be dropped without disturbing the six before it.
    QTest::keyClicks(w.AnswerBox(), QStringLiteral("1234567"));
    QCOMPARE(w.AnswerBox()->text(), QStringLiteral("123456"));
    // The alignment is a set of flags that may also hold a vertical one, so only the bit for the
    // right edge is tested.
    QVERIFY(w.AnswerBox()->alignment() & Qt::AlignRight);
  }

  void enterInsertsNothingAndIsReportedOnce_data() { EnterKeyRows(); }
  void enterInsertsNothingAndIsReportedOnce() {
    QFETCH(int, key);
    // The box stands alone here, without a window, so onEnter is the only thing that hears the
    // key.
    pelorin::ui::AnswerBox box;
    int enters = 0;
    box.onEnter = [&] { ++enters; };
    box.setText(QStringLiteral("7"));
    QTest::keyClick(&box, Qt::Key(key));
    QCOMPARE(box.text(), QStringLiteral("7"));
    QCOMPARE(enters, 1);
    // Any other key edits the box and is no Enter.
    QTest::keyClick(&box, Qt::Key_8);
    QCOMPARE(box.text(), QStringLiteral("78"));
    QCOMPARE(enters, 1);
  }

  void returnOnTheFocusedQuestionTextButtonPosesAQuestion_data() { EnterKeyRows(); }
  void returnOnTheFocusedQuestionTextButtonPosesAQuestion() {
    QFETCH(int, key);
    Window w([](GameWindow& w) {
      w.files.files["/texts/a.txt"] = "The quick brown fox jumps over the lazy dog.\r\n";
      w.files.files["/texts/b.txt"] = "Pack my box with five dozen liquor jugs.\r\n";
    });
    // Set by hand because no search runs. The flow keeps both the texts still to be drawn and the
    // full list, and here they start out equal.
    w.form->Flow().State().TextFileList = {"/texts/a.txt", "/texts/b.txt"};
    w.form->Flow().State().AllTextFiles = w.form->Flow().State().TextFileList;
    // Commands are disabled when the window opens; this phase enables the question text button so
    // that it can take focus and be pressed.
    w.form->ShowPhase(pelorin::RowOf(pelorin::Phase::Ready));
    w.form->show();
    w.form->activateWindow();
    // Keyboard focus takes effect only in an active window, and the check of hasFocus() below
    // depends on it.
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    w.Button("BtnMondaiBun")->setFocus();
    // The keypad's Enter comes with the keypad modifier on a real keyboard, so the press is made
    // the same way.
    QTest::keyClick(w.Button("BtnMondaiBun"), Qt::Key(key),
                    key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QVERIFY(!w.Label("LblVesk")->isHidden());
    QCOMPARE(w.Label("LblVesk")->text().size(), 1);
    QVERIFY(w.AnswerBox()->hasFocus());
    // One of the two files has been drawn and taken off the list, so one is left. Two would mean
    // the key did nothing, none that it counted twice.
    QCOMPARE(w.form->Flow().State().TextFileList.size(), std::size_t{1});
  }

  // A held key repeats its press: only the first one presses the button.
  void aHeldReturnPressesTheButtonOnce() {
    pelorin::ui::CommandButton button(QStringLiteral("パス"));
    int presses = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++presses; });
    QKeyEvent first(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The last argument marks the event as an automatic repeat, which is the only difference from
    // the first press. No release is sent between them, as with a key held down.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(&button, &first);
    QApplication::sendEvent(&button, &repeat);
    QApplication::sendEvent(&button, &repeat);
    QCOMPARE(presses, 1);
  }

  void typingAndEnterInTheAnswerBoxReachTheGame() {
    Window w;
    w.PoseAQuestion();
    QVERIFY(w.AnswerBox()->isEnabled());

    // A wrong answer on purpose: each kana occurs once in the text, so 3 cannot be right.
    QTest::keyClicks(w.AnswerBox(), QStringLiteral("3"));
    QCOMPARE(w.Button("BtnStart")->text(), QStringLiteral("判定"));
    // A key other than Enter judges nothing.
    QCOMPARE(w.form->Flow().State().QuestionNo, 1);
    QVERIFY(w.Button("BtnStart")->isEnabled());
    QVERIFY(!w.Button("BtnPass")->isEnabled());

    QTest::keyClick(w.AnswerBox(), Qt::Key_Return);
    QCOMPARE(w.form->Flow().State().QuestionNo, 2);
    // The right count of the question just judged, which the text makes 1 for any character; the
    // cross in the verdict label follows from the 3 given.
    QCOMPARE(w.form->Flow().State().CorrectCount, 1);
    QCOMPARE(w.Label("LblHantei")->text(), QStringLiteral("×"));
    // Once the answer is judged the box is closed, so a second Enter cannot judge the same
    // question again.
    QVERIFY(!w.AnswerBox()->isEnabled());
  }

  void theJudgingNoticeIsPaintedAtOnceAndErasedAtOnce() {
    Window w;
    w.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
    // Covers x 200 to 349 and y 355 to 384 of the client area. The question number is lime too,
    // but stands at x 576, well outside this and the strips checked below.
    const QRect notice(200, 355, 150, 30);
    // Here only the rectangle is grabbed, so the image starts at 0, 0; the later grabs take the
    // whole area and use the client's coordinates.
    QCOMPARE(LimePixels(w.form->Client()->grab(notice).toImage(), QRect(0, 0, 150, 30)), 0);
    // No event loop runs between this call and the grab, so the notice has to show without waiting
    // for a later paint.
    w.form->ShowJudgingNotice();
    const QImage shown = w.form->Client()->grab().toImage();
    QVERIFY(LimePixels(shown, notice) > 50);
    // Nothing of it is drawn outside the rectangle the erase fills.
    QCOMPARE(LimePixels(shown, QRect(200, 385, 150, 20)), 0);
    QCOMPARE(LimePixels(shown, QRect(350, 355, 40, 30)), 0);
    w.form->EraseJudgingNotice();
    QCOMPARE(LimePixels(w.form->Client()->grab().toImage(), notice), 0);
  }
  // The window's first paint shows what the window was made with: the
  // welcome text (the credit line in its purple), the icon and the
  // design-time captions; the search's loading text comes only later.
  void theFirstPaintShowsTheWelcomeTextTheIconAndTheDesignTimeCaptions() {
    Window w;
    PaintWatch watch(w.form.get(), w.TextView(), w.Label("LblSeikai"));
    // Installed on the client area, since that is the widget whose paints are counted, and before
    // show(), or the first paint would be missed.
    w.form->Client()->installEventFilter(&watch);
    w.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
    // Being exposed does not have to mean already painted, so this keeps handling events until a
    // paint has been seen or the time runs out.
    QTRY_VERIFY(watch.paints > 0);
    QCOMPARE(watch.viewAtFirstPaint, WelcomeText());
    QCOMPARE(watch.noticeAtFirstPaint, QStringLiteral("正解:"));
    QVERIFY(watch.iconAtFirstPaint);
    // Position 6 is the P of the title. The credit begins at 14 + 21 = 35: 14 units make up the
    // first two lines with their breaks, and 21 spaces lead the third.
    QCOMPARE(ColourAt(w.TextView(), 6), QColor(0, 128, 0));
    QCOMPARE(ColourAt(w.TextView(), 14 + 21), QColor(128, 0, 128));
  }

  // Whoever reads the view before the first paint reads the welcome text.
  void theViewReadBeforeTheFirstPaintHoldsTheWelcomeText() {
    Window w;
    // The window is not shown in this test, so there has been no paint that could have filled the
    // view. The text must be there for a reader anyway, with its colours.
    QCOMPARE(QString::fromStdU16String(w.form->RichText().ReadText()), WelcomeText());
    QCOMPARE(ColourAt(w.TextView(), 14 + 21), QColor(128, 0, 128));
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
