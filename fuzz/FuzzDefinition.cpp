// Feeds any bytes to a new enemy's LoadEnemy as plonket.xml. Loading either completes or is a
// Fault; a completed load leaves the enemy on its start cell with its start step, the
// animation at its start, and entry 0 of the script unused. Beside the definition lie two
// files that an external entity or DTD could name; their marker must never reach the enemy.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "base/Fault.h"
#include "enemy/clsEnemy.h"
#include "fuzz/FuzzFiles.h"

namespace {

constexpr std::string_view kMarker = "OUTSIDE-MARKER";

void PlantOutsideFiles() {
  const std::string text(kMarker);
  const std::string dtd = "<!ENTITY m \"" + text + "\">";
  WriteFuzzFile(FuzzDirectory() / "outside.txt", reinterpret_cast<const uint8_t*>(text.data()),
                text.size());
  WriteFuzzFile(FuzzDirectory() / "outside.dtd", reinterpret_cast<const uint8_t*>(dtd.data()),
                dtd.size());
}

bool Same(const Coord& a, const Coord& b) { return a.X == b.X && a.Y == b.Y; }

bool HoldsMarker(const clsEnemy& enemy) {
  for (const ScriptEntry& entry : enemy.Script) {
    if (!entry.Params) continue;
    for (int32_t i = 1; i <= entry.Params->Count(); ++i) {
      const std::string* text = std::get_if<std::string>(&(*entry.Params)[i]);
      if (text != nullptr && text->find(kMarker) != std::string::npos) return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path path = FuzzDirectory() / "plonket.xml";
  static const bool planted = (PlantOutsideFiles(), true);
  (void)planted;
  WriteFuzzFile(path, data, size);
  clsEnemy enemy;
  try {
    enemy.LoadEnemy(path.string());
  } catch (const Fault&) {
    return 0;
  }
  Expect(Same(enemy.Cell, enemy.StartCell), "a loaded enemy stands on its start cell");
  Expect(Same(enemy.Direction, enemy.StartDirection), "a loaded enemy takes its start step");
  Expect(enemy.CurrentFrame == 0 && enemy.FrameTick == 0, "a loaded enemy's animation is reset");
  Expect(enemy.Script.empty() || (enemy.Script[0].Name.empty() && !enemy.Script[0].Params),
         "script entry 0 is never filled");
  Expect(!HoldsMarker(enemy), "nothing outside the definition file is read");
  return 0;
}
