#include "fuzz/FuzzFiles.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

namespace {

std::filesystem::path TempRoot() {
  const char* chosen = std::getenv("VANTLE_FUZZ_DIR");
  if (chosen != nullptr && *chosen != '\0') return chosen;
  if (access("/dev/shm", W_OK) == 0) return "/dev/shm";
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

// Owns the directory for the life of the process.
class ProcessDirectory {
 public:
  ProcessDirectory() : path_(TempRoot() / ("vantle-fuzz-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~ProcessDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ProcessDirectory(const ProcessDirectory&) = delete;
  ProcessDirectory& operator=(const ProcessDirectory&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

// The fuzz runs allow 256 MB; ASan's default quarantine of freed memory would fill all of it
// on its own, after some ten thousand inputs, and look like a leak.
extern "C" const char* __asan_default_options() {
  return "quarantine_size_mb=16";
}

const std::filesystem::path& FuzzDirectory() {
  static const ProcessDirectory directory;
  return directory.Path();
}

void WriteFuzzFile(const std::filesystem::path& path, const uint8_t* data, size_t size) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  file.close();
  if (!file) {
    std::fprintf(stderr, "fuzz: cannot write %s\n", path.c_str());
    std::abort();
  }
}

void Expect(bool holds, const char* rule) {
  if (holds) return;
  std::fprintf(stderr, "fuzz: broken rule: %s\n", rule);
  std::abort();
}
