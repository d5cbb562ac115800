#include "core/scan/xmp.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/persist/json.h"
#include "core/tests/kept_inputs.h"
#include "core/tests/reader_checks.h"
#include "testing/file_fixtures.h"
#include "testing/run_command.h"
#include "testing/temp_folder.h"

namespace fotarium::core {
namespace {

namespace fs = std::filesystem;


// The command's standard output and standard error together.
CommandResult run(const std::string& command) { return run_command(command + " 2>&1"); }

// Runs a tool that must succeed for the test to mean anything.
void must_run(const std::string& command) {
  CommandResult result = run(command);
  ASSERT_EQ(result.status, 0) << command << "\n" << result.output;
}

// What exiftool reads from a file: the rating, Photo Mechanic's tag and the title.
Json exiftool_tags(const fs::path& file) {
  CommandResult result =
      run("exiftool -n -j -XMP-xmp:Rating -XMP-photomech:Tagged -XMP-dc:Title " + shell_quoted(file));
  std::expected<Json, std::string> parsed = parse_json(result.output);
  if (!parsed || !parsed->is_array() || parsed->as_array().size() != 1) {
    ADD_FAILURE() << "exiftool output: " << result.output;
    return Json();
  }
  return parsed->as_array()[0];
}

// exiv2 parses with Adobe's XMP toolkit, which refuses packets that are not well-formed
// (an unbound prefix included) and says so on standard error.
std::string exiv2_xmp(const fs::path& file) {
  CommandResult result = run("exiv2 -px " + shell_quoted(file));
  EXPECT_EQ(result.output.find("Error"), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("Failed"), std::string::npos) << result.output;
  return result.output;
}

// The value that `exiv2 -px` prints for a key: the last word of the key's line.
std::string exiv2_value(const std::string& output, std::string_view key) {
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.starts_with(std::string(key) + " ")) continue;
    return line.substr(line.find_last_of(' ') + 1);
  }
  return std::string();
}

std::string replaced_once(std::string text, std::string_view from, std::string_view to) {
  std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << "missing: " << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::string lines(std::initializer_list<std::string_view> each) {
  std::string text;
  for (std::string_view line : each) {
    text += line;
    text += '\n';
  }
  return text;
}

const std::string header_lines = lines({
    R"(<x:xmpmeta xmlns:x="adobe:ns:meta/" x:xmptk="Velporas Fotarium">)",
    R"( <rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)",
    R"(  <rdf:Description rdf:about="")",
    R"(    xmlns:xmp="http://ns.adobe.com/xap/1.0/")",
    R"(    xmlns:photomechanic="http://ns.camerabits.com/photomechanic/1.0/")",
});
const std::string footer_lines = lines({" </rdf:RDF>", "</x:xmpmeta>"});

std::string new_sidecar(std::string_view rating, bool pick) {
  if (pick) {
    return header_lines + lines({"   xmp:Rating=\"" + std::string(rating) + "\"", R"(   photomechanic:Tagged="True"/>)"}) +
           footer_lines;
  }
  return header_lines + lines({"   xmp:Rating=\"" + std::string(rating) + "\"/>"}) + footer_lines;
}

// Writes a one-pixel JPEG, PNG, TIFF and WebP into a folder.
void make_tiny_pictures(const fs::path& folder) {
  const fs::path script = folder / "make_pictures.py";
  write_bytes(script, R"(import base64, struct, sys, zlib
out = sys.argv[1]
def save(name, data):
    open(out + '/' + name, 'wb').write(data)
def segment(marker, payload):
    return bytes([0xFF, marker]) + struct.pack('>H', len(payload) + 2) + payload
# One grey 8x8 block: a one-code DC table and a one-code AC table; the scan holds DC
# difference 0 and end of block.
jpeg = b'\xff\xd8' + segment(0xDB, b'\x00' + b'\x01' * 64)
jpeg += segment(0xC0, b'\x08\x00\x01\x00\x01\x01\x01\x11\x00')
jpeg += segment(0xC4, b'\x00\x01' + b'\x00' * 15 + b'\x00')
jpeg += segment(0xC4, b'\x10\x01' + b'\x00' * 15 + b'\x00')
jpeg += segment(0xDA, b'\x01\x01\x00\x00\x3f\x00') + b'\x3f\xff\xd9'
save('tiny.jpg', jpeg)
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 1, 1, 8, 0, 0, 0, 0))
png += chunk(b'IDAT', zlib.compress(b'\x00\x80')) + chunk(b'IEND', b'')
save('tiny.png', png)
entries = [(256, 3, 1), (257, 3, 1), (258, 3, 8), (259, 3, 1), (262, 3, 1),
           (273, 4, 8 + 2 + 9 * 12 + 4), (277, 3, 1), (278, 3, 1), (279, 4, 1)]
tiff = b'II*\x00' + struct.pack('<IH', 8, len(entries))
for tag, kind, value in entries:
    tiff += struct.pack('<HHI', tag, kind, 1)
    tiff += struct.pack('<HH', value, 0) if kind == 3 else struct.pack('<I', value)
save('tiny.tif', tiff + struct.pack('<I', 0) + b'\x80')
# A lossless 1x1 WebP.
save('tiny.webp', base64.b64decode('UklGRhoAAABXRUJQVlA4TA0AAAAvAAAAEAcQERGIiP4HAA=='))
)");
  must_run("python3 " + shell_quoted(script) + " " + shell_quoted(folder));
}

constexpr FileMark no_mark{};
constexpr FileMark reject{std::nullopt, Flag::Reject};
constexpr FileMark pick{std::nullopt, Flag::Pick};
FileMark rated(std::uint8_t rating, std::optional<Flag> flag = std::nullopt) { return FileMark{rating, flag}; }

