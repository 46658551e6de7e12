#include "app/check/LevelReports.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace {

std::string Count(int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The workflow commands' escapes: of every value, and of a property's value also its
// separators.
std::string GithubEscape(const std::string& text, bool property) {
  std::string out;
  for (char c : text) {
    if (c == '%') {
      out += "%25";
    } else if (c == '\r') {
      out += "%0D";
    } else if (c == '\n') {
      out += "%0A";
    } else if (property && c == ':') {
      out += "%3A";
    } else if (property && c == ',') {
      out += "%2C";
    } else {
      out += c;
    }
  }
  return out;
}

// The length of the UTF-8 sequence at text[at], or 0 when it is none XML may hold.
size_t Utf8Length(const std::string& text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r' ? 1 : 0;
  const size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || lead >= 0xF5 || at + length > text.size()) return 0;
  uint32_t code = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ||
      code == 0xFFFE || code == 0xFFFF) {
    return 0;
  }
  return length;
}

bool IsControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

// A control character as a C escape: \n, \r, \t or \xNN.
std::string Escaped(char c) {
  if (c == '\n') return "\\n";
  if (c == '\r') return "\\r";
  if (c == '\t') return "\\t";
  char escaped[5];
  std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
  return escaped;
}

// Text on one line: its control characters (a line break in a directory's name) as escapes.
std::string OneLine(const std::string& text) {
  std::string out;
  for (char c : text) out += IsControl(c) ? Escaped(c) : std::string(1, c);
  return out;
}

// A level's name in its line: as it is, or, when it holds a control character, in double
// quotes with that character, a quote and a backslash as escapes, so that the line stays one.
std::string LineName(const std::string& name) {
  bool plain = true;
  for (char c : name) plain = plain && !IsControl(c);
  if (plain) return name;
  std::string quoted = "\"";
  for (char c : name) {
    if (IsControl(c)) {
      quoted += Escaped(c);
    } else {
      if (c == '"' || c == '\\') quoted += '\\';
      quoted += c;
    }
  }
  return quoted + "\"";
}

// A reader of the report turns a line break or a tab in an attribute's value into a space
// unless it is written as a reference.
std::string Attribute(const char* name, const std::string& value) {
  std::string text;
  for (char c : XmlText(value)) {
    text += c == '\n' ? "&#10;" : c == '\t' ? "&#9;" : std::string(1, c);
  }
  return std::string(" ") + name + "=\"" + text + "\"";
}

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", seconds);
  return text;
}

std::string Testcase(const std::string& level, const std::string& name, double seconds,
                     const std::string& failure, const std::string& out,
                     const std::string& hint = "") {
  std::string xml = "    <testcase" + Attribute("classname", level) + Attribute("name", name) +
                    Attribute("time", Seconds(seconds));
  if (failure.empty() && out.empty()) return xml + "/>\n";
  xml += ">\n";
  if (!failure.empty()) {
    xml += "      <failure" + Attribute("message", failure) + Attribute("type", "vantle") + ">" +
           XmlText(name + ": " + failure + (hint.empty() ? "" : "\n" + hint)) + "</failure>\n";
  }
  if (!out.empty()) xml += "      <system-out>" + XmlText(out) + "</system-out>\n";
  return xml + "    </testcase>\n";
}

bool StrictWarnings(const LevelVerdict& verdict) {
  return verdict.Strict && verdict.Warnings > 0;
}

}  // namespace

std::string VerdictLine(const LevelVerdict& verdict) {
  const std::string name = LineName(verdict.Name);
  if (!verdict.Skipped.empty()) return "SKIP " + name + ": " + OneLine(verdict.Skipped);
  if (const std::optional<std::string> failure = verdict.Failure()) {
    return "FAIL " + name + ": " + OneLine(*failure);
  }
  if (verdict.Warnings > 0) {
    return "WARN " + name + ": " + Count(verdict.Warnings, "warning", "warnings");
  }
  return "PASS " + name + " (" + OneLine(verdict.Summary) + ")";
}

std::string ChangedLine(const LevelVerdict& verdict) {
  return "wrote " + OneLine(verdict.Changed);
}

