// Feeds any bytes to the map reader as map.txt. Reading either fills the map or is a Fault;
// either way index 0, which belongs to no cell, still holds 0.
#include <cstddef>
#include <cstdint>

#include "base/Fault.h"
#include "enemy/TileMap.h"
#include "fuzz/FuzzFiles.h"
#include "playfield/MapFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path path = FuzzDirectory() / "map.txt";
  WriteFuzzFile(path, data, size);
  TileMap Map;
  try {
    ReadMapFile(path, Map);
  } catch (const Fault&) {
  }
  Expect(Map(0) == 0, "map index 0 holds 0");
  return 0;
}