// --- xmp_marks_from_values ----------------------------------------------------------------

TEST(XmpMarkFromValues, TurnsRatingAndTaggedTextsIntoMarks) {
  struct Case {
    std::optional<std::string_view> rating;
    std::optional<std::string_view> tagged;
    std::optional<FileMark> expected;
  };
  const Case cases[] = {
      {"3", std::nullopt, rated(3)},
      {" 2.5 ", std::nullopt, rated(3)},
      {"0.5", std::nullopt, rated(1)},
      {"5.4", std::nullopt, rated(5)},
      {"5.5", std::nullopt, std::nullopt},  // rounds to 6
      {"0", std::nullopt, std::nullopt},
      {"6", std::nullopt, std::nullopt},
      {"+4", std::nullopt, rated(4)},
      {"4e0", std::nullopt, rated(4)},
      {"\u00A03\u3000", std::nullopt, rated(3)},
      {"-1", "True", reject},
      {"-0.5", std::nullopt, reject},
      {"-0", std::nullopt, std::nullopt},
      {"-inf", "true", pick},  // not finite: no rating at all, so no reject
      {"nan", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"three", "yes", pick},
      {std::nullopt, " Yes ", pick},
      {std::nullopt, "TRUE", pick},
      {std::nullopt, "1", pick},
      {std::nullopt, "False", std::nullopt},
      {std::nullopt, "on", std::nullopt},
      {"4", "0", rated(4)},
      {"4.5", std::nullopt, rated(5)},
      {"0", "yes", pick},
      {"2", "true", rated(2, Flag::Pick)},
      {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(xmp_marks_from_values(c.rating, c.tagged), c.expected)
        << "rating " << c.rating.value_or("(none)") << ", tagged " << c.tagged.value_or("(none)");
  }
}

// --- Text operations ---------------------------------------------------------------------

TEST(XmpText, NamespacePrefixComesFromPrefixedDeclarationsOnly) {
  struct Case {
    std::string_view text;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {R"(<d xmlns:xmp="NS"/>)", "xmp"},
      {R"(<d xmlns:xap = 'NS'/>)", "xap"},
      {"<d xmlns: p\u00A0=\t\"NS\"/>", "p"},
      {R"(<d xmlns="NS"/>)", std::nullopt},
      {R"(<d xmlns:="NS"/>)", std::nullopt},
      {R"(<d xmlns:a="NS2" xmlns:b="NS"/>)", "b"},
      {R"(<d xmlns:a="NSX"/>)", std::nullopt},
      {R"(<d xmlns:a="NS)", std::nullopt},
      {R"(<d xmlns:a=NS xmlns:b="NS"/>)", "b"},
  };
  for (const Case& c : cases) EXPECT_EQ(xmp_namespace_prefix(c.text, "NS"), c.expected) << c.text;
}

TEST(XmpText, ReadsAttributeAndElementValuesByExactName) {
  struct Case {
    std::string_view body;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {R"(<d xmp:Rating="4"/>)", "4"},
      {R"(<d xmp:Rating = ' 2 ' />)", "2"},
      {"<d\u00A0xmp:Rating=\"3\"/>", "3"},
      {R"(<d xmp:RatingX="4"/>)", std::nullopt},
      {R"(<d myxmp:Rating="4"/>)", std::nullopt},
      {"<d xmp:Rating\u00E9=\"4\"/>", std::nullopt},
      {R"(<d xmp:Rating.x="4" xmp:Rating="5"/>)", "5"},
      {R"(<d xmp:Rating is="x" xmp:Rating="1"/>)", "1"},
      {R"(<d xmp:Rating="1)", std::nullopt},
      {"<d>\n <xmp:Rating>\n 2 </xmp:Rating></d>", "2"},
      {R"(<d><xmp:Rating rdf:parseType="Literal">5</xmp:Rating></d>)", "5"},
      {R"(<d><xmp:Rating/></d>)", ""},
      // An element without its closing tag ends the search.
      {R"(<d><xmp:Rating>2 <e xmp:Rating="3"/></d>)", std::nullopt},
      {R"(<d></xmp:Rating> xmp:Rating="3"/>)", "3"},
      {R"(<d xmp:Label="a &amp;lt; &quot;b&quot; &apos;c&apos; &gt; &#65;"/>)", R"(a &lt; "b" 'c' > &#65;)"},
  };
  for (const Case& c : cases) {
    std::string text = R"(<x xmlns:xmp="NS">)" + std::string(c.body);
    std::string_view local = text.find("Label") != std::string::npos ? "Label" : "Rating";
    EXPECT_EQ(xmp_read_property(text, "NS", local), c.expected) << text;
  }
  EXPECT_EQ(xmp_read_property(R"(<d xmlns="NS" xmp:Rating="4"/>)", "NS", "Rating"), std::nullopt);
  EXPECT_EQ(xmp_read_property(R"(<d xmlns:xap="NS" xap:Rating="4"/>)", "NS", "Rating"), "4");
}

TEST(XmpText, PropertyMatchesCoverWhatAnUpdateReplaces) {
  std::string attribute = "<d a=\"1\"\n   xmp:Rating='4'/>";
  std::optional<XmpPropertyMatch> found = xmp_find_property(attribute, "xmp:Rating");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->form, XmpPropertyForm::Attribute);
  EXPECT_EQ(attribute.substr(found->span_start, found->span_end - found->span_start), "\n   xmp:Rating='4'");
  EXPECT_EQ(attribute.substr(found->value_start, found->value_end - found->value_start), "4");

  std::string element = "<d>\n  <xmp:Rating>2</xmp:Rating>\n</d>";
  found = xmp_find_property(element, "xmp:Rating");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->form, XmpPropertyForm::Element);
  EXPECT_EQ(element.substr(found->span_start, found->span_end - found->span_start), "<xmp:Rating>2</xmp:Rating>");
  EXPECT_EQ(element.substr(found->value_start, found->value_end - found->value_start), "2");

  // A match at the very start of the text counts as preceded by a space.
  found = xmp_find_property("xmp:Rating=\"1\"", "xmp:Rating");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->span_start, 0u);
}

