// Reading a level whose plonket.xml or map.txt has one of the shapes that make a reader slow:
// each shape at a size and at four times that size, in the same run. The reading is linear
// when the time per byte (the bytes_per_second column) stays the same at both sizes. The first
// shape, a long script of usual entries, is the yardstick of a definition read through.
// Shapes past the reader's limits are refused before the XML parser sees them; their figures
// show that the refusal is quick.
#include <benchmark/benchmark.h>

#include <string>

#include "base/Fault.h"
#include "enemy/clsEnemy.h"
#include "playfield/Level.h"

namespace {

constexpr size_t kBaseBytes = size_t{256} << 10;

const char* const kRoomMap =
    "1,1,1,1,1,1,1,1,1,1\n1,0,0,0,0,0,0,0,0,1\n1,0,0,0,0,0,0,0,0,1\n1,0,0,0,0,0,0,0,0,1\n"
    "1,0,0,0,0,0,0,0,0,1\n1,1,1,1,0,0,0,0,0,1\n1,0,0,0,0,0,0,0,0,1\n1,0,0,0,0,0,0,0,0,1\n"
    "1,0,0,0,0,0,0,0,0,1\n1,1,1,1,1,1,1,1,1,1\n";

const char* const kHead =
    "<plonket>\n  <properties Gravity=\"True\" XValue=\"3\" YValue=\"5\" Direction=\"Left\"/>\n"
    "  <animation frames=\"3\" delay=\"8\"/>\n";

// text repeated until the result is at least bytes long, between before and after.
std::string Filled(const std::string& before, const std::string& text, size_t bytes,
                   const std::string& after) {
  std::string out = before;
  while (out.size() + after.size() < bytes) out += text;
  return out + after;
}

// count pieces between before and after; a piece is text, or with text empty, name and the
// piece's number and value ("a0=\"1\"").
std::string Repeated(const std::string& text, int count, const std::string& name,
                     const std::string& value, const std::string& before,
                     const std::string& after) {
  std::string out = before;
  for (int i = 0; i < count; ++i) out += text.empty() ? name + std::to_string(i) + value : text;
  return out + after;
}

std::string Numbered(const std::string& before, size_t bytes, const std::string& after,
                     std::string (*piece)(size_t)) {
  std::string out = before;
  for (size_t i = 0; out.size() + after.size() < bytes; ++i) out += piece(i);
  return out + after;
}

// The definition of the given shape, about bytes long.
std::string Definition(int64_t shape, size_t bytes) {
  const std::string head = kHead, end = "</plonket>\n";
  const std::string entry =
      "    <if Item=\"nextBlock\" Operand=\"NotEqual\" Value=\"0\">\n"
      "      <setDirection XValue=\"Reverse\" YValue=\"0\"/>\n    </if>\n";
  switch (shape) {
    case 0:  // a long script of usual entries
      return Filled(head + "  <nextBlock>\n", entry, bytes, "  </nextBlock>\n" + end);
    case 1:  // one tag of ever more attributes: refused at the 65th
      return Numbered("<plonket", bytes, "/>",
                      [](size_t i) { return " a" + std::to_string(i) + "=\"1\""; });
    case 2:  // tags of 64 attributes each
      return Filled(head, Repeated("", 64, " a", "=\"1\"", "<x", "/>\n"), bytes, end);
    case 3:  // elements nested 200 deep, again and again
      return Filled(head,
                    Repeated("<a>", 200, "", "", "", "") + Repeated("</a>", 200, "", "", "", ""),
                    bytes, end);
    case 4:  // element names of 40,000 letters
      return Filled(head, "<" + std::string(40000, 'n') + "/>\n", bytes, end);
    case 5:  // many elements of a thousand different names
      return Numbered(head, bytes, end,
                      [](size_t i) { return "<x" + std::to_string(i % 1000) + "/>"; });
    case 6:  // a long text and then the most references to an entity a file may make
      return Filled("<!DOCTYPE plonket [<!ENTITY e \"y\">]>" + head + "<t>", "x", bytes - 1000,
                    Repeated("&e;", 256, "", "", "", "") + "</t>" + end);
    case 7:  // the longest DOCTYPE of entity declarations, and many elements
      return Filled(
          Numbered("<!DOCTYPE plonket [", 60000, "]>",
                   [](size_t i) { return "<!ENTITY e" + std::to_string(i) + " \"x\">"; }) +
              head,
          "<b/>", bytes, end);
    case 8:  // one long attribute value
      return head + "<t v=\"" + std::string(bytes, 'v') + "\"/>" + end;
    case 9:  // many elements of a misspelt name, each warned of
      return Filled(head, "<nextBlok/>\n", bytes, end);
    case 10:  // many comments
      return Filled(head, "<!-- a note -->\n", bytes, end);
    default:  // many different names: refused at the 1,025th
      return Numbered(head, bytes, end, [](size_t i) { return "<x" + std::to_string(i) + "/>"; });
  }
}

const char* const kDefinitionShapes[] = {"usual entries",
                                         "one tag of many attributes",
                                         "tags of 64 attributes",
                                         "nesting",
                                         "long names",
                                         "many elements",
                                         "entity references",
                                         "long DOCTYPE",
                                         "long value",
                                         "warned elements",
                                         "comments",
                                         "many names"};

void ReadDefinitionShape(benchmark::State& state) {
  const size_t bytes = kBaseBytes * static_cast<size_t>(state.range(1));
  const LevelFiles files{"map.txt", kRoomMap, "plonket.xml", Definition(state.range(0), bytes)};
  for (auto _ : state) {
    try {
      Level level = ReadLevel(files);
      benchmark::DoNotOptimize(level);
    } catch (const Fault& fault) {
      benchmark::DoNotOptimize(fault);
    }
  }
  state.SetLabel(kDefinitionShapes[state.range(0)]);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(files.EnemyText.size()));
}
BENCHMARK(ReadDefinitionShape)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {1, 4}})
    ->Unit(benchmark::kMillisecond);

// The map of the given shape, about bytes long: the room's numbers after blank lines, a long
// number (refused), a line of many separators, and the room with a long run of blanks after it.
std::string Map(int64_t shape, size_t bytes) {
  switch (shape) {
    case 0:
      return std::string(bytes, '\n') + kRoomMap;
    case 1:
      return "1" + std::string(bytes, '0') + "\n";
    case 2:
      return "1" + Filled("", " \t,\t ", bytes, "0\n");
    default:
      return kRoomMap + std::string(bytes, ' ');
  }
}

const char* const kMapShapes[] = {"blank lines first", "a long number", "separators",
                                  "blanks after"};

void ReadMapShape(benchmark::State& state) {
  const size_t bytes = kBaseBytes * static_cast<size_t>(state.range(1));
  const LevelFiles files{"map.txt", Map(state.range(0), bytes), "plonket.xml", Definition(0, 1000)};
  for (auto _ : state) {
    try {
      Level level = ReadLevel(files);
      benchmark::DoNotOptimize(level);
    } catch (const Fault& fault) {
      benchmark::DoNotOptimize(fault);
    }
  }
  state.SetLabel(kMapShapes[state.range(0)]);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(files.MapText.size()));
}
BENCHMARK(ReadMapShape)->ArgsProduct({{0, 1, 2, 3}, {1, 4}})->Unit(benchmark::kMillisecond);

}  // namespace
