#include "app/lsp/LanguageServer.h"

#include <utility>

#include "app/lsp/Completion.h"
#include "app/lsp/FileUri.h"
#include "app/lsp/Hover.h"
#include "base/TextFile.h"
#include "playfield/Level.h"

using nlohmann::json;

namespace {

json PositionJson(const TextPosition& p) {
  return {{"line", p.Line}, {"character", p.Character}};
}

json RangeJson(const TextPosition& start, const TextPosition& end) {
  return {{"start", PositionJson(start)}, {"end", PositionJson(end)}};
}

TextPosition PositionOf(const json& p) {
  return TextPosition{p.at("line").get<int64_t>(), p.at("character").get<int64_t>()};
}

json DiagnosticJson(const LevelNote& note) {
  return {{"range", RangeJson(note.Start, note.End)},
          {"severity", static_cast<int>(note.Level)},
          {"source", "vantle"},
          {"message", note.Message}};
}

bool Before(const TextPosition& a, const TextPosition& b) {
  return a.Line != b.Line ? a.Line < b.Line : a.Character < b.Character;
}

// Whether two ranges share a place; an empty range touches what it stands at.
bool Meet(const TextPosition& s1, const TextPosition& e1, const TextPosition& s2,
          const TextPosition& e2) {
  return !Before(e1, s2) && !Before(e2, s1);
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// No message of the protocol nests deeper than a few levels; a body of nothing but brackets
// would take many times its size in memory once parsed.
constexpr int32_t kDeepestNesting = 64;

bool NestedTooDeep(std::string_view body) {
  int32_t depth = 0;
  bool inString = false;
  for (size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kDeepestNesting) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

const std::string& UriParam(const json& params) {
  return params.at("textDocument").at("uri").get_ref<const std::string&>();
}

}  // namespace

void LanguageServer::Handle(const std::vector<IncomingMessage>& batch) {
  std::vector<json> messages;
  std::set<std::string> cancelled;
  for (const IncomingMessage& incoming : batch) {
    if (incoming.What != IncomingMessage::Kind::Body) {
      Fail(nullptr,
           incoming.What == IncomingMessage::Kind::TooLarge ? RpcError::InvalidRequest
                                                            : RpcError::ParseError,
           "passed over " + incoming.Text);
      continue;
    }
    if (NestedTooDeep(incoming.Text)) {
      Fail(nullptr, RpcError::InvalidRequest,
           "the message nests deeper than " + std::to_string(kDeepestNesting) + " levels");
      continue;
    }
    json message = json::parse(incoming.Text, nullptr, false);
    if (message.is_discarded()) {
      Fail(nullptr, RpcError::ParseError, "the message is not JSON");
      continue;
    }
    if (message.is_object() && message.value("method", json()) == "$/cancelRequest" &&
        message.contains("params") && message["params"].is_object() &&
        message["params"].contains("id")) {
      cancelled.insert(message["params"]["id"].dump());
    }
    messages.push_back(std::move(message));
  }
  for (const json& message : messages) {
    if (exitStatus_) return;
    HandleMessage(message, cancelled);
  }
}

void LanguageServer::HandleMessage(const json& message, const std::set<std::string>& cancelled) {
  if (!message.is_object()) {
    Fail(nullptr, RpcError::InvalidRequest, "a message is a JSON object");
    return;
  }
  const json id = message.value("id", json());
  const bool hasId = message.contains("id");
  if (hasId && !id.is_number_integer() && !id.is_string()) {
    Fail(nullptr, RpcError::InvalidRequest, "a request's id is a whole number or a string");
    return;
  }
  if (message.value("jsonrpc", json()) != "2.0") {
    if (hasId) Fail(id, RpcError::InvalidRequest, "the message is not \"jsonrpc\": \"2.0\"");
    return;
  }
  if (!message.contains("method")) return;  // a response: this server asks nothing
  if (!message["method"].is_string()) {
    Fail(hasId ? id : json(), RpcError::InvalidRequest, "a message's method is a string");
    return;
  }
  const std::string& method = message["method"].get_ref<const std::string&>();
  const json params = message.value("params", json::object());
  if (hasId && cancelled.count(id.dump()) > 0) {
    Fail(id, RpcError::RequestCancelled, "cancelled before it was answered");
    return;
  }
  try {
    if (hasId) {
      Request(method, id, params);
    } else {
      Notification(method, params);
    }
  } catch (const json::exception& wrong) {
    if (hasId)
      Fail(id, RpcError::InvalidParams, std::string("the params do not fit: ") + wrong.what());
  } catch (const std::exception& wrong) {
    // Whatever else goes wrong with one message is told for it, and the server goes on.
    if (hasId) Fail(id, RpcError::InternalError, wrong.what());
  }
}

void LanguageServer::Request(const std::string& method, const json& id, const json& params) {
  if (method == "initialize") {
    if (initialized_) {
      Fail(id, RpcError::InvalidRequest, "the server is initialized already");
      return;
    }
    Respond(id, Initialize(params));
    initialized_ = true;
    return;
  }
  if (!initialized_) {
    Fail(id, RpcError::ServerNotInitialized, "the first request must be \"initialize\"");
    return;
  }
  if (shutDown_) {
    Fail(id, RpcError::InvalidRequest, "the server is shut down: only \"exit\" is left");
    return;
  }
  if (method == "shutdown") {
    shutDown_ = true;
    Respond(id, nullptr);
  } else if (method == "textDocument/hover") {
    Respond(id, Hover(params));
  } else if (method == "textDocument/completion") {
    Respond(id, Completion(params));
  } else if (method == "textDocument/codeAction") {
    Respond(id, CodeActions(params));
  } else if (method == "textDocument/codeLens") {
    Respond(id, CodeLenses(params));
  } else if (method == "textDocument/inlayHint") {
    Respond(id, InlayHints(params));
  } else {
    Fail(id, RpcError::MethodNotFound, "no method \"" + method + "\" here");
  }
}

void LanguageServer::Notification(const std::string& method, const json& params) {
  if (method == "exit") {
    exitStatus_ = shutDown_ ? 0 : 1;
    return;
  }
  if (!initialized_ || shutDown_) return;  // dropped, as the protocol asks
  if (method == "textDocument/didOpen") {
    Opened(params);
  } else if (method == "textDocument/didChange") {
    Changed(params);
  } else if (method == "textDocument/didClose") {
    Closed(params);
  } else if (method == "textDocument/didSave") {
    // A save may have changed the file beside it on disk too: the level is read again.
    if (const std::optional<LevelPaths> level = LevelOf(UriParam(params))) {
      changed_[level->Definition] = *level;
    }
  }
  // Any other notification ("initialized", "$/...") asks nothing of this server.
}

json LanguageServer::Initialize(const json&) {
  return {{"capabilities",
           {{"positionEncoding", "utf-16"},
            {"textDocumentSync", {{"openClose", true}, {"change", 2}, {"save", true}}},
            {"hoverProvider", true},
            {"completionProvider", {{"triggerCharacters", {"<", " ", "\""}}}},
            {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
            {"codeLensProvider", {{"resolveProvider", false}}},
            {"inlayHintProvider", true}}},
          {"serverInfo", {{"name", "vantle"}}}};
}

void LanguageServer::Opened(const json& params) {
  const json& document = params.at("textDocument");
  const std::string& uri = document.at("uri").get_ref<const std::string&>();
  documents_.Open(uri, document.at("text").get<std::string>(),
                  document.value("version", int64_t{0}));
  if (const std::optional<LevelPaths> level = LevelOf(uri)) changed_[level->Definition] = *level;
}

void LanguageServer::Changed(const json& params) {
  const std::string& uri = UriParam(params);
  const int64_t version = params.at("textDocument").value("version", int64_t{0});
  for (const json& change : params.at("contentChanges")) {
    TextChange edit{std::nullopt, std::nullopt, change.at("text").get<std::string>()};
    if (change.contains("range")) {
      edit.Start = PositionOf(change["range"].at("start"));
      edit.End = PositionOf(change["range"].at("end"));
    }
    if (!documents_.Change(uri, version, edit)) return;
  }
  if (const std::optional<LevelPaths> level = LevelOf(uri)) changed_[level->Definition] = *level;
}

void LanguageServer::Closed(const json& params) {
  const std::string& uri = UriParam(params);
  documents_.Close(uri);
  if (const std::optional<LevelPaths> level = LevelOf(uri)) changed_[level->Definition] = *level;
}

std::optional<LanguageServer::LevelPaths> LanguageServer::LevelOf(const std::string& uri) const {
  const std::optional<std::filesystem::path> path = PathOfUri(uri);
  if (!path) return std::nullopt;
  const std::string name = path->filename().string();
  const std::filesystem::path dir = path->parent_path();
  if (EndsWith(name, ".xml")) return LevelPaths{*path, dir / kMapFileName};
  if (EndsWith(name, ".txt")) return LevelPaths{dir / kEnemyFileName, *path};
  return std::nullopt;
}

const std::string* LanguageServer::OpenText(const std::filesystem::path& path) const {
  for (const auto& [uri, document] : documents_.All()) {
    if (PathOfUri(uri) == path) return &document.Text;
  }
  return nullptr;
}

std::string LanguageServer::UriOf(const std::filesystem::path& path) const {
  for (const auto& [uri, document] : documents_.All()) {
    if (PathOfUri(uri) == path) return uri;
  }
  return UriOfPath(path);
}

LevelTexts LanguageServer::TextsOf(const LevelPaths& level) const {
  LevelTexts texts;
  texts.Files.MapLabel = level.Map.string();
  texts.Files.EnemyLabel = level.Definition.string();
  // The open buffers, else the files on disk: only these two, and only to read.
  const auto read = [this](const std::filesystem::path& path, std::string& text) {
    if (const std::string* open = OpenText(path)) {
      text = *open;
      return true;
    }
    try {
      text = ReadWholeFile(path);
      return true;
    } catch (const std::exception&) {
      return false;
    }
  };
  texts.MapRead = read(level.Map, texts.Files.MapText);
  read(level.Definition, texts.Files.EnemyText);
  return texts;
}

const LevelAnalysis& LanguageServer::FreshAnalysis(const LevelPaths& level) {
  LevelTexts texts = TextsOf(level);
  const auto found = known_.find(level.Definition);
  if (found != known_.end() && found->second.Texts.Files.MapText == texts.Files.MapText &&
      found->second.Texts.Files.EnemyText == texts.Files.EnemyText &&
      found->second.Texts.MapRead == texts.MapRead) {
    return found->second.Analysis;
  }
  LevelAnalysis analysis = AnalyseLevel(texts);
  Known& known = known_[level.Definition];
  known.Texts = std::move(texts);
  known.Analysis = std::move(analysis);
  return known.Analysis;
}

void LanguageServer::Idle() {
  std::map<std::filesystem::path, LevelPaths> changed;
  changed.swap(changed_);
  for (const auto& [definition, level] : changed) {
    if (!OpenText(level.Definition) && !OpenText(level.Map)) {
      // Neither file is open any more: what was said of them is taken back.
      for (const std::filesystem::path& path : {level.Definition, level.Map}) {
        if (published_.erase(path) > 0) {
          Write({{"jsonrpc", "2.0"},
                 {"method", "textDocument/publishDiagnostics"},
                 {"params", {{"uri", UriOf(path)}, {"diagnostics", json::array()}}}});
        }
      }
      known_.erase(definition);
      continue;
    }
    Publish(level, FreshAnalysis(level));
  }
}

void LanguageServer::Publish(const LevelPaths& level, const LevelAnalysis& analysis) {
  const auto publish = [&](const std::filesystem::path& path, const std::vector<LevelNote>& notes) {
    json diagnostics = json::array();
    for (const LevelNote& note : notes) diagnostics.push_back(DiagnosticJson(note));
    json params = {{"uri", UriOf(path)}, {"diagnostics", std::move(diagnostics)}};
    for (const auto& [uri, document] : documents_.All()) {
      if (PathOfUri(uri) == path) params["version"] = document.Version;
    }
    if (notes.empty() && published_.count(path) == 0) return;  // nothing to say or take back
    published_.insert(path);
    Write({{"jsonrpc", "2.0"},
           {"method", "textDocument/publishDiagnostics"},
           {"params", std::move(params)}});
  };
  publish(level.Definition, analysis.DefinitionNotes);
  publish(level.Map, analysis.MapNotes);
}

json LanguageServer::Hover(const json& params) {
  const std::string& uri = UriParam(params);
  const DocumentStore::Document* document = documents_.Find(uri);
  const std::optional<LevelPaths> level = LevelOf(uri);
  if (!document || !level) return nullptr;
  const TextPosition at = PositionOf(params.at("position"));
  const LevelAnalysis& analysis = FreshAnalysis(*level);
  const bool isMap = PathOfUri(uri) == level->Map;
  const std::optional<HoverAnswer> answer = isMap ? MapHover(document->Text, at, analysis)
                                                  : DefinitionHover(document->Text, at, analysis);
  if (!answer) return nullptr;
  return {{"contents", {{"kind", "markdown"}, {"value", answer->Markdown}}},
          {"range", RangeJson(answer->Start, answer->End)}};
}

json LanguageServer::Completion(const json& params) {
  const std::string& uri = UriParam(params);
  const DocumentStore::Document* document = documents_.Find(uri);
  const std::optional<LevelPaths> level = LevelOf(uri);
  json items = json::array();
  if (!document || !level || PathOfUri(uri) != level->Definition) return items;
  for (const CompletionWord& word :
       DefinitionCompletion(document->Text, PositionOf(params.at("position")))) {
    // The protocol's kinds: 10 Property (an attribute), 12 Value, 14 Keyword (an element).
    const int kind = word.What == CompletionWord::Kind::Element     ? 14
                     : word.What == CompletionWord::Kind::Attribute ? 10
                                                                    : 12;
    items.push_back({{"label", word.Word},
                     {"kind", kind},
                     {"documentation", {{"kind", "markdown"}, {"value", word.Words}}}});
  }
  return items;
}

json LanguageServer::CodeActions(const json& params) {
  const std::string& uri = UriParam(params);
  const std::optional<LevelPaths> level = LevelOf(uri);
  json actions = json::array();
  if (!documents_.Find(uri) || !level) return actions;
  const TextPosition start = PositionOf(params.at("range").at("start"));
  const TextPosition end = PositionOf(params.at("range").at("end"));
  const LevelAnalysis& analysis = FreshAnalysis(*level);
  const bool isMap = PathOfUri(uri) == level->Map;
  for (const LevelNote& note : isMap ? analysis.MapNotes : analysis.DefinitionNotes) {
    if (!note.Fix || !Meet(note.Start, note.End, start, end)) continue;
    json edits = json::array();
    for (const TextEdit& edit : note.Fix->Edits) {
      edits.push_back({{"range", RangeJson(edit.Start, edit.End)}, {"newText", edit.NewText}});
    }
    actions.push_back({{"title", note.Fix->Title},
                       {"kind", "quickfix"},
                       {"isPreferred", true},
                       {"diagnostics", json::array({DiagnosticJson(note)})},
                       {"edit", {{"changes", {{uri, std::move(edits)}}}}}});
  }
  return actions;
}

json LanguageServer::CodeLenses(const json& params) {
  const std::string& uri = UriParam(params);
  const std::optional<LevelPaths> level = LevelOf(uri);
  json lenses = json::array();
  if (!documents_.Find(uri) || !level || PathOfUri(uri) != level->Definition) return lenses;
  const LevelAnalysis& analysis = FreshAnalysis(*level);
  if (analysis.Verdict.empty()) return lenses;
  for (const LevelNote& note : analysis.DefinitionNotes) {
    if (note.Message != analysis.Verdict) continue;
    // A lens that only shows: its command names nothing to run.
    lenses.push_back({{"range", RangeJson(note.Start, note.End)},
                      {"command", {{"title", analysis.Verdict}, {"command", ""}}}});
    break;
  }
  return lenses;
}

json LanguageServer::InlayHints(const json& params) {
  const std::string& uri = UriParam(params);
  const std::optional<LevelPaths> level = LevelOf(uri);
  const DocumentStore::Document* document = documents_.Find(uri);
  json hints = json::array();
  if (!document || !level || PathOfUri(uri) != level->Definition) return hints;
  const LevelAnalysis& analysis = FreshAnalysis(*level);
  if (analysis.Verdict.empty()) return hints;
  for (const LevelNote& note : analysis.DefinitionNotes) {
    if (note.Message != analysis.Verdict) continue;
    // At the end of the root's first line, where it stands beside the text.
    const std::string& text = document->Text;
    const size_t lineStart = ByteOffset(text, TextPosition{note.Start.Line, 0});
    const size_t lineEnd = std::min(text.find('\n', lineStart), text.size());
    hints.push_back({{"position", PositionJson(PositionAt(text, lineEnd))},
                     {"label", analysis.Verdict},
                     {"paddingLeft", true}});
    break;
  }
  return hints;
}

void LanguageServer::Respond(const json& id, json result) {
  Write({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

void LanguageServer::Fail(const json& id, RpcError code, const std::string& message) {
  Write({{"jsonrpc", "2.0"},
         {"id", id},
         {"error", {{"code", static_cast<int>(code)}, {"message", message}}}});
}

void LanguageServer::Write(const json& message) {
  // Text from the editor that is not UTF-8 goes back with U+FFFD in its place.
  send_(message.dump(-1, ' ', false, json::error_handler_t::replace));
}