TEST(XmpText, DescriptionTagEndsAtFirstUnquotedBracket) {
  struct Case {
    std::string_view text;
    std::optional<std::string_view> from_start;      // the text from the tag's '<'
    std::optional<std::string_view> from_insertion;  // the text from the insertion point
  };
  const Case cases[] = {
      {R"(<rdf:Description a="x>y" b='>'/>)", R"(<rdf:Description a="x>y" b='>'/>)", "/>"},
      {R"(ab<rdf:Description rdf:about="">x)", R"(<rdf:Description rdf:about="">x)", ">x"},
      {R"(<R:RDF xmlns:R="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><R:Description a='/'>)",
       R"(<R:Description a='/'>)", ">"},
      {R"(<rdf:Description a="x>)", std::nullopt, std::nullopt},
      {R"(<rdf:RDF><Description/>)", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<XmpDescriptionTag> tag = xmp_description_tag(c.text);
    ASSERT_EQ(tag.has_value(), c.from_start.has_value()) << c.text;
    if (!tag) continue;
    EXPECT_EQ(c.text.substr(tag->start), *c.from_start) << c.text;
    EXPECT_EQ(c.text.substr(tag->insertion_point), *c.from_insertion) << c.text;
  }
}

TEST(XmpText, NewPropertiesGoWhereTheirNamespaceIsInScope) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const std::string ns = "NS";
  const Case cases[] = {
      // No declaration: the declaration, then the property, before "/>" of the first tag.
      {R"(<rdf:Description a=""/><rdf:Description b=""/>)",
       "<rdf:Description a=\"\"\n    xmlns:xmp=\"NS\"\n   xmp:Rating=\"3\"/><rdf:Description b=\"\"/>"},
      // Declared on an enclosing element: the first tag.
      {R"(<rdf:RDF xmlns:p="NS"><rdf:Description a=""></rdf:Description><rdf:Description/>)",
       "<rdf:RDF xmlns:p=\"NS\"><rdf:Description a=\"\"\n   p:Rating=\"3\"></rdf:Description><rdf:Description/>"},
      // Declared on a later description: that one.
      {R"(<rdf:Description a=""></rdf:Description><rdf:Description xmlns:p="NS"></rdf:Description>)",
       "<rdf:Description a=\"\"></rdf:Description><rdf:Description xmlns:p=\"NS\"\n   p:Rating=\"3\">"
       "</rdf:Description>"},
      // Declared only on some inner element: the first tag, declaring it again.
      {R"(<rdf:Description a=""><e xmlns:p="NS"/></rdf:Description>)",
       "<rdf:Description a=\"\"\n    xmlns:p=\"NS\"\n   p:Rating=\"3\"><e xmlns:p=\"NS\"/></rdf:Description>"},
      // Present already: only the value changes, in its own quotes or element.
      {R"(<rdf:Description xmlns:p="NS" p:Rating='1'/>)", R"(<rdf:Description xmlns:p="NS" p:Rating='3'/>)"},
      {R"(<rdf:Description xmlns:p="NS"><p:Rating a="b">1</p:Rating></rdf:Description>)",
       R"(<rdf:Description xmlns:p="NS"><p:Rating>3</p:Rating></rdf:Description>)"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    EXPECT_TRUE(xmp_set_property(text, ns, "xmp", "Rating", "3")) << c.text;
    EXPECT_EQ(text, c.expected) << c.text;
  }
  std::string no_description = R"(<rdf:RDF xmlns:p="NS"></rdf:RDF>)";
  EXPECT_FALSE(xmp_set_property(no_description, ns, "xmp", "Rating", "3"));
  EXPECT_EQ(no_description, R"(<rdf:RDF xmlns:p="NS"></rdf:RDF>)");
}

TEST(XmpText, BuildSidecarTextRemovesTaggedWithItsLine) {
  const std::string text = lines({
      "\xEF\xBB\xBF\xEF\xBB\xBF<x:xmpmeta xmlns:x='adobe:ns:meta/'>",
      "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>",
      " <rdf:Description rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/'",
      "  xmlns:pm='http://ns.camerabits.com/photomechanic/1.0/' pm:Tagged='True'>",
      "  <xmp:Rating>2</xmp:Rating>",
      "\t <pm:Tagged>True</pm:Tagged>\r",
      "  <pm:Tagged/>",
      " </rdf:Description>",
      "</rdf:RDF>",
      "</x:xmpmeta>",
  });
  std::optional<std::string> built = build_sidecar_text(text, rated(4));
  ASSERT_TRUE(built);
  EXPECT_EQ(*built, lines({
                        "<x:xmpmeta xmlns:x='adobe:ns:meta/'>",
                        "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>",
                        " <rdf:Description rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/'",
                        "  xmlns:pm='http://ns.camerabits.com/photomechanic/1.0/'>",
                        "  <xmp:Rating>4</xmp:Rating>",
                        " </rdf:Description>",
                        "</rdf:RDF>",
                        "</x:xmpmeta>",
                    }));
  EXPECT_EQ(xmp_text_mark(*built), rated(4));
  EXPECT_EQ(build_sidecar_text("<x:xmpmeta></x:xmpmeta>", rated(4)), std::nullopt);
  EXPECT_EQ(build_sidecar_text(std::nullopt, reject), new_sidecar("-1", false));
}

