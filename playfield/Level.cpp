#include "playfield/Level.h"

#include "base/TextFile.h"
#include "enemy/DefinitionWarnings.h"
#include "platform/XmlDocument.h"
#include "playfield/MapFile.h"
#include "playfield/MapWarnings.h"

Level ReadLevel(const LevelFiles& files) {
  Level level;
  ReadMapText(files.MapText, files.MapLabel, level.Map);
  level.Warnings = MapWarnings(files.MapText, files.MapLabel);

  XmlDocument document;
  document.LoadBytes(files.EnemyText, files.EnemyLabel);
  level.Enemy.LoadEnemy(document, files.EnemyLabel);
  for (Warning& warning : DefinitionWarnings(document.FirstChild(), files.EnemyLabel)) {
    level.Warnings.push_back(std::move(warning));
  }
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
