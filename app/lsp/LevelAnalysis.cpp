#include "app/lsp/LevelAnalysis.h"

#include <algorithm>

#include "app/check/LevelVerdict.h"
#include "app/forecast/Duration.h"
#include "app/forecast/FutureWarnings.h"
#include "app/lsp/QuickFixes.h"
#include "app/run/Narrator.h"
#include "app/run/Pace.h"
#include "base/Fault.h"
#include "enemy/TileMap.h"
#include "platform/XmlStartTags.h"
#include "playfield/EnemyPass.h"
#include "playfield/MapFile.h"

namespace {

using Severity = LevelNote::Severity;

bool IsMapSeparatorByte(char c) {
  return IsMapSeparator(static_cast<unsigned char>(c));
}

// The note's range: from its place to the end of the word there (an element's '<' and name, an
// attribute with its value, a number of the map), or the first line when the message names no
// line.
LevelNote NoteAt(const std::string& text, int32_t line, int32_t column, Severity level,
                 const std::string& message) {
  LevelNote note{level, {}, {}, message, std::nullopt};
  if (line < 1) {
    note.End = PositionAt(text, std::min(text.find('\n'), text.size()));
    return note;
  }
  note.Start = PositionOfColumn(text, line, std::max(column, 1));
  const size_t begin = ByteOffset(text, note.Start);
  size_t end = begin;
  if (column < 1) {
    end = std::min(text.find('\n', begin), text.size());
  } else if (end < text.size() && text[end] == '<') {
    ++end;
    while (end < text.size() && !IsMapSeparatorByte(text[end]) && text[end] != '>' &&
           text[end] != '/') {
      ++end;
    }
  } else {
    // A number of the map, or an attribute up to its value's closing quote.
    while (end < text.size() && !IsMapSeparatorByte(text[end]) && text[end] != '<') {
      if (text[end] == '"' || text[end] == '\'') {
        const size_t close = text.find(text[end], end + 1);
        end = close == std::string::npos ? text.size() : close + 1;
        break;
      }
      ++end;
    }
    if (end == begin && end < text.size()) ++end;
  }
  note.End = PositionAt(text, end);
  note.Fix = FixOf(message, text, line, column);
  return note;
}

// The root element's start tag, where the verdict stands.
LevelNote AtRoot(const std::string& text, Severity level, const std::string& message) {
  for (const XmlStartTag& tag : FindStartTags(text)) {
    if (tag.Depth == 0) {
      LevelNote note = NoteAt(text, tag.Line, tag.Column, level, message);
      note.Fix.reset();
      return note;
    }
  }
  return NoteAt(text, 0, 0, level, message);
}

// The forecast in the verdict's words, with how long the stop is away at the normal pace.
std::string VerdictWords(const ExactForecast& future) {
  std::string line = ExactForecastLine(future);
  const std::string prefix = "forecast: ";
  if (line.rfind(prefix, 0) == 0) line.erase(0, prefix.size());
  if (future.FaultPass() && line.find(" (in ") == std::string::npos) {
    const double seconds =
        static_cast<double>(*future.FaultPass()) * Pace{}.MillisecondsPerPass() / 1000;
    const std::string stop = "stops at pass " + std::to_string(*future.FaultPass());
    line.insert(stop.size(), " (in " + DurationWords(seconds) + ")");
  }
  return line;
}

void Place(LevelAnalysis& analysis, const LevelTexts& texts, const std::string& file, int32_t line,
           int32_t column, Severity level, const std::string& message) {
  if (file == texts.Files.MapLabel) {
    if (texts.MapRead) {
      analysis.MapNotes.push_back(NoteAt(texts.Files.MapText, line, column, level, message));
    }
  } else if (file == texts.Files.EnemyLabel) {
    analysis.DefinitionNotes.push_back(NoteAt(texts.Files.EnemyText, line, column, level, message));
  } else {
    analysis.DefinitionNotes.push_back(AtRoot(texts.Files.EnemyText, level, message));
  }
}

void PlaceFault(LevelAnalysis& analysis, const LevelTexts& texts, const std::exception& fault) {
  const Diagnostic d = DiagnosticOfFault(fault);
  Place(analysis, texts, d.File, d.Line, d.Column, Severity::Error, d.Message);
}

// The script entry of every <if>, by the place of the tag the reader read it from.
std::map<std::pair<int32_t, int32_t>, int32_t> IfEntries(const Level& level) {
  std::map<std::pair<int32_t, int32_t>, int32_t> entries;
  const std::vector<ScriptEntry>& script = level.Enemy.Script;
  for (size_t e = 1; e < script.size(); ++e) {
    if (script[e].Name != "if" || script[e].Tag < 0) continue;
    const XmlStartTag& tag = level.EnemyTags[static_cast<size_t>(script[e].Tag)];
    entries[{tag.Line, tag.Column}] = static_cast<int32_t>(e);
  }
  return entries;
}

// Hears every if of the run, with the decision log's own sentence for it.
class IfListener final : public Narrator {
 public:
  explicit IfListener(LevelRun& run) : run_(run) {}
  void Pass(int64_t pass) { pass_ = pass; }

