// The language server as an editor meets it: the real program (vantle --lsp) on two pipes,
// driven by a small JSON-RPC client, with a level's files in a directory of their own.
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <sstream>

#include "app/check/LevelVerdict.h"
#include "app/forecast/ExactForecast.h"
#include "app/lsp/MessageReader.h"
#include "playfield/Level.h"
#include "tests/LspClient.h"
#include "tests/TestFiles.h"

using nlohmann::json;

namespace {

// The sample level "room" copied into a directory of its own, so that the sibling file is the
// one on disk there.
struct Room {
  TempDir dir;
  std::string definition = Slurp(std::string(VANTLE_SOURCE_DIR) + "/levels/room/plonket.xml");
  std::string map = Slurp(std::string(VANTLE_SOURCE_DIR) + "/levels/room/map.txt");
  std::string definitionUri;
  std::string mapUri;

  Room() {
    definitionUri = FileUri(dir.Write("plonket.xml", definition).string());
    mapUri = FileUri(dir.Write("map.txt", map).string());
  }
  std::string Path(const char* name) const { return (dir.Path() / name).string(); }
};

json Open(const std::string& uri, const std::string& text, int version = 1) {
  return {{"textDocument",
           {{"uri", uri}, {"languageId", "xml"}, {"version", version}, {"text", text}}}};
}

json At(const std::string& uri, int64_t line, int64_t character) {
  return {{"textDocument", {{"uri", uri}}},
          {"position", {{"line", line}, {"character", character}}}};
}

json Notification(const std::string& method, const json& params) {
  return {{"jsonrpc", "2.0"}, {"method", method}, {"params", params}};
}

// The line and character of the first place of what in text, counted as the protocol counts
// (the tests' texts are ASCII where they look for something).
std::pair<int64_t, int64_t> Find(const std::string& text, const std::string& what) {
  const size_t at = text.find(what);
  EXPECT_NE(at, std::string::npos) << what;
  const size_t lineStart = text.rfind('\n', at);
  const int64_t line = std::count(text.begin(), text.begin() + static_cast<long>(at), '\n');
  return {line, static_cast<int64_t>(at - (lineStart == std::string::npos ? 0 : lineStart + 1))};
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

// What --check says of the level's future, without its "forecast: ", from the program's own
// forecast of the same texts.
std::string VerdictOf(const std::string& definition, const std::string& map) {
  const Level level = ReadLevel(LevelFiles{"map.txt", map, "plonket.xml", definition});
  std::string line = ExactForecastLine(ExactForecastLevel(level));
  return line.substr(std::string("forecast: ").size());
}

const json* WithMessage(const json& diagnostics, const std::string& part) {
  for (const json& d : diagnostics) {
    if (d["message"].get<std::string>().find(part) != std::string::npos) return &d;
  }
  return nullptr;
}

json Range(int64_t line, int64_t start, int64_t end) {
  return {{"start", {{"line", line}, {"character", start}}},
          {"end", {{"line", line}, {"character", end}}}};
}

}  // namespace

TEST(LanguageServer, SaysWhatItServesAndEndsAsTheProtocolSays) {
  LspClient client;
  const json answer = client.Initialize();
  const json& can = answer["result"]["capabilities"];
  EXPECT_EQ(can["textDocumentSync"]["change"], 2) << answer;  // incremental
  EXPECT_EQ(can["textDocumentSync"]["openClose"], true);
  EXPECT_EQ(can["textDocumentSync"]["save"], true);  // a save reads the level again
  EXPECT_EQ(can["positionEncoding"], "utf-16");
  for (const char* provider :
       {"hoverProvider", "completionProvider", "codeActionProvider", "codeLensProvider"}) {
    EXPECT_TRUE(can.contains(provider)) << provider;
  }
  const int shutdown = client.Request("shutdown", nullptr);
  EXPECT_EQ(client.AnswerTo(shutdown)["result"], nullptr);
  // After shutdown only exit is left: a request is refused.
  const int late = client.Request("textDocument/hover", At("file:///x/plonket.xml", 0, 0));
  EXPECT_EQ(client.AnswerTo(late)["error"]["code"], -32600);
  client.Notify("exit", nullptr);
  EXPECT_EQ(client.Wait(), 0);
}

TEST(LanguageServer, ExitStatusSaysWhetherTheEditorShutItDown) {
  struct Case {
    const char* name;
    bool shutdown;
    bool exit;  // else the input is closed
    int status;
  };
  const Case cases[] = {
      {"shutdown, exit", true, true, 0},
      {"exit without shutdown", false, true, 1},
      {"input closed after shutdown", true, false, 0},
      {"input closed without shutdown", false, false, 1},
  };
  for (const Case& c : cases) {
    LspClient client;
    client.Initialize();
    if (c.shutdown) client.AnswerTo(client.Request("shutdown", nullptr));
    if (c.exit) {
      client.Notify("exit", nullptr);
    } else {
      client.CloseInput();
    }
    EXPECT_EQ(client.Wait(), c.status) << c.name;
    EXPECT_TRUE(client.OutputEnded()) << c.name;
  }
}

TEST(LanguageServer, AnswersBadInputInTheProtocolsOwnFormAndGoesOn) {
  const auto framed = [](const std::string& body) {
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  };
  struct Case {
    const char* name;
    std::string bytes;
    int code;
    json id;
  };
  const Case cases[] = {
      {"not JSON", framed(R"({"jsonrpc": "2.0", "id": 3, "method")"), -32700, nullptr},
      {"not an object", framed("[1, 2, 3]"), -32600, nullptr},
      {"an id that is neither number nor string",
       framed(R"({"jsonrpc": "2.0", "id": {"a": 1}, "method": "shutdown"})"), -32600, nullptr},
      {"a method that is no string", framed(R"({"jsonrpc": "2.0", "id": 4, "method": 12})"), -32600,
       4},
      {"not JSON-RPC 2.0", framed(R"({"jsonrpc": "1.0", "id": 5, "method": "shutdown"})"), -32600,
       5},
      {"an unknown method", framed(R"({"jsonrpc": "2.0", "id": 6, "method": "vantle/fly"})"),
       -32601, 6},
      {"params that do not fit",
       framed(R"({"jsonrpc": "2.0", "id": 7, "method": "textDocument/hover",
                  "params": {"textDocument": {"uri": 12}}})"),
       -32602, 7},
      {"nesting that would take many times its size", framed(std::string(100000, '[')), -32600,
       nullptr},
      {"a header without Content-Length", "Content-Type: text/plain\r\n\r\n", -32700, nullptr},
      {"a length that is no number", "Content-Length: ten\r\n\r\n", -32700, nullptr},
  };
  LspClient client;
  client.Initialize();
  for (const Case& c : cases) {
    client.SendBytes(c.bytes);
    const json answer = client.Next();
    EXPECT_EQ(answer["error"]["code"], c.code) << c.name << ": " << answer;
    EXPECT_EQ(answer["id"], c.id) << c.name;
    // The server goes on: an unknown notification asks nothing, a request is answered.
    client.Notify("vantle/nothing", json::object());
    const int id = client.Request("textDocument/completion", At("file:///x/y.xml", 0, 0));
    EXPECT_EQ(client.Next()["id"], id) << "after " << c.name;
  }
  client.AnswerTo(client.Request("shutdown", nullptr));
  client.Notify("exit", nullptr);
  EXPECT_EQ(client.Wait(), 0);
}

