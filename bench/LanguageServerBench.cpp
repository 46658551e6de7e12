// The language server's diagnostics after one keystroke in a definition of 100 script
// entries, forecast included, beside the yardstick of --check's own work on the same files
// (reading the level from disk, its warnings, its exact future and the verdict line).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/forecast/ExactForecast.h"
#include "app/lsp/LanguageServer.h"
#include "base/TextFile.h"
#include "playfield/Level.h"

namespace {

// The room's map and an enemy that paces on its upper floor, turned by its first if; 48 ifs
// more that never change it. Entries: the first if, its command, its EndIf and the reader's
// (4), and 48 ifs with the reader's EndIf each (96): 100.
std::filesystem::path HundredEntries() {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / "vantle-bench-lsp-level";
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(std::filesystem::path(VANTLE_SOURCE_DIR) / "levels/room/map.txt",
                             dir / "map.txt", std::filesystem::copy_options::overwrite_existing);
  std::string text =
      "<plonket>\n  <properties Gravity=\"True\" XValue=\"3\" YValue=\"5\" Direction=\"Left\"/>\n"
      "  <animation frames=\"3\" delay=\"8\"/>\n  <nextBlock>\n"
      "    <if Item=\"nextBlock\" Operand=\"NotEqual\" Value=\"0\">\n"
      "      <setDirection XValue=\"Reverse\" YValue=\"0\"/>\n      <EndIf/>\n    </if>\n";
  for (int i = 0; i < 48; ++i) {
    text += "    <if Item=\"nextBlock\" Operand=\"NotEqual\" Value=\"" + std::to_string(i + 2) +
            "\"></if>\n";
  }
  text += "  </nextBlock>\n</plonket>\n";
  std::ofstream(dir / "plonket.xml", std::ios::binary) << text;
  return dir;
}

IncomingMessage Body(const nlohmann::json& message) {
  return IncomingMessage{IncomingMessage::Kind::Body, message.dump()};
}

int64_t EntriesOf(const std::filesystem::path& dir) {
  return static_cast<int64_t>(ReadLevel(dir).Enemy.Script.size()) - 1;
}

// One keystroke (the delay's last digit typed anew, 8 and 9 by turns), then the server's
// check and publication of the whole level, as after every change that comes alone.
void DiagnosticsAfterAKeystroke(benchmark::State& state) {
  const std::filesystem::path dir = HundredEntries();
  const std::string uri = "file://" + (dir / "plonket.xml").string();
  std::string last;  // the last message published
  LanguageServer server([&last](const std::string& body) { last = body; });
  const nlohmann::json initialize = {{"jsonrpc", "2.0"},
                                     {"id", 1},
                                     {"method", "initialize"},
                                     {"params", nlohmann::json::object()}};
  nlohmann::json open = {{"jsonrpc", "2.0"}, {"method", "textDocument/didOpen"}};
  open["params"]["textDocument"] = {
      {"uri", uri}, {"version", 1}, {"text", ReadWholeFile(dir / "plonket.xml")}};
  server.Handle({Body(initialize), Body(open)});
  server.Idle();
  // The line of <animation frames="3" delay="8"/>, and the 8's place on it.
  const nlohmann::json range = {{"start", {{"line", 2}, {"character", 31}}},
                                {"end", {{"line", 2}, {"character", 32}}}};
  int64_t version = 1;
  for (auto _ : state) {
    ++version;
    nlohmann::json change = {{"jsonrpc", "2.0"}, {"method", "textDocument/didChange"}};
    change["params"]["textDocument"] = {{"uri", uri}, {"version", version}};
    change["params"]["contentChanges"] =
        nlohmann::json::array({{{"range", range}, {"text", version % 2 ? "8" : "9"}}});
    server.Handle({Body(change)});
    server.Idle();
  }
  // The keystrokes keep the level whole: its diagnostics carry the forecast's verdict.
  if (last.find("never stops") == std::string::npos) state.SkipWithError(last.c_str());
  state.SetLabel(std::to_string(EntriesOf(dir)) + " entries");
}
BENCHMARK(DiagnosticsAfterAKeystroke)->Unit(benchmark::kMicrosecond);

// Yardstick: --check's work on the same files: the level read from disk with its warnings,
// its whole future, and the verdict line.
void CheckOfTheSameFiles(benchmark::State& state) {
  const std::filesystem::path dir = HundredEntries();
  size_t said = 0;
  for (auto _ : state) {
    const Level level = ReadLevel(dir);
    for (const Warning& warning : level.Warnings) said += FormatWarning(warning).size();
    said += ExactForecastLine(ExactForecastLevel(level)).size();
  }
  benchmark::DoNotOptimize(said);
  state.SetLabel(std::to_string(EntriesOf(dir)) + " entries");
}
BENCHMARK(CheckOfTheSameFiles)->Unit(benchmark::kMicrosecond);

}  // namespace