  void IfDecided(const clsEnemy& enemy, const ScriptCheck& check) override {
    check_ = &check;
    Narrator::IfDecided(enemy, check);
    check_ = nullptr;
  }

 private:
  void Said(Event event, const std::string& sentence) override {
    if (event != Event::Check || check_ == nullptr) return;
    IfFuture& future = run_.Ifs[check_->Entry];
    const bool counted = !run_.RoundFrom || pass_ > *run_.RoundFrom;
    if (counted) {
      ++future.Runs;
      future.Matches += check_->Condition ? 1 : 0;
    }
    if (!future.FirstRun) {
      future.FirstRun = pass_;
      future.FirstWords = sentence;
    }
    if (check_->Condition && !future.FirstMatch) {
      future.FirstMatch = pass_;
      future.FirstWords = sentence;
    }
  }

  LevelRun& run_;
  int64_t pass_ = 0;
  const ScriptCheck* check_ = nullptr;
};

}  // namespace

const LevelRun& LevelAnalysis::Run() const {
  if (run_) return *run_;
  run_.emplace();
  if (!Read || !Future) return *run_;
  LevelRun& run = *run_;
  // The motion repeats its round up to the stop, if there is one: the animation's, which may
  // be days of passes away. One round of it tells all the ifs and cells there are.
  const std::optional<ExactForecast::Cycle>& round = Future->MotionRound();
  int64_t last = Future->FaultPass().value_or(0);
  if (round && (!Future->FaultPass() || last >= round->From + round->Period)) {
    run.RoundFrom = round->From;
    last = round->From + round->Period;
  }
  const TileMap& Map = Read->Map;  // the map the rules read
  clsEnemy enemy = Read->Enemy;
  IfListener listener(run);
  enemy.ObservedBy(&listener);
  run.FirstInCell[MapIndex(enemy.Cell.X, enemy.Cell.Y)] = 0;
  for (int64_t pass = 1; pass <= last; ++pass) {
    listener.Pass(pass);
    try {
      EnemyPass(enemy, Map);
    } catch (const ::Fault&) {
      break;
    }
    run.Passes = pass;
    if (enemy.Cell.X >= 1 && enemy.Cell.X <= kColumns && enemy.Cell.Y >= 1 &&
        enemy.Cell.Y <= kRows) {
      run.FirstInCell.emplace(MapIndex(enemy.Cell.X, enemy.Cell.Y), pass);
    }
  }
  return *run_;
}

LevelAnalysis AnalyseLevel(const LevelTexts& texts) {
  LevelAnalysis analysis;
  try {
    analysis.Read.emplace(ReadLevel(texts.Files));
  } catch (const std::exception& fault) {
    PlaceFault(analysis, texts, fault);
    const Diagnostic d = DiagnosticOfFault(fault);
    if (d.File == texts.Files.MapLabel) {
      // The definition is still worth its own warnings, on a map of empty cells.
      LevelFiles alone = texts.Files;
      alone.MapText = "0";
      try {
        const Level level = ReadLevel(alone);
        for (const Warning& w : level.Warnings) {
          if (w.File == alone.EnemyLabel) {
            Place(analysis, texts, w.File, w.Line, w.Column, Severity::Warning, w.Message);
          }
        }
      } catch (const std::exception& also) {
        PlaceFault(analysis, texts, also);
      }
    }
    return analysis;
  }
  for (const Warning& w : analysis.Read->Warnings) {
    Place(analysis, texts, w.File, w.Line, w.Column, Severity::Warning, w.Message);
  }
  try {
    analysis.IfEntries = IfEntries(*analysis.Read);
    analysis.Future.emplace(ExactForecastLevel(*analysis.Read));
  } catch (const std::exception& fault) {
    analysis.DefinitionNotes.push_back(AtRoot(texts.Files.EnemyText, Severity::Error,
                                              std::string("no forecast: ") + fault.what()));
    return analysis;
  }
  const ExactForecast& future = *analysis.Future;
  if (future.OutOfSightWarning()) {
    analysis.DefinitionNotes.push_back(
        AtRoot(texts.Files.EnemyText, Severity::Warning, *future.OutOfSightWarning()));
  }
  // What the whole future shows, at the places in the files where its causes are written.
  for (const Warning& w : FutureWarnings(future, *analysis.Read)) {
    Place(analysis, texts, w.File, w.Line, w.Column, Severity::Warning, w.Message);
  }
  analysis.Verdict = VerdictWords(future);
  const Severity level = future.FaultPass()        ? Severity::Error
                         : future.OutOfSightPass() ? Severity::Warning
                                                   : Severity::Information;
  analysis.DefinitionNotes.push_back(AtRoot(texts.Files.EnemyText, level, analysis.Verdict));
  return analysis;
}