TEST(LanguageServer, RefusesRequestsBeforeInitialize) {
  LspClient client;
  const int early = client.Request("textDocument/hover", At("file:///x/plonket.xml", 0, 0));
  EXPECT_EQ(client.AnswerTo(early)["error"]["code"], -32002);
  const json answer = client.Initialize();
  EXPECT_TRUE(answer.contains("result")) << answer;
  const int again = client.Request("initialize", json::object());
  EXPECT_EQ(client.AnswerTo(again)["error"]["code"], -32600);
}

TEST(LanguageServer, PassesOverAHundredMegabyteMessageWithoutHoldingIt) {
  LspClient client;
  client.Initialize();
  constexpr size_t kSize = 100u << 20;
  client.SendBytes("Content-Length: " + std::to_string(kSize) + "\r\n\r\n");
  const std::string megabyte(1u << 20, 'x');
  for (size_t sent = 0; sent < kSize; sent += megabyte.size()) client.SendBytes(megabyte);
  const int id = client.Request("shutdown", nullptr);
  const json refused = client.Next();
  EXPECT_EQ(refused["error"]["code"], -32600) << refused;
  EXPECT_EQ(refused["id"], nullptr);
  EXPECT_NE(refused["error"]["message"].get<std::string>().find(std::to_string(kSize)),
            std::string::npos);
  EXPECT_EQ(client.AnswerTo(id)["result"], nullptr);
  // Its peak memory stays far below the message's size.
  EXPECT_LT(client.PeakKilobytes(), static_cast<long>(kSize / 1024 / 2));
  client.Notify("exit", nullptr);
  EXPECT_EQ(client.Wait(), 0);
}