// --- Sidecar files -----------------------------------------------------------------------

TEST(XmpSidecarWrite, NewSidecarsHaveExactlyTheirLines) {
  struct Case {
    FileMark mark;
    std::string expected;
    std::optional<FileMark> read_back;
    int exiftool_rating;
    bool exiftool_tagged;
  };
  const Case cases[] = {
      {reject, new_sidecar("-1", false), reject, -1, false},
      {rated(4, Flag::Reject), new_sidecar("-1", false), reject, -1, false},
      {rated(3, Flag::Pick), new_sidecar("3", true), rated(3, Flag::Pick), 3, true},
      {pick, new_sidecar("0", true), pick, 0, true},
      {rated(5), new_sidecar("5", false), rated(5), 5, false},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    const std::string raw_bytes = "II*\0raw bytes of a camera";
    write_bytes(folder / "DSC_0001.ARW", raw_bytes);
    ASSERT_TRUE(write_xmp_sidecar(folder / "DSC_0001.ARW", c.mark));

    EXPECT_EQ(read_bytes(folder / "DSC_0001.xmp"), c.expected);
    EXPECT_EQ(read_bytes(folder / "DSC_0001.ARW"), raw_bytes);
    std::vector<std::string> names = list_folder_names(folder.path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"DSC_0001.ARW", "DSC_0001.xmp"}));
    EXPECT_EQ(read_xmp_mark(folder / "DSC_0001.ARW", SidecarNames(names)).value_or(std::nullopt), c.read_back);

    Json tags = exiftool_tags(folder / "DSC_0001.xmp");
    const Json* rating = tags.find("Rating");
    ASSERT_NE(rating, nullptr);
    EXPECT_EQ(rating->as_double(), c.exiftool_rating);
    const Json* tagged = tags.find("Tagged");
    EXPECT_EQ(tagged != nullptr && tagged->is_bool() && tagged->as_bool(), c.exiftool_tagged);
    exiv2_xmp(folder / "DSC_0001.xmp");
  }
}

TEST(XmpSidecarWrite, EmptyMarkCreatesNoSidecar) {
  TempFolder folder;
  write_bytes(folder / "DSC_0002.NEF", "nef");
  EXPECT_TRUE(write_xmp_sidecar(folder / "DSC_0002.NEF", no_mark));
  EXPECT_EQ(list_folder_names(folder.path()), std::vector<std::string>{"DSC_0002.NEF"});
}

TEST(XmpSidecarWrite, OwnSidecarFollowsEveryChangeOfMarks) {
  TempFolder folder;
  const fs::path raw = folder / "DSC_0003.CR3";
  const fs::path sidecar = folder / "DSC_0003.xmp";
  write_bytes(raw, "cr3");
  struct Step {
    FileMark mark;
    std::string expected;
  };
  const Step steps[] = {
      {rated(3, Flag::Pick), new_sidecar("3", true)},
      {pick, new_sidecar("0", true)},          // clearing the rating keeps the pick
      {no_mark, new_sidecar("0", false)},      // unflagging removes Tagged with its line
      {reject, new_sidecar("-1", false)},
      {rated(2, Flag::Pick), new_sidecar("2", true)},
  };
  for (const Step& step : steps) {
    ASSERT_TRUE(write_xmp_sidecar(raw, step.mark));
    EXPECT_EQ(read_bytes(sidecar), step.expected);
  }
}

