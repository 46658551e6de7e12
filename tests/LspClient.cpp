#include "tests/LspClient.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <stdexcept>

using nlohmann::json;

namespace {

constexpr int kLongestWaitMs = 60'000;

// UTF-8 text's byte at a position counted in UTF-16 code units, as a client counts them.
size_t ByteAt(const std::string& text, int64_t line, int64_t character) {
  size_t at = 0;
  for (int64_t n = 0; n < line; ++n) at = text.find('\n', at) + 1;
  for (int64_t units = 0; units < character; ++at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if ((c & 0xC0) == 0x80) continue;
    units += c >= 0xF0 ? 2 : 1;
  }
  while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  return at;
}

}  // namespace

LspClient::LspClient() {
  int in[2];
  int out[2];
  if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("no pipes");
  child_ = fork();
  if (child_ < 0) throw std::runtime_error("no fork");
  if (child_ == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    execl(VANTLE_EXECUTABLE, VANTLE_EXECUTABLE, "--lsp", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  toServer_ = in[1];
  fromServer_ = out[0];
  signal(SIGPIPE, SIG_IGN);  // a server that ended is seen by Wait, not by a signal here
}

LspClient::~LspClient() {
  if (toServer_ >= 0) close(toServer_);
  if (!status_ && child_ > 0) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  close(fromServer_);
}

void LspClient::SendBytes(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(toServer_, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) throw std::runtime_error("the server takes no more input");
    done += static_cast<size_t>(wrote);
  }
}

void LspClient::Send(const std::vector<json>& messages) {
  std::string bytes;
  for (const json& message : messages) {
    const std::string body = message.dump();
    bytes += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  }
  SendBytes(bytes);
}

json LspClient::RequestMessage(int id, const std::string& method, const json& params) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}};
}

int LspClient::Request(const std::string& method, const json& params) {
  const int id = nextId_++;
  Send(RequestMessage(id, method, params));
  return id;
}

void LspClient::Notify(const std::string& method, const json& params) {
  Send(json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
}

bool LspClient::Fill() {
  pollfd p{fromServer_, POLLIN, 0};
  if (poll(&p, 1, kLongestWaitMs) <= 0)
    throw std::runtime_error("the server sent nothing for a minute");
  char buffer[65536];
  const ssize_t got = read(fromServer_, buffer, sizeof buffer);
  if (got <= 0) return false;
  held_.append(buffer, static_cast<size_t>(got));
  return true;
}

json LspClient::Next() {
  for (;;) {
    const size_t end = held_.find("\r\n\r\n");
    if (end != std::string::npos) {
      const std::string header = held_.substr(0, end);
      const std::string name = "Content-Length: ";
      if (header.rfind(name, 0) != 0)
        throw std::runtime_error("a header without its length: " + header);
      const size_t length = std::stoul(header.substr(name.size()));
      if (held_.size() >= end + 4 + length) {
        const json message = json::parse(held_.substr(end + 4, length));
        held_.erase(0, end + 4 + length);
        return message;
      }
    }
    if (!Fill()) throw std::runtime_error("the server closed its output");
  }
}

json LspClient::AnswerTo(int id, std::vector<json>* skipped) {
  for (;;) {
    json message = Next();
    if (message.contains("id") && message["id"] == id && !message.contains("method")) {
      return message;
    }
    if (skipped) skipped->push_back(std::move(message));
  }
}

json LspClient::DiagnosticsOf(const std::string& uri, std::vector<json>* skipped) {
  for (;;) {
    json message = Next();
    if (message.value("method", "") == "textDocument/publishDiagnostics" &&
        message["params"]["uri"] == uri) {
      return message["params"];
    }
    if (skipped) skipped->push_back(std::move(message));
  }
}

json LspClient::Initialize() {
  const json answer = AnswerTo(
      Request("initialize",
              {{"processId", nullptr}, {"rootUri", nullptr}, {"capabilities", json::object()}}));
  Notify("initialized", json::object());
  return answer;
}

void LspClient::CloseInput() {
  close(toServer_);
  toServer_ = -1;
}

int LspClient::Wait() {
  if (!status_) {
    int status = 0;
    waitpid(child_, &status, 0);
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  return *status_;
}

bool LspClient::OutputEnded() {
  while (Fill()) {
  }
  return true;
}

long LspClient::PeakKilobytes() const {
  std::ifstream status("/proc/" + std::to_string(child_) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

std::string Applied(const std::string& text, const json& edits) {
  std::string result = text;
  std::vector<json> sorted(edits.begin(), edits.end());
  std::sort(sorted.begin(), sorted.end(), [](const json& a, const json& b) {
    const json& s = a["range"]["start"];
    const json& t = b["range"]["start"];
    return s["line"] != t["line"] ? s["line"] > t["line"] : s["character"] > t["character"];
  });
  for (const json& edit : sorted) {
    const json& range = edit["range"];
    const size_t begin = ByteAt(result, range["start"]["line"], range["start"]["character"]);
    const size_t end = ByteAt(result, range["end"]["line"], range["end"]["character"]);
    result.replace(begin, end - begin, edit["newText"].get<std::string>());
  }
  return result;
}

std::string FileUri(const std::string& path) {
  return "file://" + path;
}

std::optional<json> DiagnosticsFor(const std::vector<json>& messages, const std::string& uri) {
  for (const json& message : messages) {
    if (message.value("method", "") == "textDocument/publishDiagnostics" &&
        message["params"]["uri"] == uri) {
      return message["params"];
    }
  }
  return std::nullopt;
}