TEST(LanguageServer, AnswersARequestCancelledBeforeItsAnswerAsCancelled) {
  Room room;
  LspClient client;
  client.Initialize();
  client.Notify("textDocument/didOpen", Open(room.definitionUri, room.definition));
  client.DiagnosticsOf(room.definitionUri);
  // The request and its cancel arrive together: the request is not answered but cancelled.
  client.Send(std::vector<json>{
      client.RequestMessage(50, "textDocument/hover", At(room.definitionUri, 6, 6)),
      Notification("$/cancelRequest", {{"id", 50}})});
  EXPECT_EQ(client.AnswerTo(50)["error"]["code"], -32800);
  // A cancel that comes after the answer changes nothing.
  client.Send(client.RequestMessage(51, "textDocument/hover", At(room.definitionUri, 6, 6)));
  EXPECT_TRUE(client.AnswerTo(51).contains("result"));
  client.Notify("$/cancelRequest", {{"id", 51}});
  const int id = client.Request("shutdown", nullptr);
  EXPECT_EQ(client.Next()["id"], id);
}

TEST(LanguageServer, DiagnosesTheUnsavedBufferWithTheForecastOnTheRoot) {
  Room room;
  LspClient client;
  client.Initialize();
  // The buffer, not the file on disk: the direction is misspelt there only.
  const std::string typed = Replaced(room.definition, "Direction=\"Left\"", "Direction=\"Lfet\"");
  client.Notify("textDocument/didOpen", Open(room.definitionUri, typed));
  json published = client.DiagnosticsOf(room.definitionUri);
  EXPECT_EQ(published["version"], 1);
  const auto [directionLine, directionColumn] = Find(typed, "Direction=");
  const json* direction = WithMessage(published["diagnostics"], "did you mean \"Left\"?");
  ASSERT_NE(direction, nullptr) << published;
  EXPECT_EQ((*direction)["severity"], 2);
  EXPECT_EQ((*direction)["range"],
            Range(directionLine, directionColumn, directionColumn + 16));  // Direction="Lfet"
  // It stands still, for ever: information, on the root's start tag.
  const json* verdict = WithMessage(published["diagnostics"], VerdictOf(typed, room.map));
  ASSERT_NE(verdict, nullptr) << published;
  EXPECT_EQ((*verdict)["severity"], 3);
  EXPECT_EQ((*verdict)["range"], Range(0, 0, 8));  // "<plonket"

  // An incremental change mends it: the warning goes, the verdict is the room's own.
  const auto [line, column] = Find(typed, "Lfet");
  client.Notify(
      "textDocument/didChange",
      {{"textDocument", {{"uri", room.definitionUri}, {"version", 2}}},
       {"contentChanges", {{{"range", Range(line, column, column + 4)}, {"text", "Left"}}}}});
  published = client.DiagnosticsOf(room.definitionUri);
  EXPECT_EQ(published["version"], 2);
  ASSERT_EQ(published["diagnostics"].size(), 1u) << published;
  EXPECT_EQ(published["diagnostics"][0]["message"], VerdictOf(room.definition, room.map));

  // A whole new text that stops the run: an error, with its pass and how soon.
  const std::string low = Replaced(room.definition, "YValue=\"5\"", "YValue=\"9\"");
  client.Notify("textDocument/didChange",
                {{"textDocument", {{"uri", room.definitionUri}, {"version", 3}}},
                 {"contentChanges", {{{"text", low}}}}});
  published = client.DiagnosticsOf(room.definitionUri);
  const json* stop = WithMessage(published["diagnostics"], "stops at pass ");
  ASSERT_NE(stop, nullptr) << published;
  EXPECT_EQ((*stop)["severity"], 1);
  EXPECT_NE((*stop)["message"].get<std::string>().find(" (in 0.0"), std::string::npos) << *stop;
  EXPECT_NE(WithMessage(published["diagnostics"], "is on row 9"), nullptr) << published;

  // Closed, with nothing of its level open: what was said of it is taken back.
  client.Notify("textDocument/didClose", {{"textDocument", {{"uri", room.definitionUri}}}});
  EXPECT_EQ(client.DiagnosticsOf(room.definitionUri)["diagnostics"], json::array());
}

