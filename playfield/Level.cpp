#include "playfield/Level.h"

#include <utility>

#include "base/TextFile.h"
#include "enemy/DefinitionWarnings.h"
#include "platform/XmlDocument.h"
#include "playfield/MapFile.h"
#include "playfield/MapText.h"
#include "playfield/MapWarnings.h"

namespace {

// The map's warnings, then the definition's with the start cell's for start on map.
std::vector<Warning> LevelWarnings(const std::vector<Warning>& mapWarnings, const TileMap& map,
                                   const DefinitionChecks& definition, Coord start) {
  std::vector<Warning> warnings = mapWarnings;
  for (Warning& warning : DefinitionWarnings(definition, start, map)) {
    warnings.push_back(std::move(warning));
  }
  return warnings;
}

}  // namespace

Level ReadLevel(const LevelFiles& files) {
  Level level;
  ReadMapText(files.MapText, files.MapLabel, level.Map);
  level.Checks.MapLabel = files.MapLabel;
  level.Checks.Map = MapWarnings(files.MapText, files.MapLabel);

  XmlDocument document;
  document.LoadBytes(files.EnemyText, files.EnemyLabel);
  level.Enemy.LoadEnemy(document, files.EnemyLabel);
  level.Checks.Definition = CheckDefinition(document.FirstChild(), files.EnemyLabel);
  level.Warnings =
      LevelWarnings(level.Checks.Map, level.Map, level.Checks.Definition, level.Enemy.StartCell);
  return level;
}

Level EditedLevel(const Level& read, const TileMap& map, Coord start) {
  Level level = read;
  level.Map = map;
  level.Enemy.StartCell = start;
  level.Enemy.Cell = start;
  const std::vector<Warning> mapWarnings =
      map == read.Map ? read.Checks.Map : MapWarnings(UsualMapText(map), read.Checks.MapLabel);
  level.Warnings = LevelWarnings(mapWarnings, map, read.Checks.Definition, start);
  return level;
}

LevelFiles ReadLevelFiles(const std::filesystem::path& dir) {
  const std::filesystem::path map = dir / kMapFileName;
  LevelFiles files{FileLabel(map), ReadWholeFile(map), "", ""};
  TileMap check;
  ReadMapText(files.MapText, files.MapLabel, check);
  const std::filesystem::path enemy = dir / kEnemyFileName;
  files.EnemyLabel = FileLabel(enemy);
  files.EnemyText = ReadWholeFile(enemy);
  return files;
}

Level ReadLevel(const std::filesystem::path& dir) {
  return ReadLevel(ReadLevelFiles(dir));
}
