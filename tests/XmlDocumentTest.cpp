#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/Fault.h"
#include "platform/XmlDocument.h"
#include "tests/TestFiles.h"

namespace {

std::vector<std::string> Names(const std::vector<XmlNode>& nodes) {
  std::vector<std::string> names;
  for (const XmlNode& node : nodes) names.push_back(node.NodeName());
  return names;
}

// Every element of the tree under node, with its place: "name@line:column", in document order.
void Outline(const XmlNode& node, std::vector<std::string>& out) {
  // Text, comments and CDATA sections have names beginning with '#' and are left out. A processing
  // instruction bears its target as its name, so it does appear. front() needs a name that is not
  // empty.
  if (node.NodeName().front() == '#') return;
  out.push_back(node.NodeName() + "@" + std::to_string(node.Line()) + ":" +
                std::to_string(node.Column()));
  for (const XmlNode& child : node.ChildNodes()) Outline(child, out);
}

std::vector<std::string> Outline(const XmlDocument& document) {
  std::vector<std::string> out;
  Outline(document.FirstChild(), out);
  return out;
}

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// UTF-8 text of the Basic Multilingual Plane as UTF-16 LE, with a byte-order mark.
std::string Utf16Le(const std::string& utf8) {
  std::string out = "\xFF\xFE";
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // The first byte tells the length: below 0x80 one byte, below 0xE0 two, else three. Text given
    // here must not hold four-byte sequences, which lie beyond the plane named above.
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
    unsigned code = length == 1 ? lead : length == 2 ? lead & 0x1F : lead & 0x0F;
    // Each further byte adds six bits. For the euro sign, E2 82 AC: 0x2, then 0x2 << 6 | 0x02 =
    // 0x82, then 0x82 << 6 | 0x2C = 0x20AC, written below as AC 20.
    for (size_t k = 1; k < length; ++k) code = code << 6 | (utf8[i + k] & 0x3F);
    out += static_cast<char>(code & 0xFF);
    out += static_cast<char>(code >> 8);
    i += length;
  }
  return out;
}

// The same text as UTF-16 BE without a byte-order mark: the parser knows it by its first '<'.
std::string Utf16BeUnmarked(const std::string& utf8) {
  // The first two bytes are the mark. Swapping each pair turns '<' from 3C 00 into 00 3C.
  std::string out = Utf16Le(utf8).substr(2);
  for (size_t i = 0; i + 1 < out.size(); i += 2) std::swap(out[i], out[i + 1]);
  return out;
}

// count attributes a1="1" a2="1" ..., each after a blank.
std::string Attributes(int count) {
  std::string out;
  for (int i = 1; i <= count; ++i) out += " a" + std::to_string(i) + "=\"1\"";
  return out;
}

class XmlDocumentTest : public ::testing::Test {
 protected:
  // Writes content to plonket.xml and loads it.
  void Load(const std::string& content) { document_.Load(dir_.Write("plonket.xml", content)); }

  TempDir dir_;
  XmlDocument document_;
};

TEST_F(XmlDocumentTest, ChildNodesComeInDocumentOrderAndWhiteSpaceTextGivesNoNode) {
  struct Case {
    std::string Content;
    std::vector<std::string> Children;  // of the root element
  };
  // Blanks give no node even when written as character references, while a CDATA section holding
  // one blank does. Text from an entity joins the text around it: 1&o;2&i; becomes the single text
  // 1ainb2in. An entity holding markup breaks the text instead, so a&e;b with a comment in the
  // entity gives text, comment, text.
  const Case cases[] = {
      {"<plonket>\n  <properties/>\n\t<animation/>\r\n  </plonket>", {"properties", "animation"}},
      {"<plonket> &#32;&#9;&#13;&#10; </plonket>", {}},
      {"<plonket> walk <a/></plonket>", {"#text", "a"}},
      {"<plonket><!-- note --><?editor keep?><![CDATA[ ]]></plonket>",
       {"#comment", "editor", "#cdata-section"}},
      {"<plonket xmlns:v='urn:vantle'><v:if/><if/><\xC3\xA9t\xC3\xA9/></plonket>",
       {"v:if", "if", "\xC3\xA9t\xC3\xA9"}},
      {"<plonket>x&amp;y&#65;&lt;z</plonket>", {"#text"}},
      {"<!DOCTYPE plonket [<!ENTITY i 'in'><!ENTITY o 'a&i;b'>]><plonket>1&o;2&i;</plonket>",
       {"#text"}},
      {"<!DOCTYPE plonket [<!ENTITY e '<if/>t'>]><plonket>&e;&e;</plonket>",
       {"if", "#text", "if", "#text"}},
      {"<!DOCTYPE plonket [<!ENTITY e '<!--c-->'>]><plonket>a&e;b</plonket>",
       {"#text", "#comment", "#text"}},
  };
  for (const Case& c : cases) {
    Load(c.Content);
    EXPECT_EQ(Names(document_.FirstChild().ChildNodes()), c.Children) << c.Content;
  }
}

