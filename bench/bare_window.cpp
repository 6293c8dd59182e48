// SPDX-License-Identifier: MIT
// The peer of the start-up benchmark: the least a Qt Widgets program does to
// put a window of the game's size on the screen. With --text it also shows
// one line of Japanese in the game's face, which is what loading the fonts
// costs any program that shows text.
//
// It sets up accessibility as the game does, before the window is shown: the
// same screen-reader support, and a name and a description for the window.
// The first of these brings up Qt's bridge to the accessibility bus, which
// every program pays for once.

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstring>

#include "ui/fonts.h"
#include "ui/screen_reader.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  pelorin::ui::InstallScreenReaderSupport();
  QWidget window;
  window.setWindowTitle(QStringLiteral("Pelorin"));
  window.setAccessibleName(QStringLiteral("Pelorin"));
  window.setAccessibleDescription(QStringLiteral("Pelorin"));
  window.setFixedSize(688, 512 + 22);
  if (argc > 1 && std::strcmp(argv[1], "--text") == 0) {
    pelorin::ui::InstallFontSubstitutions();
    auto* line = new QLabel(QStringLiteral("「問題文」ボタンを押してください。"), &window);
    line->setFont(pelorin::ui::GameFont(24, true));
    line->move(8, 8);
  }
  window.show();
  return app.exec();
}
