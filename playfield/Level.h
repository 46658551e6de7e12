#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/Warning.h"
#include "enemy/Coord.h"
#include "enemy/DefinitionWarnings.h"
#include "enemy/TileMap.h"
#include "enemy/clsEnemy.h"
#include "platform/XmlStartTags.h"
#include "playfield/MapFile.h"

// The two files of a level as bytes, each with the name it goes by in messages.
struct LevelFiles {
  std::string MapLabel;
  std::string MapText;
  std::string EnemyLabel;
  std::string EnemyText;
};

// What a level's warnings were worked out from, kept so that an edited copy of the level gets
// warnings of its own without its files being read again.
struct LevelChecks {
  std::string MapLabel;
  std::vector<Warning> Map;     // of the map file's bytes
  DefinitionChecks Definition;  // the start cell's apart
};

// A level as its files give it: the tile map, the enemy loaded and on its start cell, and the
// likely mistakes the designer should hear of (which change nothing).
struct Level {
  TileMap Map;
  clsEnemy Enemy;
  std::vector<Warning> Warnings;
  LevelChecks Checks;
  // Every start tag of the definition's text with its attributes as written, in document
  // order, as the reader recorded them: where each value the enemy was read from stands in the
  // file (each script entry names its tag).
  std::vector<XmlStartTag> EnemyTags;
  std::string EnemyLabel;  // the definition's name in messages
  // Where each cell's number stands in the map's file (in the layout a save writes, once the
  // map is edited), and the file's name in messages.
  MapPlaces CellPlaces{};
  std::string MapLabel;
};

// The names of a level's two files in its directory.
inline constexpr const char* kMapFileName = "map.txt";
inline constexpr const char* kEnemyFileName = "plonket.xml";

// Reads map.txt and plonket.xml of dir into a fresh level. A fault in either file throws, and
// then nothing of the level is handed over: whatever held the last level keeps it whole.
Level ReadLevel(const std::filesystem::path& dir);

// The bytes of a level's two files. The map is read (and checked) before the definition is
// even opened, so that its faults come first. A file missing under its name but there in other
// letter case is a fault that names the file that is there.
LevelFiles ReadLevelFiles(const std::filesystem::path& dir);

// Reads a level from its files' bytes, as ReadLevel does from disk.
Level ReadLevel(const LevelFiles& files);

// The map of dir's map.txt alone, or nothing when it does not read: what the window still shows
// of a level whose definition does not read.
std::optional<TileMap> ReadMapAlone(const std::filesystem::path& dir);

// A copy of a level read with its map and start cell edited: the enemy stands on the new start,
// and the warnings are those of the edited level. A map that differs from the one read is
// checked as a save writes it, ten lines of ten numbers.
Level EditedLevel(const Level& read, const TileMap& map, Coord start);