TEST(XmpSidecarNames, MatchesStemOrFullNameInAnyCase) {
  struct Case {
    std::string_view name;
    std::vector<std::string> entries;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"DSC_0001.ARW", {"DSC_0001.ARW", "DSC_0001.xmp"}, "DSC_0001.xmp"},
      {"DSC_0001.ARW", {"DSC_0001.ARW.xmp"}, "DSC_0001.ARW.xmp"},
      {"DSC_0001.ARW", {"dsc_0001.XMP"}, "dsc_0001.XMP"},
      {"DSC_0001.ARW", {"DSC_0001.ARW.xmp", "DSC_0001.xmp"}, "DSC_0001.xmp"},
      {"DSC_0001.ARW", {"DSC_0001.XMP", "dsc_0001.xmp"}, "DSC_0001.XMP"},  // first in list order
      {"ÉTÉ.NEF", {"été.xmp"}, "été.xmp"},                                   // full Unicode lower-casing
      {"a.b.NEF", {"a.xmp", "a.b.xmp"}, "a.b.xmp"},
      {".hidden", {".hidden.xmp"}, ".hidden.xmp"},
      {"DSC_0001.ARW", {"DSC_0001.jpg", "DSC_0001"}, std::nullopt},
      {"DSC_0001.ARW", {}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(match_sidecar_name(c.name, c.entries), c.expected) << c.name;
}

TEST(XmpSidecarNames, ExistingSidecarIsUpdatedUnderItsOwnName) {
  TempFolder folder;
  write_bytes(folder / "DSC_0001.ARW", "arw");
  write_bytes(folder / "DSC_0001.ARW.xmp", new_sidecar("1", false));
  EXPECT_EQ(find_xmp_sidecar(folder / "DSC_0001.ARW"), folder / "DSC_0001.ARW.xmp");
  ASSERT_TRUE(write_xmp_sidecar(folder / "DSC_0001.ARW", rated(4)));
  EXPECT_EQ(read_bytes(folder / "DSC_0001.ARW.xmp"), new_sidecar("4", false));
  EXPECT_FALSE(fs::exists(folder / "DSC_0001.xmp"));

  TempFolder upper;
  write_bytes(upper / "DSC_0001.ARW", "arw");
  write_bytes(upper / "dsc_0001.XMP", new_sidecar("1", false));
  EXPECT_EQ(find_xmp_sidecar(upper / "DSC_0001.ARW"), upper / "dsc_0001.XMP");
  ASSERT_TRUE(write_xmp_sidecar(upper / "DSC_0001.ARW", reject));
  EXPECT_EQ(read_bytes(upper / "dsc_0001.XMP"), new_sidecar("-1", false));

  TempFolder both;
  write_bytes(both / "DSC_0001.ARW.xmp", new_sidecar("1", false));
  write_bytes(both / "DSC_0001.xmp", new_sidecar("2", false));
  ASSERT_TRUE(write_xmp_sidecar(both / "DSC_0001.ARW", rated(5)));
  EXPECT_EQ(read_bytes(both / "DSC_0001.xmp"), new_sidecar("5", false));
  EXPECT_EQ(read_bytes(both / "DSC_0001.ARW.xmp"), new_sidecar("1", false));

  EXPECT_EQ(find_xmp_sidecar(both / "DSC_0002.ARW"), std::nullopt);
  EXPECT_EQ(find_xmp_sidecar("DSC_0001.ARW"), std::nullopt);
}

TEST(XmpSidecarWrite, ReportsWhatWentWrong) {
  TempFolder folder;
  EXPECT_EQ(write_xmp_sidecar("DSC_0001.ARW", rated(3)), std::unexpected(std::string("The RAW file has no folder.")));

  // A sidecar without an rdf:Description start tag stays as it is.
  const std::string foreign = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF/></x:xmpmeta>";
  write_bytes(folder / "A.NEF.xmp", foreign);
  const std::string left = "The XMP sidecar of A.NEF couldn’t be read, so it was left as it is.";
  EXPECT_EQ(write_xmp_sidecar(folder / "A.NEF", rated(3)), std::unexpected(left));
  EXPECT_EQ(write_xmp_sidecar(folder / "A.NEF", no_mark), std::unexpected(left));
  EXPECT_EQ(read_bytes(folder / "A.NEF.xmp"), foreign);

  // Sidecars that are no well-formed XMP, where a new value would go where no reader
  // finds it, or be found under another name once written: each stays as it is, rather
  // than being written without the mark and growing with every later change.
  const std::string broken[] = {
      // A Rating element that is never closed comes first (here inside another value).
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
      "<rdf:Description rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:Label='<xmp:Rating>'/>"
      "</rdf:RDF></x:xmpmeta>",
      // An "xmlns:" without a value where the declarations go: the reader takes it, up
      // to the "=" of the declaration added after it, for the prefix of that namespace.
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n <rdf:RDF>\n  <rdf:Description rdf:about=\"\"\n    xmlns:df>\n"
      "</x:xmpmeta>\n",
      // A Rating element that runs on over the rdf:Description start tag: replaced, it
      // would take the tag with it, and no later change could be made.
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' "
      "xmlns:xmp='http://ns.adobe.com/xap/1.0/'><xmp:Rating>1<rdf:Description rdf:about=''></xmp:Rating>"
      "</rdf:Description></rdf:RDF></x:xmpmeta>",
  };
  for (const std::string& text : broken) {
    write_bytes(folder / "U.NEF.xmp", text);
    const std::string left_broken = "The XMP sidecar of U.NEF couldn’t be read, so it was left as it is.";
    for (const FileMark& mark : {rated(3), pick, no_mark, reject}) {
      EXPECT_EQ(write_xmp_sidecar(folder / "U.NEF", mark), std::unexpected(left_broken)) << text;
    }
    EXPECT_EQ(read_bytes(folder / "U.NEF.xmp"), text);
  }

  // One that can't be read at all (here a folder of that name): left alone, and an empty
  // mark has nothing to say about it.
  fs::create_directory(folder / "B.xmp");
  EXPECT_EQ(write_xmp_sidecar(folder / "B.NEF", pick),
            std::unexpected(std::string("The XMP sidecar of B.NEF couldn’t be read, so it was left as it is.")));
  EXPECT_TRUE(write_xmp_sidecar(folder / "B.NEF", no_mark));
  EXPECT_TRUE(fs::is_directory(folder / "B.xmp"));

  // A FIFO named like a sidecar (reading it would wait for a writer forever) and a file far
  // larger than any sidecar: neither read (the scan warns of them) nor rewritten.
  ASSERT_EQ(::mkfifo((folder / "P.xmp").c_str(), 0600), 0);
  write_bytes(folder / "H.xmp", new_sidecar("2", false) + std::string(17 * 1024 * 1024, ' '));
  for (const char* raw : {"P.NEF", "H.NEF"}) {
    auto read = read_xmp_mark(folder / raw, SidecarNames(list_folder_names(folder.path())));
    ASSERT_FALSE(read.has_value()) << raw;
    EXPECT_EQ(read.error(), raw == std::string("P.NEF") ? std::errc::invalid_argument : std::errc::file_too_large);
    EXPECT_EQ(write_xmp_sidecar(folder / raw, pick),
              std::unexpected(fmt::format("The XMP sidecar of {} couldn’t be read, so it was left as it is.", raw)));
  }
  EXPECT_TRUE(fs::is_fifo(folder / "P.xmp"));
  EXPECT_EQ(fs::file_size(folder / "H.xmp"), new_sidecar("2", false).size() + 17 * 1024 * 1024);

  // The folder of the RAW file is a file: nothing can be saved there.
  write_bytes(folder / "plain", "x");
  EXPECT_EQ(write_xmp_sidecar(folder / "plain" / "C.NEF", rated(1)),
            std::unexpected(std::string("The XMP sidecar of C.NEF couldn’t be saved: Not a directory")));
}

// --- Sidecars of other programs ------------------------------------------------------------

// exiftool writes one rdf:Description per namespace, properties as elements, values in
// apostrophes.
TEST(XmpForeignSidecars, ExiftoolElementFormsAreUpdatedInPlace) {
  TempFolder folder;
  const fs::path sidecar = folder / "IMG_1.xmp";
  must_run("exiftool -q -o " + shell_quoted(sidecar) +
           " -XMP-xmp:Rating=2 -XMP-photomech:Tagged=Yes -XMP-dc:Title=Keep -XMP-xmp:CreatorTool=Cam");
  const std::string original = read_bytes(sidecar);
  ASSERT_NE(original.find("<xmp:Rating>2</xmp:Rating>"), std::string::npos) << original;
  ASSERT_NE(original.find("  <photomechanic:Tagged>True</photomechanic:Tagged>\n"), std::string::npos) << original;
  EXPECT_EQ(read_sidecar_mark(sidecar), rated(2, Flag::Pick));

  ASSERT_TRUE(write_xmp_sidecar(folder / "IMG_1.DNG", rated(4)));
  std::string expected = replaced_once(original, "<xmp:Rating>2</xmp:Rating>", "<xmp:Rating>4</xmp:Rating>");
  expected = replaced_once(expected, "  <photomechanic:Tagged>True</photomechanic:Tagged>\n", "");
  EXPECT_EQ(read_bytes(sidecar), expected);
  Json tags = exiftool_tags(sidecar);
  EXPECT_EQ(tags.find("Rating") ? tags.find("Rating")->as_double() : -9, 4);
  EXPECT_EQ(tags.find("Tagged"), nullptr);
  EXPECT_EQ(tags.find("Title") ? tags.find("Title")->as_string() : "", "Keep");

  // Picking again adds Tagged to the description that declares Photo Mechanic's
  // namespace, so that strict readers still accept the packet.
  ASSERT_TRUE(write_xmp_sidecar(folder / "IMG_1.DNG", rated(4, Flag::Pick)));
  EXPECT_EQ(read_sidecar_mark(sidecar), rated(4, Flag::Pick));
  std::string xmp = exiv2_xmp(sidecar);
  EXPECT_NE(xmp.find("Xmp.photomechanic.Tagged"), std::string::npos) << xmp;
  EXPECT_NE(xmp.find("Xmp.dc.title"), std::string::npos) << xmp;
  tags = exiftool_tags(sidecar);
  EXPECT_TRUE(tags.find("Tagged") && tags.find("Tagged")->as_bool());
}

TEST(XmpForeignSidecars, ApostropheAttributesKeepTheirQuotes) {
  TempFolder folder;
  const fs::path sidecar = folder / "IMG_2.NEF.xmp";
  must_run("exiftool -q -api XMPShorthand=1 -o " + shell_quoted(sidecar) + " -XMP-xmp:Rating=2 -XMP-photomech:Tagged=Yes");
  const std::string original = read_bytes(sidecar);
  ASSERT_NE(original.find("xmp:Rating='2'"), std::string::npos) << original;

  ASSERT_TRUE(write_xmp_sidecar(folder / "IMG_2.NEF", rated(5, Flag::Pick)));
  std::string expected = replaced_once(original, "xmp:Rating='2'", "xmp:Rating='5'");
  EXPECT_EQ(read_bytes(sidecar), expected);

  ASSERT_TRUE(write_xmp_sidecar(folder / "IMG_2.NEF", reject));
  expected = replaced_once(expected, "xmp:Rating='5'", "xmp:Rating='-1'");
  expected = replaced_once(expected, "\n  photomechanic:Tagged='True'", "");
  EXPECT_EQ(read_bytes(sidecar), expected);
  Json tags = exiftool_tags(sidecar);
  EXPECT_EQ(tags.find("Rating") ? tags.find("Rating")->as_double() : -9, -1);
  EXPECT_EQ(tags.find("Tagged"), nullptr);
  exiv2_xmp(sidecar);
}

// exiv2 writes one description with double-quoted attributes and element children.
TEST(XmpForeignSidecars, Exiv2SidecarsKeepEverythingElse) {
  TempFolder folder;
  ASSERT_NO_FATAL_FAILURE(make_tiny_pictures(folder.path()));
  fs::rename(folder / "tiny.jpg", folder / "carrier.jpg");
  must_run("exiv2 -M'reg photomechanic http://ns.camerabits.com/photomechanic/1.0/' -M'set Xmp.xmp.Rating 2' "
           "-M'set Xmp.photomechanic.Tagged True' -M'set Xmp.dc.title lang=x-default Hi' " +
           shell_quoted(folder / "carrier.jpg"));
  must_run("cd " + shell_quoted(folder.path()) + " && exiv2 -f -eX carrier.jpg");
  const fs::path sidecar = folder / "carrier.xmp";
  const std::string original = read_bytes(sidecar);
  ASSERT_NE(original.find("xmp:Rating=\"2\""), std::string::npos) << original;
  ASSERT_NE(original.find("\n   photomechanic:Tagged=\"True\""), std::string::npos) << original;

  ASSERT_TRUE(write_xmp_sidecar(folder / "carrier.ORF", rated(1)));
  std::string expected = replaced_once(original, "xmp:Rating=\"2\"", "xmp:Rating=\"1\"");
  expected = replaced_once(expected, "\n   photomechanic:Tagged=\"True\"", "");
  EXPECT_EQ(read_bytes(sidecar), expected);
  std::string xmp = exiv2_xmp(sidecar);
  EXPECT_EQ(exiv2_value(xmp, "Xmp.xmp.Rating"), "1") << xmp;
  EXPECT_NE(xmp.find("lang=\"x-default\" Hi"), std::string::npos) << xmp;
  EXPECT_EQ(xmp.find("Tagged"), std::string::npos) << xmp;
}

TEST(XmpForeignSidecars, XapPrefixAndByteOrderMark) {
  TempFolder folder;
  const fs::path sidecar = folder / "IMG_3.xmp";
  const std::string body = lines({
      "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>",
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'>",
      "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>",
      " <rdf:Description rdf:about='' xmlns:xap='http://ns.adobe.com/xap/1.0/' xap:Rating='1'>",
      " </rdf:Description>",
      "</rdf:RDF>",
      "</x:xmpmeta>",
      "<?xpacket end='w'?>",
  });
  write_bytes(sidecar, "\xEF\xBB\xBF" + body);
  EXPECT_EQ(read_sidecar_mark(sidecar), rated(1));

  ASSERT_TRUE(write_xmp_sidecar(folder / "IMG_3.RW2", rated(3, Flag::Pick)));
  std::string expected = replaced_once(body, "xap:Rating='1'", "xap:Rating='3'\n"
                                                               "    xmlns:photomechanic=\"http://ns.camerabits.com/photomechanic/1.0/\"\n"
                                                               "   photomechanic:Tagged=\"True\"");
  EXPECT_EQ(read_bytes(sidecar), expected);
  Json tags = exiftool_tags(sidecar);
  EXPECT_EQ(tags.find("Rating") ? tags.find("Rating")->as_double() : -9, 3);
  EXPECT_TRUE(tags.find("Tagged") && tags.find("Tagged")->as_bool());
  exiv2_xmp(sidecar);
}

TEST(XmpForeignSidecars, MissingNamespacesAreDeclaredWhereTheyAreUsed) {
  TempFolder folder;
  const fs::path sidecar = folder / "IMG_4.xmp";
  // Rating missing although the XMP basic namespace is declared, on the last of three
  // descriptions, as exiftool writes a sidecar taken from a RAW file.
  must_run("exiftool -q -o " + shell_quoted(sidecar) + " -XMP-xmp:CreatorTool=Cam -XMP-aux:Lens=L1 -XMP-tiff:Make=Nikon");
  const std::string original = read_bytes(sidecar);
  const std::string xmp_tag = "  xmlns:xmp='http://ns.adobe.com/xap/1.0/'>";
  ASSERT_NE(original.find(xmp_tag), std::string::npos) << original;

  ASSERT_TRUE(write_xmp_sidecar(folder / "IMG_4.PEF", rated(2)));
  EXPECT_EQ(read_bytes(sidecar),
            replaced_once(original, xmp_tag, "  xmlns:xmp='http://ns.adobe.com/xap/1.0/'\n   xmp:Rating=\"2\">"));
  std::string xmp = exiv2_xmp(sidecar);
  EXPECT_NE(xmp.find("Xmp.xmp.Rating"), std::string::npos) << xmp;
  EXPECT_NE(xmp.find("Xmp.tiff.Make"), std::string::npos) << xmp;

  // Neither namespace declared: both declarations go onto the first description, each
  // before the property that needs it.
  TempFolder bare;
  const fs::path other = bare / "IMG_5.xmp";
  must_run("exiftool -q -o " + shell_quoted(other) + " -XMP-dc:Title=Keep");
  const std::string plain = read_bytes(other);
  const std::string dc_tag = "  xmlns:dc='http://purl.org/dc/elements/1.1/'>";
  ASSERT_NE(plain.find(dc_tag), std::string::npos) << plain;
  ASSERT_TRUE(write_xmp_sidecar(bare / "IMG_5.SRW", rated(4, Flag::Pick)));
  EXPECT_EQ(read_bytes(other), replaced_once(plain, dc_tag,
                                             "  xmlns:dc='http://purl.org/dc/elements/1.1/'\n"
                                             "    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
                                             "   xmp:Rating=\"4\"\n"
                                             "    xmlns:photomechanic=\"http://ns.camerabits.com/photomechanic/1.0/\"\n"
                                             "   photomechanic:Tagged=\"True\">"));
  Json tags = exiftool_tags(other);
  EXPECT_EQ(tags.find("Rating") ? tags.find("Rating")->as_double() : -9, 4);
  EXPECT_TRUE(tags.find("Tagged") && tags.find("Tagged")->as_bool());
  EXPECT_EQ(tags.find("Title") ? tags.find("Title")->as_string() : "", "Keep");
  exiv2_xmp(other);
}

// --- Embedded packets ----------------------------------------------------------------------

TEST(XmpEmbedded, ReadsThePacketOfEachPictureFormat) {
  TempFolder folder;
  ASSERT_NO_FATAL_FAILURE(make_tiny_pictures(folder.path()));
  struct Case {
    std::string file;
    std::string tags;
    std::optional<FileMark> expected;
  };
  const Case cases[] = {
      {"tiny.jpg", "-XMP-xmp:Rating=4 -XMP-photomech:Tagged=Yes", rated(4, Flag::Pick)},
      {"tiny.png", "-XMP-xmp:Rating=-1 -XMP-photomech:Tagged=Yes", reject},
      {"tiny.tif", "-XMP-xmp:Rating=2.5", rated(3)},
      {"tiny.webp", "-XMP-photomech:Tagged=Yes -XMP-dc:Title=Hi", pick},
  };
  for (const Case& c : cases) {
    const fs::path picture = folder / c.file;
    EXPECT_EQ(read_embedded_xmp(picture), std::nullopt) << c.file;
    must_run("exiftool -q -overwrite_original " + c.tags + " " + shell_quoted(picture));
    std::optional<std::string> packet = read_embedded_xmp(picture);
    ASSERT_TRUE(packet) << c.file;
    EXPECT_TRUE(packet->starts_with("<x:xmpmeta")) << *packet;
    EXPECT_TRUE(packet->ends_with("</x:xmpmeta>")) << *packet;
    EXPECT_EQ(read_xmp_mark(picture, {}).value_or(std::nullopt), c.expected) << c.file;

    // The extension decides, in any case.
    std::string upper_name = c.file;
    std::transform(upper_name.begin(), upper_name.end(), upper_name.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    const fs::path upper = folder / upper_name;
    fs::copy_file(picture, upper);
    EXPECT_EQ(read_xmp_mark(upper, {}).value_or(std::nullopt), c.expected) << upper;
  }
}

TEST(XmpEmbedded, OnlyTheFirstEightMebibytesAreRead) {
  TempFolder folder;
  const std::string packet = R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF><rdf:Description )"
                             R"(xmlns:xmp="http://ns.adobe.com/xap/1.0/" xmp:Rating="2"/></rdf:RDF></x:xmpmeta>)";
  const std::size_t limit = 8 * 1024 * 1024;
  write_bytes(folder / "inside.jpg", std::string(limit - packet.size(), 'j') + packet + "tail");
  write_bytes(folder / "beyond.jpg", std::string(limit - packet.size() + 1, 'j') + packet);
  EXPECT_EQ(read_embedded_xmp(folder / "inside.jpg"), packet);
  EXPECT_EQ(read_xmp_mark(folder / "inside.jpg", {}), rated(2));
  EXPECT_EQ(read_embedded_xmp(folder / "beyond.jpg"), std::nullopt);
  EXPECT_EQ(read_xmp_mark(folder / "beyond.jpg", {}), std::nullopt);

  write_bytes(folder / "short.jpg", "<x:xmpme");
  write_bytes(folder / "open.jpg", "<x:xmpmeta>");
  write_bytes(folder / "invalid.png", "\xff<x:xmpmeta>\xfe</x:xmpmeta>");
  EXPECT_EQ(read_embedded_xmp(folder / "short.jpg"), std::nullopt);
  EXPECT_EQ(read_embedded_xmp(folder / "open.jpg"), std::nullopt);
  EXPECT_EQ(read_embedded_xmp(folder / "invalid.png"), "<x:xmpmeta>\uFFFD</x:xmpmeta>");
  EXPECT_EQ(read_embedded_xmp(folder / "missing.jpg"), std::nullopt);
}

TEST(XmpEmbedded, RawFilesUseSidecarsAndPicturesTheirOwnPacket) {
  TempFolder folder;
  const std::string packet = R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF><rdf:Description )"
                             R"(xmlns:xmp="http://ns.adobe.com/xap/1.0/" xmp:Rating="5"/></rdf:RDF></x:xmpmeta>)";
  write_bytes(folder / "A.CR2", "raw" + packet);
  write_bytes(folder / "B.CR2", "raw" + packet);
  write_bytes(folder / "B.xmp", new_sidecar("-1", false));
  write_bytes(folder / "C.jpg", "jpeg without packet");
  write_bytes(folder / "C.xmp", new_sidecar("3", false));
  write_bytes(folder / "D.gif", packet);
  const std::vector<std::string> names = list_folder_names(folder.path());

  EXPECT_EQ(read_xmp_mark(folder / "A.CR2", SidecarNames(names)), std::nullopt);  // no sidecar; its packet is the camera's
  EXPECT_EQ(read_xmp_mark(folder / "B.CR2", SidecarNames(names)), reject);
  EXPECT_EQ(read_xmp_mark(folder / "B.CR2", {}), std::nullopt);
  EXPECT_EQ(read_xmp_mark(folder / "C.jpg", SidecarNames(names)), std::nullopt);
  EXPECT_EQ(read_xmp_mark(folder / "D.gif", SidecarNames(names)), std::nullopt);
}

