// The exact forecast on fuzzed levels, in the run target's format (the bytes before the first
// 0x00 are map.txt, the rest plonket.xml), against the bounded forecast of the same level: a
// stop within reach comes at the same pass in the same words, a round that never stops is one
// the passes repeat, and the enemy first walks out of sight at the same pass.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/forecast/ExactForecast.h"
#include "app/forecast/Forecast.h"
#include "base/Fault.h"
#include "fuzz/FuzzFiles.h"
#include "playfield/Level.h"

namespace {

// The furthest stop a bounded forecast checks: far stops (frame 993) lie up to 32.5 million
// passes ahead, which a fuzzer cannot wait for.
constexpr int64_t kReach = 200000;

bool SameMotion(const clsEnemy& a, const clsEnemy& b) {
  return a.Cell == b.Cell && a.Offset == b.Offset && a.Direction == b.Direction;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* end = data + size;
  const uint8_t* separator = std::find(data, end, uint8_t{0});
  const uint8_t* definition = separator == end ? end : separator + 1;
  Level level;
  try {
    level = ReadLevel(LevelFiles{"map.txt", std::string(data, separator), "plonket.xml",
                                 std::string(definition, end)});
  } catch (const Fault&) {
    return 0;
  }

  const ExactForecast exact = ExactForecastLevel(level);
  if (exact.FaultPass()) {
    if (*exact.FaultPass() > kReach) return 0;
    const Forecast bounded = ForecastLevel(level, *exact.FaultPass());
    Expect(bounded.FaultPass() == exact.FaultPass(), "the stop comes at the pass forecast");
    Expect(bounded.Fault() == exact.Fault(), "the stop is in the words forecast");
    Expect(bounded.OutOfSightPass() == exact.OutOfSightPass(), "out of sight at the same pass");
    return 0;
  }
  Expect(exact.Round().has_value(), "a future that never stops has a round");
  const ExactForecast::Cycle& round = *exact.Round();
  Forecast bounded = ForecastLevel(level, round.From);
  const clsEnemy from = bounded.Enemy();
  bounded.RunTo(round.From + round.Period);
  Expect(!bounded.FaultPass(), "no stop within the first round");
  Expect(SameMotion(from, bounded.Enemy()), "the round comes back after its period");
  Expect(bounded.OutOfSightPass() == exact.OutOfSightPass(), "out of sight at the same pass");
  return 0;
}
