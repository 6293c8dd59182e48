// SPDX-License-Identifier: MIT
// The access-key markup read from captions: what is shown and which
// characters are marked.

#include "ui/access_key.h"

#include <QtTest>

using pelorin::ui::AccessKeyOf;
using pelorin::ui::ReadAccessKeyMarkup;

// Feeds captions with ampersand markup to the two access-key functions and compares the results
// with a table. Each row gives the caption, the text shown, the marked positions and the key.
// ReadAccessKeyMarkup must supply the text and positions, and AccessKeyOf the key, from the same
// caption.
class AccessKeyTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void aCaptionIsReadAsQtReadsIt_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shown");
    // Positions count in the shown text, not the caption: in "ヘルプ(&H)" the H is at 5, but once the
    // ampersand is gone it is at 4.
    QTest::addColumn<QList<qsizetype>>("marked");
    QTest::addColumn<QString>("key");
    QTest::newRow("key in parentheses")
        << QStringLiteral("ヘルプ(&H)") << QStringLiteral("ヘルプ(H)") << QList<qsizetype>{4}
        << QStringLiteral("H");
    QTest::newRow("key first") << QStringLiteral("&File") << QStringLiteral("File")
                               << QList<qsizetype>{0} << QStringLiteral("F");
    QTest::newRow("key last") << QStringLiteral("Of&f") << QStringLiteral("Off")
                              << QList<qsizetype>{2} << QStringLiteral("f");
    QTest::newRow("a doubled ampersand is one, unmarked")
        << QStringLiteral("Save && Quit") << QStringLiteral("Save & Quit") << QList<qsizetype>{}
        << QString();
    // Read from the left, the first two ampersands become one at position 0, and the third marks
    // the H at position 1.
    QTest::newRow("a doubled ampersand before a key")
        << QStringLiteral("&&&H") << QStringLiteral("&H") << QList<qsizetype>{1}
        << QStringLiteral("H");
    QTest::newRow("a key before a doubled ampersand")
        << QStringLiteral("&H&&") << QStringLiteral("H&") << QList<qsizetype>{0}
        << QStringLiteral("H");
    QTest::newRow("an ampersand at the end stands for nothing")
        << QStringLiteral("はい&") << QStringLiteral("はい") << QList<qsizetype>{} << QString();
    QTest::newRow("the first of two keys is the key")
        << QStringLiteral("&a&b") << QStringLiteral("ab") << QList<qsizetype>{0, 1}
        << QStringLiteral("a");
    QTest::newRow("no markup") << QStringLiteral("キャンセル") << QStringLiteral("キャンセル")
                               << QList<qsizetype>{} << QString();
    QTest::newRow("empty") << QString() << QString() << QList<qsizetype>{} << QString();
  }
  void aCaptionIsReadAsQtReadsIt() {
    QFETCH(QString, caption);
    QFETCH(QString, shown);
    QFETCH(QList<qsizetype>, marked);
    QFETCH(QString, key);
    const pelorin::ui::AccessKeyMarkup markup = ReadAccessKeyMarkup(caption);
    QCOMPARE(markup.shown, shown);
    QCOMPARE(markup.marked, marked);
    const QChar found = AccessKeyOf(caption);
    // A null QChar means no key. Turned straight into a QString it would be one null character
    // long and not equal the table's empty string.
    QCOMPARE(found.isNull() ? QString() : QString(found), key);
  }
};

QTEST_MAIN(AccessKeyTest)
#include "access_key_test.moc"
