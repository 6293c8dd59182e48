// Pelorin: a counting quiz. The program entry wires the game's collaborators
// and runs the two windows.

#include <QApplication>
#include <QScreen>
#include <QStyle>

#include "engine/file_reader.h"
#include "engine/file_record_store.h"
#include "engine/program_location.h"
#include "engine/random_source.h"
#include "engine/text_file_search.h"
#include "ui/about_window.h"
#include "ui/document_opener.h"
#include "ui/fonts.h"
#include "ui/main_window.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  // The title lives in each caption. No application display name: Qt would
  // append it to every window's caption.
  QApplication::setApplicationName(QStringLiteral("pelorin"));
  // Lets the desktop match the window to the menu entry and its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.example.Pelorin"));
  pelorin::ui::InstallFontSubstitutions();

  pelorin::ClockSeededRandom random;
  pelorin::PosixDirectoryLister directories;
  pelorin::PosixFileReader files;
  pelorin::FileRecordStore records;
  pelorin::ui::DesktopOpener opener;

  pelorin::ui::TForm1 form1(
      pelorin::GameServices{random, directories, files, records, pelorin::RunningExecutablePath()},
      opener);
  form1.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, form1.size(),
                                        form1.screen()->availableGeometry()));
  form1.show();

  pelorin::ui::TForm2 form2(opener, QStringLiteral(PELORIN_WEB_ADDRESS), &form1);
  form1.SetAboutWindow(&form2);

  return app.exec();
}