TEST(XmpFolderNames, ListsEveryEntryWhoseNameIsText) {
  TempFolder folder;
  write_bytes(folder / "a.xmp", "");
  write_bytes(folder / "b\xff.ARW", "");
  write_bytes(folder / "c\uFFFD.ARW", "");
  fs::create_directory(folder / "sub");
  std::vector<std::string> names = list_folder_names(folder.path());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.xmp", "c\uFFFD.ARW", "sub"}));
  EXPECT_TRUE(list_folder_names(folder / "missing").empty());
  EXPECT_TRUE(list_folder_names(folder / "a.xmp").empty());
}

// A sidecar whose name is not UTF-8 reads, as text, like the sidecar of a file whose
// name truly holds U+FFFD; it is no one's sidecar and is left alone.
TEST(XmpSidecarNames, ANameThatIsNotUtf8IsNoSidecar) {
  TempFolder folder;
  write_bytes(folder / "RAW_\uFFFD.CR2", "cr2");
  write_bytes(folder / "RAW_\xff.xmp", new_sidecar("2", false));
  EXPECT_EQ(find_xmp_sidecar(folder / "RAW_\uFFFD.CR2"), std::nullopt);
  EXPECT_EQ(read_xmp_mark(folder / "RAW_\uFFFD.CR2", SidecarNames(list_folder_names(folder.path()))), std::nullopt);
  auto written = write_xmp_sidecar(folder / "RAW_\uFFFD.CR2", rated(4));
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(read_bytes(folder / "RAW_\uFFFD.xmp"), new_sidecar("4", false));
  EXPECT_EQ(read_bytes(folder / "RAW_\xff.xmp"), new_sidecar("2", false));
}

// The fuzz target's seeds and every input that once made it fail.
TEST(XmpText, EveryKeptFuzzInputHolds) { expect_kept_inputs_hold("xmp_fuzzer", xmp_text_fault); }

}  // namespace
}  // namespace fotarium::core
