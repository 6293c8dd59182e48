// SPDX-License-Identifier: MIT
// What a screen reader learns of both windows: every window and control has
// an accessible name and description, the names of labels and of the start
// button follow what they show, a label showing nothing is not offered, the
// answer box says which character is asked, and the outcome of a judge or a
// pass is spoken.

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "engine/random_source.h"
#include "tests/engine/fake_services.h"
#include "tests/ui/game_window.h"
#include "ui/about_window.h"
#include "ui/document_opener.h"
#include "ui/main_window.h"
#include "ui/screen_reader.h"

using pelorin::Label;
using pelorin::ui::AboutWindow;
using pelorin::ui::MainWindow;

namespace {

using pelorin::testing::Named;
using pelorin::testing::NullOpener;

// Both windows on fakes.
struct Windows : pelorin::testing::GameWindow {
  std::unique_ptr<AboutWindow> form2 =
      std::make_unique<AboutWindow>(opener, QStringLiteral("https://pelorin.example.org/"));

  QWidget* Find(const QString& name) const {
    for (QWidget* window :
         {static_cast<QWidget*>(form.get()), static_cast<QWidget*>(form2.get())}) {
      if (window->objectName() == name) return window;
      if (auto* w = window->findChild<QWidget*>(name)) return w;
    }
    return nullptr;
  }
};

// Two texts of distinct letters, enough to pose several questions with no
// box in between. The draw is seeded, so the asked letter is always the same.
void PutTwoTexts(Windows& w) {
  const std::string text =
      "The quick brown fox jumps over the lazy dog.\r\nPack my box with five dozen jugs.\r\n";
  for (const char* path : {"/texts/a.txt", "/texts/b.txt"}) {
    w.files.files[path] = text;
    w.form->Flow().State().TextFileList.push_back(path);
    w.form->Flow().State().AllTextFiles.push_back(path);
  }
  w.form->ShowPhase(pelorin::RowOf(pelorin::Phase::Ready));
}

// Two texts of two letters, n times each on a line of its own: whichever is
// asked occurs n times, and the other is left for a further question (a
// second text keeps the pool from saying that only this one is left).
void PutTwoLetterTexts(Windows& w, int n) {
  const auto count = static_cast<std::size_t>(n);
  for (const char* path : {"/texts/ab.txt", "/texts/ab2.txt"}) {
    w.files.files[path] = std::string(count, 'a') + "\r\n" + std::string(count, 'b') + "\r\n";
    w.form->Flow().State().TextFileList.push_back(path);
    w.form->Flow().State().AllTextFiles.push_back(path);
  }
  w.form->ShowPhase(pelorin::RowOf(pelorin::Phase::Ready));
}

// The window shown and active, as a player has it.
bool ShowActive(MainWindow* form) {
  form->show();
  form->activateWindow();
  return QTest::qWaitForWindowActive(form);
}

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
    for (const char* name :
         {"Form1", "BtnStart", "LblVesk", "Label1", "MemoAnswer", "LblHantei", "LblSeikai",
          "RichEdit1", "BtnMondaiBun", "BtnPass", "LblMondaiNo", "LblTotalScore", "LblFileName",
          "LblHighScore", "Label2", "Label3", "LblYomi", "MainMenu1", "Help1"})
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
    QCOMPARE(Spoken(Named<QLabel>(w.form2.get(), "Label1"), QAccessible::Name),
             QStringLiteral("Pelorin　Ver 1.00"));
    QCOMPARE(Spoken(Named<QLabel>(w.form2.get(), "Label2"), QAccessible::Name),
             QStringLiteral("https://pelorin.example.org/"));
    QVERIFY(!Spoken(Named<QLabel>(w.form2.get(), "Label1"), QAccessible::Description).isEmpty());
    QVERIFY(Spoken(Named<QLabel>(w.form2.get(), "Label2"), QAccessible::Description)
                .contains(QStringLiteral("ウェブページ")));
  }

  void noOwnWidgetOfEitherWindowIsLeftNameless() {
    Windows w;
    for (QWidget* window :
         {static_cast<QWidget*>(w.form.get()), static_cast<QWidget*>(w.form2.get())}) {
      for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!IsOwnWidget(widget)) continue;
        QVERIFY2(!Spoken(widget, QAccessible::Name).trimmed().isEmpty(),
                 qPrintable(widget->objectName()));
        // A notification is said by its name alone: a description would be
        // read after every sentence.
        if (qobject_cast<pelorin::ui::Notification*>(widget)) {
          QVERIFY(Spoken(widget, QAccessible::Description).isEmpty());
          continue;
        }
        QVERIFY2(!Spoken(widget, QAccessible::Description).trimmed().isEmpty(),
                 qPrintable(widget->objectName()));
      }
    }
  }

  void theMenuIsNamedByItsCaptionsWithoutTheAccessKeys() {
    Windows w;
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(w.form->menuBar());
    QVERIFY(bar);
    QCOMPARE(bar->childCount(), 1);
    QAccessibleInterface* entry = bar->child(0);
    QCOMPARE(entry->role(), QAccessible::MenuItem);
    QCOMPARE(entry->text(QAccessible::Name), QStringLiteral("ヘルプ"));
    QCOMPARE(entry->text(QAccessible::Accelerator), QStringLiteral("Alt+H"));
    QCOMPARE(entry->child(0)->object(), w.HelpMenu());
    QCOMPARE(entry->child(0)->parent()->object(), w.HelpMenu()->menuAction());
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(w.HelpMenu());
    QStringList names;
    for (int i = 0; i < menu->childCount(); ++i) {
      QAccessibleInterface* item = menu->child(i);
      QCOMPARE(item->parent()->object(), w.HelpMenu());
      if (item->role() == QAccessible::Separator) continue;
      QCOMPARE(item->role(), QAccessible::MenuItem);
      names << item->text(QAccessible::Name);
    }
    QCOMPARE(names, (QStringList{QStringLiteral("ヘルプ"), QStringLiteral("バージョン情報")}));
  }

  void aCaptionLosesItsAccessKeyMarkup_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("plain");
    QTest::newRow("key in parentheses") << QStringLiteral("ヘルプ(&H)") << QStringLiteral("ヘルプ");
    QTest::newRow("key in full-width parentheses")
        << QStringLiteral("はい（&Y）") << QStringLiteral("はい");
    QTest::newRow("key inside the word") << QStringLiteral("&File") << QStringLiteral("File");
    QTest::newRow("a doubled ampersand is one")
        << QStringLiteral("Save && Quit") << QStringLiteral("Save & Quit");
    QTest::newRow("no markup") << QStringLiteral("キャンセル") << QStringLiteral("キャンセル");
    QTest::newRow("key in parentheses after a doubled ampersand")
        << QStringLiteral("Q&&A(&Q)") << QStringLiteral("Q&A");
    QTest::newRow("parentheses around more than the key stay")
        << QStringLiteral("(&Help)") << QStringLiteral("(Help)");
    QTest::newRow("parentheses that hold no key stay")
        << QStringLiteral("(&&)") << QStringLiteral("(&)");
    QTest::newRow("a key first, before a closing parenthesis")
        << QStringLiteral("&A)") << QStringLiteral("A)");
    QTest::newRow("each key in parentheses goes")
        << QStringLiteral("(&A)と(&B)") << QStringLiteral("と");
  }
  void aCaptionLosesItsAccessKeyMarkup() {
    QFETCH(QString, caption);
    QFETCH(QString, plain);
    QCOMPARE(pelorin::ui::WithoutAccessKey(caption), plain);
  }

  // The Help menu is off until the start-up search has found texts: its
  // commands cannot be pressed through the reader either.
  void aMenuCommandIsOutOfReachWhileItsMenuIsDisabled() {
    Windows w;
    bool triggered = false;
    QObject::connect(w.Command("Help2"), &QAction::triggered, [&] { triggered = true; });
    QAccessibleInterface* help = QAccessible::queryAccessibleInterface(w.Command("Help2"));
    QVERIFY(help->state().disabled);
    help->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(!triggered);
    w.form->ShowPhase(pelorin::RowOf(pelorin::Phase::Ready));
    QVERIFY(!help->state().disabled);
    help->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(triggered);
  }

  void aLabelShowingNothingIsNotOfferedToTheReader_data() {
    QTest::addColumn<int>("label");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("offered");
    QTest::newRow("a reading hint")
        << int(Label::ReadingHint) << "LblYomi" << QStringLiteral("ひらがな") << true;
    QTest::newRow("no reading hint") << int(Label::ReadingHint) << "LblYomi" << QString() << false;
    QTest::newRow("the asked character")
        << int(Label::AskedChar) << "LblVesk" << QStringLiteral("へ") << true;
    QTest::newRow("no character after a pass")
        << int(Label::AskedChar) << "LblVesk" << QString() << false;
    QTest::newRow("a notice of spaces")
        << int(Label::Notice) << "LblSeikai" << QStringLiteral("  ") << false;
    QTest::newRow("the score") << int(Label::Score) << "LblTotalScore" << QStringLiteral("0 ")
                               << true;
  }
  void aLabelShowingNothingIsNotOfferedToTheReader() {
    QFETCH(int, label);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(bool, offered);
    Windows w;
    const auto id = static_cast<Label>(label);
    auto* widget = Named<QLabel>(w.form->Client(), qPrintable(name));
    widget->setVisible(true);
    QVERIFY(ShowActive(w.form.get()));
    w.form->SetCaption(id, offered ? u"" : u"仮");
    w.form->SetCaption(id, caption.toStdU16String());
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    QCOMPARE(face->state().invisible, !offered);
    QVERIFY(!face->text(QAccessible::Name).isEmpty());
  }

  void theLabelsBeforeTheFirstQuestionOfferNoCharacterAndNoHint() {
    Windows w;
    QVERIFY(ShowActive(w.form.get()));
    for (QLabel* label : {w.Label("LblVesk"), w.Label("LblYomi")})
      QVERIFY2(QAccessible::queryAccessibleInterface(label)->state().invisible,
               qPrintable(label->objectName()));
  }

  void theTextViewIsNamedApartFromTheQuestionTextButton() {
    Windows w;
    QCOMPARE(Spoken(w.TextView(), QAccessible::Name), QStringLiteral("問題文の本文"));
    QCOMPARE(Spoken(w.Button("BtnMondaiBun"), QAccessible::Name), QStringLiteral("問題文"));
  }

  void theAnswerBoxNameSaysTheAskedCharacterAndItsHint_data() {
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("name");
    QTest::newRow("with a hint") << QStringLiteral("へ") << QStringLiteral("ひらがな")
                                 << QStringLiteral("答え：かぞえる文字「へ」ひらがな");
    QTest::newRow("without a hint")
        << QStringLiteral("山") << QString() << QStringLiteral("答え：かぞえる文字「山」");
    QTest::newRow("after a pass") << QString() << QString() << QStringLiteral("答え");
  }
  void theAnswerBoxNameSaysTheAskedCharacterAndItsHint() {
    QFETCH(QString, asked);
    QFETCH(QString, hint);
    QFETCH(QString, name);
    Windows w;
    w.form->SetCaption(Label::AskedChar, u"仮");
    w.form->SetCaption(Label::ReadingHint, u"仮の読み");
    w.form->SetCaption(Label::ReadingHint, hint.toStdU16String());
    w.form->SetCaption(Label::AskedChar, asked.toStdU16String());
    QCOMPARE(Spoken(w.AnswerBox(), QAccessible::Name), name);
  }

  // The reader speaks what the box is named as the focus arrives: the name
  // must already hold the new character then.
  void theAnswerBoxIsNamedForTheQuestionBeforeItTakesTheFocus() {
    Windows w;
    PutTwoTexts(w);
    QVERIFY(ShowActive(w.form.get()));
    QString nameAtFocus;
    QWidget* const box = w.AnswerBox();
    // Disconnected before the window goes: its destruction moves the focus too.
    const QMetaObject::Connection watch =
        QObject::connect(qApp, &QApplication::focusChanged, [&](QWidget*, QWidget* now) {
          if (now == box) nameAtFocus = Spoken(now, QAccessible::Name);
        });
    w.Button("BtnMondaiBun")->click();
    QObject::disconnect(watch);
    QVERIFY(w.AnswerBox()->hasFocus());
    const QString asked = w.Label("LblVesk")->text();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(nameAtFocus,
             QStringLiteral("答え：かぞえる文字「%1」%2").arg(asked, w.Label("LblYomi")->text()));
  }

  // The verdict as Orca's Japanese voice says it: the mark as its word and
  // what it means, the correct count where the game shows it, the score.
  void theVerdictTheCorrectCountAndTheScoreAreSpokenOnceWhenTheJudgeEnds_data() {
    QTest::addColumn<int>("offBy");  // the answer minus the count, in tenths of the count
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<bool>("showsCount");
    QTest::newRow("exact") << 0 << QStringLiteral("判定：まる、ぴったり") << false;
    QTest::newRow("near: a tenth under") << -1 << QStringLiteral("判定：さんかく、おしい") << true;
    QTest::newRow("near: a tenth over") << 1 << QStringLiteral("判定：さんかく、おしい") << true;
    QTest::newRow("a miss") << 5 << QStringLiteral("判定：ばつ、はずれ") << true;
  }
  void theVerdictTheCorrectCountAndTheScoreAreSpokenOnceWhenTheJudgeEnds() {
    QFETCH(int, offBy);
    QFETCH(QString, verdict);
    QFETCH(bool, showsCount);
    Windows w;
    PutTwoLetterTexts(w, 40);
    QVERIFY(ShowActive(w.form.get()));
    w.Button("BtnMondaiBun")->click();
    QVERIFY(w.Label("LblVesk")->text() == QStringLiteral("a") ||
            w.Label("LblVesk")->text() == QStringLiteral("b"));
    QCoreApplication::processEvents();  // the question is said
    auto* announcer = w.form->findChild<pelorin::ui::Announcer*>();
    QVERIFY(announcer);
    const QString viewDescription = Spoken(w.TextView(), QAccessible::Description);
    const int saidBefore = announcer->Said();
    QTest::keyClicks(w.AnswerBox(), QString::number(40 + offBy * 4));
    QTest::keyClick(w.AnswerBox(), Qt::Key_Return);
    QCoreApplication::processEvents();

    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(announcer->Last());
    QCOMPARE(face->role(), QAccessible::Notification);
    const QString score = QStringLiteral("スコア：") + w.Label("LblTotalScore")->text().trimmed();
    const QString said =
        verdict + (showsCount ? QStringLiteral("。正解: 40個。") : QStringLiteral("。")) + score;
    QCOMPARE(face->text(QAccessible::Name), said);
    QCOMPARE(face->text(QAccessible::Description), QString());
    // Said once, and left nowhere to be read again as current.
    QCOMPARE(announcer->Said() - saidBefore, 1);
    QCOMPARE(QApplication::focusWidget(), w.TextView());
    QCOMPARE(Spoken(w.TextView(), QAccessible::Description), viewDescription);
  }

  // Each new question is said once as it is posed: its number (which the
  // window shows by then), the character and its hint.
  void eachNewQuestionIsSaidWithItsNumberCharacterAndHint() {
    Windows w;
    PutTwoTexts(w);
    QVERIFY(ShowActive(w.form.get()));
    auto* announcer = w.form->findChild<pelorin::ui::Announcer*>();
    const int saidBefore = announcer->Said();
    const auto said = [&] { return Spoken(announcer->Last(), QAccessible::Name); };
    const auto question = [&](int number) {
      return QStringLiteral("第%1問。かぞえる文字「%2」%3")
          .arg(number)
          .arg(w.Label("LblVesk")->text(), w.Label("LblYomi")->text());
    };

    w.Button("BtnMondaiBun")->click();  // 問題文
    QCoreApplication::processEvents();
    QCOMPARE(said(), question(1));
    QCOMPARE(announcer->Said() - saidBefore, 1);

    // A judged question, then スタート: the next number.
    const QString asked = w.Label("LblVesk")->text();
    QTest::keyClicks(w.AnswerBox(), QString::number(w.TextView()->toPlainText().count(asked)));
    QTest::keyClick(w.AnswerBox(), Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(announcer->Said() - saidBefore, 2);  // the verdict
    w.Button("BtnStart")->click();
    QCoreApplication::processEvents();
    QCOMPARE(said(), question(2));
    QCOMPARE(announcer->Said() - saidBefore, 3);

    // A pass keeps the number; the next question says it again.
    w.Button("BtnPass")->click();
    QCOMPARE(said(),
             QStringLiteral("パスしました。スコア：") + w.Label("LblTotalScore")->text().trimmed());
    w.Button("BtnMondaiBun")->click();
    QCoreApplication::processEvents();
    QCOMPARE(said(), question(2));
    QCOMPARE(announcer->Said() - saidBefore, 5);

    // The number is said as the window shows it, not as it stood before.
    QCOMPARE(w.Label("LblMondaiNo")->text(), QStringLiteral("第2問"));
  }

  // A notice outside a judge (the search, then ready) is said as it shows;
  // the judge's correct count only with its verdict.
  void aNoticeOutsideAJudgeIsSaidAsItShows() {
    Windows w;
    QVERIFY(ShowActive(w.form.get()));
    auto* announcer = w.form->findChild<pelorin::ui::Announcer*>();
    const int saidBefore = announcer->Said();
    w.form->SetCaption(Label::Notice, u"「問題文」ボタンを\r押してください。");
    QCOMPARE(Spoken(announcer->Last(), QAccessible::Name),
             QStringLiteral("「問題文」ボタンを 押してください。"));
    QCOMPARE(announcer->Said() - saidBefore, 1);
    w.form->SetCaption(Label::Notice, u"");
    QCOMPARE(announcer->Said() - saidBefore, 1);
    w.form->ShowJudgingNotice();
    w.form->SetCaption(Label::Notice, u"正解:\r12個");
    QCOMPARE(announcer->Said() - saidBefore, 1);
    w.form->EraseJudgingNotice();
    QCOMPARE(announcer->Said() - saidBefore, 2);
    QVERIFY(Spoken(announcer->Last(), QAccessible::Name).contains(QStringLiteral("正解: 12個")));
  }

  // The search's loading text and then the ready text, one right after the
  // other as a short search gives them: each keeps its own words for a
  // reader that comes to the first only after the second was given, and
  // only the last is left showing.
  void eachSentenceKeepsItsOwnWordsForAReaderBehind() {
    Windows w;
    QVERIFY(ShowActive(w.form.get()));
    auto* announcer = w.form->findChild<pelorin::ui::Announcer*>();
    w.form->SetCaption(Label::Notice, u"データ読み込み中...\rしばらくお待ちください。");
    pelorin::ui::Notification* loading = announcer->Last();
    w.form->SetCaption(Label::Notice, u"「問題文」ボタンを\r押してください。");
    pelorin::ui::Notification* ready = announcer->Last();
    QVERIFY(loading && ready && loading != ready);
    QCOMPARE(Spoken(loading, QAccessible::Name),
             QStringLiteral("データ読み込み中... しばらくお待ちください。"));
    QCOMPARE(Spoken(ready, QAccessible::Name),
             QStringLiteral("「問題文」ボタンを 押してください。"));
    QVERIFY(loading->isHidden());
    QVERIFY(ready->isVisible());
    QCOMPARE(QAccessible::queryAccessibleInterface(ready)->role(), QAccessible::Notification);
  }

  // The words a listener hears for each mark, typed from what the marks
  // mean in the game: ○ an exact answer, △ a near one, × a miss.
  void eachVerdictMarkIsSaidAsAWord_data() {
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("meaning");
    QTest::newRow("○") << QStringLiteral("○") << QStringLiteral("まる")
                       << QStringLiteral("ぴったり");
    QTest::newRow("△") << QStringLiteral("△") << QStringLiteral("さんかく")
                       << QStringLiteral("おしい");
    QTest::newRow("×") << QStringLiteral("×") << QStringLiteral("ばつ") << QStringLiteral("はずれ");
    QTest::newRow("not a mark") << QStringLiteral("x") << QStringLiteral("x") << QString();
  }
  void eachVerdictMarkIsSaidAsAWord() {
    QFETCH(QString, mark);
    QFETCH(QString, word);
    QFETCH(QString, meaning);
    QCOMPARE(pelorin::ui::SpokenVerdict(mark), word);
    QCOMPARE(pelorin::ui::SpokenVerdict(QStringLiteral("判定：") + mark),
             QStringLiteral("判定：") + word);
    QCOMPARE(pelorin::ui::VerdictMeaning(mark), meaning);
    Windows w;
    w.form->SetCaption(Label::Verdict, mark.toStdU16String());
    QCOMPARE(Spoken(w.Label("LblHantei"), QAccessible::Name), QStringLiteral("判定：") + word);
  }

  void aPassAndTheUnchangedScoreAreSpokenOnce() {
    Windows w;
    PutTwoTexts(w);
    QVERIFY(ShowActive(w.form.get()));
    w.Button("BtnMondaiBun")->click();
    QCoreApplication::processEvents();
    w.Button("BtnPass")->setFocus();
    const QString description = Spoken(w.Button("BtnPass"), QAccessible::Description);
    auto* announcer = w.form->findChild<pelorin::ui::Announcer*>();
    const int saidBefore = announcer->Said();
    QTest::keyClick(w.Button("BtnPass"), Qt::Key_Space);
    QCoreApplication::processEvents();
    QCOMPARE(Spoken(announcer->Last(), QAccessible::Name),
             QStringLiteral("パスしました。スコア：0"));
    QCOMPARE(announcer->Said() - saidBefore, 1);
    QCOMPARE(Spoken(w.Button("BtnPass"), QAccessible::Description), description);
  }

  void aLabelsNameSaysItsPurposeAndWhatItShows_data() {
    QTest::addColumn<int>("label");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("name");
    QTest::newRow("the score") << int(Label::Score) << QStringLiteral("1234 ")
                               << QStringLiteral("スコア：1234");
    QTest::newRow("the asked character")
        << int(Label::AskedChar) << QStringLiteral("あ") << QStringLiteral("かぞえる文字：あ");
    QTest::newRow("a two-line notice") << int(Label::Notice) << QStringLiteral("正解:\r12個")
                                       << QStringLiteral("お知らせ：正解: 12個");
    QTest::newRow("an emptied hint")
        << int(Label::ReadingHint) << QString() << QStringLiteral("読み");
    QTest::newRow("the question number") << int(Label::QuestionNumber) << QStringLiteral("第7問")
                                         << QStringLiteral("問題番号：第7問");
    QTest::newRow("the high score")
        << int(Label::HighScore) << QStringLiteral("880 ") << QStringLiteral("ハイスコア：880");
  }
  void aLabelsNameSaysItsPurposeAndWhatItShows() {
    QFETCH(int, label);
    QFETCH(QString, caption);
    QFETCH(QString, name);
    Windows w;
    const auto id = static_cast<Label>(label);
    w.form->SetCaption(id, u"仮");  // a change in between, so the last one counts
    w.form->SetCaption(id, caption.toStdU16String());
    const QString objectName = [&] {
      switch (id) {
        case Label::Score:
          return QStringLiteral("LblTotalScore");
        case Label::AskedChar:
          return QStringLiteral("LblVesk");
        case Label::Notice:
          return QStringLiteral("LblSeikai");
        case Label::QuestionNumber:
          return QStringLiteral("LblMondaiNo");
        case Label::HighScore:
          return QStringLiteral("LblHighScore");
        default:
          return QStringLiteral("LblYomi");
      }
    }();
    QCOMPARE(Spoken(w.form->findChild<QLabel*>(objectName), QAccessible::Name), name);
  }

  // The status line says what the three labels show, as they change.
  void theStatusLineSaysTheQuestionNumberScoreAndHighScore() {
    Windows w;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w.form->Status());
    QVERIFY(face);
    QCOMPARE(face->role(), QAccessible::StatusBar);
    QVERIFY(face->state().focusable);
    w.form->SetCaption(Label::QuestionNumber, u"第7問");
    w.form->SetCaption(Label::Score, u"1234 ");
    w.form->SetCaption(Label::HighScore, u"880 ");
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("第7問。スコア：1234。ハイスコア：880"));
    w.form->SetCaption(Label::Score, u"-5 ");
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("第7問。スコア：-5。ハイスコア：880"));
  }

  void theStartButtonIsNamedByItsCurrentRole() {
    Windows w;
    QCOMPARE(Spoken(w.Button("BtnStart"), QAccessible::Name), QStringLiteral("スタート"));
    w.form->ShowPhase(pelorin::RowOf(pelorin::Phase::JudgeOffered));
    QCOMPARE(Spoken(w.Button("BtnStart"), QAccessible::Name), QStringLiteral("判定"));
    w.form->ShowPhase(pelorin::RowOf(pelorin::Phase::QuestionPosed));
    QCOMPARE(Spoken(w.Button("BtnStart"), QAccessible::Name), QStringLiteral("スタート"));
  }

  void theAnswerBoxIsNamedAnswerAndReportsItsText() {
    Windows w;
    w.AnswerBox()->setEnabled(true);
    w.AnswerBox()->setText(QStringLiteral("42"));
    QCOMPARE(Spoken(w.AnswerBox(), QAccessible::Name), QStringLiteral("答え"));
    QCOMPARE(Spoken(w.AnswerBox(), QAccessible::Value), QStringLiteral("42"));
  }
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
