// What a screen reader learns of both windows: every window and control has
// an accessible name and description, and the names of labels and of the
// start button follow what they show.

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "engine/directory_lister.h"
#include "engine/random_source.h"
#include "tests/engine/fake_services.h"
#include "tests/ui/null_opener.h"
#include "ui/about_window.h"
#include "ui/document_opener.h"
#include "ui/main_window.h"

using pelorin::Label;
using pelorin::ui::TForm1;
using pelorin::ui::TForm2;

namespace {

using pelorin::testing::NullOpener;

// Both windows on fakes; the timer is stopped so no search walks the disk.
struct Windows {
  pelorin::SeededRandom random{1};
  pelorin::PosixDirectoryLister directories;
  pelorin::testing::FakeFileReader files;
  pelorin::testing::FakeRecordStore records;
  NullOpener opener;
  std::unique_ptr<TForm1> form1;
  std::unique_ptr<TForm2> form2;

  Windows() {
    form1 = std::make_unique<TForm1>(
        pelorin::GameServices{random, directories, files, records, "/opt/pelorin/pelorin"}, opener);
    form1->Timer1->stop();
    form2 = std::make_unique<TForm2>(opener, QStringLiteral("https://pelorin.example.org/"));
  }

  QWidget* Find(const QString& name) const {
    for (QWidget* window : {static_cast<QWidget*>(form1.get()), static_cast<QWidget*>(form2.get())}) {
      if (window->objectName() == name) return window;
      if (auto* w = window->findChild<QWidget*>(name)) return w;
    }
    return nullptr;
  }
};

// What the accessibility layer reports, as an assistive technology reads it.
QString Spoken(QObject* object, QAccessible::Text text) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
  return face ? face->text(text) : QString();
}

// A widget of the game's own: named by the program, not one of Qt's
// internal parts (viewports, scroll bars) nor a nameless helper.
bool IsOwnWidget(const QWidget* w) {
  return !w->objectName().isEmpty() && !w->objectName().startsWith(QStringLiteral("qt_"));
}

}  // namespace

class AccessibilityTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void everyWindowAndControlHasANameAndADescription_data() {
    QTest::addColumn<QString>("control");
    for (const char* name : {"Form1", "BtnStart", "LblVesk", "Label1", "MemoAnswer", "LblHantei",
                             "LblSeikai", "RichEdit1", "BtnMondaiBun", "BtnPass", "LblMondaiNo",
                             "LblTotalScore", "LblFileName", "LblHighScore", "Label2", "Label3",
                             "LblYomi", "MainMenu1", "Help1"})
      QTest::newRow((std::string("Form1.") + name).c_str()) << QString::fromLatin1(name);
    for (const char* name : {"Form2", "ImageRogo", "Image1"})
      QTest::newRow((std::string("Form2.") + name).c_str()) << QString::fromLatin1(name);
  }
  void everyWindowAndControlHasANameAndADescription() {
    QFETCH(QString, control);
    Windows w;
    QWidget* widget = w.Find(control);
    QVERIFY2(widget, qPrintable(control));
    QVERIFY(!Spoken(widget, QAccessible::Name).trimmed().isEmpty());
    QVERIFY(!Spoken(widget, QAccessible::Description).trimmed().isEmpty());
  }

  // Both windows hold a Label1 and a Label2: each is looked up in its own.
  void theAboutWindowsLabelsSayTheTitleAndTheAddress() {
    Windows w;
    QCOMPARE(Spoken(w.form2->Label1, QAccessible::Name), QStringLiteral("Pelorin　Ver 1.00"));
    QCOMPARE(Spoken(w.form2->Label2, QAccessible::Name), QStringLiteral("https://pelorin.example.org/"));
    QVERIFY(!Spoken(w.form2->Label1, QAccessible::Description).isEmpty());
    QVERIFY(Spoken(w.form2->Label2, QAccessible::Description).contains(QStringLiteral("ウェブページ")));
  }

  void noOwnWidgetOfEitherWindowIsLeftNameless() {
    Windows w;
    for (QWidget* window : {static_cast<QWidget*>(w.form1.get()), static_cast<QWidget*>(w.form2.get())}) {
      for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!IsOwnWidget(widget)) continue;
        QVERIFY2(!Spoken(widget, QAccessible::Name).trimmed().isEmpty(),
                 qPrintable(widget->objectName()));
        QVERIFY2(!Spoken(widget, QAccessible::Description).trimmed().isEmpty(),
                 qPrintable(widget->objectName()));
      }
    }
  }

  void theMenuCommandsAreNamedByTheirCaptions() {
    Windows w;
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(w.form1->Help1);
    QVERIFY(menu);
    QStringList names;
    for (int i = 0; i < menu->childCount(); ++i) {
      QAccessibleInterface* item = menu->child(i);
      if (item->role() == QAccessible::Separator) continue;
      names << item->text(QAccessible::Name);
    }
    QCOMPARE(names, (QStringList{QStringLiteral("ヘルプ(H)"), QStringLiteral("バージョン情報(V)")}));
  }

  void aLabelsNameSaysItsPurposeAndWhatItShows_data() {
    QTest::addColumn<int>("label");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("name");
    QTest::newRow("the score") << int(Label::LblTotalScore) << QStringLiteral("1234 ")
                               << QStringLiteral("スコア：1234");
    QTest::newRow("the asked character") << int(Label::LblVesk) << QStringLiteral("あ")
                                         << QStringLiteral("かぞえる文字：あ");
    QTest::newRow("a two-line notice") << int(Label::LblSeikai) << QStringLiteral("正解:\r12個")
                                       << QStringLiteral("お知らせ：正解: 12個");
    QTest::newRow("an emptied hint") << int(Label::LblYomi) << QString() << QStringLiteral("読み");
  }
  void aLabelsNameSaysItsPurposeAndWhatItShows() {
    QFETCH(int, label);
    QFETCH(QString, caption);
    QFETCH(QString, name);
    Windows w;
    const auto id = static_cast<Label>(label);
    w.form1->SetCaption(id, u"仮");  // a change in between, so the last one counts
    w.form1->SetCaption(id, caption.toStdU16String());
    const QString objectName = [&] {
      switch (id) {
        case Label::LblTotalScore: return QStringLiteral("LblTotalScore");
        case Label::LblVesk: return QStringLiteral("LblVesk");
        case Label::LblSeikai: return QStringLiteral("LblSeikai");
        default: return QStringLiteral("LblYomi");
      }
    }();
    QCOMPARE(Spoken(w.form1->findChild<QLabel*>(objectName), QAccessible::Name), name);
  }

  void theStartButtonIsNamedByItsCurrentRole() {
    Windows w;
    QCOMPARE(Spoken(w.form1->BtnStart, QAccessible::Name), QStringLiteral("スタート"));
    w.form1->SetStartCaption(u"判定");
    QCOMPARE(Spoken(w.form1->BtnStart, QAccessible::Name), QStringLiteral("判定"));
    w.form1->SetStartCaption(u"スタート");
    QCOMPARE(Spoken(w.form1->BtnStart, QAccessible::Name), QStringLiteral("スタート"));
  }

  void theAnswerBoxIsNamedAnswerAndReportsItsText() {
    Windows w;
    w.form1->MemoAnswer->setEnabled(true);
    w.form1->MemoAnswer->setText(QStringLiteral("42"));
    QCOMPARE(Spoken(w.form1->MemoAnswer, QAccessible::Name), QStringLiteral("答え"));
    QCOMPARE(Spoken(w.form1->MemoAnswer, QAccessible::Value), QStringLiteral("42"));
  }
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
