// SPDX-License-Identifier: MIT
#include "ui/about_window.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QStyle>

#include "ui/fonts.h"
#include "ui/qt_formats.h"

namespace pelorin::ui {

namespace {

constexpr Rgb kOlive{128, 128, 0};
constexpr Rgb kLime{0, 255, 0};
constexpr Rgb kWhite{255, 255, 255};

// Where each control stands, in client pixels.
struct Placement {
  int left, top, width, height;
};
constexpr Placement kLandscape{0, 0, 401, 129};
constexpr Placement kLogo{192, 50, 201, 40};
constexpr Placement kTitle{8, 16, 299, 24};
constexpr Placement kAddress{144, 100, 237, 16};
constexpr int kClientWidth = 399;
constexpr int kClientHeight = 127;

QRect RectOf(Placement p) { return QRect(p.left, p.top, p.width, p.height); }

void SetTextColor(QLabel* label, Rgb colour) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, ToQColor(colour));
  label->setPalette(palette);
}

// A label that paints no background, sized to its caption from its top-left
// corner.
void SetUpLabel(QLabel* label, const QString& caption, const QFont& font, Placement at) {
  label->setTextFormat(Qt::PlainText);
  label->setAutoFillBackground(false);
  label->setFont(font);
  SetTextColor(label, kLime);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setGeometry(RectOf(at));
  label->setText(caption);
  label->adjustSize();
}

QLabel* MakeLabel(QWidget* parent, const QString& caption, const QFont& font, Placement at) {
  auto* label = new QLabel(parent);
  SetUpLabel(label, caption, font, at);
  return label;
}

}  // namespace

AboutWindow::AboutWindow(DocumentOpener& opener, const QString& webAddress, QWidget* parent)
    : QDialog(parent), opener_(opener), webAddress_(webAddress) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("Pelorinのバージョン情報"));
  setAccessibleName(QStringLiteral("Pelorinのバージョン情報"));
  setAccessibleDescription(QStringLiteral("Pelorin の版と、作者のウェブページのアドレス"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(kClientWidth, kClientHeight);
  setFont(GameFont(12, false));
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, ToQColor(kOlive));
  setPalette(palette);
  setAutoFillBackground(true);
  BuildPictures();
  BuildLabels();
}

void AboutWindow::BuildPictures() {
  landscape_ = new QLabel(this);
  landscape_->setObjectName(QStringLiteral("Image1"));
  landscape_->setAccessibleName(QStringLiteral("背景の絵"));
  landscape_->setAccessibleDescription(QStringLiteral("夕暮れのオリーブ色の丘と、紫の空の風景"));
  landscape_->setScaledContents(true);  // stretched, proportions not kept
  // The picture reaches past the client area on the right and at the
  // bottom; the window cuts it off there.
  landscape_->setGeometry(RectOf(kLandscape));
  landscape_->setMouseTracking(true);
  landscape_->installEventFilter(this);

  logo_ = new QLabel(this);
  logo_->setObjectName(QStringLiteral("ImageRogo"));
  logo_->setAccessibleName(QStringLiteral("Pelorin のロゴ"));
  logo_->setAccessibleDescription(QStringLiteral("夜空の色の板に、緑の文字で書いた題名"));
  logo_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  logo_->setAutoFillBackground(false);
  logo_->setGeometry(RectOf(kLogo));
  // Qt hands a move that a widget leaves alone on to its parent; the logo
  // and the title must swallow theirs so only the landscape resets the
  // address's colour.
  logo_->setAttribute(Qt::WA_NoMousePropagation);
}

void AboutWindow::BuildLabels() {
  title_ = MakeLabel(this, QStringLiteral("Pelorin　Ver 1.00 "), GameFont(24, true, true), kTitle);
  title_->setObjectName(QStringLiteral("Label1"));
  title_->setAccessibleName(title_->text().trimmed());
  title_->setAccessibleDescription(QStringLiteral("題名と版"));
  title_->setAttribute(Qt::WA_NoMousePropagation);
  title_->setFocusPolicy(Qt::TabFocus);

  auto* address = new AddressLabel(this);
  SetUpLabel(address, webAddress_, GameFont(16, false, false, true), kAddress);
  address->onPress = [this] { OpenAddress(); };
  address_ = address;
  address_->setObjectName(QStringLiteral("Label2"));
  address_->setAccessibleName(webAddress_);
  address_->setAccessibleDescription(
      QStringLiteral("作者のウェブページのアドレス。Enter "
                     "キーかスペースキー、またはクリックでブラウザで開きます"));
  address_->setFocusPolicy(Qt::TabFocus);
  address_->setCursor(Qt::ArrowCursor);
  address_->setMouseTracking(true);
  address_->setAttribute(Qt::WA_NoMousePropagation);
  address_->installEventFilter(this);
}

void AddressLabel::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      event->accept();
      if (!event->isAutoRepeat() && onPress) onPress();
      return;
    default:
      QLabel::keyPressEvent(event);
  }
}

void AboutWindow::OnPointerOverAddress() { SetTextColor(address_, kWhite); }

void AboutWindow::OpenAddress() { opener_.OpenAddress(webAddress_); }

void AboutWindow::OnPointerOverLandscape() { SetTextColor(address_, kLime); }

void AboutWindow::LoadPictures() {
  landscape_->setPixmap(QPixmap(QStringLiteral(":/about-background.jpg")));
  const QPixmap logo(QStringLiteral(":/about-logo.jpg"));
  logo_->setPixmap(logo.isNull() ? logo
                                 : logo.scaled(kLogo.width, kLogo.height, Qt::KeepAspectRatio,
                                               Qt::SmoothTransformation));
}

void AboutWindow::setVisible(bool visible) {
  if (visible && !placed_) {
    // The pictures are decoded at the first showing, not at program start,
    // where they would hold up the main window's first appearance.
    LoadPictures();
    // QDialog would centre on the main window; the window belongs in the
    // middle of the screen. Moving it here also keeps QDialog from placing
    // it again at later showings.
    // The frame is not known before the first showing; the main window's
    // frame, drawn by the same window manager, tells its size.
    placed_ = true;
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    QScreen* where = owner ? owner->screen() : screen();
    QSize framed = size();
    if (owner && owner->isVisible())
      framed += owner->frameGeometry().size() - owner->geometry().size();
    if (where)
      move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, framed, where->availableGeometry())
               .topLeft());
  }
  // Every showing starts at the title, which a screen reader then reads.
  if (visible) title_->setFocus(Qt::OtherFocusReason);
  QDialog::setVisible(visible);
}

void AboutWindow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      event->accept();
      reject();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      event->accept();
      accept();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

bool AboutWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == landscape_ && event->type() == QEvent::MouseMove) {
    OnPointerOverLandscape();
  } else if (watched == address_) {
    if (event->type() == QEvent::MouseMove) {
      OnPointerOverAddress();
    } else if (event->type() == QEvent::MouseButtonRelease) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      // A click: the button pressed and let go over the address.
      if (mouse->button() == Qt::LeftButton &&
          address_->rect().contains(mouse->position().toPoint()))
        OpenAddress();
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace pelorin::ui
