// SPDX-License-Identifier: MIT
// What the view reads back from a file against what the question-text pool
// keeps of it: the same units at the same places, whatever the text holds.

#include <QApplication>
#include <QTextEdit>
#include <QtTest>
#include <memory>
#include <string>
#include <vector>

#include "engine/game_flow.h"
#include "engine/random_source.h"
#include "engine/text_codec.h"
#include "tests/engine/fake_directory_lister.h"
#include "tests/engine/fake_game_view.h"
#include "tests/engine/fake_services.h"
#include "ui/fonts.h"
#include "ui/rich_text_view.h"
#include "ui/window_layout.h"

namespace {

// The UTF-8 form of one BMP code unit that is not a surrogate.
std::string Utf8Of(char16_t unit) { return pelorin::Utf16ToUtf8(std::u16string(1, unit)); }

// The pool's text with its line breaks as the view counts them: one '\n'.
std::u16string WithViewBreaks(const std::u16string& text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
    out += text[i];
  }
  return out;
}

}  // namespace

class TextAgreementTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() { pelorin::ui::InstallFontSubstitutions(); }

  void everyBmpUnitBetweenTwoLettersReadsBackWhereThePoolHasIt() {
    // Units in groups, each between two letters, so one load checks many.
    constexpr std::size_t kGroup = 512;
    pelorin::testing::FakeFileReader files;
    pelorin::testing::FakeGameView fakeWindow;
    pelorin::SeededRandom random(1);
    pelorin::testing::FakeDirectoryLister directories;
    pelorin::testing::FakeRecordStore records;
    pelorin::GameFlow pool(fakeWindow, {random, directories, files, records, "/game/pelorin"});
    QTextEdit edit;
    pelorin::ui::LayOutTextView(&edit);
    pelorin::ui::QtRichTextView view(&edit, files);

    // Every unit but NUL, which ends a text, and the surrogates, which have
    // no UTF-8 form of their own.
    std::vector<char16_t> units;
    for (char32_t u = 1; u <= 0xFFFF; ++u)
      if (u < 0xD800 || u > 0xDFFF) units.push_back(static_cast<char16_t>(u));
    std::size_t checked = 0;
    for (std::size_t first = 0; first < units.size(); first += kGroup) {
      std::string file;
      for (std::size_t i = first; i < first + kGroup && i < units.size(); ++i)
        file += "あ" + Utf8Of(units[i]) + "い";
      const std::string path = "/texts/group" + std::to_string(first) + ".txt";
      files.files = {{path, file}};
      pool.State().TextFileList = {path};
      QVERIFY2(pool.DrawQuestionText(),
               fakeWindow.boxes.empty()
                   ? ""
                   : qPrintable(QString::fromStdU16String(fakeWindow.boxes.back())));
      QCOMPARE(pelorin::JoinedText(file).encoding, pelorin::TextEncoding::Utf8);
      view.LoadFile(path);

      const std::u16string expected = WithViewBreaks(pool.State().CandidateText);
      const std::u16string read = view.ReadText();
      std::size_t at = 0;
      while (at < expected.size() && at < read.size() && expected[at] == read[at]) ++at;
      QVERIFY2(at == expected.size() && at == read.size(),
               qPrintable(
                   QStringLiteral("group from U+%1: at unit %2 the pool has U+%3, the view U+%4")
                       .arg(uint(units[first]), 4, 16, QLatin1Char('0'))
                       .arg(at)
                       .arg(at < expected.size() ? uint(expected[at]) : 0, 4, 16, QLatin1Char('0'))
                       .arg(at < read.size() ? uint(read[at]) : 0, 4, 16, QLatin1Char('0'))));
      checked += std::min<std::size_t>(kGroup, units.size() - first);
    }
    QCOMPARE(checked, std::size_t{0xFFFF - 0x800});
  }
};

QTEST_MAIN(TextAgreementTest)
#include "text_agreement_test.moc"