TEST_F(XmlDocumentTest, EachCDataSectionIsANodeOfItsOwn) {
  struct Case {
    std::string Content;
    std::vector<std::string> Children;  // of the root element's first child
  };
  // Sections side by side are not joined, even when one is empty or comes out of an entity, and
  // blanks between them add no text node.
  const Case cases[] = {
      {"<p><nextBlock><![CDATA[a]]><![CDATA[b]]></nextBlock></p>",
       {"#cdata-section", "#cdata-section"}},
      {"<p><nextBlock><![CDATA[a]]><![CDATA[]]><![CDATA[c]]></nextBlock></p>",
       {"#cdata-section", "#cdata-section", "#cdata-section"}},
      {"<p><nextBlock><![CDATA[a]]>\n  <![CDATA[b]]></nextBlock></p>",
       {"#cdata-section", "#cdata-section"}},
      {"<p><nextBlock>x<![CDATA[a]]>y<![CDATA[b]]></nextBlock></p>",
       {"#text", "#cdata-section", "#text", "#cdata-section"}},
      {"<!DOCTYPE p [<!ENTITY e '<![CDATA[a]]>'>]><p><nextBlock>&e;&e;</nextBlock></p>",
       {"#cdata-section", "#cdata-section"}},
  };
  for (const Case& c : cases) {
    Load(c.Content);
    EXPECT_EQ(Names(document_.FirstChild().ChildNodes().at(0).ChildNodes()), c.Children)
        << c.Content;
  }
}

TEST_F(XmlDocumentTest, ElementsArePlacedAtTheirOpeningBracket) {
  struct Case {
    std::string Content;
    std::vector<std::string> Outline;
  };
  const Case cases[] = {
      {"<?xml version=\"1.0\"?>\n"
       "<plonket>\n"
       "  <properties Gravity=\"True\"\n"
       "              XValue=\"3\"/>\n"
       "\t<animation frames=\"3\"/>\r\n"
       "\t\xC3\xA9<!--\xC3\xBC--><nextBlock\n"  // the tab, é and ü are one column each
       "    a=\"&amp;\"\n"
       "    >text<if/></nextBlock>\n"
       "</plonket>\n",
       {"plonket@2:1", "properties@3:3", "animation@5:2", "nextBlock@6:11", "if@8:10"}},
      {"\xEF\xBB\xBF<plonket><a/>\n <b\n/></plonket>", {"plonket@1:1", "a@1:10", "b@2:2"}},
      {"<?xml version='1.0'\n   encoding='ISO-8859-1'?>\n<plonket>\xE9<a/></plonket>",
       {"plonket@3:1", "a@3:11"}},
      // Converting UTF-16, the parser passes by the long comment before the text is read.
      {Utf16Le("<!--" + Repeat(std::string(99, 'c') + "\n", 30) +
               "-->\n<plonket\n  a='1'><a/></plonket>"),
       {"plonket@32:1", "a@33:9"}},
      // An element of an entity's text is placed where the element holding the reference is.
      {"<!DOCTYPE plonket [<!ENTITY e '\n\n<if/>'>]>\n<plonket>\n  <a>&e;</a></plonket>",
       {"plonket@4:1", "a@5:3", "if@5:3"}},
  };
  for (const Case& c : cases) {
    Load(c.Content);
    EXPECT_EQ(Outline(document_), c.Outline) << c.Content;
  }
}

// The parser lets go of text it has passed; near the end of a large file, and anywhere in one
// it converts from UTF-16, an element's line may have begun in text it no longer holds.
TEST_F(XmlDocumentTest, PlacesStayRightThroughALargeFile) {
  // Builds the text and its expected outline side by side. Each of the 3000 rows takes 62 bytes,
  // 186000 in all and twice that as UTF-16.
  std::string content = "<plonket>\n";
  std::vector<std::string> expected = {"plonket@1:1"};
  for (int i = 0; i < 3000; ++i) {
    content += "  <e a=\"" + std::string(50, 'x') + "\"/>\n";
    expected.push_back("e@" + std::to_string(i + 2) + ":3");
  }
  content += "<!--" + std::string(2000, 'c') + "-->" + std::string(200, ' ') + "<long\n";
  content += "  a=\"1\"\n  b=\"2\"/>" + std::string(150, ' ') + "<last\n/>\n</plonket>\n";
  expected.push_back("long@3002:2208");
  expected.push_back("last@3004:160");
  for (const std::string& bytes : {content, Utf16Le(content)}) {
    Load(bytes);
    const std::vector<std::string> actual = Outline(document_);
    // ASSERT rather than EXPECT: the loop indexes expected by the size of actual, and one wrong
    // place could be followed by thousands more.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
      ASSERT_EQ(actual[i], expected[i]) << "element " << i << (bytes == content ? "" : " (UTF-16)");
    }
  }
}

