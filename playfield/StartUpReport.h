#pragma once

#include <string>
#include <vector>

#include "base/Warning.h"
#include "enemy/EnemyBox.h"
#include "enemy/TileMap.h"
#include "enemy/clsEnemy.h"
#include "playfield/Level.h"

// What one start-up of the run did, told once to whoever watches the run: the level as it was
// read, with all its warnings, the enemy on its start and the box it stands in there. A
// start-up whose level did not read tells its fault and the map the playfield still shows
// under it, and has no level and no enemy. A go back to the start the last start-up read (a
// step back, a seek) reads no file: it tells that level again, with the enemy where the run
// goes on from.
struct StartUpReport {
  const Level* Read = nullptr;        // the level as read; none when it did not read
  const clsEnemy* Enemy = nullptr;    // on its start, or where a go back goes on from
  EnemyBox Box;                       // where that enemy is drawn and grabbed before a pass
  bool FromFiles = true;              // the level's files were read for this start-up
  std::string Fault;                  // why the level did not read, when it did not
  const TileMap* MapShown = nullptr;  // what the playfield shows; none when nothing read

  // Every warning of the level read: the same list at every start-up of the same level,
  // however it came (an edit, an undo, a reload). None when the level did not read.
  const std::vector<Warning>& Warnings() const {
    static const std::vector<Warning> kNone;
    return Read ? Read->Warnings : kNone;
  }
};
