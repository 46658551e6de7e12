#include <iostream>
#include <string>
#include <vector>

#include "app/cli/CommandLine.h"
#include "app/cli/Run.h"
#include "app/lsp/StdioLoop.h"

int main(int argc, char** argv) {
  const ParsedCommandLine parsed =
      ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.Error.empty()) {
    std::cerr << "vantle: " << parsed.Error << "\n"
              << Synopsis() << "Try 'vantle --help' for more.\n";
    return 2;
  }
  switch (parsed.Chosen.What) {
    case Options::Action::Help:
      std::cout << Synopsis() << Help();
      return 0;
    case Options::Action::Version:
      std::cout << "vantle " << VANTLE_VERSION << "\n";
      return 0;
    case Options::Action::Lsp:
      return RunLanguageServer(0, 1);
    default:
      return Run(parsed.Chosen);
  }
}
