// SPDX-License-Identifier: MIT
#pragma once
// The main window on fakes, as the widget tests build it. Its timer is
// stopped at once, so no start-up search runs; its controls are reached by
// the object names they carry.

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <functional>
#include <memory>

#include "engine/random_source.h"
#include "tests/engine/fake_directory_lister.h"
#include "tests/engine/fake_services.h"
#include "tests/ui/named_child.h"
#include "tests/ui/null_opener.h"
#include "ui/main_window.h"

namespace pelorin::testing {

struct GameWindow {
  SeededRandom random{1};
  FakeDirectoryLister directories;
  FakeFileReader files;
  FakeRecordStore records;
  NullOpener opener;
  std::unique_ptr<ui::MainWindow> form;

  // arrange runs before the window is made: a record, files to read.
  explicit GameWindow(const std::function<void(GameWindow&)>& arrange = {}) {
    if (arrange) arrange(*this);
    form = std::make_unique<ui::MainWindow>(
        GameServices{random, directories, files, records, "/opt/pelorin/pelorin"}, opener);
    Named<QTimer>(form.get(), "Timer1")->stop();
  }

  QLabel* Label(const char* name) const { return Named<QLabel>(form->Client(), name); }
  QPushButton* Button(const char* name) const { return Named<QPushButton>(form->Client(), name); }
  QLineEdit* AnswerBox() const { return Named<QLineEdit>(form->Client(), "MemoAnswer"); }
  QTextEdit* TextView() const { return Named<QTextEdit>(form->Client(), "RichEdit1"); }
  QMenu* HelpMenu() const { return Named<QMenu>(form.get(), "Help1"); }
  QAction* Command(const char* name) const { return Named<QAction>(form.get(), name); }
};

}  // namespace pelorin::testing