// Each '<' is found by a pass of our own over the file: markup that may hold a '<', '>', ']' or
// quote is passed over whole, and the bytes are read in the encoding the parser reads them in.
TEST_F(XmlDocumentTest, ElementsArePlacedPastMarkupHoldingBracketsInEveryEncoding) {
  struct Case {
    std::string Content;
    std::vector<std::string> Outline;
  };
  const Case cases[] = {
      {"<!DOCTYPE plonket [\n  <!ENTITY e \"]><if/>'\">\n  <!-- ]> <a/> -->\n"
       "  <?note ]> <b/>?>\n  <!ATTLIST a d CDATA '>'>\n]><plonket><a/></plonket>",
       {"plonket@6:3", "a@6:12"}},
      {"<plonket>\n  <!-- <a/> --><![CDATA[]><b/>]]><?c <d/>?><a x='>'\n     y=\"'\"/></plonket>",
       {"plonket@1:1", "c@2:0", "a@2:44"}},  // a processing instruction has no column
      // A comment's end is looked for past its opening: "<!-->" opens one and ends none.
      {"<!-->\n<a/> -->\n<plonket>\n  <!--> <b/> <?c <d/> -->\n  <?c?> <e/><?c ?> <f/></plonket>",
       {"plonket@3:1", "c@5:0", "e@5:9", "c@5:0", "f@5:20"}},
      // A CR alone is a character, not the end of a line.
      {"<plonket>\r<a/>\r\n\t<b\r/></plonket>", {"plonket@1:1", "a@1:11", "b@2:2"}},
      {"<?xml version='1.0' encoding='windows-1252'?>\n<plonket>\x80\x80<a/></plonket>",
       {"plonket@2:1", "a@2:12"}},
      {Utf16BeUnmarked(
           "<?xml version='1.0' encoding='UTF-16'?>\n<plonket>\n  <\xC3\xA9/></plonket>"),
       {"plonket@2:1", "\xC3\xA9@3:3"}},
  };
  for (const Case& c : cases) {
    Load(c.Content);
    EXPECT_EQ(Outline(document_), c.Outline) << c.Content;
  }
}

