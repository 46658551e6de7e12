#include "playfield/Level.h"

#include "base/TextFile.h"
#include "enemy/DefinitionWarnings.h"
#include "platform/XmlDocument.h"
#include "playfield/MapFile.h"
#include "playfield/MapWarnings.h"

namespace {

// Neither file of a level comes near this; a larger one is refused before it is read whole.
constexpr size_t kLargestFile = size_t{16} << 20;

}  // namespace

Level ReadLevel(const std::filesystem::path& dir) {
  Level level;
  const std::filesystem::path map = dir / kMapFileName;
  const std::string mapText = ReadWholeFile(map, kLargestFile);
  ReadMapText(mapText, FileLabel(map), level.Map);
  level.Warnings = MapWarnings(mapText, FileLabel(map));

  const std::filesystem::path enemy = dir / kEnemyFileName;
  XmlDocument document;
  document.Load(enemy);
  level.Enemy.LoadEnemy(document, FileLabel(enemy));
  for (Warning& warning : DefinitionWarnings(document.FirstChild(), FileLabel(enemy))) {
    level.Warnings.push_back(std::move(warning));
  }
  return level;
}