// What the whole future warns of comes with the rest, at the place of its cause, and follows
// the unsaved buffer: a block typed on row 8, where the room's landed enemy is seen to walk.
TEST(LanguageServer, WarnsOfTheFutureAtTheCellsNumber) {
  Room room;
  LspClient client;
  client.Initialize();
  // The room itself has nothing to warn of on its map, and so nothing is published for it.
  client.Notify("textDocument/didOpen", Open(room.mapUri, room.map));
  const std::string walled = Replaced(room.map, "1,0,0,0,0,0,0,0,0,1\n1,1,1,1,1,1,1,1,1,1\n",
                                      "1,0,0,0,1,0,0,0,0,1\n1,1,1,1,1,1,1,1,1,1\n");
  ASSERT_NE(walled, room.map);
  client.Notify("textDocument/didChange", {{"textDocument", {{"uri", room.mapUri}, {"version", 2}}},
                                           {"contentChanges", {{{"text", walled}}}}});
  const json published = client.DiagnosticsOf(room.mapUri);
  const json* wall = WithMessage(published["diagnostics"],
                                 "the enemy is drawn inside the block at column 5, row 8");
  ASSERT_NE(wall, nullptr) << published;
  EXPECT_EQ((*wall)["severity"], 2);
  EXPECT_EQ((*wall)["range"]["start"]["line"], 7);
  EXPECT_EQ((*wall)["range"]["start"]["character"], 8);
}

TEST(LanguageServer, PlacesFaultsOfTheReadersAsCheckGivesThem) {
  struct Case {
    const char* name;
    std::string definition;
    std::string map;
    bool inMap;  // the fault is the map's
  };
  const std::string room = Room().definition;
  const Case cases[] = {
      {"not XML", "<plonket>\n  <properties Gravity=\"True\n</plonket>\n", kPacingFloor, false},
      {"no XML at all", "this is not a definition", kPacingFloor, false},
      {"an empty buffer", "", kPacingFloor, false},
      {"a value that does not convert", Replaced(room, "XValue=\"3\"", "XValue=\"three\""),
       kPacingFloor, false},
      {"a map number with a letter", room, "1,1,1\n1,1O,1\n", true},
  };
  for (const Case& c : cases) {
    Room level;
    level.dir.Write("map.txt", c.map);
    // What the program's own reader says, with the same labels the server gives the files.
    std::string fault;
    Diagnostic expected;
    try {
      ReadLevel(LevelFiles{level.Path("map.txt"), c.map, level.Path("plonket.xml"), c.definition});
    } catch (const std::exception& e) {
      fault = e.what();
      expected = DiagnosticOfFault(e);
    }
    ASSERT_FALSE(fault.empty()) << c.name;

    LspClient client;
    client.Initialize();
    if (c.inMap) {
      client.Notify("textDocument/didOpen", Open(level.mapUri, c.map));
    } else {
      client.Notify("textDocument/didOpen", Open(level.definitionUri, c.definition));
    }
    const json published = client.DiagnosticsOf(c.inMap ? level.mapUri : level.definitionUri);
    const json* error = WithMessage(published["diagnostics"], expected.Message);
    ASSERT_NE(error, nullptr) << c.name << ": " << published << "\nwanted: " << fault;
    EXPECT_EQ((*error)["severity"], 1) << c.name;
    EXPECT_EQ((*error)["range"]["start"]["line"], std::max(expected.Line - 1, 0)) << c.name;
    if (expected.Column > 0) {
      EXPECT_EQ((*error)["range"]["start"]["character"], expected.Column - 1) << c.name;
    }
  }
}

