#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/lsp/DocumentStore.h"
#include "app/lsp/LevelAnalysis.h"
#include "app/lsp/MessageReader.h"

// The protocol's error codes that this server answers with.
enum class RpcError {
  ParseError = -32700,
  InvalidRequest = -32600,
  MethodNotFound = -32601,
  InvalidParams = -32602,
  InternalError = -32603,
  ServerNotInitialized = -32002,
  RequestCancelled = -32800,
};

// The language server of a level's two files, message by message: it keeps the documents the
// editor has open and answers from their unsaved text. It reads no file but the one beside an
// open document that makes its level, and writes none.
class LanguageServer {
 public:
  using Send = std::function<void(const std::string& body)>;
  explicit LanguageServer(Send send) : send_(std::move(send)) {}

  // Handles messages that came together, in order; a $/cancelRequest among them answers the
  // request it names, if that is still to be answered, as cancelled.
  void Handle(const std::vector<IncomingMessage>& batch);

  // No message is waiting: every level changed since is checked once and its diagnostics
  // published, so that changes coming faster than checks are merged.
  void Idle();

  // Set once "exit" came: 0 after a shutdown request, 1 without one.
  const std::optional<int>& ExitStatus() const { return exitStatus_; }

  // The status when the editor's side closes without "exit".
  int StatusAtEnd() const { return shutDown_ ? 0 : 1; }

 private:
  // A level: its definition and its map, by path.
  struct LevelPaths {
    std::filesystem::path Definition;
    std::filesystem::path Map;
  };

  // One message of a batch; a request whose id is in cancelled is answered as cancelled.
  void HandleMessage(const nlohmann::json& message, const std::set<std::string>& cancelled);
  void Request(const std::string& method, const nlohmann::json& id, const nlohmann::json& params);
  void Notification(const std::string& method, const nlohmann::json& params);

  nlohmann::json Initialize(const nlohmann::json& params);
  nlohmann::json Hover(const nlohmann::json& params);
  nlohmann::json Completion(const nlohmann::json& params);
  nlohmann::json CodeActions(const nlohmann::json& params);
  nlohmann::json CodeLenses(const nlohmann::json& params);
  nlohmann::json InlayHints(const nlohmann::json& params);

  void Opened(const nlohmann::json& params);
  void Changed(const nlohmann::json& params);
  void Closed(const nlohmann::json& params);

  // The level of a document, or nothing for a document that is not one of a level's files.
  std::optional<LevelPaths> LevelOf(const std::string& uri) const;
  // The level's analysis of its texts as they are now: the last one while they are unchanged.
  const LevelAnalysis& FreshAnalysis(const LevelPaths& level);
  LevelTexts TextsOf(const LevelPaths& level) const;
  std::string UriOf(const std::filesystem::path& path) const;
  const std::string* OpenText(const std::filesystem::path& path) const;
  void Publish(const LevelPaths& level, const LevelAnalysis& analysis);

  void Respond(const nlohmann::json& id, nlohmann::json result);
  void Fail(const nlohmann::json& id, RpcError code, const std::string& message);
  void Write(const nlohmann::json& message);

  Send send_;
  DocumentStore documents_;
  bool initialized_ = false;
  bool shutDown_ = false;
  std::optional<int> exitStatus_;
  // By the definition's path: the last analysis and the texts it was made from.
  struct Known {
    LevelTexts Texts;
    LevelAnalysis Analysis;
  };
  std::map<std::filesystem::path, Known> known_;
  std::map<std::filesystem::path, LevelPaths> changed_;  // still to be checked and published
  std::set<std::filesystem::path> published_;            // files that have diagnostics out
};
