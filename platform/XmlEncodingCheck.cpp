#include "platform/XmlEncodingCheck.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// A byte as a message shows it: 0xE9.
std::string Hex(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

XmlRefusal At(const XmlUnits& units, size_t index, std::string words) {
  const XmlPlace place = PlaceOf(units, index);
  return XmlRefusal{place.Line, place.Column, std::move(words)};
}

bool NamesUtf16(const std::string& name) {
  return name.starts_with("UTF-16") || name.starts_with("UTF16") || name.starts_with("UCS-2") ||
         name.starts_with("UCS2") || name == "ISO-10646-UCS-2";
}

bool NamesUtf32(const std::string& name) {
  return name.starts_with("UTF-32") || name.starts_with("UTF32") || name.starts_with("UCS-4") ||
         name.starts_with("UCS4") || name == "ISO-10646-UCS-4";
}

// How to put it right, for a file whose bytes are not what it is read as.
constexpr const char* kSaveAs =
    "save the file as UTF-8, or name the encoding it is saved in (such as ISO-8859-1) in its "
    "XML declaration";

// The first unit past 127 of a file declared US-ASCII.
std::optional<XmlRefusal> NotAscii(const XmlUnits& units) {
  for (size_t i = 0; i < units.Units.size(); ++i) {
    if (units.Units[i] > 127) {
      return At(units, i,
                "the byte " + Hex(units.Units[i], 2) +
                    " is not US-ASCII, which the file's "
                    "declaration says it is in: " +
                    kSaveAs);
    }
  }
  return std::nullopt;
}

// The length of the UTF-8 sequence at i, or 0 when it is not one: a lead byte, as many
// continuation bytes as it asks for, no longer than needed, no surrogate, nothing past U+10FFFF.
size_t Utf8Length(const std::u32string& u, size_t i) {
  const char32_t lead = u[i];
  if (lead < 0x80) return 1;
  size_t length = 0;
  char32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07;
  } else {
    return 0;
  }
  if (u.size() - i < length) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((u[i + k] & 0xC0) != 0x80) return 0;
    value = value << 6 | (u[i + k] & 0x3F);
  }
  const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
  const bool surrogate = value >= 0xD800 && value < 0xE000;
  return overlong || surrogate || value > 0x10FFFF ? 0 : length;
}

std::optional<XmlRefusal> NotUtf8(const XmlUnits& units) {
  for (size_t i = 0; i < units.Units.size();) {
    const size_t length = Utf8Length(units.Units, i);
    if (length == 0) {
      const std::string read =
          units.Declared.empty()
              ? ", and a file that names no encoding in an XML declaration is read as UTF-8"
              : ", which the file's declaration says it is in";
      return At(units, i,
                "the byte " + Hex(units.Units[i], 2) + " is not UTF-8" + read + ": " + kSaveAs);
    }
    i += length;
  }
  return std::nullopt;
}

// The first surrogate of UTF-16 without its partner.
std::optional<XmlRefusal> LoneSurrogate(const XmlUnits& units) {
  const std::u32string& u = units.Units;
  for (size_t i = 0; i < u.size(); ++i) {
    const bool high = u[i] >= 0xD800 && u[i] < 0xDC00, low = u[i] >= 0xDC00 && u[i] < 0xE000;
    if (high && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] < 0xE000) {
      ++i;
    } else if (high || low) {
      return At(units, i,
                Hex(u[i], 4) + " is the " + (high ? "first" : "second") +
                    " half of a UTF-16 character whose " + (high ? "second" : "first") +
                    " half is missing: the file is damaged, or is not in UTF-16");
    }
  }
  return std::nullopt;
}

struct IconvClose {
  void operator()(void* convert) const { iconv_close(static_cast<iconv_t>(convert)); }
};

// The first bytes after the declaration that the named encoding cannot convert, as the parser
// converts them (it reads the declaration itself as ASCII). Nothing for a name iconv does not
// know: the parser says so itself, with its place.
std::optional<XmlRefusal> NotInDeclared(std::string_view bytes, const XmlUnits& units) {
  const iconv_t opened = iconv_open("UTF-8", units.Declared.c_str());
  if (opened == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  const std::unique_ptr<void, IconvClose> convert(opened);
  const size_t declarationEnd = bytes.find("?>");
  if (declarationEnd == std::string_view::npos) return std::nullopt;
  const size_t begin = declarationEnd + 2;
  char* in = const_cast<char*>(bytes.data()) + begin;
  size_t inLeft = bytes.size() - begin;
  // Characters converted since the last line end, to give the column of the bad bytes.
  int32_t column = static_cast<int32_t>(PlaceOf(units, begin).Column);
  char chunk[4096];
  while (inLeft > 0) {
    char* out = chunk;
    size_t outLeft = sizeof chunk;
    const size_t done = iconv(opened, &in, &inLeft, &out, &outLeft);
    for (const char* c = chunk; c < out; ++c) {
      if (*c == '\n') {
        column = 1;
      } else if ((static_cast<unsigned char>(*c) & 0xC0) != 0x80) {
        ++column;
      }
    }
    if (done == static_cast<size_t>(-1) && errno != E2BIG) {
      const size_t bad = static_cast<size_t>(in - bytes.data());
      XmlRefusal refusal = At(units, bad, "");
      refusal.Column = column;
      refusal.Words = "the byte " + Hex(static_cast<uint8_t>(bytes[bad]), 2) +
                      (errno == EINVAL ? " ends the file in the middle of a character of "
                                       : " begins no character of ") +
                      units.Declared +
                      ", which the file's declaration says it is in: name the encoding it is "
                      "saved in, or save it as UTF-8";
      return refusal;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<XmlRefusal> FindEncodingFault(std::string_view bytes, const XmlUnits& units) {
  if (units.Width == 2) return LoneSurrogate(units);
  if (units.Width != 1) return std::nullopt;
  if (units.Declared == "US-ASCII" || units.Declared == "ASCII") return NotAscii(units);
  if (units.Utf8) return NotUtf8(units);
  if (NamesUtf16(units.Declared) || NamesUtf32(units.Declared)) return std::nullopt;
  return NotInDeclared(bytes, units);
}

std::optional<XmlRefusal> FindEncodingMismatch(const XmlUnits& units) {
  const std::string& name = units.Declared;
  const bool mismatch =
      units.Width == 1   ? NamesUtf16(name) || NamesUtf32(name)
      : units.Width == 2 ? !name.empty() && !NamesUtf16(name) && name != "UTF-8" && name != "UTF8"
                         : false;
  if (!mismatch) return std::nullopt;
  const size_t at = units.Units.find(U"encoding");
  const size_t quote = units.Units.find_first_of(U"\"'", at);
  const std::string shown =
      units.Width == 1 ? "an encoding of one byte a character, such as UTF-8" : "UTF-16";
  return At(units, quote + 1,
            "the declaration says the file is in " + name + ", but its first bytes show " + shown +
                ": name the encoding it is saved in, or none");
}
