// The peer of the start-up benchmark: the least a Qt Widgets program does to
// put a window of the game's size on the screen.

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Pelorin"));
  window.setFixedSize(688, 512 + 22);
  window.show();
  return app.exec();
}
