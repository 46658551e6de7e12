#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// A small JSON-RPC client of the language server's protocol that runs the real program
// (vantle --lsp) as a child on two pipes, and reads its messages with their framing.
class LspClient {
 public:
  LspClient();
  ~LspClient();
  LspClient(const LspClient&) = delete;
  LspClient& operator=(const LspClient&) = delete;

  // Writes bytes as they are (a broken frame, a flood) in one write.
  void SendBytes(const std::string& bytes);
  // Writes messages, each framed, together in one write: the server finds them all waiting.
  void Send(const std::vector<nlohmann::json>& messages);
  void Send(const nlohmann::json& message) { Send(std::vector<nlohmann::json>{message}); }

  // A request with the next id; gives the id.
  int Request(const std::string& method, const nlohmann::json& params);
  void Notify(const std::string& method, const nlohmann::json& params);
  nlohmann::json RequestMessage(int id, const std::string& method, const nlohmann::json& params);

  // The next message the server sends; a test that waits more than a minute for one has
  // found a server that hangs, and fails.
  nlohmann::json Next();
  // The messages up to and including the answer to id; those before it go to skipped.
  nlohmann::json AnswerTo(int id, std::vector<nlohmann::json>* skipped = nullptr);
  // The params of the next publishDiagnostics for uri; the messages before it go to skipped.
  nlohmann::json DiagnosticsOf(const std::string& uri,
                               std::vector<nlohmann::json>* skipped = nullptr);
  // The initialize handshake, answered.
  nlohmann::json Initialize();

  // Closes the server's standard input; the exit status once it has ended.
  void CloseInput();
  int Wait();
  // Whether the server has sent nothing more and closed its output.
  bool OutputEnded();

  // The peak memory of the server so far, in kB (VmHWM).
  long PeakKilobytes() const;

 private:
  bool Fill();

  pid_t child_ = -1;
  int toServer_ = -1;
  int fromServer_ = -1;
  std::string held_;
  int nextId_ = 1;
  std::optional<int> status_;
};

// The text after the edits of a WorkspaceEdit's "changes" for uri, positions in UTF-16 as the
// protocol counts them, applied from the last to the first.
std::string Applied(const std::string& text, const nlohmann::json& edits);

// A file:// URI of a path without characters that need escaping.
std::string FileUri(const std::string& path);

// The notification params of the next publishDiagnostics for uri among messages, else nothing.
std::optional<nlohmann::json> DiagnosticsFor(const std::vector<nlohmann::json>& messages,
                                             const std::string& uri);
