/*
 * Turns the program's arguments into an Options value, or into a message that says why they are
 * refused, and holds the usage and help texts. ParseCommandLine walks the arguments once, left to
 * right, and returns at the first one it cannot accept. Rules that join several options wait until
 * the loop is over, so --headless may come before --passes. The result's second member is empty on
 * success and holds the reason otherwise.
 */
#include "app/CommandLine.h"

#include <charconv>

namespace {

// The whole text must be the number: from_chars stops at the first character that does not fit, so
// "8x" leaves end short of the text's end and is refused, as are "", " 8" and "+8". A number too
// large for int64_t comes back as an error, not a wrapped value. Both bounds are allowed values.
std::optional<int64_t> WholeNumber(const std::string& text, int64_t lowest, int64_t highest) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < lowest || value > highest) return std::nullopt;
  return value;
}

// Hands back default Options, so nothing parsed before the mistake reaches the caller.
ParsedCommandLine Wrong(std::string why) {
  return ParsedCommandLine{Options{}, std::move(why)};
}

}  // namespace

std::string Synopsis() {
  return "usage: vantle [--dir DIR] [--passes N [--headless]] [--trace FILE|-] [--png FILE]\n"
         "              [--scale N]\n"
         "       vantle [--dir DIR] --dump | --check\n"
         "       vantle --help | --version\n";
}

std::string Help() {
  return "\n"
         "Shows the enemy of DIR/plonket.xml walking the playfield of DIR/map.txt\n"
         "(DIR is the program's directory unless --dir is given).\n"
         "  --dir DIR     read map.txt and plonket.xml from DIR\n"
         "  --passes N    end after N passes of the frame loop\n"
         "  --headless    no window and no sleep (needs --passes)\n"
         "  --trace FILE  write the enemy's state after every pass as CSV (- for stdout)\n"
         "  --png FILE    write the playfield after the last pass as a PNG picture\n"
         "  --scale N     show the window N times larger (1 to 8)\n"
         "  --dump        read the two files and print what was read as JSON\n"
         "  --check       read the two files and print \"ok\", or the first problem\n";
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  Options chosen;
  bool runOptionGiven = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    // Moves i on to the argument it returns, so the loop does not read that one as an option. It
    // is taken whatever it looks like: "--dir --dump" names a directory called "--dump".
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= arguments.size()) return std::nullopt;
      return arguments[++i];
    };
    auto setAction = [&](Options::Action action) {
      // Run is the starting value and so means that no action was chosen yet; giving the same
      // action twice is no clash.
      const bool clash = chosen.What != Options::Action::Run && chosen.What != action;
      chosen.What = action;
      return !clash;
    };

    if (option == "--help" || option == "-h") {
      chosen.What = Options::Action::Help;
      // Returns at once, so later arguments are not looked at, though a mistake before --help is
      // still reported.
      return ParsedCommandLine{chosen, ""};
    } else if (option == "--version") {
      if (!setAction(Options::Action::Version)) return Wrong("--version stands alone");
    } else if (option == "--dump" || option == "--check") {
      if (!setAction(option == "--dump" ? Options::Action::Dump : Options::Action::Check)) {
        return Wrong("--dump and --check cannot be combined");
      }
    } else if (option == "--dir") {
      const auto dir = value();
      if (!dir || dir->empty()) return Wrong("--dir needs a directory");
      chosen.Dir = *dir;
    } else if (option == "--passes") {
      const auto text = value();
      const auto passes = text ? WholeNumber(*text, 1, INT64_MAX) : std::nullopt;
      if (!passes) return Wrong("--passes needs a whole number of 1 or more");
      chosen.Passes = passes;
      runOptionGiven = true;
    } else if (option == "--headless") {
      chosen.Headless = true;
      runOptionGiven = true;
    } else if (option == "--trace") {
      const auto file = value();
      if (!file || file->empty()) return Wrong("--trace needs a file name, or - for stdout");
      chosen.Trace = *file;
      runOptionGiven = true;
    } else if (option == "--png") {
      const auto file = value();
      if (!file || file->empty()) return Wrong("--png needs a file name");
      chosen.Png = *file;
      runOptionGiven = true;
    } else if (option == "--scale") {
      const auto text = value();
      const auto scale = text ? WholeNumber(*text, 1, 8) : std::nullopt;
      if (!scale) return Wrong("--scale needs a whole number from 1 to 8");
      chosen.Scale = static_cast<int32_t>(*scale);
      runOptionGiven = true;
    } else {
      return Wrong("unknown option " + option);
    }
  }

  if (chosen.Headless && !chosen.Passes) return Wrong("--headless needs --passes");
  // --dir does not set runOptionGiven, because the reading actions need a directory too.
  if (chosen.What != Options::Action::Run && runOptionGiven) {
    return Wrong("--dump, --check and --version do not run the game; drop the run options");
  }
  return ParsedCommandLine{chosen, ""};
}
