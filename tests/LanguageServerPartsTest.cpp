// The language server's parts that editors lean on most: the framing of its messages and the
// places in a document as the protocol counts them (UTF-16 code units).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/lsp/DocumentStore.h"
#include "app/lsp/MessageReader.h"
#include "app/lsp/TextPositions.h"

namespace {

// The messages of bytes fed in pieces of size piece, each read as soon as it is whole, written
// "B:body", "L:..." (too large) or "H:..." (a bad header).
std::vector<std::string> Read(const std::string& bytes, size_t piece, size_t largest) {
  MessageReader reader(largest);
  std::vector<std::string> read;
  for (size_t at = 0; at < bytes.size(); at += piece) {
    reader.Feed(std::string_view(bytes).substr(at, piece));
    while (std::optional<IncomingMessage> m = reader.Next()) {
      const char kind = m->What == IncomingMessage::Kind::Body       ? 'B'
                        : m->What == IncomingMessage::Kind::TooLarge ? 'L'
                                                                     : 'H';
      read.push_back(std::string(1, kind) + ":" + (kind == 'B' ? m->Text : ""));
    }
  }
  return read;
}

}  // namespace

TEST(MessageReader, CutsTheStreamIntoMessagesHoweverItArrives) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> read;
  };
  const Case cases[] = {
      {"two messages", FramedMessage("{\"a\":1}") + FramedMessage("[]"), {"B:{\"a\":1}", "B:[]"}},
      {"other headers, any letter case",
       "Content-Type: application/vscode-jsonrpc; charset=utf-8\r\ncontent-length:  2\r\n\r\n{}",
       {"B:{}"}},
      {"an empty body", "Content-Length: 0\r\n\r\n" + FramedMessage("1"), {"B:", "B:1"}},
      {"a body of CR LF CR LF",
       FramedMessage("\r\n\r\n") + FramedMessage("2"),
       {"B:\r\n\r\n", "B:2"}},
      {"no length, then a message", "X: y\r\n\r\n" + FramedMessage("3"), {"H:", "B:3"}},
      {"a length that is no number",
       "Content-Length: 1e3\r\n\r\n" + FramedMessage("4"),
       {"H:", "B:4"}},
      {"a line without a colon", "Content-Length 2\r\n\r\n" + FramedMessage("5"), {"H:", "B:5"}},
      {"too large, passed over",
       FramedMessage(std::string(40, 'x')) + FramedMessage("6"),
       {"L:", "B:6"}},
      {"a header too long to hold",
       std::string(9000, 'h') + "\r\n\r\n" + FramedMessage("7"),
       {"H:", "B:7"}},
      {"a message not yet whole", FramedMessage("8") + "Content-Length: 5\r\n\r\n12", {"B:8"}},
  };
  for (const Case& c : cases) {
    for (size_t piece : {c.bytes.size(), size_t{1}, size_t{2}, size_t{3}, size_t{7}}) {
      EXPECT_EQ(Read(c.bytes, piece, 32), c.read) << c.name << ", in pieces of " << piece;
    }
  }
}

TEST(MessageReader, HoldsNoMoreThanItReadsOfAMessageTooLarge) {
  MessageReader reader(16);
  // The header with the first bytes of its body.
  reader.Feed("Content-Length: 1000000\r\n\r\n" + std::string(1000, '['));
  ASSERT_EQ(reader.Next()->What, IncomingMessage::Kind::TooLarge);
  const std::string chunk(4096, '{');
  for (int i = 0; i < 243; ++i) {
    reader.Feed(chunk);
    EXPECT_FALSE(reader.Next()) << i;
  }
  // The last bytes of it and a whole message after it, in one piece.
  reader.Feed(std::string(1000000 - 1000 - 243 * 4096, '}') + FramedMessage("{}"));
  const std::optional<IncomingMessage> next = reader.Next();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->What, IncomingMessage::Kind::Body);
  EXPECT_EQ(next->Text, "{}");
  EXPECT_FALSE(reader.Partial());
}

TEST(TextPositions, CountCharactersInUtf16CodeUnits) {
  // "é" is two bytes and one unit, "🙂" four bytes and two units.
  const std::string text =
      "a\xC3\xA9"
      "b\n\xF0\x9F\x99\x82x\r\n\nend";
  struct Case {
    TextPosition at;
    size_t byte;
  };
  const Case cases[] = {
      {{0, 0}, 0},  {{0, 1}, 1},  {{0, 2}, 3},  {{0, 3}, 4},
      {{0, 99}, 4},                              // past the line's end: its end, before the LF
      {{1, 0}, 5},  {{1, 1}, 5},                 // inside the pair: the character's start
      {{1, 2}, 9},  {{1, 3}, 10}, {{1, 4}, 11},  // the CR is a character of its line
      {{2, 0}, 12}, {{3, 0}, 13}, {{3, 3}, 16}, {{9, 0}, 16},  // past the last line: the end
      {{-1, 4}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ByteOffset(text, c.at), c.byte) << c.at.Line << ":" << c.at.Character;
  }
  for (const size_t byte : {size_t{0}, size_t{1}, size_t{3}, size_t{4}, size_t{5}, size_t{9},
                            size_t{12}, size_t{13}, size_t{16}}) {
    EXPECT_EQ(ByteOffset(text, PositionAt(text, byte)), byte) << byte;
  }
  // A message's line and column count characters from 1.
  EXPECT_EQ(PositionOfColumn(text, 2, 2), (TextPosition{1, 2}));
  EXPECT_EQ(PositionOfColumn(text, 1, 4), (TextPosition{0, 3}));
  EXPECT_EQ(PositionOfColumn(text, 0, 5), (TextPosition{0, 0}));
}

TEST(DocumentStore, AppliesIncrementalChangesInTurn) {
  DocumentStore store;
  const std::string uri = "file:///l/plonket.xml";
  store.Open(uri, "<a>\xF0\x9F\x99\x82</a>\n<b/>\n", 1);
  // Each change counts places in the text the one before left.
  EXPECT_TRUE(store.Change(uri, 2, {TextPosition{0, 5}, TextPosition{0, 5}, "x"}));
  EXPECT_TRUE(store.Change(uri, 3, {TextPosition{1, 1}, TextPosition{1, 2}, "c"}));
  EXPECT_TRUE(store.Change(uri, 4, {TextPosition{0, 0}, TextPosition{1, 0}, "<z/>"}));
  EXPECT_EQ(store.Find(uri)->Text, "<z/><c/>\n");
  EXPECT_TRUE(store.Change(uri, 5, {TextPosition{0, 4}, TextPosition{0, 99}, ""}));
  EXPECT_EQ(store.Find(uri)->Text, "<z/>\n");
  EXPECT_EQ(store.Find(uri)->Version, 5);
  EXPECT_TRUE(store.Change(uri, 6, {std::nullopt, std::nullopt, "whole"}));
  EXPECT_EQ(store.Find(uri)->Text, "whole");
  EXPECT_FALSE(store.Change("file:///other.xml", 1, {std::nullopt, std::nullopt, "x"}));
  store.Close(uri);
  EXPECT_EQ(store.Find(uri), nullptr);
}
