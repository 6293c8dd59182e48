// Bold captions against the same text drawn regular in the same face at the
// same size, on screens scaled 1, 1.5 and 2 times: the strokes must be
// clearly thicker, as a real bold face's are (1.3 to 1.9 times the ink).

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "engine/random_source.h"
#include "tests/engine/fake_directory_lister.h"
#include "tests/engine/fake_services.h"
#include "tests/ui/null_opener.h"
#include "ui/bold_text.h"
#include "ui/fonts.h"
#include "ui/main_window.h"
#include "ui/rich_text_view.h"

using pelorin::ui::TForm1;

namespace {

struct Window {
  pelorin::SeededRandom random{1};
  pelorin::testing::FakeDirectoryLister directories;
  pelorin::testing::FakeFileReader files;
  pelorin::testing::FakeRecordStore records;
  pelorin::testing::NullOpener opener;
  TForm1 form{pelorin::GameServices{random, directories, files, records, "/opt/pelorin/pelorin"}, opener};
  Window() { form.Timer1->stop(); }
};

// The widget as a screen scaled by scale shows it.
QImage Render(QWidget* widget, qreal scale) {
  QImage image((QSizeF(widget->size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(scale);
  image.fill(Qt::white);
  widget->render(&image);
  return image;
}

double Distance(QColor a, QColor b) {
  return std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue());
}

// How much of the text colour the image holds, a pixel halfway between the
// text and the background counting half.
double Ink(const QImage& image, QColor text, QColor background) {
  const double span = Distance(text, background);
  double ink = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      ink += std::clamp(1.0 - Distance(image.pixelColor(x, y), text) / span, 0.0, 1.0);
  return ink;
}

// A view as the window lays it out, showing the welcome text's first lines
// in its base font, bold or not.
std::unique_ptr<QTextEdit> WelcomeView(bool bold, pelorin::FileReader& files) {
  auto edit = std::make_unique<QTextEdit>();
  pelorin::ui::LayOutRichEdit1(edit.get());
  QFont font = edit->font();
  font.setBold(bold);
  edit->setFont(font);
  pelorin::ui::QtRichTextView view(edit.get(), files);
  view.SetText(u"\r     Pelorin\r");
  return edit;
}

}  // namespace

class BoldTextTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() { pelorin::ui::InstallFontSubstitutions(); }

  // The pen makes up what Qt's own outline of the bold font lacks: the
  // bold bar's outline against the regular font's, each loaded as itself.
  void theBoldPenMakesUpWhatQtsOutlineLacks_data() {
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("italic");
    for (int pixels : {13, 16, 19, 24, 27, 32, 37, 48, 63, 64, 96})
      for (bool italic : {false, true})
        QTest::addRow("%d px%s", pixels, italic ? " italic" : "") << pixels << italic;
  }
  void theBoldPenMakesUpWhatQtsOutlineLacks() {
    QFETCH(int, pixels);
    QFETCH(bool, italic);
    auto bar = [](const QFont& font) {
      QPainterPath path;
      path.addText(0, 0, font, QStringLiteral("|"));
      return path.boundingRect().width();
    };
    const QFont bold = pelorin::ui::GameFont(pixels, true, italic);
    const QFont regular = pelorin::ui::GameFont(pixels, false, italic);
    const qreal qtThickening = std::max<qreal>(0, bar(bold) - bar(regular));
    const qreal expected = std::max<qreal>(0, pixels * pelorin::ui::kBoldThickening - qtThickening);
    QVERIFY2(std::abs(pelorin::ui::BoldStrokeWidth(bold) - expected) < 1e-6,
             qPrintable(QStringLiteral("%1 against %2").arg(pelorin::ui::BoldStrokeWidth(bold)).arg(expected)));
  }

  void boldIsClearlyThickerThanRegularAtEverySizeAndScale_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qreal>("scale");
    struct Row {
      const char* control;
      const char16_t* text;
    };
    const Row rows[] = {{"LblVesk", u"問"},           {"LblHantei", u"×"},   {"RichEdit1", u""},
                        {"Label2", u"スコア"},        {"LblMondaiNo", u"第１問"},
                        {"BtnMondaiBun", u"問題文"}};
    for (const Row& row : rows)
      for (const qreal scale : {1.0, 1.5, 2.0})
        QTest::addRow("%s at %.1f", row.control, scale)
            << QString::fromLatin1(row.control) << QString::fromUtf16(row.text) << scale;
  }
  void boldIsClearlyThickerThanRegularAtEverySizeAndScale() {
    QFETCH(QString, control);
    QFETCH(QString, text);
    QFETCH(qreal, scale);
    Window w;
    double bold = 0, regular = 0;
    if (control == "RichEdit1") {
      pelorin::testing::FakeFileReader files;
      const auto boldView = WelcomeView(true, files);
      const auto regularView = WelcomeView(false, files);
      const QColor green(0, 128, 0), sky(166, 202, 240);
      bold = Ink(Render(boldView->viewport(), scale), green, sky);
      regular = Ink(Render(regularView->viewport(), scale), green, sky);
    } else {
      auto* widget = w.form.findChild<QWidget*>(control);
      QVERIFY(widget);
      QPalette::ColorRole textRole = QPalette::WindowText, backRole = QPalette::Window;
      if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(text);
        label->show();
      } else {
        static_cast<QPushButton*>(widget)->setText(text);
        widget->setEnabled(true);
        textRole = QPalette::ButtonText;
        backRole = QPalette::Button;
      }
      // The same control in the same face and size, regular.
      QWidget* twin = qobject_cast<QLabel*>(widget)
                          ? static_cast<QWidget*>(new QLabel(text, w.form.Client()))
                          : new QPushButton(text, w.form.Client());
      twin->setStyle(widget->style());
      twin->setPalette(widget->palette());
      twin->setAutoFillBackground(widget->autoFillBackground());
      if (auto* label = qobject_cast<QLabel*>(twin))
        label->setAlignment(static_cast<QLabel*>(widget)->alignment());
      QFont font = widget->font();
      font.setBold(false);
      twin->setFont(font);
      twin->setGeometry(widget->geometry());
      twin->show();
      QVERIFY(pelorin::ui::NeedsDrawnBold(widget->font()));
      QCOMPARE(QFontInfo(twin->font()).family(), QFontInfo(widget->font()).family());
      const QColor ink = widget->palette().color(textRole);
      const QColor back = widget->palette().color(backRole);
      bold = Ink(Render(widget, scale), ink, back);
      regular = Ink(Render(twin, scale), ink, back);
    }
    QVERIFY(regular > 0);
    const double ratio = bold / regular;
    qInfo("bold has %.2f times the ink of regular", ratio);
    QVERIFY2(ratio >= 1.3 && ratio <= 2.0, qPrintable(QStringLiteral("bold has %1 times the ink").arg(ratio)));
  }
};

QTEST_MAIN(BoldTextTest)
#include "bold_text_test.moc"
