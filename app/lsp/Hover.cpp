#include "app/lsp/Hover.h"

#include <string_view>
#include <vector>

#include "app/lsp/SchemaWords.h"
#include "base/Quote.h"
#include "enemy/Geometry.h"
#include "platform/XmlStartTags.h"
#include "playfield/MapFile.h"

namespace {

int32_t Characters(std::string_view utf8) {
  int32_t count = 0;
  for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) == 0x80 ? 0 : 1;
  return count;
}

// A span of the text by its line and columns from 1, as a tag's places give them.
struct Span {
  size_t Begin = 0;
  size_t End = 0;
  bool Holds(size_t offset) const { return offset >= Begin && offset < End; }
};

Span SpanOf(const std::string& text, int32_t line, int32_t column, int32_t endLine,
            int32_t endColumn) {
  return Span{ByteOffset(text, PositionOfColumn(text, line, column)),
              ByteOffset(text, PositionOfColumn(text, endLine, endColumn))};
}

HoverAnswer Answer(const std::string& text, Span span, std::string markdown) {
  return HoverAnswer{std::move(markdown), PositionAt(text, span.Begin), PositionAt(text, span.End)};
}

std::string Times(int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// An if's future in a line: "runs at every cell crossing; first matches at pass 198; matches 2
// times per round of 398 passes".
std::string IfWords(const LevelAnalysis& level, int32_t entry) {
  const LevelRun& run = level.Run();
  const auto found = run.Ifs.find(entry);
  std::string words = "Script entry " + std::to_string(entry) + ": ";
  if (found == run.Ifs.end()) {
    return words + (level.Future ? "never runs: the run stops before the enemy enters a cell"
                                 : "the level does not read, so its future is not known");
  }
  const IfFuture& future = found->second;
  words += "runs at every cell crossing, first at pass " + std::to_string(*future.FirstRun) + "; ";
  words += future.FirstMatch ? "first matches at pass " + std::to_string(*future.FirstMatch)
                             : std::string("never matches");
  if (run.RoundFrom) {
    const int64_t period = level.Future->MotionRound()->Period;
    words += "; matches " + Times(future.Matches, "time", "times") + " in " +
             Times(future.Runs, "run", "runs") + " per round of " +
             Times(period, "pass", "passes") + " (from pass " + std::to_string(*run.RoundFrom) +
             ")";
    if (level.Future->FaultPass()) {
      words += " until the run stops at pass " + std::to_string(*level.Future->FaultPass());
    }
  } else {
    words += "; matches " + Times(future.Matches, "time", "times") + " in " +
             Times(future.Runs, "run", "runs") + " before the run stops at pass " +
             std::to_string(*level.Future->FaultPass());
  }
  return words + ".\n\nPass " + std::to_string(future.FirstMatch.value_or(*future.FirstRun)) +
         " in the decision log: `" + future.FirstWords + "`";
}

}  // namespace

std::optional<HoverAnswer> DefinitionHover(const std::string& text, TextPosition at,
                                           const LevelAnalysis& level) {
  const size_t offset = ByteOffset(text, at);
  const SchemaWords& schema = SchemaWords::OfDefinition();
  for (const XmlStartTag& tag : FindStartTags(text)) {
    const Span whole = SpanOf(text, tag.Line, tag.Column, tag.EndLine, tag.EndColumn + 1);
    if (!whole.Holds(offset)) continue;
    const SchemaElement* element = tag.Depth == 0 ? &schema.Root() : schema.Element(tag.Name);
    const Span name =
        SpanOf(text, tag.Line, tag.Column + 1, tag.Line, tag.Column + 1 + Characters(tag.Name));
    if (name.Holds(offset) || (offset == whole.Begin)) {
      std::string words = "**<" + tag.Name + ">** " +
                          (element ? element->Words : "is no element of the definition.");
      const auto entry = level.IfEntries.find({tag.Line, tag.Column});
      if (tag.Name == "if" && tag.Depth == 2 && entry != level.IfEntries.end()) {
        words += "\n\n" + IfWords(level, entry->second);
      }
      return Answer(text, name, words);
    }
    for (const XmlAttributeText& attribute : tag.Attributes) {
      const Span span = SpanOf(text, attribute.Line, attribute.Column, attribute.EndLine,
                               attribute.EndColumn + 1);
      if (!span.Holds(offset)) continue;
      const SchemaAttribute* known = element ? element->Attribute(attribute.Name) : nullptr;
      if (!known) {
        return Answer(text, span,
                      "**" + attribute.Name + "** is never read from <" + tag.Name + ">.");
      }
      std::string words = "**" + attribute.Name + "** " + known->Words;
      for (const SchemaValue& value : known->Values) {
        if (value.Word == attribute.Value && !value.Words.empty()) {
          words += "\n\n**" + value.Word + "**: " + value.Words;
        }
      }
      return Answer(text, span, words);
    }
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<HoverAnswer> MapHover(const std::string& text, TextPosition at,
                                    const LevelAnalysis& level) {
  const size_t offset = ByteOffset(text, at);
  int32_t index = 0;  // the number's place in the file, as the reader counts: from 1
  for (size_t begin = 0; begin < text.size();) {
    if (IsMapSeparator(static_cast<unsigned char>(text[begin]))) {
      ++begin;
      continue;
    }
    size_t end = begin;
    while (end < text.size() && !IsMapSeparator(static_cast<unsigned char>(text[end]))) ++end;
    ++index;
    if (offset >= begin && offset < end) {
      const Span span{begin, end};
      if (index > kColumns * kRows) {
        return Answer(text, span,
                      "Number " + std::to_string(index) + " lies beyond the map's " +
                          std::to_string(kColumns * kRows) + " cells: the reader refuses it.");
      }
      const int32_t column = (index - 1) % kColumns + 1;
      const int32_t row = (index - 1) / kColumns + 1;
      std::string words = "Column " + std::to_string(column) + ", row " + std::to_string(row) +
                          ", cell index " + std::to_string(index) + ": " +
                          Quote(std::string_view(text).substr(begin, end - begin));
      if (!level.Read) return Answer(text, span, words + ". The level does not read.");
      const int16_t value = level.Read->Map(index);
      words +=
          value == 0 ? ", an empty cell. " : ", a block (value " + std::to_string(value) + "). ";
      if (!level.Future) return Answer(text, span, words);
      const LevelRun& run = level.Run();
      const auto first = run.FirstInCell.find(index);
      words += first == run.FirstInCell.end() ? "The enemy never comes here."
               : first->second == 0
                   ? "The enemy starts here."
                   : "The enemy first comes here at pass " + std::to_string(first->second) + ".";
      return Answer(text, span, words);
    }
    begin = end;
  }
  return std::nullopt;
}
