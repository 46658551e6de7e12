#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/check/LevelVerdict.h"

// What --test asks of each level.
struct LevelCheckSettings {
  std::optional<int64_t> Passes;  // the forecast's length; none for the whole, exact future
  bool Strict = false;            // a warning fails the level
  bool UpdateExpected = false;
};

// The name of a level's golden trace in its directory.
inline constexpr const char* kExpectedTraceName = "expected.csv";

// Reads the level in dir (called name in what it reports), forecasts it, and runs it headless
// against its golden trace when it keeps one; with UpdateExpected, writes the trace afresh
// instead. Each call runs on a map and an enemy of its own.
LevelVerdict CheckLevel(const std::filesystem::path& dir, const LevelCheckSettings& settings);
