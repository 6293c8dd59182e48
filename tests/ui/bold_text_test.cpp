// SPDX-License-Identifier: MIT
// Bold captions against the same text drawn regular in the same face at the
// same size, on screens scaled 1, 1.5 and 2 times: the strokes must be
// clearly thicker, as a real bold face's are (1.3 to 1.9 times the ink), and
// an upright stroke exactly as much wider as bold makes it.

#include "ui/bold_text.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/engine/fake_services.h"
#include "tests/ui/game_window.h"
#include "ui/fonts.h"
#include "ui/main_window.h"
#include "ui/rich_text_view.h"

namespace {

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

// A view as the window lays it out, showing text (by default the welcome
// text's first lines) in its base font, bold or not.
std::unique_ptr<QTextEdit> WelcomeView(bool bold, pelorin::FileReader& files,
                                       const std::u16string& text = u"\r     Pelorin\r") {
  auto edit = std::make_unique<QTextEdit>();
  pelorin::ui::LayOutTextView(edit.get());
  QFont font = edit->font();
  font.setBold(bold);
  edit->setFont(font);
  pelorin::ui::QtRichTextView view(edit.get(), files);
  view.SetText(text);
  return edit;
}

// The width, in the image's pixels, of the one upright stroke drawn in text
// colour: in each row through the middle half of the stroke's height, the
// ink summed across the stroke (an edge pixel half covered counts half);
// the median of the rows. Only the columns near the stroke count, so a
// button's frame beside it adds nothing.
double StemWidth(const QImage& image, QColor text, QColor background) {
  const double span = Distance(text, background);
  const auto ink = [&](int x, int y) {
    return std::clamp(1.0 - Distance(image.pixelColor(x, y), text) / span, 0.0, 1.0);
  };
  QRect core;  // the pixels at least half covered
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (ink(x, y) >= 0.5) core |= QRect(x, y, 1, 1);
  if (core.isEmpty()) return 0;
  const int margin = 3;
  std::vector<double> rows;
  for (int y = core.top() + core.height() / 4; y <= core.bottom() - core.height() / 4; ++y) {
    double width = 0;
    for (int x = std::max(0, core.left() - margin);
         x <= std::min(image.width() - 1, core.right() + margin); ++x)
      width += ink(x, y);
    rows.push_back(width);
  }
  std::nth_element(rows.begin(), rows.begin() + rows.size() / 2, rows.end());
  return rows[rows.size() / 2];
}

// One upright stroke: the full-width vertical line, a plain bar in every
// Japanese gothic.
const std::u16string kStroke = u"｜";

// A control, or the view, drawn bold as the game draws it and regular in
// the same face and size, on a screen scaled by scale.
struct Rendered {
  QImage bold, regular;
  QColor ink, back;
};

void RenderView(Rendered& out, const std::u16string& text, qreal scale) {
  pelorin::testing::FakeFileReader files;
  const auto boldView = WelcomeView(true, files, text);
  const auto regularView = WelcomeView(false, files, text);
  out.ink = QColor(0, 128, 0);
  out.back = QColor(166, 202, 240);
  out.bold = Render(boldView->viewport(), scale);
  out.regular = Render(regularView->viewport(), scale);
}

void RenderControl(Rendered& out, const QString& control, const QString& text, qreal scale) {
  pelorin::testing::GameWindow w;
  auto* widget = w.form->findChild<QWidget*>(control);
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
                      ? static_cast<QWidget*>(new QLabel(text, w.form->Client()))
                      : new QPushButton(text, w.form->Client());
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
  out.ink = widget->palette().color(textRole);
  out.back = widget->palette().color(backRole);
  out.bold = Render(widget, scale);
  out.regular = Render(twin, scale);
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
    QVERIFY2(
        std::abs(pelorin::ui::BoldStrokeWidth(bold) - expected) < 1e-6,
        qPrintable(
            QStringLiteral("%1 against %2").arg(pelorin::ui::BoldStrokeWidth(bold)).arg(expected)));
  }

