// SPDX-License-Identifier: MIT
// The About window, the two commands that open documents, and the desktop
// opener behind them.

#include "ui/about_window.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <cstdlib>

#include "engine/random_source.h"
#include "system/posix_directory_lister.h"
#include "tests/engine/fake_services.h"
#include "tests/ui/named_child.h"
#include "ui/document_opener.h"
#include "ui/fonts.h"
#include "ui/main_window.h"

using pelorin::testing::Named;
using pelorin::ui::AboutWindow;
using pelorin::ui::DocumentOpener;

namespace {

const QString kAddress = QStringLiteral("https://pelorin.example.org/");
const QColor kOlive(128, 128, 0);
const QColor kLime(0, 255, 0);
const QColor kWhite(255, 255, 255);

// Keeps each request in call order and launches nothing. Comparing a whole list therefore also
// catches an extra call, not just a missing or wrong one.
class RecordingOpener : public DocumentOpener {
 public:
  QList<QByteArray> files;
  QStringList addresses;
  void OpenFile(const QByteArray& path) override { files << path; }
  void OpenAddress(const QString& address) override { addresses << address; }
};

// The window's controls, by the object names they carry.
QLabel* Landscape(const AboutWindow& w) { return Named<QLabel>(&w, "Image1"); }
QLabel* Logo(const AboutWindow& w) { return Named<QLabel>(&w, "ImageRogo"); }
QLabel* Title(const AboutWindow& w) { return Named<QLabel>(&w, "Label1"); }
QLabel* Address(const AboutWindow& w) { return Named<QLabel>(&w, "Label2"); }

// The colour is read from the label's palette, so the colour tests need no painted pixels.
QColor AddressColour(const AboutWindow& form) {
  return Address(form)->palette().color(QPalette::WindowText);
}

// Sends a pointer movement to the window at a client point, through the
// window system as a real one comes, so Qt picks the widget under it.
void MoveTo(AboutWindow& form, QPoint at) { QTest::mouseMove(form.windowHandle(), at); }

QPoint CentreOf(const QWidget* w) { return w->geometry().center(); }

// The largest difference over red, green and blue, with alpha left out. For example, (10, 20, 30)
// against (12, 20, 25) gives 5.
int ChannelDistance(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                   std::abs(qBlue(a) - qBlue(b))});
}

// Share of the pixels of rect where the two pictures agree.
double SharedShare(const QImage& a, const QImage& b, const QRect& rect) {
  // A difference of up to 2 in a channel still counts as the same, which leaves room for rounding
  // in scaling. The rectangle must not be empty, since its area is the divisor, and must lie
  // inside both pictures. QRect's bottom and right are inclusive: QRect(0, 119, 120, 8) covers
  // rows 119 to 126, 960 pixels.
  int same = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x)
      if (ChannelDistance(a.pixel(x, y), b.pixel(x, y)) <= 2) ++same;
  return double(same) / (rect.width() * rect.height());
}

// Stands in for the desktop: QDesktopServices hands it what would go to the
// default handler.
class DesktopStandIn : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> opened;
 public Q_SLOTS:
  // QDesktopServices calls this by the name "open" given to setUrlHandler, so it has to stay a
  // slot with this name and a QUrl parameter.
  void open(const QUrl& url) { opened << url; }
};

}  // namespace

// The main window on fakes, installed under a Japanese folder, with the
// About window made after it; no start-up search runs.
struct BothWindows {
  pelorin::SeededRandom random{1};
  pelorin::PosixDirectoryLister directories;
  pelorin::testing::FakeFileReader files;
  pelorin::testing::FakeRecordStore records;
  RecordingOpener opener;
  // Members are initialised in the order they are declared, so the fakes and the opener handed
  // over here must stay above this line.
  pelorin::ui::MainWindow form1{
      pelorin::GameServices{random, directories, files, records, "/opt/ペロリン/bin/pelorin"},
      opener};
  // Declared last, so it is destroyed first, while the main window and the opener it was given
  // still exist.
  AboutWindow form2{opener, kAddress, &form1};

  BothWindows() {
    // A timer fires only from an event loop, so stopping it here, before the test runs one, is
    // early enough.
    Named<QTimer>(&form1, "Timer1")->stop();
    form1.SetAboutWindow(&form2);
  }
};

