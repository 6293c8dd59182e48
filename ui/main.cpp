// SPDX-License-Identifier: MIT
// Pelorin: a counting quiz. The program entry wires the game's collaborators
// and runs the two windows.

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "system/system_services.h"
#include "ui/about_window.h"
#include "ui/document_opener.h"
#include "ui/fonts.h"
#include "ui/main_window.h"

namespace {

// The game's own windows, wired to its collaborators; they live for one run
// of the event loop, which gives the program's exit status.
int RunGame(QApplication& app) {
  // The title lives in each caption. No application display name: Qt would
  // append it to every window's caption.
  QApplication::setApplicationName(QStringLiteral("pelorin"));
  // Lets the desktop match the window to the menu entry and its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.example.Pelorin"));

  pelorin::SystemServices system;
  pelorin::ui::DesktopOpener opener;

  pelorin::ui::MainWindow window(system.Services(), opener);
  window.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(),
                                         window.screen()->availableGeometry()));
  window.show();
  pelorin::ui::AboutWindow about(opener, QStringLiteral(PELORIN_WEB_ADDRESS), &window);
  window.SetAboutWindow(&about);
  return app.exec();
}

// fontconfig reads its configuration's files on the first font anyone asks
// for, which takes about as long as connecting to the display: read on the
// other core meanwhile, it is ready when the window asks (about 4 % of the
// start in startup_bench). Where no thread can be started, the first font reads it.
std::thread ReadFontConfigurationAside() {
  try {
    return std::thread(pelorin::ui::LoadFontConfiguration);
  } catch (const std::system_error&) {
    return {};
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  std::thread fontConfiguration = ReadFontConfigurationAside();
  QApplication app(argc, argv);
  if (fontConfiguration.joinable()) fontConfiguration.join();
  pelorin::ui::InstallFontSubstitutions();
  const int status = RunGame(app);
  // Everything the game keeps was saved while the window closed, and its
  // windows are gone by now. On Wayland, Qt 6.4 can then wait forever for its
  // event thread while the application object is destroyed, leaving a
  // process behind a closed window; there the program ends without that.
  if (QGuiApplication::platformName() == QStringLiteral("wayland")) {
    std::fflush(nullptr);
    std::_Exit(status);
  }
  return status;
}