TEST_F(XmlDocumentTest, AttributesAreFoundByTheirExactNameWithReferencesResolved) {
  Load(
      "<!DOCTYPE plonket [\n"
      "  <!ENTITY dir 'Left'>\n"
      "  <!ATTLIST properties Gravity CDATA 'True'>\n"
      "]>\n"
      "<plonket xmlns:v='urn:vantle'><!-- x -->\n"
      "  <properties XValue='3' xvalue='4' Direction='&dir;' Text='a&amp;b&#65;&#x42;&lt;'\n"
      "              v:Mode='m' Spaced='  a  b  ' Lines='x\n\ty'/>\n"
      "</plonket>\n");
  const XmlNode root = document_.FirstChild();
  const std::vector<XmlNode> children = root.ChildNodes();
  ASSERT_EQ(Names(children), (std::vector<std::string>{"#comment", "properties"}));
  struct Case {
    std::string Name;
    std::optional<std::string> Value;
  };
  // Names match by case and with their prefix: Mode does not find v:Mode. Gravity is not written
  // on the element and comes from the default in the subset. In Lines the line end and the tab
  // each become a blank, giving two, while the blanks in Spaced stay. An absent attribute gives
  // nothing, which differs from an empty value.
  const Case cases[] = {
      {"XValue", "3"},        {"xvalue", "4"},     {"XVALUE", std::nullopt},
      {"Direction", "Left"},  {"Text", "a&bAB<"},  {"v:Mode", "m"},
      {"Mode", std::nullopt}, {"Gravity", "True"}, {"Spaced", "  a  b  "},
      {"Lines", "x  y"},      {"", std::nullopt},  {"XValue ", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(children[1].GetNamedItem(c.Name), c.Value) << c.Name;
  EXPECT_EQ(root.GetNamedItem("xmlns:v"), "urn:vantle");
  EXPECT_EQ(root.GetNamedItem("XValue"), std::nullopt);
  EXPECT_EQ(children[0].GetNamedItem("XValue"), std::nullopt);  // a comment has no attributes
}

TEST_F(XmlDocumentTest, TheRootElementComesAfterDeclarationCommentsInstructionsAndDoctype) {
  // Nothing is loaded yet, and FirstChild must throw instead of giving a node without a document.
  EXPECT_THROW(document_.FirstChild(), Fault);
  Load(
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<!-- made by hand -->\n"
      "<?editor keep?>\n"
      "<!DOCTYPE plonket [ <!ELEMENT plonket ANY> ]>\n"
      "<!-- the enemy -->\n"
      "<plonket/>\n"
      "<!-- the end -->\n");
  const XmlNode root = document_.FirstChild();
  EXPECT_EQ(root.NodeName(), "plonket");
  EXPECT_EQ(root.Line(), 6);
  EXPECT_EQ(root.Column(), 1);
}

TEST_F(XmlDocumentTest, ReadsUtf16WithAByteOrderMark) {
  Load(
      Utf16Le("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<plonket>\n"
              "  <\xC3\xA9t\xC3\xA9 v=\"\xC3\xBC\xE2\x82\xAC\"/>\n</plonket>\n"));
  // Names and values come back as UTF-8 although the file is UTF-16, so the expected strings are
  // written as UTF-8 bytes.
  EXPECT_EQ(Outline(document_), (std::vector<std::string>{"plonket@2:1", "\xC3\xA9t\xC3\xA9@3:3"}));
  EXPECT_EQ(document_.FirstChild().ChildNodes().at(0).GetNamedItem("v"), "\xC3\xBC\xE2\x82\xAC");
}

TEST_F(XmlDocumentTest, AFileThatCannotBeReadOrIsNotWellFormedIsAFaultNamingItsPlace) {
  struct Case {
    std::string Name;
    std::optional<std::string> Content;  // none: the file is not written
    std::string Message;                 // how the fault begins after the file's name
  };
  const Case cases[] = {
      {"missing.xml", std::nullopt, ": cannot open: No such file or directory"},
      {"empty.xml", "", ":1:1: Document is empty"},
      {"mismatched.xml", "<plonket>\n  <a>\n  </b>\n</plonket>\n",
       ":3:7: Opening and ending tag mismatch: a line 2 and b"},
      {"two-roots.xml", "<plonket/>\n<plonket/>\n",
       ":2:1: Extra content at the end of the document"},
      {"bad-character.xml", "<plonket>\n  a\x01z\n</plonket>\n",
       ":2:4: PCDATA invalid Char value 1"},
      {"truncated.xml", "<plonket>\n  <a/>\n", ":3:1: Premature end of data in tag plonket line 1"},
      {"cut-tag.xml", "<plonket>\n  <a x='1'", ":2:11: attributes construct error"},
      {"bad-utf-8.xml", "<plonket>\n  \xFF\n</plonket>\n", ":2:3: the byte 0xFF is not UTF-8"},
      {"bad-utf-16.xml", Utf16Le("<plonket>") + std::string{'\0', '\xD8', 'A', '\0'},
       ":1:10: 0xD800 is the first half of a UTF-16 character"},  // a lone surrogate
      {"unknown-encoding.xml", "<?xml version='1.0' encoding='klingon'?><plonket/>",
       ":1:39: Unsupported encoding klingon"},
      {"undeclared-entity.xml", "<plonket>\n  &nope;</plonket>", ":2:9: Entity 'nope' not defined"},
      {"unbound-prefix.xml", "<plonket>\n  <v:a/>\n</plonket>",
       ":2:7: Namespace prefix v on a is not defined"},
      {"twice.xml", "<plonket a='1' a='2'/>", ":1:21: Attribute a redefined"},
      {"large.xml", "<plonket>" + std::string(16 << 20, ' ') + "</plonket>",
       ": the file is larger than 16 MiB"},
  };
  testing::internal::CaptureStderr();
  for (const Case& c : cases) {
    const std::filesystem::path path =
        c.Content ? dir_.Write(c.Name, *c.Content) : dir_.Path() / c.Name;
    try {
      document_.Load(path);
      ADD_FAILURE() << c.Name << " loaded";
    } catch (const Fault& fault) {
      EXPECT_EQ(std::string(fault.what()).rfind(path.string() + c.Message, 0), 0u)
          << "expected: " << path.string() + c.Message << "...\n  actual: " << fault.what();
      EXPECT_EQ(std::string(fault.what()).find('\n'), std::string::npos) << fault.what();
    }
  }
  EXPECT_THROW(document_.Load(dir_.Path()), Fault);  // a directory
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(XmlDocumentTest, EntityExpansionIsBounded) {
  std::string laughs = "<!DOCTYPE plonket [\n <!ENTITY l0 'ha'>\n";
  for (int i = 1; i <= 9; ++i) {
    std::string tens;
    for (int k = 0; k < 10; ++k) tens += "&l" + std::to_string(i - 1) + ";";
    laughs += " <!ENTITY l" + std::to_string(i) + " '" + tens + "'>\n";
  }
  laughs += "]>\n";
  std::string copies;
  for (int k = 0; k < 2000; ++k) copies += "&big;";
  const std::string quadratic =
      "<!DOCTYPE plonket [<!ENTITY big '" + std::string(10000, 'x') + "'>]>\n<plonket";
  // Within the most references a file may make, the parser's own bound holds.
  std::string most;
  for (int k = 0; k < 256; ++k) most += "&big;";
  const std::string large =
      "<!DOCTYPE plonket [<!ENTITY big '" + std::string(60000, 'x') + "'>]>\n<plonket";
  for (const std::string& content :
       {laughs + "<plonket>&l9;</plonket>", laughs + "<plonket a='&l9;'/>",
        quadratic + ">" + copies + "</plonket>", quadratic + " a='" + copies + "'/>",
        large + ">" + most + "</plonket>", large + " a='" + most + "'/>"}) {
    EXPECT_THROW(Load(content), Fault) << content.substr(content.size() - 40);
  }
}

TEST_F(XmlDocumentTest, NothingOutsideTheFileIsEverRead) {
  const std::string secret = "SECRET-12345";
  // Both files are really written, beside the one being loaded, so a parser that followed the
  // names would find them. What it read would then show as an attribute v or in a fault's text.
  const std::filesystem::path entity = dir_.Write("outside.xml", "<leak v='" + secret + "'/>");
  const std::filesystem::path dtd =
      dir_.Write("outside.dtd", "<!ENTITY secret '" + secret + "'>\n<!ATTLIST plonket v CDATA '" +
                                    secret + "'>\n<!ATTLIST leak v CDATA '" + secret + "'>\n");
  struct Case {
    std::string Content;
    bool Faults;
  };
  // A document faults when it needs what is outside: a reference to an external entity, or to one
  // declared in the external subset. Merely naming an external subset loads, but without the
  // defaults that its ATTLIST lines would give to v.
  const Case cases[] = {
      {"<!DOCTYPE plonket [<!ENTITY e SYSTEM 'outside.xml'>]>\n<plonket>&e;</plonket>", true},
      {"<!DOCTYPE plonket [<!ENTITY e SYSTEM '" + entity.string() + "'>]>\n<plonket>&e;</plonket>",
       true},
      {"<!DOCTYPE plonket [<!ENTITY e SYSTEM 'outside.xml'>]>\n<plonket v='&e;'/>", true},
      {"<!DOCTYPE plonket [<!ENTITY % d SYSTEM 'outside.dtd'> %d;]>\n<plonket/>", true},
      {"<!DOCTYPE plonket SYSTEM 'outside.dtd'>\n<plonket><leak/></plonket>", false},
      {"<!DOCTYPE plonket PUBLIC '-//Vantle//x' 'file://" + dtd.string() + "'>\n<plonket/>", false},
      {"<!DOCTYPE plonket SYSTEM 'outside.dtd'>\n<plonket v='&secret;'>&secret;</plonket>", true},
  };
  testing::internal::CaptureStderr();
  for (const Case& c : cases) {
    try {
      Load(c.Content);
      // Reached only when Load did not throw, so a case meant to fault fails here.
      EXPECT_FALSE(c.Faults) << c.Content;
      const XmlNode root = document_.FirstChild();
      EXPECT_EQ(root.GetNamedItem("v"), std::nullopt) << c.Content;
      for (const XmlNode& child : root.ChildNodes()) {
        EXPECT_EQ(child.NodeName().find(secret), std::string::npos) << c.Content;
        EXPECT_EQ(child.GetNamedItem("v"), std::nullopt) << c.Content;
      }
    } catch (const Fault& fault) {
      EXPECT_TRUE(c.Faults) << c.Content << "\n" << fault.what();
      // A fault may name the place but must not quote what the outside file holds.
      EXPECT_EQ(std::string(fault.what()).find(secret), std::string::npos) << fault.what();
    }
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Bytes in memory are read exactly as the same bytes in a file: the same tree and places, and
// the same fault, named by the label where Load names the file.
TEST_F(XmlDocumentTest, LoadBytesReadsAsLoadOfTheSameBytes) {
  const std::string documents[] = {
      UsualPlonket(),
      "<?xml version='1.0'?>\n<plonket>\n  <a/><!--c--><![CDATA[x]]>\n\t<b\n/></plonket>",
      Utf16Le("<plonket>\n  <\xC3\xA9t\xC3\xA9/>\n</plonket>\n"),
  };
  for (const std::string& bytes : documents) {
    Load(bytes);
    const std::vector<std::string> fromFile = Outline(document_);
    const std::vector<std::string> children = Names(document_.FirstChild().ChildNodes());
    XmlDocument inMemory;
    inMemory.LoadBytes(bytes, "plonket.xml");
    EXPECT_EQ(Outline(inMemory), fromFile) << bytes;
    // Outline leaves out text, comments and CDATA sections, so the root's children are compared by
    // name as well.
    EXPECT_EQ(Names(inMemory.FirstChild().ChildNodes()), children) << bytes;
  }
  const std::string broken[] = {
      "",
      "<plonket>\n  <a>\n  </b>\n</plonket>\n",
      "<plonket>\n  \xFF\n</plonket>\n",
      Utf16Le("<plonket>") + std::string{'\0', '\xD8', 'A', '\0'},
      "<!DOCTYPE plonket [<!ENTITY e SYSTEM 'outside.xml'>]>\n<plonket>&e;</plonket>",
      "<plonket>" + std::string(16 << 20, ' ') + "</plonket>",
  };
  testing::internal::CaptureStderr();
  for (const std::string& bytes : broken) {
    const std::filesystem::path path = dir_.Write("broken.xml", bytes);
    const std::string fromFile = FaultOf([&] { document_.Load(path); });
    // The bytes are labelled with the very path that Load gets, so the two messages must agree
    // from the first character to the last.
    const std::string fromBytes = FaultOf([&] { document_.LoadBytes(bytes, path.string()); });
    // Two loads that both succeed would compare equal below; this rules that out. The message
    // shows 60 bytes at most, as one input is over 16 MiB.
    EXPECT_NE(fromFile, "no fault") << bytes.substr(0, 60);
    EXPECT_EQ(fromBytes, fromFile) << bytes.substr(0, 60);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A document that does not parse keeps the parser's place and words, and adds in plain words what
// was left open and where it began, when our pass finds it where the parser stopped. A quote left
// open is told first at the quote, where the mistake is, and the parser's words follow.
TEST_F(XmlDocumentTest, AFaultSaysWhatWasLeftOpenAndWhereItBegan) {
  struct Case {
    std::string Content;
    std::string Message;  // the whole message after the file's name
  };
  const Case cases[] = {
      // A quote left open takes the next value's opening quote as its end.
      {"<plonket>\n  <if Item=\"nextBlock\" Operand=\"NotEqual Value=\"0\"/>\n</plonket>\n",
       ":2:32: the value of \"Operand\" is not closed; the XML parser stopped at column 49: "
       "attributes construct error"},
      {"<plonket>\n  <if Item=\"nextBlock Operand=\"NotEqual\" Value=\"0\"/>\n</plonket>\n",
       ":2:12: the value of \"Item\" is not closed; the XML parser stopped at column 32: "
       "attributes construct error"},
      // ... or runs on into the markup of the next line, or to the end of the file.
      {"<plonket>\n  <if Item=\"nextBlock\" Operand=\"NotEqual\" Value=\"0>\n"
       "    <setDirection XValue=\"Reverse\" YValue=\"0\"/>\n  </if>\n</plonket>\n",
       ":2:49: the value of \"Value\" is not closed; the XML parser stopped at line 3, column 5: "
       "Unescaped '<' not allowed in attributes values"},
      {"<plonket>\n  <if Value='0/>\n",
       ":2:13: the value of \"Value\" is not closed; the XML parser stopped at line 3, column 1: "
       "AttValue: ' expected"},
      // A closed value with a '<' in it, and two values without a blank between them.
      {"<plonket>\n  <if Value=\"1<2\"/>\n</plonket>\n",
       ":2:15: Unescaped '<' not allowed in attributes values; the value of \"Value\" opened at "
       "column 13 holds a \"<\", which a value writes as &lt;"},
      {"<plonket>\n  <if Item=\"nextBlock\"Value=\"0\"/>\n</plonket>\n",
       ":2:23: attributes construct error; the value of \"Item\" opened at column 12 is followed "
       "by more without a blank between them"},
      // Elements left open, and an end tag that closes none.
      {"<plonket>\n  <nextBlock>\n    <if Value=\"0\">\n  </nextBlock>\n</plonket>\n",
       ":4:15: Opening and ending tag mismatch: if line 3 and nextBlock; the <if> opened at line 3 "
       "is not closed before </nextBlock> at column 3"},
      {"<plonket>\n  <if Value=\"0\">\n  </iff>\n</plonket>\n",
       ":3:9: Opening and ending tag mismatch: if line 2 and iff; the <if> opened at line 2 is not "
       "closed before </iff> at column 3"},
      {"<plonket>\n  <if Value=\"0\"/>\n",
       ":3:1: Premature end of data in tag plonket line 1; the <plonket> opened at line 1 is not "
       "closed"},
      {"<plonket/></plonket>\n",
       ":1:11: Extra content at the end of the document; the end tag </plonket> at column 11 "
       "closes no element"},
      // A start tag without its '>', and markup without its end mark.
      {"<plonket>\n  <if Value=\"0\"\n  <setDirection/>\n</plonket>\n",
       ":3:3: error parsing attribute name; the tag <if> that begins at line 2, column 3 has no "
       "\">\""},
      {"<plonket>\n  <!-- a note\n</plonket>\n",
       ":4:1: Comment not terminated; the comment that begins at line 2, column 3 has no \"-->\""},
      {"<plonket>\n  <![CDATA[ a note\n</plonket>\n",
       ":4:1: CData section not finished a note </plonket; the CDATA section that begins at line "
       "2, column 3 has no \"]]>\""},
      // A column counts characters, as the parser's line does.
      {"<plonket>\n  <\xC3\xA9t\xC3\xA9 v=\"\xE2\x82\xAC\" w=\"1<\"/>\n</plonket>\n",
       ":2:18: Unescaped '<' not allowed in attributes values; the value of \"w\" opened at column "
       "16 holds a \"<\", which a value writes as &lt;"},
      // In every encoding the parser reads.
      {Utf16Le("<plonket>\n  <if Value=\"0\">\n  </iff>\n</plonket>\n"),
       ":3:9: Opening and ending tag mismatch: if line 2 and iff; the <if> opened at line 2 is not "
       "closed before </iff> at column 3"},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<plonket>\n  <\xE9 v=\"0>\n  <a/>\n"
       "</plonket>\n",
       ":3:8: the value of \"v\" is not closed; the XML parser stopped at line 4, column 3: "
       "Unescaped '<' not allowed in attributes values"},
      // Where the parser stopped at something else first, its words stand alone.
      {"<plonket>\n  &nope;\n  <a>\n", ":2:9: Entity 'nope' not defined"},
      {"<plonket>\n  a\x01z\n  <a>\n</plonket>\n", ":2:4: PCDATA invalid Char value 1"},
  };
  testing::internal::CaptureStderr();
  for (const Case& c : cases) {
    const std::filesystem::path path = dir_.Write("plonket.xml", c.Content);
    EXPECT_EQ(FaultOf([&] { document_.Load(path); }), path.string() + c.Message) << c.Content;
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// What the parser would misread or take too long over is refused before the parser sees it, at
// its own line and column: a NUL anywhere (the parser would stop reading at one after the root,
// so what follows would pass unread) and a tag with more attributes than a tag may have.
TEST_F(XmlDocumentTest, WhatTheParserWouldMisreadIsRefusedBeforeItAtItsPlace) {
  const std::string nul(1, '\0');
  const std::string nulWords =
      "the file holds a NUL character (a zero byte), which XML allows nowhere";
  const std::string many = "<plonket>\n  <if" + Attributes(65) + "/>\n</plonket>\n";
  std::string names = "<plonket>\n", namespaces = "<plonket>\n";
  for (int i = 0; i <= 341; ++i) {
    names += "<e" + std::to_string(i) + " a" + std::to_string(i) + "='1'/><?p" + std::to_string(i) +
             "?>";
  }
  for (int i = 0; i <= 1021; ++i) namespaces += "<x xmlns='u" + std::to_string(i) + "'/>";
  const auto pastNames = [](const std::string& name) {
    return "\"" + name +
           "\" is name number 1025 of the file, past the 1024 different names (of elements, "
           "attributes, entities, namespaces and processing instructions) a file may use";
  };
  const std::string tooMany =
      "the tag <if> that begins at column 3 has more than 64 attributes, the most a tag may "
      "have: this is attribute number 65";
  struct Case {
    std::string Content;
    std::string Message;  // the whole message after the file's name
  };
  const Case cases[] = {
      {"<plonket/>\n" + nul + " <anything/> & more", ":2:1: " + nulWords},
      {"<plonket>\n  <if Value='1" + nul + "'/>\n</plonket>\n", ":2:15: " + nulWords},
      {"<plonket>\xC3\xA9" + nul + "</plonket>", ":1:11: " + nulWords},  // a column is a character
      {Utf16Le("<plonket/>\n") + nul + nul + Utf16Le("<a/>").substr(2), ":2:1: " + nulWords},
      {Utf16Le("<plonket>") + std::string("\x3D\xD8\x00\xDE", 4) + nul + nul,
       ":1:11: " + nulWords},  // a pair
      {Utf16BeUnmarked("<?xml version='1.0'?><plonket>\n\xC3\xA9") + nul + nul,
       ":2:2: " + nulWords},
      {many, ":2:" + std::to_string(many.find("a65") - many.find('\n')) + ": " + tooMany},
      {"<plonket\n" + Repeat(" x='1'\n", 64) + "  y='2'/>",
       ":66:3: the tag <plonket> that begins at line 1, column 1 has more than 64 attributes, the "
       "most a tag may have: this is attribute number 65"},
      // Names of every kind count together; the 1,025th different one is refused.
      {names,
       ":2:" + std::to_string(names.find("e341") - names.find('\n')) + ": " + pastNames("e341")},
      {namespaces, ":2:" + std::to_string(namespaces.find("u1021") - namespaces.find('\n')) + ": " +
                       pastNames("u1021")},
      // References to entities count in text and values alike.
      {"<!DOCTYPE plonket [<!ENTITY e 'y'>]>\n<plonket a='" + Repeat("&e;", 100) + "'>" +
           Repeat("&e;", 156) + "\n&e;</plonket>",
       ":3:1: this is reference number 257 to an entity (&e;), past the 256 a file may make"},
      {"<!DOCTYPE plonket [\n<!-- " + std::string(64 << 10, 'x') + " -->]>\n<plonket/>",
       ":1:1: the DOCTYPE that begins here is longer than 65536 characters, the most it may be"},
  };
  for (const Case& c : cases) {
    const std::filesystem::path path = dir_.Write("plonket.xml", c.Content);
    EXPECT_EQ(FaultOf([&] { document_.Load(path); }), path.string() + c.Message)
        << c.Content.substr(0, 60);
    EXPECT_EQ(FaultOf([&] { document_.LoadBytes(c.Content, "plonket.xml"); }),
              "plonket.xml" + c.Message);
  }
}

// Only what the parser keeps counts towards a limit: 64 attributes in a tag, many more over
// several tags or in comments, instructions, CDATA, the DOCTYPE and text; a name used again and
// again; the references every document may make without a DOCTYPE; a DOCTYPE just short enough.
TEST_F(XmlDocumentTest, TheLimitsCountOnlyWhatTheParserKeeps) {
  const std::string sixtyFour = "<if" + Attributes(64) + "/>";
  const std::string many = Repeat(" b='1'", 200);
  const std::string documents[] = {
      "<plonket>" + sixtyFour + sixtyFour + "</plonket>",
      "<plonket><!--" + many + "--><?pi" + many + "?><![CDATA[<x" + many + ">]]>x" + many +
          "</plonket>",
      "<!DOCTYPE plonket [<!ENTITY e \"<x" + many + ">\">]><plonket a='>'" + Attributes(63) + "/>",
      "<plonket>" + Repeat("<if Value='0'><?pi?></if>", 2000) + "</plonket>",
      "<plonket v='" + Repeat("&amp;&#65;&lt;", 1000) + "'>" +
          Repeat("&gt;&quot;&apos;&#x42;<!-- &e; --><![CDATA[&e;]]>", 1000) + "</plonket>",
      "<!DOCTYPE plonket [\n<!-- " + std::string((64 << 10) - 30, 'x') + " -->]>\n<plonket/>",
      "<plonket><!--><x" + Attributes(65) + "/>--></plonket>",
  };
  for (const std::string& bytes : documents) {
    EXPECT_EQ(FaultOf([&] { document_.LoadBytes(bytes, "plonket.xml"); }), "no fault")
        << bytes.substr(0, 80);
  }
}
// A character its encoding does not allow is told at its line and column in plain words, with
// what to do, before the parser sees it: the parser tells some without a place and stops
// reading at a byte beyond US-ASCII without a word. A declaration that names an encoding the
// file is not in leads the parser's words at the name.
TEST_F(XmlDocumentTest, AnEncodingFaultIsToldAtItsPlaceInPlainWords) {
  const std::string notUtf8 =
      " is not UTF-8, and a file that names no encoding in an XML "
      "declaration is read as UTF-8: save the file as UTF-8, or name the "
      "encoding it is saved in (such as ISO-8859-1) in its XML declaration";
  const std::string notDeclared =
      ", which the file's declaration says it is in: save the file as UTF-8, or name the encoding "
      "it is saved in (such as ISO-8859-1) in its XML declaration";
  const std::string utf8 = "<?xml version='1.0' encoding='utf-8'?>\n";
  const std::string ascii = "<?xml version='1.0' encoding='US-ASCII'?>\n";
  const std::string usual =
      "<plonket><properties Gravity='True' XValue='3' YValue='5' "
      "Direction='Left'/><animation frames='3' delay='8'/></plonket>\n";
  const std::string surrogate = "half of a UTF-16 character whose ";
  struct Case {
    std::string Content;
    std::string Message;  // the whole message after the file's name
  };
  const Case cases[] = {
      {"<plonket>\n  caf\xE9\n</plonket>\n", ":2:6: the byte 0xE9" + notUtf8},
      {utf8 + "<plonket>\xC0\x80</plonket>", ":2:10: the byte 0xC0 is not UTF-8" + notDeclared},
      {utf8 + "<plonket>\xED\xA0\x80</plonket>", ":2:10: the byte 0xED is not UTF-8" + notDeclared},
      {"<plonket>\xE2\x82", ":1:10: the byte 0xE2" + notUtf8},  // cut short at the end
      {ascii + "<plonket>\n  caf\xE9\n</plonket>\n",
       ":3:6: the byte 0xE9 is not US-ASCII" + notDeclared},
      // Past the root the parser would have stopped reading at the byte and passed the file.
      {ascii + usual + "\xE9 <anything/> & more",
       ":3:1: the byte 0xE9 is not US-ASCII" + notDeclared},
      {Utf16Le("<plonket>\n\xC3\xA9") + std::string("\x00\xD8"
                                                    "A\x00",
                                                    4),
       ":2:2: 0xD800 is the first " + surrogate +
           "second half is missing: the file is damaged, or is not in UTF-16"},
      {Utf16Le("<plonket>") + std::string("\x00\xDC", 2) + Utf16Le("</plonket>").substr(2),
       ":1:10: 0xDC00 is the second " + surrogate +
           "first half is missing: the file is damaged, or is not in UTF-16"},
      {"<?xml version='1.0' encoding='Shift_JIS'?><plonket>\x82\xA0\x81</plonket>",
       ":1:53: the byte 0x81 begins no character of SHIFT_JIS, which the file's declaration says "
       "it is in: name the encoding it is saved in, or save it as UTF-8"},
      {"<?xml version='1.0' encoding='Shift_JIS'?>\n<plonket>\x82\xA0\x81</plonket>",
       ":2:11: the byte 0x81 begins no character of SHIFT_JIS, which the file's declaration says "
       "it is in: name the encoding it is saved in, or save it as UTF-8"},
      {Utf16Le("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plonket/>"),
       ":1:31: the declaration says the file is in ISO-8859-1, but its first bytes show UTF-16: "
       "name the encoding it is saved in, or none; the XML parser stopped at column 47: Char 0x0 "
       "out of allowed range"},
      {"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<plonket/>",
       ":1:31: the declaration says the file is in UTF-16, but its first bytes show an encoding of "
       "one byte a character, such as UTF-8: name the encoding it is saved in, or none; the XML "
       "parser stopped at column 38: Document labelled UTF-16 but has UTF-8 content"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FaultOf([&] { document_.LoadBytes(c.Content, "plonket.xml"); }),
              "plonket.xml" + c.Message)
        << c.Content;
  }
  // What each encoding allows reads.
  const std::string allowed[] = {
      utf8 + "<plonket v='\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80'/>",
      ascii + "<plonket v='cafe'/>",
      "<?xml version='1.0' encoding='ISO-8859-1'?><plonket v='caf\xE9'/>",
      "<?xml version='1.0' encoding='Shift_JIS'?><plonket v='\x82\xA0'/>",
      Utf16Le("<plonket v='") + std::string("\x3D\xD8\x00\xDE", 4) + Utf16Le("'/>").substr(2),
      "\xEF\xBB\xBF<?xml version='1.0' encoding='ISO-8859-1'?><plonket v='\xC3\xA9'/>",
  };
  for (const std::string& bytes : allowed) {
    EXPECT_EQ(FaultOf([&] { document_.LoadBytes(bytes, "plonket.xml"); }), "no fault") << bytes;
  }
}

}  // namespace
