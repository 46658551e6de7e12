#include "playfield/Level.h"

#include <string>
#include <system_error>
#include <utility>

#include "base/Ascii.h"
#include "base/Fault.h"
#include "base/Quote.h"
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

// The bytes of a level's file. A missing file whose name is in the directory in other letter
// case (Map.txt for map.txt) is still a fault, whose message names the file that is there.
std::string ReadLevelFile(const std::filesystem::path& path) {
  try {
    return ReadWholeFile(path);
  } catch (const Fault& fault) {
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(path, error))) throw;
    const std::string wanted = AsciiLowerCase(path.filename().string());
    const std::filesystem::path dir = path.parent_path().empty() ? "." : path.parent_path();
    for (std::filesystem::directory_iterator entry(dir, error), end; !error && entry != end;
         entry.increment(error)) {
      const std::string name = entry->path().filename().string();
      if (AsciiLowerCase(name) == wanted) {
        throw fault.Amended("; there is " + Quote(name) +
                            ", whose name differs only in letter case: rename it " +
                            Quote(path.filename().string()));
      }
    }
    throw;
  }
}

}  // namespace

Level ReadLevel(const LevelFiles& files) {
  Level level;
  ReadMapText(files.MapText, files.MapLabel, level.Map, &level.CellPlaces);
  level.MapLabel = files.MapLabel;
  level.Checks.MapLabel = files.MapLabel;
  level.Checks.Map = MapWarnings(files.MapText, files.MapLabel);

  XmlDocument document;
  document.LoadBytes(files.EnemyText, files.EnemyLabel);
  level.Enemy.LoadEnemy(document, files.EnemyLabel);
  level.Checks.Definition = CheckDefinition(document.FirstChild(), files.EnemyLabel);
  level.EnemyTags = document.StartTags();  // as the reader found them
  level.EnemyLabel = files.EnemyLabel;
  level.Warnings =
      LevelWarnings(level.Checks.Map, level.Map, level.Checks.Definition, level.Enemy.StartCell);
  return level;
}

Level EditedLevel(const Level& read, const TileMap& map, Coord start) {
  Level level = read;
  level.Map = map;
  level.Enemy.StartCell = start;
  level.Enemy.Cell = start;
  std::vector<Warning> mapWarnings = read.Checks.Map;
  if (!(map == read.Map)) {
    const std::string usual = UsualMapText(map);
    mapWarnings = MapWarnings(usual, read.Checks.MapLabel);
    TileMap same;
    ReadMapText(usual, read.Checks.MapLabel, same, &level.CellPlaces);
  }
  level.Warnings = LevelWarnings(mapWarnings, map, read.Checks.Definition, start);
  return level;
}

LevelFiles ReadLevelFiles(const std::filesystem::path& dir) {
  const std::filesystem::path map = dir / kMapFileName;
  LevelFiles files{FileLabel(map), ReadLevelFile(map), "", ""};
  TileMap check;
  ReadMapText(files.MapText, files.MapLabel, check);
  const std::filesystem::path enemy = dir / kEnemyFileName;
  files.EnemyLabel = FileLabel(enemy);
  files.EnemyText = ReadLevelFile(enemy);
  return files;
}

std::optional<TileMap> ReadMapAlone(const std::filesystem::path& dir) {
  const std::filesystem::path path = dir / kMapFileName;
  try {
    TileMap map;
    ReadMapText(ReadWholeFile(path), FileLabel(path), map);
    return map;
  } catch (const Fault&) {
    return std::nullopt;
  }
}

Level ReadLevel(const std::filesystem::path& dir) {
  return ReadLevel(ReadLevelFiles(dir));
}