// Closes the About window as soon as it is open, from inside its own event
// loop, noting whether the command had returned by then and which window
// was modal.
struct AboutCloser {
  AboutWindow& form;
  QTimer timer;
  int showings = 0;
  bool commandReturned = false;
  bool returnedFirst = false;
  QWidget* modal = nullptr;

  // The timer keeps firing inside a modal window's nested event loop, which is how the window can
  // be closed while the test function itself is not running. Create the closer before the command
  // is given.
  explicit AboutCloser(AboutWindow& about) : form(about) {
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [this] {
      // Ticks that find the window hidden are not counted. A tick that finds it open also closes
      // it, so one showing counts once and a second count means the window was opened again.
      if (!form.isVisible()) return;
      ++showings;
      // Copied at the moment of the showing. The test sets commandReturned right after the
      // command, so a command that waited for the window to close would leave false here.
      returnedFirst = commandReturned;
      modal = QApplication::activeModalWidget();
      form.close();
    });
    timer.start();
  }
};

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the table for
// the slot it is named after, which then runs once per row.
class AboutWindowTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Runs once before the first test, so the font substitutions are in place before a window in
  // these tests is built.
  void initTestCase() { pelorin::ui::InstallFontSubstitutions(); }

  void windowHasItsCaptionFixedClientAreaAndOnlyACloseButton() {
    RecordingOpener opener;
    AboutWindow form(opener, kAddress, nullptr);
    QCOMPARE(form.windowTitle(), QStringLiteral("Pelorinのバージョン情報"));
    QCOMPARE(form.size(), QSize(399, 127));
    // Equal minimum and maximum sizes are what keep the window from being resized.
    QCOMPARE(form.minimumSize(), QSize(399, 127));
    QCOMPARE(form.maximumSize(), QSize(399, 127));
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));
    QCOMPARE(form.palette().color(QPalette::Window), kOlive);
    QCOMPARE(form.font().pixelSize(), 12);
    QVERIFY(!form.font().bold() && !form.font().italic());
    QVERIFY(form.isHidden());
    // Only the title and the address take the focus, and only by Tab.
    for (const QWidget* child : form.findChildren<QWidget*>()) {
      const bool focusable = child == Title(form) || child == Address(form);
      QCOMPARE(child->focusPolicy(), focusable ? Qt::TabFocus : Qt::NoFocus);
    }
  }

  void controlsStandAtTheirPlacesLaterOnesOnTop() {
    RecordingOpener opener;
    AboutWindow form(opener, kAddress, nullptr);
    // The landscape is two pixels wider and taller than the 399 by 127 client area, so its last
    // two columns and rows are cut off by the window.
    QCOMPARE(Landscape(form)->geometry(), QRect(0, 0, 401, 129));
    QCOMPARE(Logo(form)->geometry(), QRect(192, 50, 201, 40));
    QCOMPARE(Title(form)->pos(), QPoint(8, 16));
    QCOMPARE(Address(form)->pos(), QPoint(144, 100));
    // Auto-size: each label is exactly as big as its caption needs.
    QCOMPARE(Title(form)->size(), Title(form)->sizeHint());
    QCOMPARE(Address(form)->size(), Address(form)->sizeHint());
    QVERIFY(Title(form)->width() >=
            Title(form)->fontMetrics().horizontalAdvance(Title(form)->text()));
    // The landscape lies under the whole client area, so finding another label at its own centre
    // proves that label is stacked above it.
    QCOMPARE(form.childAt(CentreOf(Title(form))), Title(form));
    QCOMPARE(form.childAt(CentreOf(Address(form))), Address(form));
    QCOMPARE(form.childAt(CentreOf(Logo(form))), Logo(form));
    QCOMPARE(form.childAt(QPoint(4, 120)), Landscape(form));
    // The last pixel of the client area: 399 by 127 ends at (398, 126).
    QCOMPARE(form.childAt(QPoint(398, 126)), Landscape(form));
  }

  void labelsShowTheirCaptionsInTheirFonts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");
    // The caption contains an ideographic space, U+3000, and ends with an ordinary space. Both are
    // part of the comparison.
    QTest::newRow("title") << "Label1" << QStringLiteral("Pelorin\u3000Ver 1.00 ") << 24 << true
                           << true << false;
    QTest::newRow("address") << "Label2" << kAddress << 16 << false << false << true;
  }

  void labelsShowTheirCaptionsInTheirFonts() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(int, pixels);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(bool, underline);
    RecordingOpener opener;
    AboutWindow form(opener, kAddress, nullptr);
    auto* label = form.findChild<QLabel*>(name);
    QVERIFY(label);
    QCOMPARE(label->text(), caption);
    QCOMPARE(label->font().family(), pelorin::ui::GameFace());
    QCOMPARE(label->font().pixelSize(), pixels);
    QCOMPARE(label->font().bold(), bold);
    QCOMPARE(label->font().italic(), italic);
    QCOMPARE(label->font().underline(), underline);
    QCOMPARE(label->palette().color(QPalette::WindowText), kLime);
  }

  void addressLabelGrowsToTheRightOfItsFixedLeftEdge() {
    RecordingOpener opener;
    AboutWindow shortOne(opener, QStringLiteral("https://a.example/"), nullptr);
    AboutWindow longOne(opener, QStringLiteral("https://pelorin.example.org/games/count/"),
                        nullptr);
    QCOMPARE(Address(shortOne)->x(), 144);
    // A longer address must not shift the label: both start at 144 and only the width differs.
    QCOMPARE(Address(longOne)->x(), 144);
    QVERIFY(Address(longOne)->width() > Address(shortOne)->width());
    QCOMPARE(Address(longOne)->cursor().shape(), Qt::ArrowCursor);
  }

  void backgroundIsStretchedAndLogoFitsFromItsTopLeft() {
    RecordingOpener opener;
    AboutWindow form(opener, kAddress, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The label holds the picture at its full 640 by 480, so the test scales a copy to the label's
    // 401 by 129 before comparing it with the window. The logo picture is 30 rows high in a label
    // of 40.
    QCOMPARE(Landscape(form)->pixmap().size(), QSize(640, 480));
    QCOMPARE(Logo(form)->pixmap().size(), QSize(201, 30));

    const QImage window = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage stretched = Landscape(form)
                                 ->pixmap()
                                 .toImage()
                                 .scaled(401, 129, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                 .convertToFormat(QImage::Format_RGB32);
    // The stretched picture reaches the window's last pixel, where only its
    // outer two pixels are cut off.
    QVERIFY(SharedShare(window, stretched, QRect(0, 119, 120, 8)) > 0.95);
    // The logo covers its top 30 rows; the 10 below show the background.
    QVERIFY(SharedShare(window, stretched, QRect(192, 80, 201, 10)) > 0.95);
    // A low share shows that the logo really is painted. The check on the rows beneath it would
    // also pass with no logo at all.
    QVERIFY(SharedShare(window, stretched, QRect(192, 50, 201, 30)) < 0.2);
  }

  void labelsLetTheBackgroundShowThrough_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("title") << "Label1";
    QTest::newRow("address") << "Label2";
  }

  void labelsLetTheBackgroundShowThrough() {
    QFETCH(QString, name);
    RecordingOpener opener;
    AboutWindow form(opener, kAddress, nullptr);
    auto* label = form.findChild<QLabel*>(name);
    const QImage withLabel = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The two grabs differ only in this label, so pixels that changed are the ones it painted.
    label->hide();
    const QImage without = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Most of a caption's box is not ink; an opaque label would cover it all.
    const double share =
        SharedShare(withLabel, without, label->geometry().intersected(form.rect()));
    QVERIFY2(share > 0.5, qPrintable(QString::number(share)));
    // A share of exactly 1 would mean that the label painted nothing.
    QVERIFY(share < 1.0);
  }

  void addressTurnsWhiteOverItselfAndLimeOnlyOverTheBackground() {
    RecordingOpener opener;
    AboutWindow form(opener, kAddress, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QPoint title = CentreOf(Title(form));
    const QPoint address = CentreOf(Address(form));
    const QPoint logo = CentreOf(Logo(form));
    // A point on the logo's label but below its picture: x is 192 + 20 = 212, and y is 89 - 2 =
    // 87, while the picture ends at row 79. The label must take moves there too, although the
    // background shows.
    const QPoint logoBand(Logo(form)->x() + 20, Logo(form)->geometry().bottom() - 2);
    const QPoint background(30, 110);

    // Starts over the title, so the next move really enters the address from elsewhere, with its
    // colour known to be lime.
    MoveTo(form, title);
    QCOMPARE(AddressColour(form), kLime);
    MoveTo(form, address);
    QCOMPARE(AddressColour(form), kWhite);
    // The title and the logo swallow moves: the background never hears them.
    MoveTo(form, title);
    MoveTo(form, logo);
    MoveTo(form, logoBand);
    QCOMPARE(AddressColour(form), kWhite);
    // A click opens the address and leaves the colour alone.
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, address);
    QCOMPARE(AddressColour(form), kWhite);
    MoveTo(form, background);
    QCOMPARE(AddressColour(form), kLime);
    // Exactly one address is recorded, the one from the click; the moves opened nothing.
    QCOMPARE(opener.addresses, QStringList{kAddress});
    QVERIFY(opener.files.isEmpty());
  }

  void addressStaysWhiteAfterLeavingTheWindowAndShowingItAgain() {
    RecordingOpener opener;
    AboutWindow form(opener, kAddress, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    MoveTo(form, CentreOf(Address(form)));
    QCOMPARE(AddressColour(form), kWhite);
    // Straight out of the window over its right edge.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("outside target window"));
    // With a width of 399 this is x = 439, level with the address, so the pointer crosses no
    // background on its way out.
    MoveTo(form, QPoint(form.width() + 40, Address(form)->y() + 4));
    QCOMPARE(AddressColour(form), kWhite);
    form.close();
    QVERIFY(form.isHidden());
    QCOMPARE(AddressColour(form), kWhite);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(AddressColour(form), kWhite);
    // Only a move over the background inside the window brings lime back. Leaving, closing and
    // showing again did not.
    MoveTo(form, QPoint(10, 60));
    QCOMPARE(AddressColour(form), kLime);
    QVERIFY(opener.addresses.isEmpty());
  }

  // By keyboard: the title has the focus at every showing, Tab goes to the
  // address and back, and the window looks the same whichever has it.
  void theTitleTakesTheFocusAtEveryShowingAndTabReachesTheAddress() {
    RecordingOpener opener;
    AboutWindow form(opener, kAddress, nullptr);
    // The first pass closes the window with the focus on the address, so the second pass proves
    // that a new showing puts it back on the title.
    for (int showing = 1; showing <= 2; ++showing) {
      form.show();
      form.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&form));
      QCOMPARE(QApplication::focusWidget(), Title(form));
      const QImage atTitle = form.grab().toImage();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), Address(form));
      // The whole pictures must be equal, so a focus frame drawn on either label would fail here.
      QCOMPARE(form.grab().toImage(), atTitle);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), Title(form));
      QTest::keyClick(QApplication::focusWidget(),
                      Qt::Key_Tab);  // the address, as the player leaves it
      QVERIFY(form.close());
    }
    QVERIFY(opener.addresses.isEmpty());
  }

  // Each key on the title or on the address: whether it closes the window
  // and whether it opens the address (as a click on it does).
  void keysOnTheTitleAndTheAddress_data() {
    QTest::addColumn<bool>("onAddress");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("opens");
    // Values run in the order onAddress, key, closes, opens. This row says that Escape on the
    // title closes the window and opens nothing.
    QTest::newRow("Escape on the title") << false << int(Qt::Key_Escape) << true << false;
    QTest::newRow("Return on the title") << false << int(Qt::Key_Return) << true << false;
    QTest::newRow("keypad Enter on the title") << false << int(Qt::Key_Enter) << true << false;
    QTest::newRow("space on the title") << false << int(Qt::Key_Space) << false << false;
    QTest::newRow("a letter on the title") << false << int(Qt::Key_A) << false << false;
    QTest::newRow("Escape on the address") << true << int(Qt::Key_Escape) << true << false;
    // Return has two meanings: on the title it closes the window, here it opens the page and the
    // window stays.
    QTest::newRow("Return on the address") << true << int(Qt::Key_Return) << false << true;
    QTest::newRow("keypad Enter on the address") << true << int(Qt::Key_Enter) << false << true;
    QTest::newRow("space on the address") << true << int(Qt::Key_Space) << false << true;
    QTest::newRow("a letter on the address") << true << int(Qt::Key_A) << false << false;
  }
  void keysOnTheTitleAndTheAddress() {
    QFETCH(bool, onAddress);
    QFETCH(int, key);
    QFETCH(bool, closes);
    QFETCH(bool, opens);
    RecordingOpener opener;
    AboutWindow form(opener, kAddress, nullptr);
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // The title has the focus when the window is shown, so one Tab is enough to reach the address.
    if (onAddress) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), onAddress ? Address(form) : Title(form));
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
    QCOMPARE(form.isHidden(), closes);
    QCOMPARE(opener.addresses, opens ? QStringList{kAddress} : QStringList{});
    QVERIFY(opener.files.isEmpty());
  }

  // A key held on the address repeats its press: the page opens once, for
  // the first press only.
  void aKeyHeldOnTheAddressOpensItOnce_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    QTest::newRow("space") << int(Qt::Key_Space);
  }
  void aKeyHeldOnTheAddressOpensItOnce() {
    QFETCH(int, key);
    RecordingOpener opener;
    AboutWindow form(opener, kAddress, nullptr);
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Address(form));
    QKeyEvent first(QEvent::KeyPress, key, Qt::NoModifier);
    // The last argument marks the press as an auto-repeat. Events are built by hand because
    // keyClick sends a full press and release and cannot imitate a held key.
    QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(Address(form), &first);
    QApplication::sendEvent(Address(form), &repeat);
    QApplication::sendEvent(Address(form), &repeat);
    // One first press and two repeats were sent, so a label that ignored the repeat mark would
    // have recorded three addresses.
    QCOMPARE(opener.addresses, QStringList{kAddress});
    QVERIFY(form.isVisible());
  }

  void firstShowingIsCentredAndLaterOnesStayWhereLeft() {
    RecordingOpener opener;
    QWidget main;
    // The main window is small and near the corner, with its centre at about (109, 84). On a
    // screen of ordinary size, an About window centred on it instead of on the screen would fail
    // the check below.
    main.setGeometry(10, 10, 200, 150);
    main.show();
    AboutWindow form(opener, kAddress, &main);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The whole window, frame and all, stands in the middle of the screen.
    const QPoint offCentre =
        form.frameGeometry().center() - form.screen()->availableGeometry().center();
    // Centres are whole pixels, so odd and even sizes can differ by a rounding step; up to 2 in
    // all is accepted.
    QVERIFY2(offCentre.manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2").arg(offCentre.x()).arg(offCentre.y())));
    form.move(30, 40);
    // The position is read back instead of taken as (30, 40), since the window system may place
    // the window slightly differently.
    const QPoint left = form.pos();
    form.close();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.pos(), left);
  }

  void menuCommandsOpenTheHelpBesideTheProgramAndShowTheAboutWindowModally() {
    BothWindows w;
    pelorin::ui::MainWindow& form1 = w.form1;
    AboutWindow& form2 = w.form2;
    RecordingOpener& opener = w.opener;

    Named<QAction>(&form1, "Help2")->trigger();
    // The last part of the executable path, pelorin, gives way to the help file's name, and the
    // path is handed over as UTF-8 bytes.
    QCOMPARE(opener.files,
             QList<QByteArray>{QStringLiteral("/opt/ペロリン/bin/作品について.txt").toUtf8()});

    AboutCloser closer(form2);
    Named<QAction>(&form1, "About1")->trigger();
    // Has to come straight after the command, before the event loop runs again, or the closer
    // could not tell a returned command from a waiting one.
    closer.commandReturned = true;
    QVERIFY(form2.isHidden());  // the command has returned; the window opens next
    // Runs the event loop until the count is reached or the wait times out; the window opens and
    // is closed during this wait.
    QTRY_COMPARE(closer.showings, 1);
    QVERIFY(closer.returnedFirst);
    QCOMPARE(closer.modal, &form2);
    QVERIFY(form2.isHidden());
    QCOMPARE(opener.addresses, QStringList{});
  }

  // A screen reader's press of the command would hang until the window
  // closes if the command waited for it; pressed twice at once, the window
  // still opens only once, and no second showing is even tried while the
  // first is open.
  void theAboutCommandPressedByAScreenReaderReturnsWhileTheWindowOpens() {
    BothWindows w;
    pelorin::ui::MainWindow& form1 = w.form1;
    AboutWindow& form2 = w.form2;
    form1.ShowPhase(pelorin::RowOf(pelorin::Phase::Ready));
    // Qt warns when exec is called on a dialog that is already running. Turning that warning into
    // a failure catches a second attempt that the count of showings would not reveal.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("exec")));

    AboutCloser closer(form2);
    QAccessibleInterface* about =
        QAccessible::queryAccessibleInterface(Named<QAction>(&form1, "About1"));
    QVERIFY(about && about->actionInterface());
    about->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The second press comes before the event loop has run, so the window is not yet open and its
    // modality cannot be what stops a second showing.
    about->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    closer.commandReturned = true;
    QVERIFY(form2.isHidden());
    QTRY_COMPARE(closer.showings, 1);
    QVERIFY(closer.returnedFirst);
    QCOMPARE(closer.modal, &form2);
    // Ten periods of the closer's 20 ms timer, enough for a late second showing to be opened and
    // counted.
    QTest::qWait(200);
    QCOMPARE(closer.showings, 1);
  }

  void theHelpInAProgramFolderNamedInShiftJisIsOpenedByTheFoldersBytes() {
    pelorin::SeededRandom random(1);
    pelorin::PosixDirectoryLister directories;
    pelorin::testing::FakeFileReader files;
    pelorin::testing::FakeRecordStore records;
    RecordingOpener opener;
    // ペロリン in Shift_JIS: not valid UTF-8.
    const std::string folder = "/opt/\x83\x79\x83\x8D\x83\x8A\x83\x93/";
    // Built here instead of through BothWindows, whose program path is fixed. The path stays a
    // byte string, because decoding it as UTF-8 would lose bytes that are not valid there.
    pelorin::ui::MainWindow form1(
        pelorin::GameServices{random, directories, files, records, folder + "pelorin"}, opener);
    Named<QTimer>(&form1, "Timer1")->stop();  // no start-up search in this test
    Named<QAction>(&form1, "Help2")->trigger();
    // The expected path mixes encodings: the folder's own bytes unchanged, then the help file's
    // name in UTF-8.
    QCOMPARE(opener.files,
             QList<QByteArray>{QByteArray::fromStdString(folder) +
                               "\xE4\xBD\x9C\xE5\x93\x81"
                               "\xE3\x81\xAB\xE3\x81\xA4\xE3\x81\x84\xE3\x81\xA6.txt"});
  }

  void desktopOpenerAddressesAFileInAFolderNamedInShiftJisByItsBytes() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The space and the percent sign are there because a URL must escape them: a bare % would be
    // read as the start of an escape.
    const QByteArray folder = QFile::encodeName(dir.path()) + "/\x83\x79\x83\x8D 100%";
    QCOMPARE(::mkdir(folder.constData(), 0755), 0);
    const QByteArray help = folder + "/" + QStringLiteral("作品について.txt").toUtf8();
    // Made with POSIX calls, which take the path's bytes as they are, with no conversion through
    // QString.
    const int fd = ::open(help.constData(), O_WRONLY | O_CREAT, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
    DesktopStandIn desktop;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "open");

    pelorin::ui::DesktopOpener opener;
    opener.OpenFile(help);
    opener.OpenFile(folder + "/missing.txt");  // nothing is opened

    // The handler is global and points at a local object. It is removed before the checks because
    // a failing QCOMPARE returns at once and would leave it set.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(desktop.opened.size(), 1);
    const QByteArray address = desktop.opened.at(0).toEncoded();
    QVERIFY2(address.startsWith("file:///"), address.constData());
    QCOMPARE(QByteArray::fromPercentEncoding(address.mid(7)), help);
  }

  void desktopOpenerHandsOverExactlyThePathAndTheAddress() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString help = dir.filePath(QStringLiteral("作品について.txt"));
    // An empty file is enough: the opener passes on a path that exists and drops one that does
    // not.
    QFile file(help);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    DesktopStandIn desktop;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &desktop, "open");

    pelorin::ui::DesktopOpener opener;
    opener.OpenFile(QFile::encodeName(help));
    opener.OpenFile(
        QFile::encodeName(dir.filePath(QStringLiteral("ない.txt"))));  // missing: nothing is opened
    opener.OpenAddress(kAddress);

    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    // Three calls, two results in call order: the missing file leaves no entry between the help
    // file and the address.
    QCOMPARE(desktop.opened, (QList<QUrl>{QUrl::fromLocalFile(help), QUrl(kAddress)}));
    QCOMPARE(desktop.opened.at(1).toString(), kAddress);
  }
};

// The .moc include that follows is needed because the Q_OBJECT classes are defined in this source
// file and not in a header.
QTEST_MAIN(AboutWindowTest)
#include "about_window_test.moc"
