#include "playfield/Level.h"

#include "base/TextFile.h"
#include "platform/XmlDocument.h"
#include "playfield/MapFile.h"

namespace {

// Neither file of a level comes near this; a larger one is refused before it is read whole.
constexpr size_t kLargestFile = size_t{16} << 20;

}  // namespace

Level ReadLevel(const std::filesystem::path& dir) {
  Level level;
  const std::filesystem::path map = dir / kMapFileName;
  ReadMapText(ReadWholeFile(map, kLargestFile), FileLabel(map), level.Map);
  const std::filesystem::path enemy = dir / kEnemyFileName;
  XmlDocument document;
  document.Load(enemy);
  level.Enemy.LoadEnemy(document, FileLabel(enemy));
  return level;
}
