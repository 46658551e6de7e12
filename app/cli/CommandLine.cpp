#include "app/cli/CommandLine.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <functional>
#include <limits>
#include <system_error>

#include "base/DidYouMean.h"
#include "base/Quote.h"

#include "app/window/KeyHelp.h"
#include "platform/WindowGeometry.h"

namespace {

std::optional<int64_t> WholeNumber(const char* text, int64_t lowest, int64_t highest) {
  if (text == nullptr) return std::nullopt;
  const std::string_view digits(text);
  int64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  if (value < lowest || value > highest) return std::nullopt;
  return value;
}

// One option: how it is written, what it does, and how it is taken into the options. Take
// returns false when the value will not do; Needs then says what it needs.
struct KnownOption {
  const char* Name;
  const char* Value;  // the value's placeholder in the help, or nullptr for a flag
  std::string Help;
  std::string Needs;  // why a missing or wrong value is wrong
  bool RunsTheGame;   // an option of a run, which --dump, --check and --version do not make
  std::function<bool(Options&, const char* value)> Take;
};

bool SetAction(Options& o, Options::Action action) {
  const bool clash = o.What != Options::Action::Run && o.What != action;
  o.What = action;
  return !clash;
}

bool NonEmpty(const char* value) {
  return value != nullptr && *value != '\0';
}

// "1 to 8"
std::string ScaleRange() {
  return std::to_string(kSmallestScale) + " to " + std::to_string(kLargestScale);
}

const std::vector<KnownOption>& OptionTable() {
  using A = Options::Action;
  static const std::vector<KnownOption> table = {
      {"dir", "DIR", "read map.txt and plonket.xml from DIR", "--dir needs a directory", false,
       [](Options& o, const char* v) { return NonEmpty(v) && (o.Dir = v, true); }},
      {"new", "DIR", "make a level to start from in DIR (new or empty); with --edit, open it",
       "--new needs the directory to make the level in", false,
       [](Options& o, const char* v) { return NonEmpty(v) && (o.New = v, true); }},
      {"passes", "N", "end after N passes (with --dump or --check: forecast N passes)",
       "--passes needs a whole number of 1 or more", false,
       [](Options& o, const char* v) {
         o.Passes = WholeNumber(v, 1, std::numeric_limits<int64_t>::max());
         return o.Passes.has_value();
       }},
      {"headless", nullptr, "no window and no sleep (needs --passes or --expect)", "", true,
       [](Options& o, const char*) { return o.Headless = true; }},
      {"trace", "FILE", "write the enemy's state after every pass as CSV (- for stdout)",
       "--trace needs a file name, or - for stdout", true,
       [](Options& o, const char* v) { return NonEmpty(v) && (o.Trace = v, true); }},
      {"explain", "FILE", "write why the enemy moves as it does, event by event (- for stdout)",
       "--explain needs a file name, or - for stdout", true,
       [](Options& o, const char* v) { return NonEmpty(v) && (o.Explain = v, true); }},
      {"expect", "FILE", "compare every pass with a trace written earlier; exit 3 at a difference",
       "--expect needs the name of a trace file", true,
       [](Options& o, const char* v) { return NonEmpty(v) && (o.Expect = v, true); }},
      {"png", "FILE", "write the playfield after the last pass as a PNG picture (- for stdout)",
       "--png needs a file name, or - for stdout", true,
       [](Options& o, const char* v) { return NonEmpty(v) && (o.Png = v, true); }},
      {"gif", "FILE", "write the run as an animated GIF, one frame per pass (- for stdout)",
       "--gif needs a file name, or - for stdout", true,
       [](Options& o, const char* v) { return NonEmpty(v) && (o.Gif = v, true); }},
      {"gif-every", "K", "keep every K-th pass in the GIF (default 1)",
       "--gif-every needs a whole number from 1 to 1000", true,
       [](Options& o, const char* v) {
         const auto every = WholeNumber(v, 1, 1000);
         return every && (o.GifEvery = static_cast<int32_t>(*every), true);
       }},
      {"scale", "N", "show the window N times larger (" + ScaleRange() + ", default 1)",
       "--scale needs a whole number from " + ScaleRange(), true,
       [](Options& o, const char* v) {
         const auto scale = WholeNumber(v, kSmallestScale, kLargestScale);
         return scale && (o.Scale = static_cast<int32_t>(*scale), true);
       }},
      {"watch", nullptr,
       "follow the files: every save restarts the run; a fault waits for the next", "", true,
       [](Options& o, const char*) { return o.Watch = true; }},
      {"edit", nullptr,
       "paint blocks and the enemy's start with the mouse, undo, save (implies --watch)", "", true,
       [](Options& o, const char*) { return o.Edit = o.Watch = true; }},
      {"status", nullptr, "show the status line below the playfield", "", true,
       [](Options& o, const char*) { return o.Status = true; }},
      {"panel", nullptr,
       "show the inspector panel beside the playfield (--watch and --edit show it too)", "", true,
       [](Options& o, const char*) { return o.Panel = true; }},
      {"ahead", "N", "the overlay forecasts N passes ahead (1 to 1000000, default 3000)",
       "--ahead needs a whole number from 1 to 1000000", true,
       [](Options& o, const char* v) {
         const auto ahead = WholeNumber(v, 1, 1000000);
         return ahead && (o.Ahead = *ahead, true);
       }},
      {"ghosts", "K", "O shows a ghost of the enemy every K passes (1 to 100000, default 33)",
       "--ghosts needs a whole number from 1 to 100000", true,
       [](Options& o, const char* v) {
         const auto spacing = WholeNumber(v, 1, 100000);
         return spacing && (o.Ghosts = *spacing, true);
       }},
      {"strict", nullptr, "treat every warning as a problem: exit 1 when there is any", "", false,
       [](Options& o, const char*) { return o.Strict = true; }},
      {"dump", nullptr, "read the two files and print what was read, and the future, as JSON",
       "--dump, --check and --test cannot be combined", false,
       [](Options& o, const char*) { return SetAction(o, A::Dump); }},
      {"check", nullptr,
       "read the two files and print \"ok\" and the run's whole future, or the first problem",
       "--dump, --check and --test cannot be combined", false,
       [](Options& o, const char*) { return SetAction(o, A::Check); }},
      {"test", nullptr,
       "check every level under the directories given (default: the level here, else levels/)",
       "--dump, --check and --test cannot be combined", false,
       [](Options& o, const char*) { return SetAction(o, A::Test); }},
      {"break", "EVENTS",
       "pause the window at these events (those of --until); F5 runs on to the next",
       "--break needs events", true,
       [](Options& o, const char* v) { return o.BreakWords = v ? v : "", true; }},
      {"until", "EVENTS", "print the first of the events, " + BreakEventNames() + "; exit 4: never",
       "--dump, --check, --test and --until cannot be combined", false,
       [](Options& o, const char* v) {
         o.UntilWords = v ? v : "";
         return SetAction(o, A::Until);
       }},
      {"jobs", "N", "with --test: check N levels at once (-j N; default: one per core)",
       "--jobs needs a whole number from 1 to 1024", false,
       [](Options& o, const char* v) {
         const auto jobs = WholeNumber(v, 1, 1024);
         return jobs && (o.Jobs = static_cast<int32_t>(*jobs), true);
       }},
      {"junit", "FILE", "with --test: write a JUnit XML report of the levels to FILE",
       "--junit needs a file name", false,
       [](Options& o, const char* v) { return NonEmpty(v) && (o.Junit = v, true); }},
      {"annotations", "FORMAT",
       "with --test: print each warning and fault also as a CI annotation (FORMAT: github)",
       "--annotations needs a format: github", false,
       [](Options& o, const char* v) {
         return v != nullptr && std::string_view(v) == "github" && (o.Annotations = v, true);
       }},
      {"shard", "K/N",
       "with --test: check only the K-th of N slices of the levels (for a CI matrix)",
       "--shard needs K/N, two whole numbers with K from 1 to N (N at most 1000)", false,
       [](Options& o, const char* v) {
         const std::string_view text = v ? v : "";
         const size_t slash = text.find('/');
         if (slash == std::string_view::npos) return false;
         const std::string k(text.substr(0, slash));
         const std::string n(text.substr(slash + 1));
         const auto slices = WholeNumber(n.c_str(), 1, 1000);
         const auto slice = slices ? WholeNumber(k.c_str(), 1, *slices) : std::nullopt;
         if (!slice) return false;
         o.Shard = std::pair{static_cast<int32_t>(*slice), static_cast<int32_t>(*slices)};
         return true;
       }},
      {"update-expected", nullptr,
       "with --test: write every level's expected.csv afresh from a run of it", "", false,
       [](Options& o, const char*) { return o.UpdateExpected = true; }},
      {"lsp", nullptr,
       "serve editors of plonket.xml and map.txt as a language server on stdin/stdout",
       "--lsp stands alone", false, [](Options& o, const char*) { return SetAction(o, A::Lsp); }},
      {"version", nullptr, "print the version", "--version stands alone", false,
       [](Options& o, const char*) { return SetAction(o, A::Version); }},
      {"help", nullptr, "print this help", "", false,
       [](Options& o, const char*) { return o.What = A::Help, true; }},
  };
  return table;
}

// Where --jobs stands in the table: -j is its short name.
size_t JobsOption() {
  const std::vector<KnownOption>& table = OptionTable();
  for (size_t i = 0; i < table.size(); ++i) {
    if (std::string_view(table[i].Name) == "jobs") return i;
  }
  return 0;
}

ParsedCommandLine Wrong(std::string why) {
  return ParsedCommandLine{Options{}, std::move(why)};
}

// Why a word that is no option the program knows is wrong, with the option it most likely
// meant: --Passes and -passes mean --passes, and --ex is short for two options.
std::string UnknownOption(const std::string& word) {
  const size_t dashes = std::min(word.find_first_not_of('-'), word.size());
  const size_t equals = word.find('=', dashes);
  const std::string name =
      word.substr(dashes, equals == std::string::npos ? equals : equals - dashes);
  std::vector<std::string_view> names;
  std::vector<std::string> abbreviated;  // the options whose names begin with name
  for (const KnownOption& known : OptionTable()) {
    names.push_back(known.Name);
    if (!name.empty() && std::string_view(known.Name).substr(0, name.size()) == name) {
      abbreviated.push_back(std::string("--") + known.Name);
    }
    if (name == known.Name && equals != std::string::npos && known.Value == nullptr) {
      return "--" + name + " takes no value";
    }
  }
  if (dashes == 2 && abbreviated.size() > 1) {
    std::string options;
    for (const std::string& option : abbreviated) options += (options.empty() ? "" : ", ") + option;
    return word + " is short for more than one option: " + options;
  }
  const bool known = std::find(names.begin(), names.end(), name) != names.end();
  const std::optional<std::string> meant = known ? name : DidYouMean(name, names);
  if (meant) return "unknown option " + word + ": did you mean --" + *meant + "?";
  return "unknown option " + word;
}

// Why a word that is no option is wrong: a level directory given bare was meant for --dir.
std::string UnexpectedArgument(const std::string& word) {
  std::error_code error;
  if (std::filesystem::is_directory(word, error)) {
    return "unexpected argument " + word + ": did you mean --dir " + ShellWord(word) + "?";
  }
  return "unexpected argument " + word;
}

// The first two options that would both write to standard output, or nothing.
std::optional<std::string> StandardOutputClash(const Options& o) {
  const std::pair<const char*, bool> writers[] = {
      {"--trace", o.Trace == "-"},
      {"--explain", o.Explain == "-"},
      {"--png", o.Png == std::filesystem::path("-")},
      {"--gif", o.Gif == std::filesystem::path("-")},
  };
  std::vector<std::string> named;
  for (const auto& [option, toStandardOutput] : writers) {
    if (toStandardOutput) named.push_back(option);
  }
  if (named.size() < 2) return std::nullopt;
  return named[0] + " and " + named[1] + " cannot both write to standard output";
}

}  // namespace

