#include "app/check/LevelVerdict.h"

#include <charconv>
#include <cstdlib>

#include "base/Fault.h"

namespace {

// Each string as its length, a colon and its bytes; each number as a string.
class Writer {
 public:
  void Put(const std::string& text) { out_ += std::to_string(text.size()) + ":" + text; }
  void Put(int64_t number) { Put(std::to_string(number)); }
  std::string Take() { return std::move(out_); }

 private:
  std::string out_;
};

class Reader {
 public:
  explicit Reader(const std::string& in) : in_(in) {}
  bool Get(std::string& text) {
    const size_t colon = in_.find(':', at_);
    if (colon == std::string::npos) return false;
    size_t length = 0;
    const auto [end, error] = std::from_chars(in_.data() + at_, in_.data() + colon, length);
    if (error != std::errc() || end != in_.data() + colon || length > in_.size() - colon - 1) {
      return false;
    }
    text = in_.substr(colon + 1, length);
    at_ = colon + 1 + length;
    return true;
  }
  template <typename Number>
  bool Get(Number& number) {
    std::string text;
    if (!Get(text)) return false;
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    number = static_cast<Number>(value);
    return error == std::errc() && end == text.data() + text.size();
  }
  bool Done() const { return at_ == in_.size(); }

 private:
  const std::string& in_;
  size_t at_ = 0;
};

}  // namespace

std::optional<std::string> LevelVerdict::Failure() const {
  for (const CheckPart& part : Parts) {
    if (!part.Failure.empty()) return part.Name + ": " + part.Failure;
  }
  if (Strict && Warnings > 0) {
    return std::to_string(Warnings) + (Warnings == 1 ? " warning" : " warnings") + " (--strict)";
  }
  return std::nullopt;
}

std::string Serialize(const LevelVerdict& verdict) {
  Writer out;
  out.Put(verdict.Name);
  out.Put(verdict.Summary);
  out.Put(verdict.Warnings);
  out.Put(verdict.Strict ? 1 : 0);
  out.Put(verdict.Changed);
  out.Put(verdict.Skipped);
  out.Put(static_cast<int64_t>(verdict.Parts.size()));
  for (const CheckPart& part : verdict.Parts) {
    out.Put(part.Name);
    out.Put(part.Failure);
    out.Put(static_cast<int64_t>(part.Seconds * 1e6));
    out.Put(part.Hint);
  }
  out.Put(static_cast<int64_t>(verdict.Diagnostics.size()));
  for (const Diagnostic& d : verdict.Diagnostics) {
    out.Put(d.Error ? 1 : 0);
    out.Put(d.File);
    out.Put(d.Line);
    out.Put(d.Column);
    out.Put(d.Message);
    out.Put(d.Text);
    out.Put(d.Hint);
  }
  return out.Take();
}

std::optional<LevelVerdict> Deserialize(const std::string& bytes) {
  Reader in(bytes);
  LevelVerdict v;
  int32_t strict = 0;
  size_t parts = 0;
  if (!in.Get(v.Name) || !in.Get(v.Summary) || !in.Get(v.Warnings) || !in.Get(strict) ||
      !in.Get(v.Changed) || !in.Get(v.Skipped) || !in.Get(parts)) {
    return std::nullopt;
  }
  v.Strict = strict != 0;
  for (size_t i = 0; i < parts; ++i) {
    CheckPart part;
    int64_t micros = 0;
    if (!in.Get(part.Name) || !in.Get(part.Failure) || !in.Get(micros) || !in.Get(part.Hint)) {
      return std::nullopt;
    }
    part.Seconds = static_cast<double>(micros) / 1e6;
    v.Parts.push_back(std::move(part));
  }
  size_t diagnostics = 0;
  if (!in.Get(diagnostics)) return std::nullopt;
  for (size_t i = 0; i < diagnostics; ++i) {
    Diagnostic d;
    int32_t error = 0;
    if (!in.Get(error) || !in.Get(d.File) || !in.Get(d.Line) || !in.Get(d.Column) ||
        !in.Get(d.Message) || !in.Get(d.Text) || !in.Get(d.Hint)) {
      return std::nullopt;
    }
    d.Error = error != 0;
    v.Diagnostics.push_back(std::move(d));
  }
  if (!in.Done()) return std::nullopt;
  return v;
}

Diagnostic DiagnosticOfFault(const std::exception& fault) {
  Diagnostic d{true, "", 0, 0, fault.what(), std::string("vantle: ") + fault.what(), ""};
  const Fault* found = dynamic_cast<const Fault*>(&fault);
  if (const FaultPlace* place = found ? found->Place() : nullptr) {
    d.File = place->File;
    d.Line = place->Line;
    d.Column = place->Column;
    d.Message = found->Sentence();
  }
  return d;
}
