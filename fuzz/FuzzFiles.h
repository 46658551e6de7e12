#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

// This process's own directory for the files a fuzz target hands the game: made on first use
// in $VANTLE_FUZZ_DIR, else in /dev/shm (so writing a file costs no disk), else in $TMPDIR or
// /tmp, and removed when the process ends normally. The same paths serve every input.
const std::filesystem::path& FuzzDirectory();

// Replaces the file at path with exactly size bytes from data.
void WriteFuzzFile(const std::filesystem::path& path, const uint8_t* data, size_t size);

// Stops the run as a finding when a rule that holds for every input does not hold.
void Expect(bool holds, const char* rule);
