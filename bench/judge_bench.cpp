// SPDX-License-Identifier: MIT
// The judge's count in the real view, offscreen: the count and its marks,
// the layout and the first paint after it, in this thread's processor time.
// The peer, in the same run and the same view: the identical marked document
// built in one pass.
//
//   build/judge_bench [--repetitions N]
//
// Prints, for each input, the median judge time and one-pass time over N
// interleaved repetitions and their ratio, and the judge's median time per
// mark on 10000 × "1" against 1000 × "1".

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/count_and_mark.h"
#include "engine/decimal_text.h"
#include "engine/file_reader.h"
#include "ui/fonts.h"
#include "ui/main_window.h"
#include "ui/rich_text_view.h"

namespace {

// Time spent by this thread: the machine is shared, and the view does all
// its work (layout and painting included) on this thread.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

class NoFiles final : public pelorin::FileReader {
 public:
  std::string ReadWholeFile(const std::string& path) override {
    throw pelorin::FileReadError("no files: " + path);
  }
};

struct Input {
  std::string name;
  std::u16string text;
  std::u16string asked;
};

// Every text ends in a line break, as a loaded file does.
// Japanese prose: a fixed set of sentences in a fixed order, a paragraph
// every few sentences, about 5000 characters.
std::u16string Prose() {
  static const char16_t* const kSentences[] = {
      u"吾輩は猫である。名前はまだ無い。",
      u"どこで生れたかとんと見当がつかぬ。",
      u"何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。",
      u"春の野に出て若菜を摘むわが衣手に雪は降りつつ、という歌がある。",
      u"駅の前の小さな本屋で、古い地図の本を一冊買った。",
      u"山の上の空は青く、遠くの海まで見渡すことができた。",
      u"彼女の話によれば、村の祭りは毎年秋の終わりに開かれるそうだ。",
      u"窓の外では、子供たちが夕方まで元気に遊んでいた。",
      u"この町の歴史は古く、千年以上前の記録も残っている。",
      u"私は朝の電車の中で、昨日の出来事を思い出していた。",
      u"雨が上がると、庭の木々の葉がきらきらと光った。",
      u"先生は黒板に大きな字で今日の課題を書いた。",
  };
  std::u16string text;
  for (int i = 0; text.size() < 5000; ++i) {
    text += kSentences[(i * 7) % 12];
    if (i % 4 == 3) text += u"\n";
  }
  if (text.back() != u'\n') text += u"\n";
  return text;
}

std::vector<Input> Inputs() {
  return {
      {"5000xあ", std::u16string(5000, u'あ') + u"\n", u"あ"},
      {"1000x1", std::u16string(1000, u'1') + u"\n", u"1"},
      {"5000x1", std::u16string(5000, u'1') + u"\n", u"1"},
      {"10000x1", std::u16string(10000, u'1') + u"\n", u"1"},
      // The largest text the reader accepts, every unit the asked one: the
      // most marks a judge can meet.
      {"limitx1", std::u16string(static_cast<std::size_t>(pelorin::kMaxReadBytes), u'1') + u"\n",
       u"1"},
      {"prose", Prose(), u"の"},
  };
}

// The view as the main window sets it up, shown offscreen.
struct Bench {
  std::unique_ptr<QTextEdit> edit;
  NoFiles files;
  std::unique_ptr<pelorin::ui::QtRichTextView> view;

  Bench() : edit(std::make_unique<QTextEdit>()) {
    pelorin::ui::LayOutTextView(edit.get());
    view = std::make_unique<pelorin::ui::QtRichTextView>(edit.get(), files);
    edit->show();
    Settle();
  }

  // Finishes the layout, lets the scroll bars follow, and paints.
  void Settle() {
    edit->document()->documentLayout()->documentSize();
    QCoreApplication::processEvents();
    edit->viewport()->repaint();
  }

  // The question text shown as a question shows it: cleared, 13-point black
  // regular base, the text.
  void ShowQuestion(const std::u16string& text) {
    view->SetText(u"");
    view->SetBaseSize(13);
    view->SetBaseColor({0, 0, 0});
    view->SetBaseStyle({});
    view->SetText(text);
    Settle();
  }

  double Judge(const Input& in) {
    const double start = ThreadSeconds();
    const std::int32_t count = pelorin::MarkEveryOccurrence(*view, in.asked);
    Settle();
    (void)count;
    return ThreadSeconds() - start;
  }

