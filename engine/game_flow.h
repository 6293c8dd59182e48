// SPDX-License-Identifier: MIT
#pragma once
// The game flow: GameState, the phase of play and the main window's
// handlers. The window calls each handler on the event it names; the flow
// sets the phase and the question's data, and answers through the GameView
// without touching a widget itself.
//
// Handlers may throw: a failure no handler deals with (the record cannot be
// read or written) leaves the handler at the failed step, and the window
// shows it in the error box and goes on.

#include <cstdint>
#include <string>

#include "engine/directory_lister.h"
#include "engine/file_reader.h"
#include "engine/game_state.h"
#include "engine/game_view.h"
#include "engine/phase.h"
#include "engine/random_source.h"
#include "engine/record_location.h"
#include "engine/record_store.h"

namespace pelorin {

// The collaborators of the flow, wired by the program entry (or a test).
struct GameServices {
  RandomSource& random;
  DirectoryLister& directories;  // the start-up search
  FileReader& files;             // question texts
  RecordStore& records;          // the record file
  std::string executablePath;    // the running executable, links resolved
  // The player's environment, for an installed copy's record and second
  // search root; nullptr stands for surroundings with nothing in them.
  const Environment* environment = nullptr;
};

class GameFlow {
 public:
  GameFlow(GameView& view, GameServices services);

  // Handlers, each run by the window on the event its name gives.
  void OnWindowCreated();
  // The first tick searches for question texts; later ticks blink the
  // score after a new high score.
  void OnTimerTick();
  void OnDrawTextClicked();  // the question-text button
  void OnStartClicked();     // poses a question, or judges the answer
  void OnPassClicked();
  void OnAnswerChanged();   // any change of the answer box's text
  void OnEnterPressed();    // Enter in the answer box
  bool OnCloseRequested();  // whether the window may close
  void OnWindowClosed();

  // Steps of the handlers, public so that each can also be run alone.
  void EndGame();
  bool DrawQuestionText();  // whether a text was drawn
  void AfterQuestion();

  // The phase of play, and so what the window shows.
  Phase CurrentPhase() const { return phase_; }

  GameState& State() { return state_; }
  const GameState& State() const { return state_; }
  // Where the record is read and saved, decided when the flow is made:
  // AppDir + "data/record.dat", or the player's data folder for an
  // installed copy (see record_location.h). Empty when an installed copy
  // has no place for it.
  std::string RecordPath() const;

 private:
  void ShowWelcomeText();
  void SearchAtStartUp();
  void BlinkScore();
  void NewQuestion();
  void Judge();
  void SearchTextFiles(const std::string& folder);
  void PickQuestionChar();
  void CountAndMark();
  void LoadRecord();
  void SaveRecord();
  void SetPhase(Phase phase);

  GameView& view_;
  GameServices services_;
  GameState state_;
  Phase phase_ = Phase::Opened;
  const RecordLocation location_;
};

}  // namespace pelorin