TEST(LanguageServer, MergesChangesThatComeFasterThanTheyAreChecked) {
  Room room;
  LspClient client;
  client.Initialize();
  client.Notify("textDocument/didOpen", Open(room.definitionUri, room.definition));
  client.DiagnosticsOf(room.definitionUri);
  // Fourteen keystrokes in one write, a comment typed at the end of the file: together under
  // the pipe's atomic size, so that the server finds them all waiting at once.
  std::vector<json> keys;
  const int64_t last = std::count(room.definition.begin(), room.definition.end(), '\n');
  const std::string typed = "<!-- typed -->";
  for (size_t i = 0; i < typed.size(); ++i) {
    const auto at = static_cast<int64_t>(i);
    keys.push_back(Notification(
        "textDocument/didChange",
        {{"textDocument", {{"uri", room.definitionUri}, {"version", 2 + at}}},
         {"contentChanges", {{{"range", Range(last, at, at)}, {"text", typed.substr(i, 1)}}}}}));
  }
  std::string bytes;
  for (const json& key : keys) bytes += FramedMessage(key.dump());
  ASSERT_LE(bytes.size(), size_t{PIPE_BUF});
  client.SendBytes(bytes);
  // The first diagnostics after them are those of the last keystroke.
  EXPECT_EQ(client.DiagnosticsOf(room.definitionUri)["version"],
            1 + static_cast<int>(typed.size()));
  const int id =
      client.Request("textDocument/codeLens", {{"textDocument", {{"uri", room.definitionUri}}}});
  std::vector<json> before;
  const json answer = client.AnswerTo(id, &before);
  EXPECT_FALSE(DiagnosticsFor(before, room.definitionUri)) << "one check for all the keystrokes";
  // The last keystroke ended the comment: the file reads, and its verdict is the room's.
  EXPECT_EQ(answer.at("result").at(0).at("command").at("title"),
            VerdictOf(room.definition, room.map));
}

TEST(LanguageServer, QuickFixesMakeTheEditTheWarningAsksAndNothingElse) {
  struct Case {
    const char* name;
    bool map;
    std::string wrong;
    std::string meant;
  };
  const std::string room = Room().definition;
  const std::string ifLine = "<if Item=\"nextBlock\" Operand=\"NotEqual\" Value=\"0\">";
  const Case cases[] = {
      {"a direction", false, Replaced(room, "\"Left\"", "\"Lfet\""), room},
      {"an attribute's name", false, Replaced(room, "delay=", "dealy="), room},
      {"a section's name", false, Replaced(room, "<animation", "<animaton"), room},
      {"a section's name in both its tags", false,
       Replaced(Replaced(room, "<nextBlock>", "<nextBlok>"), "</nextBlock>", "</nextBlok>"), room},
      {"an if's Item", false, Replaced(room, "Item=\"nextBlock\"", "Item=\"nextblock\""), room},
      {"an if's Operand", false, Replaced(room, "\"NotEqual\"", "\"NotEquals\""), room},
      {"a command's name", false, Replaced(room, "<setDirection", "<setDirectoin"), room},
      {"a turn", false, Replaced(room, "\"Reverse\"", "\"Revrese\""), room},
      {"a digit written as a letter", false, Replaced(room, "XValue=\"3\"", "XValue=\"l\""),
       Replaced(room, "XValue=\"3\"", "XValue=\"1\"")},
      {"after characters of two UTF-16 units", false,
       Replaced(room, "<properties", "<!--\xF0\x9F\x99\x82 \xC3\xA9--><propertes"),
       Replaced(room, "<properties", "<!--\xF0\x9F\x99\x82 \xC3\xA9--><properties")},
      {"a value with a letter of two bytes", false,
       Replaced(room, "Item=\"nextBlock\"", "Item=\"n\xC3\xA9xtBlock\""), room},
      {"a map number", true, Replaced(Room().map, "1,1,1,1,1,0", "1,1,1,1,1O,0"),
       Replaced(Room().map, "1,1,1,1,1,0", "1,1,1,1,10,0")},
  };
  for (const Case& c : cases) {
    Room level;
    const std::string& uri = c.map ? level.mapUri : level.definitionUri;
    LspClient client;
    client.Initialize();
    client.Notify("textDocument/didOpen", Open(uri, c.wrong));
    const json published = client.DiagnosticsOf(uri);
    const json* meant = WithMessage(published["diagnostics"], "did you mean");
    ASSERT_NE(meant, nullptr) << c.name << ": " << published;
    const int id =
        client.Request("textDocument/codeAction", {{"textDocument", {{"uri", uri}}},
                                                   {"range", (*meant)["range"]},
                                                   {"context", {{"diagnostics", {*meant}}}}});
    const json actions = client.AnswerTo(id)["result"];
    ASSERT_EQ(actions.size(), 1u) << c.name << ": " << actions;
    EXPECT_EQ(actions[0]["kind"], "quickfix");
    EXPECT_EQ(Applied(c.wrong, actions[0]["edit"]["changes"][uri]), c.meant) << c.name;
  }
}