  // The marked document of Judge, written in one pass: each run of text in
  // its final format, one edit block, one layout.
  double OnePass(const Input& in) {
    const double start = ThreadSeconds();
    const std::u16string& t = in.text;
    QTextCharFormat base;
    base.setFontFamilies(QStringList{pelorin::ui::GameFace()});
    base.setProperty(QTextFormat::FontPixelSize, pelorin::ui::PointsToPixels(13));
    base.setForeground(QColor(0, 0, 0));
    base.setFontWeight(QFont::Normal);
    base.setFontItalic(false);
    base.setFontUnderline(false);
    base.setFontStrikeOut(false);
    QTextCharFormat occurrence = base;
    occurrence.setForeground(QColor(255, 0, 0));
    occurrence.setProperty(QTextFormat::FontPixelSize, pelorin::ui::PointsToPixels(15));
    occurrence.setFontWeight(QFont::Bold);
    QTextCharFormat number = occurrence;
    number.setForeground(QColor(0, 0, 255));
    number.setFontItalic(true);

    QTextCursor c(edit->document());
    c.beginEditBlock();
    c.select(QTextCursor::Document);
    c.removeSelectedText();
    c.setBlockCharFormat(base);
    std::int32_t count = 0;
    std::size_t from = 0;
    for (std::size_t i = t.find(in.asked); i != std::u16string::npos; i = t.find(in.asked, from)) {
      if (i > from) c.insertText(QString::fromStdU16String(t.substr(from, i - from)), base);
      c.insertText(QString::fromStdU16String(pelorin::DecimalText(++count)), number);
      c.insertText(QString::fromStdU16String(in.asked), occurrence);
      from = i + in.asked.size();
    }
    if (from < t.size()) c.insertText(QString::fromStdU16String(t.substr(from)), base);
    c.setPosition(0);
    c.endEditBlock();
    edit->setTextCursor(c);
    Settle();
    return ThreadSeconds() - start;
  }
};

// The judge and its peer, timed in turns on each input.
struct Times {
  std::vector<double> judge, onePass;
};

// Both ways end in the same document, or the comparison means nothing.
bool SameDocuments(Bench& b, const Input& in) {
  b.ShowQuestion(in.text);
  b.Judge(in);
  const QString judged = b.edit->document()->toHtml();
  const int judgedScroll = b.edit->verticalScrollBar()->value();
  b.ShowQuestion(in.text);
  b.OnePass(in);
  const bool same = judged == b.edit->document()->toHtml();
  if (!same) {
    std::fprintf(stderr, "judge_bench: %s: the two documents differ\n", in.name.c_str());
    if (std::getenv("JUDGE_BENCH_DUMP")) {
      const QString other = b.edit->document()->toHtml();
      qsizetype k = 0;
      while (k < judged.size() && k < other.size() && judged[k] == other[k]) ++k;
      std::fprintf(stderr, "%s\n----\n%s\n", qPrintable(judged.mid(k - 300, 600)),
                   qPrintable(other.mid(k - 300, 600)));
    }
  }
  (void)judgedScroll;
  return same;
}

template <typename T>
T Median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string LoadAverage() {
  std::ifstream load("/proc/loadavg");
  std::string one, five, fifteen;
  load >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  pelorin::ui::InstallFontSubstitutions();
  int repetitions = 15;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--repetitions") == 0 && i + 1 < argc)
      repetitions = std::max(1, std::atoi(argv[++i]));
  Bench bench;

  const std::vector<Input> inputs = Inputs();
  for (const Input& in : inputs)
    if (!SameDocuments(bench, in)) return 1;

  // Every repetition times each input once both ways, the judge first in
  // one repetition and the one-pass peer first in the next, so a drift of a
  // shared machine falls on both alike. The first repetition warms caches.
  const std::string loadBefore = LoadAverage();
  std::vector<Times> times(inputs.size());
  for (int r = 0; r <= repetitions; ++r) {
    for (std::size_t k = 0; k < inputs.size(); ++k) {
      const Input& in = inputs[k];
      double judge = 0, onePass = 0;
      if (r % 2 == 0) {
        bench.ShowQuestion(in.text);
        judge = bench.Judge(in);
        bench.ShowQuestion(in.text);
        onePass = bench.OnePass(in);
      } else {
        bench.ShowQuestion(in.text);
        onePass = bench.OnePass(in);
        bench.ShowQuestion(in.text);
        judge = bench.Judge(in);
      }
      if (r == 0) continue;
      times[k].judge.push_back(judge);
      times[k].onePass.push_back(onePass);
    }
  }
  const std::string loadAfter = LoadAverage();

  std::printf("%d interleaved repetitions, medians of this thread's processor time\n", repetitions);
  std::printf("load average before: %s, after: %s\n", loadBefore.c_str(), loadAfter.c_str());
  std::printf("Ratios (target: judge/one-pass <= 1.2 each; per-mark 10000/1000 <= 1.5)\n");
  std::vector<double> judgeMedian(inputs.size());
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    judgeMedian[k] = Median(times[k].judge);
    const double onePass = Median(times[k].onePass);
    std::printf("  %-8s judge %8.2f ms  one-pass %8.2f ms  ratio %.2f\n", inputs[k].name.c_str(),
                judgeMedian[k] * 1e3, onePass * 1e3, judgeMedian[k] / onePass);
  }
  auto medianOf = [&](const char* name) {
    for (std::size_t k = 0; k < inputs.size(); ++k)
      if (inputs[k].name == name) return judgeMedian[k];
    return 0.0;
  };
  const double small = medianOf("1000x1") / 1000;
  const double large = medianOf("10000x1") / 10000;
  std::printf("  per mark: 1000x1 %.2f us, 10000x1 %.2f us, ratio %.2f\n", small * 1e6, large * 1e6,
              large / small);
  const double largest = medianOf("limitx1");
  const double tenThousand = medianOf("10000x1");
  if (largest > 0 && tenThousand > 0)
    std::printf("  largest accepted text (%llu marks) / 10000 marks: %.2f\n",
                static_cast<unsigned long long>(pelorin::kMaxReadBytes), largest / tenThousand);
  std::fflush(stdout);
  return 0;
}