std::string TallyLine(int64_t passed, int64_t failed, int64_t warned, int64_t skipped) {
  return std::to_string(passed) + " passed, " + std::to_string(failed) + " failed" +
         (warned > 0 ? ", " + std::to_string(warned) + " warned" : "") +
         (skipped > 0 ? ", " + std::to_string(skipped) + " skipped" : "");
}

std::string GithubAnnotation(const Diagnostic& d, const std::string& level) {
  std::string properties;
  if (!d.File.empty() && d.File != level) {
    properties = " file=" + GithubEscape(d.File, true);
    if (d.Line > 0) properties += ",line=" + std::to_string(d.Line);
    if (d.Line > 0 && d.Column > 0) properties += ",col=" + std::to_string(d.Column);
  }
  // A message that names no file names its level.
  std::string message = properties.empty() ? level + ": " + d.Message : d.Message;
  if (!d.Hint.empty()) message += "\n" + d.Hint;
  return std::string("::") + (d.Error ? "error" : "warning") + properties +
         "::" + GithubEscape(message, false);
}

std::string JunitTestcases(const LevelVerdict& verdict) {
  if (!verdict.Skipped.empty()) {
    return "    <testcase" + Attribute("classname", verdict.Name) + Attribute("name", "level") +
           Attribute("time", Seconds(0)) + ">\n      <skipped" +
           Attribute("message", verdict.Skipped) + "/>\n    </testcase>\n";
  }
  std::string warnings;
  for (const Diagnostic& d : verdict.Diagnostics) {
    if (!d.Error) warnings += d.Text + "\n";
  }
  std::string xml;
  for (const CheckPart& part : verdict.Parts) {
    xml += Testcase(verdict.Name, part.Name, part.Seconds, part.Failure,
                    part.Name == "reading" ? warnings : "", part.Hint);
  }
  if (StrictWarnings(verdict)) {
    xml +=
        Testcase(verdict.Name, "warnings", 0, Count(verdict.Warnings, "warning", "warnings"), "");
  }
  return xml;
}

int64_t JunitTests(const LevelVerdict& verdict) {
  if (!verdict.Skipped.empty()) return 1;
  return static_cast<int64_t>(verdict.Parts.size()) + (StrictWarnings(verdict) ? 1 : 0);
}

int64_t JunitFailures(const LevelVerdict& verdict) {
  int64_t failures = StrictWarnings(verdict) ? 1 : 0;
  for (const CheckPart& part : verdict.Parts) failures += part.Failure.empty() ? 0 : 1;
  return failures;
}

std::string JunitReport(const std::string& testcases, const JunitSuite& suite) {
  char stamp[32] = "1970-01-01T00:00:00";
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  if (gmtime_r(&now, &utc)) std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
  char name[256] = {};
  const std::string host =
      gethostname(name, sizeof name - 1) == 0 && name[0] != '\0' ? name : "localhost";
  const std::string counts = Attribute("tests", std::to_string(suite.Tests)) +
                             Attribute("failures", std::to_string(suite.Failures)) +
                             Attribute("errors", "0");
  // Each slice's suite has a name and an id of its own, and says which slice it is.
  std::string suiteName = "vantle --test";
  std::string id = "0";
  std::string properties;
  if (suite.Shard) {
    const std::string shard =
        std::to_string(suite.Shard->first) + "/" + std::to_string(suite.Shard->second);
    suiteName += " --shard " + shard;
    id = std::to_string(suite.Shard->first - 1);
    properties = "    <properties>\n      <property" + Attribute("name", "shard") +
                 Attribute("value", shard) + "/>\n    </properties>\n";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites" + Attribute("name", "vantle") +
         counts + Attribute("time", Seconds(suite.Seconds)) + ">\n  <testsuite" +
         Attribute("name", suiteName) + counts +
         Attribute("skipped", std::to_string(suite.Skipped)) +
         Attribute("time", Seconds(suite.Seconds)) + Attribute("timestamp", stamp) +
         Attribute("hostname", host) + Attribute("id", id) + Attribute("package", "vantle") +
         ">\n" + properties + testcases + "  </testsuite>\n</testsuites>\n";
}

std::string XmlText(const std::string& text) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    const size_t length = Utf8Length(text, at);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      ++at;
      continue;
    }
    const char c = text[at];
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '"') {
      out += "&quot;";
    } else if (c == '\r') {
      out += "&#13;";
    } else {
      out.append(text, at, length);
    }
    at += length;
  }
  return out;
}