std::string Synopsis() {
  return "usage: vantle [--dir DIR] [--passes N [--headless]] [--trace FILE|-] [--png FILE|-]\n"
         "              [--explain FILE|-] [--expect FILE] [--gif FILE|- [--gif-every K]]\n"
         "              [--scale N] [--watch | --edit] [--status] [--ahead N] [--ghosts K]\n"
         "              [--strict] [--panel] [--break EVENT[,EVENT...]]\n"
         "       vantle --new DIR [--edit]\n"
         "       vantle [--dir DIR] --dump | --check [--passes N] [--strict]\n"
         "       vantle [--dir DIR] --until EVENT[,EVENT...] [--passes N]\n"
         "       vantle --test [-j N] [--passes N] [--strict] [--junit FILE]\n"
         "              [--annotations github] [--update-expected] [--shard K/N] [DIR...]\n"
         "       vantle --lsp\n"
         "       vantle --help | --version\n";
}

std::string Help() {
  std::string help =
      "\n"
      "Shows the enemy of DIR/plonket.xml walking the playfield of DIR/map.txt\n"
      "(DIR is the program's directory unless --dir is given).\n";
  for (const KnownOption& known : OptionTable()) {
    std::string left = std::string("  --") + known.Name + (known.Value ? " " : "") +
                       (known.Value ? known.Value : "");
    left.resize(std::max<size_t>(left.size() + 2, 18), ' ');
    help += left + known.Help + "\n";
  }
  return help + "Keys in the window:\n" + KeyHelp("  ") + "\n" +
         "Exit status: 0 when the window was closed or the passes ran out, 1 when something in\n"
         "the files or the run stopped the program, 2 for a bad command line, 3 when the run\n"
         "differs from the --expect trace, 4 when the --until events never come (or not within\n"
         "--passes). --test: 0 when every level passes, 1 when any fails. --lsp: 0 when the\n"
         "editor asked for shutdown before exit, 1 when it did not.\n"
         "The manual: man vantle, or docs/ beside the source (start at README.md).\n";
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  const std::vector<KnownOption>& table = OptionTable();
  std::vector<option> longOptions;
  for (size_t i = 0; i < table.size(); ++i) {
    longOptions.push_back({table[i].Name, table[i].Value ? required_argument : no_argument, nullptr,
                           static_cast<int>(i) + 1});
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});

  std::vector<std::string> words = arguments;
  words.insert(words.begin(), "vantle");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  Options chosen;
  bool runOptionGiven = false;
  std::vector<std::string> positional;
  optind = 0;  // a fresh scan, also on a second call
  opterr = 0;  // the messages are ours
  const int argc = static_cast<int>(words.size());
  for (;;) {
    int index = -1;
    // The word getopt looks at: every word it stops at begins a new option, since -h is the
    // only short one that stands alone (-j takes a value, as --jobs does).
    const int word = std::max(optind, 1);
    int found = getopt_long(argc, argv.data(), "+:hj:", longOptions.data(), &index);
    if (found == -1 && optind < argc) {
      // A word that is no option: a directory of --test, or a mistake said below. After "--"
      // every word is one, and getopt would hand the first of them back again and again.
      if (std::string_view(argv[optind - 1]) == "--") {
        positional.insert(positional.end(), argv.begin() + optind, argv.begin() + argc);
        break;
      }
      positional.push_back(argv[optind++]);
      continue;
    }
    if (found == -1) break;
    if (found == 'j') found = static_cast<int>(JobsOption()) + 1;
    if (found == 'h') {
      chosen.What = Options::Action::Help;
      return ParsedCommandLine{chosen, ""};
    }
    if (found == '?') return Wrong(UnknownOption(argv[word]));
    if (found == ':') {
      const size_t option = optopt == 'j' ? JobsOption() + 1 : static_cast<size_t>(optopt);
      const KnownOption* known =
          option > 0 && option <= table.size() ? &table[option - 1] : nullptr;
      return Wrong(known ? known->Needs : "an option needs a value");
    }
    const KnownOption& known = table[static_cast<size_t>(found - 1)];
    if (chosen.What == Options::Action::Help) continue;
    if (!known.Take(chosen, optarg)) return Wrong(known.Needs);
    if (chosen.What == Options::Action::Help) return ParsedCommandLine{chosen, ""};
    runOptionGiven = runOptionGiven || known.RunsTheGame;
  }
  if (chosen.New) {
    if (chosen.Dir) return Wrong("--new makes the level in its own directory: drop --dir");
    if (chosen.What != Options::Action::Run) {
      return Wrong("--new makes a level and can open it in the window; check it afterwards");
    }
    chosen.Dir = chosen.New;
    chosen.OpenNew = runOptionGiven;
  }
  const bool test = chosen.What == Options::Action::Test;
  if (!test && !positional.empty()) return Wrong(UnexpectedArgument(positional.front()));
  if (test) chosen.TestDirs.assign(positional.begin(), positional.end());
  if (test && chosen.Dir)
    return Wrong("--test takes its directories after the options: drop --dir");
  if (test && runOptionGiven) return Wrong("--test runs each level headless; drop the run options");
  if (!test && chosen.Jobs) return Wrong("--jobs needs --test");
  if (!test && chosen.Junit) return Wrong("--junit needs --test");
  if (!test && chosen.Annotations) return Wrong("--annotations needs --test");
  if (!test && chosen.UpdateExpected) return Wrong("--update-expected needs --test");
  if (!test && chosen.Shard) return Wrong("--shard needs --test");

  if (chosen.Headless && !chosen.Passes && !chosen.Expect) {
    return Wrong("--headless needs --passes or --expect");
  }
  if (const std::optional<std::string> clash = StandardOutputClash(chosen)) return Wrong(*clash);
  if (chosen.Edit && chosen.Headless) return Wrong("--edit needs the window: drop --headless");
  if ((chosen.Watch || chosen.Status) && chosen.Headless) {
    return Wrong(chosen.Watch ? "--watch needs the window: drop --headless"
                              : "--status needs the window: drop --headless");
  }
  if (chosen.GifEvery != 1 && !chosen.Gif) return Wrong("--gif-every needs --gif");
  if (chosen.Ahead && chosen.Headless) return Wrong("--ahead needs the window: drop --headless");
  if (chosen.Ghosts && chosen.Headless) return Wrong("--ghosts needs the window: drop --headless");
  if (chosen.Panel && chosen.Headless) return Wrong("--panel needs the window: drop --headless");
  if (chosen.BreakWords) {
    ParsedBreakEvents parsed = ParseBreakEvents(*chosen.BreakWords, "--break");
    if (!parsed.Error.empty()) return Wrong(parsed.Error);
    chosen.Break = std::move(parsed.Events);
    if (chosen.Headless) return Wrong("--break needs the window: drop --headless (or use --until)");
  }
  if (chosen.What == Options::Action::Until) {
    ParsedBreakEvents parsed = ParseBreakEvents(chosen.UntilWords, "--until");
    if (!parsed.Error.empty()) return Wrong(parsed.Error);
    chosen.Until = std::move(parsed.Events);
    if (runOptionGiven || chosen.Strict) {
      return Wrong(
          "--until runs the level on its own, without a window or files; drop the run "
          "options");
    }
  }
  if (chosen.What == Options::Action::Lsp &&
      (runOptionGiven || chosen.Strict || chosen.Passes || chosen.Dir)) {
    return Wrong("--lsp stands alone: the editor says which files to look at");
  }
  if (chosen.What == Options::Action::Version && (chosen.Strict || chosen.Passes)) {
    return Wrong("--version stands alone");
  }
  if (chosen.What != Options::Action::Run && runOptionGiven) {
    return Wrong("--dump, --check and --version do not run the game; drop the run options");
  }
  return ParsedCommandLine{chosen, ""};
}
