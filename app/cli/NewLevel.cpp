#include "app/cli/NewLevel.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/Fault.h"
#include "base/Quote.h"
#include "base/TextFile.h"
#include "platform/SafeWrite.h"
#include "playfield/Level.h"

extern const unsigned char kAsset_starter_map[];
extern const std::size_t kAsset_starter_map_size;
extern const unsigned char kAsset_starter_plonket[];
extern const std::size_t kAsset_starter_plonket_size;

namespace {

struct StarterFile {
  const char* Name;
  std::string_view Bytes;
};

std::vector<StarterFile> StarterFiles() {
  return {
      {kMapFileName, {reinterpret_cast<const char*>(kAsset_starter_map), kAsset_starter_map_size}},
      {kEnemyFileName,
       {reinterpret_cast<const char*>(kAsset_starter_plonket), kAsset_starter_plonket_size}},
  };
}

// Whether anything (a file, a link, even a broken one) has this name.
bool Taken(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::symlink_status(path, error).type() !=
         std::filesystem::file_type::not_found;
}

}  // namespace

int MakeNewLevel(const std::filesystem::path& dir, std::ostream& out, std::ostream& err) {
  const std::string label = FileLabel(dir);
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (!std::filesystem::is_directory(dir)) {
    err << "vantle: " << label << ": cannot make the level's directory"
        << (error ? ": " + error.message() : std::string(": a file of that name is there")) << "\n";
    return std::filesystem::exists(dir) ? 2 : 1;
  }
  std::vector<StarterFile> missing;
  std::vector<std::string> kept;
  for (const StarterFile& file : StarterFiles()) {
    if (Taken(dir / file.Name)) {
      kept.push_back(FileLabel(dir / file.Name));
    } else {
      missing.push_back(file);
    }
  }
  if (missing.empty()) {
    err << "vantle: " << label << " already holds a level (" << kept[0] << ", " << kept[1]
        << "): --new never replaces a file; open it with: vantle --dir " << ShellWord(label)
        << " --edit\n";
    return 2;
  }
  try {
    for (const StarterFile& file : missing) {
      SafeCreate(dir / file.Name, file.Bytes);
      out << "made " << FileLabel(dir / file.Name) << "\n";
    }
  } catch (const Fault& fault) {
    err << "vantle: " << fault.what() << "\n";
    return 1;
  }
  for (const std::string& file : kept) out << "kept " << file << " as it was\n";
  out << "open the level with: vantle --dir " << ShellWord(label) << " --edit\n";
  return 0;
}

std::optional<std::string> MissingLevelHint(const std::filesystem::path& dir) {
  const bool map = Taken(dir / kMapFileName);
  const bool enemy = Taken(dir / kEnemyFileName);
  if (map && enemy) return std::nullopt;
  const std::string label = FileLabel(dir);
  const std::string make = "vantle --new " + ShellWord(label);
  if (!map && !enemy) return label + " holds no level yet: " + make + " makes one to start from";
  const char* there = map ? kMapFileName : kEnemyFileName;
  const char* absent = map ? kEnemyFileName : kMapFileName;
  return label + " has a " + there + " but no " + absent + ": " + make + " adds a " + absent +
         " to start from";
}