TEST(LanguageServer, HoverSaysWhatAnElementDoesAndWhatAnIfWillDo) {
  Room room;
  // The decision log of the real program says what the if did at the pass the hover names.
  const RunResult log = RunVantle("--dir " + ShellQuote(room.dir.Path().string()) +
                                  " --headless --passes 400 --explain -");
  ASSERT_EQ(log.ExitStatus, 0) << log.Err;
  std::string firstMatch;
  std::string firstInColumn4;
  std::istringstream lines(log.Out);
  for (std::string line; std::getline(lines, line);) {
    if (firstMatch.empty() && line.find(": if 1 ") != std::string::npos && line.size() > 6 &&
        line.substr(line.size() - 6) == ": true") {
      firstMatch = line;
    }
    if (firstInColumn4.empty() && line.find("enters column 4, row 5") != std::string::npos) {
      firstInColumn4 = line.substr(0, line.find(':'));
    }
  }
  ASSERT_FALSE(firstMatch.empty());
  const std::string matchPass = firstMatch.substr(0, firstMatch.find(':'));  // "pass 198"
  const Level level = ReadLevel(LevelFiles{"map.txt", room.map, "plonket.xml", room.definition});
  const ExactForecast future = ExactForecastLevel(level);

  LspClient client;
  client.Initialize();
  client.Notify("textDocument/didOpen", Open(room.definitionUri, room.definition));
  client.Notify("textDocument/didOpen", Open(room.mapUri, room.map));
  const auto hover = [&](const std::string& uri, std::pair<int64_t, int64_t> at) {
    const json answer =
        client.AnswerTo(client.Request("textDocument/hover", At(uri, at.first, at.second + 1)));
    return answer["result"].is_null() ? std::string()
                                      : answer["result"]["contents"]["value"].get<std::string>();
  };
  const std::string onIf = hover(room.definitionUri, Find(room.definition, "<if"));
  EXPECT_NE(onIf.find("runs at every cell crossing"), std::string::npos) << onIf;
  EXPECT_NE(onIf.find("first matches at " + matchPass), std::string::npos) << onIf;
  EXPECT_NE(onIf.find("per round of " + std::to_string(future.Round()->Period) + " passes"),
            std::string::npos)
      << onIf;
  // The log's own sentence for that match.
  EXPECT_NE(onIf.find(firstMatch.substr(firstMatch.find(": ") + 2)), std::string::npos) << onIf;
  EXPECT_NE(onIf.find("A check of the cell ahead"), std::string::npos) << onIf;  // the schema's

  struct Case {
    const char* name;
    std::string uri;
    std::pair<int64_t, int64_t> at;
    std::string says;
  };
  // The map's row 5 is "1,0,0,0,0,0,0,0,0,1": its third number is column 3, the start.
  const int64_t row5 = 4;
  const Case cases[] = {
      {"an element", room.definitionUri, Find(room.definition, "<animation"),
       "How the enemy animates"},
      {"an attribute and its value", room.definitionUri, Find(room.definition, "Direction="),
       "Walks to the right of the screen"},
      {"the start cell", room.mapUri, {row5, 3}, "Column 3, row 5, cell index 43"},
      {"where the enemy starts", room.mapUri, {row5, 3}, "The enemy starts here."},
      {"a cell it walks into",
       room.mapUri,
       {row5, 5},
       "The enemy first comes here at " + firstInColumn4 + "."},
      {"a cell it never reaches", room.mapUri, {0, 1}, "The enemy never comes here."},
      {"what a cell holds", room.mapUri, {0, 1}, "\"1\", a block (value 1)."},
      {"an empty cell", room.mapUri, {row5, 5}, "\"0\", an empty cell."},
  };
  for (const Case& c : cases) {
    const std::string said = hover(c.uri, c.at);
    EXPECT_NE(said.find(c.says), std::string::npos) << c.name << ": " << said;
  }
}

