#include "app/run/BreakEvents.h"

#include <charconv>
#include <string_view>
#include <utility>

#include "base/DidYouMean.h"
#include "enemy/clsEnemy.h"

namespace {

struct EventName {
  const char* Name;
  BreakEvent::Kind What;
  const char* Without;  // what the run does not do: "without turning"
};

constexpr EventName kNames[] = {
    {"turn", BreakEvent::Kind::Turn, "turning"},
    {"fall", BreakEvent::Kind::Fall, "falling"},
    {"land", BreakEvent::Kind::Land, "landing"},
    {"if", BreakEvent::Kind::If, "an if matching"},
    {"enter", BreakEvent::Kind::Enter, "entering"},
    {"out-of-sight", BreakEvent::Kind::OutOfSight, "going out of sight"},
    {"fault", BreakEvent::Kind::Fault, "a fault"},
};

std::optional<int32_t> Whole(std::string_view text) {
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return {};
  return value;
}

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> words;
  size_t from = 0;
  for (;;) {
    const size_t comma = text.find(',', from);
    words.push_back(text.substr(from, comma == std::string::npos ? comma : comma - from));
    if (comma == std::string::npos) return words;
    from = comma + 1;
  }
}

}  // namespace

std::string BreakEventNames() {
  return "turn, fall, land, if, enter:C,R, out-of-sight, fault";
}

ParsedBreakEvents ParseBreakEvents(const std::string& text, const std::string& option) {
  ParsedBreakEvents parsed;
  const std::string events = "; the events are " + BreakEventNames();
  const std::vector<std::string> words = Split(text);
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word.rfind("enter:", 0) == 0) {
      const std::optional<int32_t> column = Whole(std::string_view(word).substr(6));
      const std::optional<int32_t> row =
          i + 1 < words.size() ? Whole(words[i + 1]) : std::optional<int32_t>();
      if (!column || !row) {
        parsed.Error = option + " " + text + ": enter needs a column and a row, as enter:3,5";
        return parsed;
      }
      parsed.Events.push_back(BreakEvent{BreakEvent::Kind::Enter, Coord{*column, *row}});
      ++i;
      continue;
    }
    bool known = false;
    for (const EventName& name : kNames) {
      if (word == name.Name && name.What != BreakEvent::Kind::Enter) {
        parsed.Events.push_back(BreakEvent{name.What, Coord{}});
        known = true;
      }
    }
    if (known) continue;
    std::vector<std::string_view> names;
    for (const EventName& name : kNames) names.push_back(name.Name);
    // "enter" is a name, but not an event without its cell.
    const std::optional<std::string> meant =
        word == "enter" ? std::optional<std::string>(word) : DidYouMean(word, names);
    const std::string said = word.empty() ? "an empty word" : "\"" + word + "\"";
    parsed.Error =
        option + ": " + said + " is no event" +
        (meant ? " (did you mean " + *meant + (*meant == "enter" ? ":C,R" : "") + "?)" : "") +
        events;
    return parsed;
  }
  return parsed;
}

std::string WithoutWords(const std::vector<BreakEvent>& events) {
  std::vector<std::string> words;
  for (const BreakEvent& event : events) {
    for (const EventName& name : kNames) {
      if (name.What != event.What) continue;
      std::string word = name.Without;
      if (event.What == BreakEvent::Kind::Enter) {
        word += " column " + std::to_string(event.Cell.X) + ", row " + std::to_string(event.Cell.Y);
      }
      bool again = false;
      for (const std::string& said : words) again = again || said == word;
      if (!again) words.push_back(word);
    }
  }
  std::string text;
  for (size_t i = 0; i < words.size(); ++i) {
    text += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
  }
  return text;
}

EventSpotter::EventSpotter(std::vector<BreakEvent> events, int32_t walkingX)
    : events_(std::move(events)), walkingX_(walkingX) {}

bool EventSpotter::Wants(BreakEvent::Kind kind) const {
  for (const BreakEvent& event : events_) {
    if (event.What == kind) return true;
  }
  return false;
}

void EventSpotter::Fell(const clsEnemy& enemy, const FallingCheck& fall) {
  if (fall.Decision != FallingCheck::Outcome::Unchanged) {
    pending_ =
        BreakEvent{fall.Decision == FallingCheck::Outcome::StartsToFall ? BreakEvent::Kind::Fall
                                                                        : BreakEvent::Kind::Land,
                   Coord{}};
  }
  Narrator::Fell(enemy, fall);
  pending_.reset();
}

void EventSpotter::EntersCell(const clsEnemy& enemy, const Coord& cell) {
  walkingX_ = enemy.Direction.X;  // the script runs next: its commands may turn the enemy
  pending_ = BreakEvent{BreakEvent::Kind::Enter, cell};
  Narrator::EntersCell(enemy, cell);
  pending_.reset();
}

void EventSpotter::IfDecided(const clsEnemy& enemy, const ScriptCheck& check) {
  if (check.Condition) pending_ = BreakEvent{BreakEvent::Kind::If, Coord{}};
  Narrator::IfDecided(enemy, check);
  pending_.reset();
}

void EventSpotter::Commanded(const clsEnemy& enemy, int32_t entry, const ScriptEntry& command) {
  if (enemy.Direction.X != walkingX_) pending_ = BreakEvent{BreakEvent::Kind::Turn, Coord{}};
  walkingX_ = enemy.Direction.X;
  Narrator::Commanded(enemy, entry, command);
  pending_.reset();
}

void EventSpotter::Seen(bool outOfSight, const std::string& sentence) {
  if (outOfSight && !outOfSight_)
    Heard(BreakEvent{BreakEvent::Kind::OutOfSight, Coord{}}, sentence);
  outOfSight_ = outOfSight;
}

void EventSpotter::Faulted(const std::string& sentence) {
  Heard(BreakEvent{BreakEvent::Kind::Fault, Coord{}}, sentence);
}

std::optional<std::string> EventSpotter::Take() {
  return std::exchange(hit_, std::nullopt);
}

void EventSpotter::Said(Event, const std::string& sentence) {
  Heard(pending_, sentence);
}

void EventSpotter::Heard(const std::optional<BreakEvent>& event, const std::string& sentence) {
  if (!event || hit_) return;
  for (const BreakEvent& wanted : events_) {
    if (wanted.What != event->What) continue;
    if (wanted.What == BreakEvent::Kind::Enter && !(wanted.Cell == event->Cell)) continue;
    hit_ = sentence;
    return;
  }
}
