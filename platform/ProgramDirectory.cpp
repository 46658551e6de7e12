#include "platform/ProgramDirectory.h"

#include <system_error>

#include "base/Fault.h"

std::filesystem::path ProgramDirectory() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) throw Fault("cannot find the program's directory: " + error.message());
  return program.parent_path();
}