// The map beside an open definition is read from disk; a save there reads it again.
TEST(LanguageServer, ReadsTheFileBesideItFromDiskAgainAtASave) {
  Room room;
  LspClient client;
  client.Initialize();
  client.Notify("textDocument/didOpen", Open(room.definitionUri, room.definition));
  EXPECT_NE(WithMessage(client.DiagnosticsOf(room.definitionUri)["diagnostics"],
                        VerdictOf(room.definition, room.map)),
            nullptr);
  const std::string holed = Replaced(room.map, "1,1,1,1,1,0", "1,1,0,1,1,0");
  room.dir.Write("map.txt", holed);
  client.Notify("textDocument/didSave", {{"textDocument", {{"uri", room.definitionUri}}}});
  const json published = client.DiagnosticsOf(room.definitionUri);
  EXPECT_NE(WithMessage(published["diagnostics"], VerdictOf(room.definition, holed)), nullptr)
      << published;
}

// A stop days of passes away, the animation's: the if's round is the motion's, told at once.
TEST(LanguageServer, HoverOfAnIfCountsTheMotionsRoundUpToAFarStop) {
  TempDir dir;
  const std::string examples = std::string(VANTLE_SOURCE_DIR) + "/examples/faraway/";
  const std::string definition = Slurp(examples + "plonket.xml");
  const std::string map = Slurp(examples + "map.txt");
  dir.Write("map.txt", map);
  const std::string uri = FileUri(dir.Write("plonket.xml", definition).string());
  const ExactForecast future =
      ExactForecastLevel(ReadLevel(LevelFiles{"map.txt", map, "plonket.xml", definition}));
  ASSERT_TRUE(future.FaultPass() && future.MotionRound());

  LspClient client;
  client.Initialize();
  client.Notify("textDocument/didOpen", Open(uri, definition));
  const auto [line, column] = Find(definition, "<if");
  const json answer =
      client.AnswerTo(client.Request("textDocument/hover", At(uri, line, column + 1)));
  const std::string said = answer.at("result").at("contents").at("value");
  EXPECT_NE(said.find("per round of " + std::to_string(future.MotionRound()->Period) +
                      " passes (from pass " + std::to_string(future.MotionRound()->From) +
                      ") until the run stops at pass " + std::to_string(*future.FaultPass())),
            std::string::npos)
      << said;
}

