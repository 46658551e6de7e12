#include "playfield/MapFile.h"

#include <charconv>
#include <istream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "base/DidYouMean.h"
#include "base/Fault.h"
#include "base/Quote.h"
#include "base/TextFile.h"

namespace {

// Reads the numbers of a map file one by one, keeping the line and column of each for the
// messages. A number is followed by blanks and at most one comma; line ends separate too.
class MapReader {
 public:
  MapReader(std::istream& in, std::string label) : in_(in), label_(std::move(label)) {}

  // True when nothing but separators and blank lines is left. A second comma between two
  // numbers leaves an empty field, which is a fault once another number follows.
  bool AtEnd() {
    const std::optional<std::pair<int, int>> emptyField = SkipSeparators();
    if (in_.peek() == std::char_traits<char>::eof()) return true;
    if (emptyField)
      throw FaultAt(emptyField->first, emptyField->second, "a comma where a number should be");
    return false;
  }

  // Where the next number begins, once AtEnd has found it.
  MapPlace Here() const { return MapPlace{line_, column_}; }

  // Reads the next number, which AtEnd has found.
  int16_t ReadNumber() {
    const int line = line_, column = column_;
    std::string text;
    while (!IsMapSeparator(in_.peek()) && in_.peek() != std::char_traits<char>::eof()) {
      text += Get();
    }
    commaMayFollow_ = true;
    return Parse(text, line, column);
  }

  [[noreturn]] void FaultHere(const std::string& what) const {
    throw FaultAt(line_, column_, what);
  }

 private:
  // Passes over blanks, line ends and commas; returns where the first surplus comma stood.
  std::optional<std::pair<int, int>> SkipSeparators() {
    std::optional<std::pair<int, int>> surplusComma;
    for (int c = in_.peek(); IsMapSeparator(c); c = in_.peek()) {
      if (c == kMapComma && !commaMayFollow_ && !surplusComma) {
        surplusComma = std::pair{line_, column_};
      }
      if (c == kMapComma) commaMayFollow_ = false;
      Get();
    }
    return surplusComma;
  }

  char Get() {
    const char c = static_cast<char>(in_.get());
    if (EndsMapLine(c, in_.peek())) {
      ++line_;
      column_ = 1;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++column_;  // UTF-8 continuation bytes belong to the character before them
    }
    return c;
  }

  int16_t Parse(const std::string& text, int line, int column) const {
    const bool plus = text.size() > 1 && text[0] == '+' && text[1] >= '0' && text[1] <= '9';
    const char* first = text.data() + (plus ? 1 : 0);
    const char* last = text.data() + text.size();
    long long value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (end != last || (error != std::errc() && error != std::errc::result_out_of_range)) {
      throw FaultAt(line, column, Quote(text) + " is not a whole number" + Meant(text));
    }
    if (error == std::errc::result_out_of_range || value < INT16_MIN || value > INT16_MAX) {
      throw FaultAt(line, column, Quote(text) + " is outside -32768..32767");
    }
    return static_cast<int16_t>(value);
  }

  // "; did you mean 10?" for a whole number written with a letter that looks like a digit.
  static std::string Meant(const std::string& text) {
    const std::optional<std::string> meant = DigitsMeant(text);
    if (!meant || meant->find('.') != std::string::npos) return "";
    return "; did you mean " + *meant + "?";
  }

  Fault FaultAt(int line, int column, const std::string& what) const {
    return Fault(FaultPlace{label_, line, column}, what);
  }

  std::istream& in_;
  std::string label_;
  int line_ = 1;
  int column_ = 1;
  bool commaMayFollow_ = false;
};

}  // namespace

void ReadMapFile(const std::filesystem::path& path, TileMap& map) {
  ReadMapText(ReadWholeFile(path), FileLabel(path), map);
}

void ReadMapText(std::string_view text, const std::string& label, TileMap& map, MapPlaces* places) {
  std::istringstream file{std::string(text)};
  MapReader reader(file, label);
  int32_t k = 0;
  while (!reader.AtEnd()) {
    k = k + 1;
    if (k > TileMap::kLast) reader.FaultHere("more than 100 numbers: a 101st begins here");
    if (places) (*places)[static_cast<size_t>(k)] = reader.Here();
    map.Set(k, reader.ReadNumber());
  }
}