  // Bold text stands where Qt draws the same font's text: each edge of its
  // ink within two pixels of Qt's own, for every placement.
  void boldTextStandsWhereQtPutsTheText_data() {
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("text");
    QTest::newRow("left, top") << int(Qt::AlignLeft | Qt::AlignTop) << "問題";
    QTest::newRow("centred both ways") << int(Qt::AlignHCenter | Qt::AlignVCenter) << "問題";
    QTest::newRow("right, bottom") << int(Qt::AlignRight | Qt::AlignBottom) << "問題";
    QTest::newRow("right, trailing spaces") << int(Qt::AlignRight | Qt::AlignTop) << "問題    ";
    QTest::newRow("six lines") << int(Qt::AlignLeft | Qt::AlignTop) << "問\n題\n文\n問\n題\n文";
    QTest::newRow("two lines, right, centred")
        << int(Qt::AlignRight | Qt::AlignVCenter) << "正解: 3\n第１問問題";
    QTest::newRow("two lines, centred, bottom")
        << int(Qt::AlignHCenter | Qt::AlignBottom) << "第１問問題\n正解: 3";
    QTest::newRow("wrapped at words")
        << int(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap) << "問題文問題文問題文問題文";
    QTest::newRow("access keys shown")
        << int(Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic) << "&&問&題";
  }
  void boldTextStandsWhereQtPutsTheText() {
    QFETCH(int, flags);
    QFETCH(QString, text);
    const QRectF rect(10, 10, 150, 220);
    const auto inkBox = [&](bool drawn) {
      QImage image(180, 250, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::white);
      QPainter painter(&image);
      painter.setFont(pelorin::ui::GameFont(24, true));
      painter.setPen(Qt::black);
      if (drawn)
        pelorin::ui::DrawBoldText(painter, rect, flags, text, Qt::black);
      else
        painter.drawText(rect, flags, text);
      painter.end();
      QRect box;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
          if (qGray(image.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
      return box;
    };
    const QRect drawn = inkBox(true);
    const QRect qt = inkBox(false);
    QVERIFY(!qt.isEmpty());
    const int edges[] = {drawn.left() - qt.left(), drawn.top() - qt.top(),
                         drawn.right() - qt.right(), drawn.bottom() - qt.bottom()};
    for (int off : edges)
      QVERIFY2(std::abs(off) <= 2, qPrintable(QStringLiteral("ours %1,%2 %3x%4, Qt's %5,%6 %7x%8")
                                                  .arg(drawn.x())
                                                  .arg(drawn.y())
                                                  .arg(drawn.width())
                                                  .arg(drawn.height())
                                                  .arg(qt.x())
                                                  .arg(qt.y())
                                                  .arg(qt.width())
                                                  .arg(qt.height())));
  }

  // A font sized in points is as bold as the same font sized in the pixels
  // its points make at 96 dots per inch.
  void aFontInPointsIsBoldAsItsPixelsAtNinetySixDpi_data() {
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("pixels");
    QTest::newRow("9 pt") << 9 << 12;
    QTest::newRow("36 pt") << 36 << 48;
    QTest::newRow("48 pt") << 48 << 64;
  }
  void aFontInPointsIsBoldAsItsPixelsAtNinetySixDpi() {
    QFETCH(int, points);
    QFETCH(int, pixels);
    QFont inPoints = pelorin::ui::GameFont(pixels, true);
    inPoints.setPointSize(points);
    QCOMPARE(pelorin::ui::BoldStrokeWidth(inPoints),
             pelorin::ui::BoldStrokeWidth(pelorin::ui::GameFont(pixels, true)));
  }

  void boldIsClearlyThickerThanRegularAtEverySizeAndScale_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qreal>("scale");
    struct Row {
      const char* control;
      const char16_t* text;
    };
    const Row rows[] = {{"LblVesk", u"問"},         {"LblHantei", u"×"},
                        {"RichEdit1", u""},         {"Label2", u"スコア"},
                        {"LblMondaiNo", u"第１問"}, {"BtnMondaiBun", u"問題文"}};
    for (const Row& row : rows)
      for (const qreal scale : {1.0, 1.5, 2.0})
        QTest::addRow("%s at %.1f", row.control, scale)
            << QString::fromLatin1(row.control) << QString::fromUtf16(row.text) << scale;
  }
  void boldIsClearlyThickerThanRegularAtEverySizeAndScale() {
    QFETCH(QString, control);
    QFETCH(QString, text);
    QFETCH(qreal, scale);
    Rendered shown;
    if (control == "RichEdit1")
      RenderView(shown, u"\r     Pelorin\r", scale);
    else
      RenderControl(shown, control, text, scale);
    if (QTest::currentTestFailed()) return;
    const double bold = Ink(shown.bold, shown.ink, shown.back);
    const double regular = Ink(shown.regular, shown.ink, shown.back);
    QVERIFY(regular > 0);
    const double ratio = bold / regular;
    qInfo("bold has %.2f times the ink of regular", ratio);
    QVERIFY2(ratio >= 1.3 && ratio <= 2.0,
             qPrintable(QStringLiteral("bold has %1 times the ink").arg(ratio)));
  }

  // Bold widens every stroke by a twentieth of the font's pixel size (what a
  // faked bold adds: half of it on either side), measured on an upright
  // stroke in device pixels against the same stroke drawn regular.
  void boldWidensAnUprightStrokeByATwentiethOfThePixelSize_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<qreal>("scale");
    // The controls' character heights, from the window's layout.
    const std::pair<const char*, int> rows[] = {
        {"LblVesk", 96}, {"LblHantei", 96}, {"RichEdit1", 64},    {"LblMondaiNo", 32},
        {"LblYomi", 19}, {"Label2", 16},    {"BtnMondaiBun", 16}, {"LblFileName", 13}};
    for (const auto& [control, pixelSize] : rows)
      for (const qreal scale : {1.0, 1.5, 2.0})
        QTest::addRow("%s (%d px) at %.1f", control, pixelSize, scale)
            << QString::fromLatin1(control) << pixelSize << scale;
  }
  void boldWidensAnUprightStrokeByATwentiethOfThePixelSize() {
    QFETCH(QString, control);
    QFETCH(int, pixelSize);
    QFETCH(qreal, scale);
    Rendered shown;
    if (control == "RichEdit1")
      RenderView(shown, kStroke, scale);
    else
      RenderControl(shown, control, QString::fromStdU16String(kStroke), scale);
    if (QTest::currentTestFailed()) return;
    const double bold = StemWidth(shown.bold, shown.ink, shown.back);
    const double regular = StemWidth(shown.regular, shown.ink, shown.back);
    QVERIFY(regular > 0);
    const double expected = pixelSize * scale / 20;
    qInfo("stroke %.2f px regular, %.2f px bold: %.2f wider, %.2f expected", regular, bold,
          bold - regular, expected);
    // Within a fifth of a device pixel or a tenth of the widening, whichever
    // is more: anti-aliasing blurs each edge by less than that.
    const double tolerance = std::max(0.2, expected / 10);
    QVERIFY2(std::abs(bold - regular - expected) <= tolerance,
             qPrintable(QStringLiteral("bold is %1 px wider than regular, not %2 px")
                            .arg(bold - regular)
                            .arg(expected)));
  }
};

QTEST_MAIN(BoldTextTest)
#include "bold_text_test.moc"