TEST(LanguageServer, CompletesTheSchemasNamesAndTheWordsTheRulesActOn) {
  struct Case {
    const char* name;
    std::string before;  // the text up to the place
    std::set<std::string> words;
  };
  const std::string inIf =
      "<plonket>\n <nextBlock>\n  <if Item=\"nextBlock\" Operand=\"NotEqual\" Value=\"0\">\n   ";
  const Case cases[] = {
      {"the root", "<?xml version=\"1.0\"?>\n<!-- a level -->\n<", {"plonket"}},
      {"a section",
       "<?xml version=\"1.0\"?>\n<plonket>\n  <",
       {"properties", "animation", "nextBlock"}},
      {"an if", "<plonket><nextBlock><!-- 1 > 0 <x> --><", {"if"}},
      {"a command", inIf + "<", {"setDirection", "EndIf"}},
      {"after a closed section",
       "<plonket><animation frames=\"3\" delay=\"8\"/><",
       {"properties", "animation", "nextBlock"}},
      {"an attribute not yet written",
       "<plonket><properties Gravity=\"True\" ",
       {"XValue", "YValue", "Direction"}},
      {"a direction", "<plonket><properties Direction=\"", {"Left", "Right", "None"}},
      {"a truth", "<plonket><properties Gravity=\"", {"True", "False"}},
      {"an Item", "<plonket><nextBlock><if Item=\"", {"nextBlock"}},
      {"an Operand", "<plonket><nextBlock><if Item=\"x\" Operand=\"", {"NotEqual"}},
      {"a turn", inIf + "<setDirection XValue=\"", {"Reverse"}},
      {"inside a comment", "<plonket><!-- <properties ", {}},
      {"in the text between elements", "<plonket><nextBlock> ", {}},
  };
  const std::string uri = "file:///nowhere/plonket.xml";
  LspClient client;
  client.Initialize();
  int version = 1;
  for (const Case& c : cases) {
    const std::string text = c.before + "\n</plonket>\n";
    client.Notify("textDocument/didOpen", Open(uri, text, version++));
    const int64_t line = std::count(c.before.begin(), c.before.end(), '\n');
    const size_t lineStart = c.before.rfind('\n');
    const auto character = static_cast<int64_t>(
        c.before.size() - (lineStart == std::string::npos ? 0 : lineStart + 1));
    const json items = client.AnswerTo(
        client.Request("textDocument/completion", At(uri, line, character)))["result"];
    std::set<std::string> words;
    for (const json& item : items) words.insert(item["label"].get<std::string>());
    EXPECT_EQ(words, c.words) << c.name;
  }
}

TEST(LanguageServer, CodeLensAndInlayHintShowTheForecastAsTheBufferChanges) {
  Room room;
  LspClient client;
  client.Initialize();
  client.Notify("textDocument/didOpen", Open(room.definitionUri, room.definition));
  const json document = {{"uri", room.definitionUri}};
  // Both, on the root element's line: the lens above it, the hint at its end.
  const auto shown = [&] {
    const json lenses = client.AnswerTo(
        client.Request("textDocument/codeLens", {{"textDocument", document}}))["result"];
    const json hints = client.AnswerTo(
        client.Request("textDocument/inlayHint",
                       {{"textDocument", document}, {"range", Range(0, 0, 100)}}))["result"];
    EXPECT_EQ(lenses.size(), 1u) << lenses;
    EXPECT_EQ(hints.size(), 1u) << hints;
    EXPECT_EQ(lenses.at(0).at("range").at("start").at("line"), 0);
    EXPECT_EQ(hints.at(0).at("position"), json({{"line", 0}, {"character", 9}}));  // "<plonket>"
    EXPECT_EQ(hints.at(0).at("label"), lenses.at(0).at("command").at("title"));
    return lenses.at(0).at("command").at("title").get<std::string>();
  };
  EXPECT_EQ(shown(), VerdictOf(room.definition, room.map));
  const std::string still = Replaced(room.definition, "\"Left\"", "\"None\"");
  client.Notify("textDocument/didChange",
                {{"textDocument", {{"uri", room.definitionUri}, {"version", 2}}},
                 {"contentChanges", {{{"text", still}}}}});
  EXPECT_EQ(shown(), VerdictOf(still, room.map));
  EXPECT_NE(VerdictOf(still, room.map), VerdictOf(room.definition, room.map));
  // The map open beside it counts as the editor has it: the floor under the start taken away.
  const std::string holed = Replaced(room.map, "1,1,1,1,1,0", "1,1,0,1,1,0");
  client.Notify("textDocument/didOpen", Open(room.mapUri, holed));
  EXPECT_EQ(shown(), VerdictOf(still, holed));
  EXPECT_NE(VerdictOf(still, holed), VerdictOf(still, room.map));
}
