#include "core/video/edit.h"

#include <fstream>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "core/video/json_forms.h"
#include "testing/run_command.h"
#include "testing/temp_folder.h"

namespace fotarium::core::video {
namespace {

const char* sample =
    R"({"assets":[{"audio":"aac","codec":"hevc","duration":20,"extension":"mov","fps":30,"height":2160,"id":"a1",)"
    R"("modified":1700000000,"name":"IMG_1.MOV","path":"/Users/x/IMG_1.MOV","signature":"s","size":123,"startTime":0,)"
    R"("streams":2,"videoStream":0,"width":3840}],"clips":[{"assetId":"a1","id":"c1","in":1.5,"out":9},)"
    R"({"assetId":"a1","id":"c2","in":12,"out":15,"speed":2}],"name":"Trip","version":1})";

// Every record kind with every optional member, unknown keys at each level, keys with
// each easing, and compounds nested four levels deep.
const char* everything =
    R"({"Zeta":[1,{"b":null}],"aardvark":null,)"
    R"("assets":[{"audio":"","codec":"h264","derived":{"from":2,"kind":"reverse","note":true,"sourceId":"a1","to":5.5},)"
    R"("duration":12.5,"extension":"mp4","fps":29.97,"height":1080,"id":"a2","later":"x","modified":1700000000.25,)"
    R"("name":"r.mp4","path":"/v/r.mp4","signature":"","size":-5,"startTime":0.04,"streams":1,"videoStream":-1,"width":1920}],)"
    R"("canvas":{"aspect":"9:16","background":"blur","bars":2.39,"blur":0.5,"color":"#202020FF"},)"
    R"("captionOptions":{"burnIn":true},)"
    R"("clips":[{"angle":{"group":"m1","angle":0},"assetId":"a2","audio":{"fadeIn":0.5,"fx":{"pitch":2}},)"
    R"("curve":[{"at":0,"speed":1},{"at":0.5,"speed":0.25},{"at":1,"speed":2}],"effects":[{"id":"mono-1a2b3c","kind":"mono"}],)"
    R"("grade":{"recipe":{"exposure":0.5}},"id":"c1","in":0,"layer":{"blend":"screen"},"out":10,"pattern":"Bullet Time",)"
    R"("params":{"opacity":{"keys":[{"i":"linear","t":0,"v":0},{"t":0.5,"v":0.5},{"i":"hold","t":1,"v":1},)"
    R"({"i":"easeIn","t":1.5,"v":0.25},{"i":"easeOut","t":2,"v":0.75},{"i":"easeInOut","t":2.5,"v":0.5},)"
    R"({"i":"overshoot","t":3,"v":1},{"i":"bounce","t":3.5,"v":0},{"c":[0.25,0.1,0.25,1],"i":"custom","t":4,"v":1}]},)"
    R"("win.a1b2c3.x":{"keys":[{"t":0,"v":0.1}]}},"transitionIn":{"duration":0.5,"kind":"wipe","direction":"up"},"z":1},)"
    R"({"assetId":"compound-1","id":"c2","in":0,"out":4,"speed":2}],)"
    R"("compounds":[)"
    R"({"clips":[{"assetId":"compound-2","id":"k1","in":0,"out":4}],"id":"compound-1","items":[{"anchor":"k1","at":1,"id":"ci","in":0,"kind":"title","lane":1,"out":2,"text":"Hi"}],"markers":[{"anchor":"k1","at":2,"id":"cm","kind":"chapter","name":"In"}],"name":"Outer"},)"
    R"({"clips":[{"assetId":"compound-3","id":"k2","in":0,"out":4}],"id":"compound-2","name":"Compound Clip 2"},)"
    R"({"clips":[{"assetId":"compound-4","id":"k3","in":0,"out":4}],"extra":{"kept":1},"id":"compound-3","name":"Third"},)"
    R"({"clips":[{"assetId":"a2","id":"k4","in":0,"out":4}],"id":"compound-4","name":"Inner"}],)"
    R"("items":[{"anchor":"c1","assetId":"a2","at":2,"audio":{"detached":true,"link":"c1"},"beats":[0.5,1],)"
    R"("curve":[{"at":0,"speed":1},{"at":1,"speed":1.5}],"effects":[{"id":"blur-abcdef","kind":"blur","on":false}],)"
    R"("grade":{"recipe":{"tint":3}},"graphic":{"kind":"shape","value":"star"},"id":"i1","in":1,"kind":"audio",)"
    R"("lane":-2,"layer":{"mask":{"shape":"heart"}},"out":3,"params":{"volume":{"keys":[{"t":0,"v":0.5}]}},)"
    R"("pattern":"Ramp","speed":1.5,"style":{"size":44},"text":"","unknown":{"deep":[1]},"words":[0,0.25]},)"
    R"({"anchor":"c2","at":0,"id":"i2","in":0,"kind":"sticker","lane":3,"out":1.25}],)"
    R"("markers":[{"at":1,"id":"m1","name":"A"},{"anchor":"c1","at":3.5,"color":"green","done":true,"id":"m2","kind":"todo",)"
    R"("length":2,"name":"","note":"fix","x":[]}],)"
    R"("multicams":[{"angles":[{"assetId":"a2","offset":0}],"id":"m1","name":"Cams"}],)"
    R"("name":"Everything","proxies":["p1",""],"speedChangesPitch":true,"version":3})";

Edit parse(const std::string& text) {
  std::expected<Edit, std::string> edit = edit_parse(text);
  EXPECT_TRUE(edit) << (edit ? "" : edit.error());
  return edit.value_or(Edit{});
}

TEST(EditJson, RoundTripsByteForByte) {
  const std::string documents[] = {
      sample,
      everything,
      R"({"assets":[],"clips":[],"name":"Untitled project","version":1})",
      R"({"assets":[],"clips":[],"name":"","proxies":[],"version":2,"markers":[{"at":0,"id":"m","name":""}]})",
  };
  for (const std::string& text : documents) {
    Edit first = parse(text);
    std::string written = edit_serialize(first);
    // These documents are already in the written form.
    EXPECT_EQ(written, json_compact_text(*parse_json(text)));
    Edit second = parse(written);
    EXPECT_EQ(second, first);
    EXPECT_EQ(edit_serialize(second), written);
  }
}

// Python's json module, keys sorted and without white space, writes the same text: an
// outside judge of the key order and the number forms.
TEST(EditJson, PythonRewritesTheWrittenTextUnchanged) {
  TempFolder folder;
  for (const char* text : {sample, everything}) {
    std::string written = edit_serialize(parse(text));
    std::ofstream(folder / "edit.json", std::ios::trunc) << written;
    std::optional<std::string> python = command_output(
        "python3 -c 'import json,sys\nsys.stdout.write(json.dumps(json.load(open(sys.argv[1])),sort_keys=True,"
        "separators=(\",\",\":\"),ensure_ascii=False))' " +
        shell_quoted(folder / "edit.json"));
    ASSERT_TRUE(python);
    EXPECT_EQ(*python, written);
  }
}

// Damaged copies of a full document (bytes changed, dropped or repeated at random) either
// fail with a message or read as an edit that writes, reads and writes again the same.
TEST(EditJson, DamagedDocumentsFailCleanlyOrRoundTrip) {
  const std::string original = everything;
  std::mt19937_64 random(11);
  const char pieces[] = {'{', '}', '[', ']', '"', ',', ':', '0', '9', '-', '.', 'e', 'n', 't', '\\', ' ', '\x80'};
  int read = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string text = original;
    for (int change = 0, changes = 1 + static_cast<int>(random() % 4); change < changes; ++change) {
      std::size_t at = random() % text.size();
      switch (random() % 3) {
        case 0: text[at] = pieces[random() % sizeof pieces]; break;
        case 1: text.erase(at, 1 + random() % 8); break;
        default: text.insert(at, text.substr(random() % text.size(), 1 + random() % 12)); break;
      }
      if (text.empty()) text = "{";
    }
    std::expected<Edit, std::string> edit = edit_parse(text);
    if (!edit) {
      EXPECT_FALSE(edit.error().empty());
      continue;
    }
    ++read;
    std::string written = edit_serialize(*edit);
    std::expected<Edit, std::string> again = edit_parse(written);
    ASSERT_TRUE(again) << written;
    EXPECT_EQ(edit_serialize(*again), written);
  }
  EXPECT_GT(read, 100);
}

TEST(EditJson, TheThreeMessagesAndSyntaxFaults) {
  struct Case {
    const char* text;
    const char* message;
  };
  for (Case c : {Case{"{}", "This edit has no list of sources."}, Case{R"({"clips":[]})", "This edit has no list of sources."},
                 Case{R"({"assets":{},"clips":[]})", "This edit has no list of sources."},
                 Case{R"({"assets":[],"clips":{}})", "This edit has no storyline."}, Case{"[]", "This isn\u2019t an edit."},
                 Case{"3", "This isn\u2019t an edit."}}) {
    std::expected<Edit, std::string> edit = edit_parse(c.text);
    ASSERT_FALSE(edit) << c.text;
    EXPECT_EQ(edit.error(), c.message) << c.text;
  }
  std::expected<Edit, std::string> broken = edit_parse(R"({"assets":[],"clips":[)");
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().starts_with("This edit couldn\u2019t be read (")) << broken.error();
  EXPECT_TRUE(broken.error().ends_with(").")) << broken.error();
}

// A document nested deeper than the JSON reader goes, or larger than any edit, is refused
// as unreadable instead of exhausting the stack or the memory.
TEST(EditJson, DeepOrHugeDocumentsAreRefused) {
  std::string deep = R"({"assets":[],"clips":[],"x":)" + std::string(200000, '[') + std::string(200000, ']') + "}";
  std::expected<Edit, std::string> nested = edit_parse(deep);
  ASSERT_FALSE(nested);
  EXPECT_TRUE(nested.error().starts_with("This edit couldn\u2019t be read (")) << nested.error();
  std::string huge = R"({"assets":[],"clips":[],"x":")" + std::string(edit_document_size_limit, 'a') + "\"}";
  std::expected<Edit, std::string> large = edit_parse(huge);
  ASSERT_FALSE(large);
  EXPECT_EQ(large.error(), "This edit couldn\u2019t be read (larger than 64 MB).");
}

TEST(EditJson, LenientReadingOfDamagedRecords) {
  struct Case {
    const char* stored;
    const char* written;
  };
  const Case cases[] = {
      {R"({"assets":[],"clips":[]})", R"({"assets":[],"clips":[],"name":"Untitled project","version":1})"},
      // Versions: a float or an integer beyond 63 bits reads as 1; a negative one is raised.
      {R"({"assets":[],"clips":[],"version":2.0,"name":7})", R"({"assets":[],"clips":[],"name":"Untitled project","version":1})"},
      {R"({"assets":[],"clips":[],"version":18446744073709551615})", R"({"assets":[],"clips":[],"name":"Untitled project","version":1})"},
      {R"({"assets":[],"clips":[],"version":-4})", R"({"assets":[],"clips":[],"name":"Untitled project","version":1})"},
      {R"({"assets":[],"clips":[],"version":7})", R"({"assets":[],"clips":[],"name":"Untitled project","version":7})"},
      // Records without their identity are left out; the rest keep their order.
      {R"({"assets":[{"name":"x"},"a",{"id":"a"}],"clips":[{"id":"c"},{"id":"d","assetId":"a","in":0,"out":1}],)"
       R"("items":[{"id":"i"},{"id":"j","anchor":"d"}],"markers":[{"at":1},{"id":"m","at":1},5],"compounds":[{"name":"x"}]})",
       R"({"assets":[{"audio":"","codec":"","duration":0,"extension":"","fps":0,"height":0,"id":"a","modified":0,"name":"",)"
       R"("path":"","signature":"","size":0,"startTime":0,"streams":0,"videoStream":0,"width":0}],)"
       R"("clips":[{"assetId":"a","id":"d","in":0,"out":1}],"items":[{"anchor":"d","at":0,"id":"j","in":0,"kind":"video","lane":1,"out":0}],)"
       R"("markers":[{"at":1,"id":"m","name":""}],"name":"Untitled project","version":2})"},
      // Wrong types take their defaults.
      {R"({"assets":[],"clips":[],"proxies":["a",1,"b"],"captionOptions":true,"canvas":[],"speedChangesPitch":"yes",)"
       R"("multicams":[{"id":"m"},{"name":"n"},3],"items":{},"markers":"m"})",
       R"({"assets":[],"clips":[],"multicams":[{"id":"m"}],"name":"Untitled project","proxies":["a","b"],"version":2})"},
      // An empty caption object is held but neither written nor counted.
      {R"({"assets":[],"clips":[],"captionOptions":{},"canvas":{}})", R"({"assets":[],"clips":[],"name":"Untitled project","version":1})"},
      {R"({"assets":[],"clips":[],"future":{"k":1},"nothing":null,"Upper":0})",
       R"({"Upper":0,"assets":[],"clips":[],"future":{"k":1},"name":"Untitled project","nothing":null,"version":1})"},
  };
  for (const Case& c : cases) EXPECT_EQ(edit_serialize(parse(c.stored)), c.written) << c.stored;
  EXPECT_TRUE(parse(R"({"assets":[],"clips":[],"captionOptions":{}})").caption_options);
  EXPECT_EQ(parse(R"({"assets":[],"clips":[],"version":-4})").version, -4);
}

TEST(EditVersion, TheLowestVersionThatHoldsTheEdit) {
  struct Case {
    const char* clips_and_more;
    std::int64_t version;
  };
  for (Case c : {Case{R"("clips":[{"id":"c","assetId":"a","in":0,"out":1,"speed":2,"pattern":"p","curve":[]}])", 1},
                 Case{R"("clips":[{"id":"c","assetId":"a","in":0,"out":1,"params":{"scale":1}}])", 1},
                 Case{R"("clips":[{"id":"c","assetId":"a","in":0,"out":1,"params":{"scale":2}}])", 2},
                 Case{R"("clips":[{"id":"c","assetId":"a","in":0,"out":1,"layer":{}}])", 1},
                 Case{R"("clips":[{"id":"c","assetId":"a","in":0,"out":1,"angle":0}])", 2},
                 Case{R"("clips":[{"id":"c","assetId":"compound-none","in":0,"out":1}])", 3},
                 Case{R"("clips":[{"id":"c","assetId":"compound","in":0,"out":1}])", 1},
                 Case{R"("clips":[],"canvas":{"bars":2.39})", 2}, Case{R"("clips":[],"speedChangesPitch":true)", 2},
                 Case{R"("clips":[],"items":[{"id":"i","anchor":"x"}])", 2},
                 Case{R"("clips":[],"compounds":[{"id":"compound-x","clips":[{"id":"c","assetId":"compound-y","in":0,"out":1}]}])", 1}}) {
    std::string text = std::string(R"({"assets":[],)") + c.clips_and_more + "}";
    EXPECT_EQ(edit_required_version(parse(text)), c.version) << text;
  }
}

TEST(EditJson, OnlyCompoundsInUseAreWrittenInIdOrder) {
  Edit edit = parse(
      R"({"assets":[],"clips":[{"id":"t","assetId":"compound-b","in":0,"out":1}],"compounds":[)"
      R"({"id":"compound-unused","clips":[]},{"id":"compound-c","clips":[]},)"
      R"({"id":"compound-b","clips":[{"id":"k","assetId":"compound-c","in":0,"out":1}]}]})");
  std::string written = edit_serialize(edit);
  EXPECT_EQ(written.find("compound-unused"), std::string::npos);
  EXPECT_LT(written.find(R"("id":"compound-b")"), written.find(R"("id":"compound-c")"));
  EXPECT_EQ(parse(written).compounds.size(), 2u);
}

TEST(EditFindAsset, TheFirstExactMatch) {
  Edit edit = parse(R"({"assets":[{"id":"a","name":"first"},{"id":"a","name":"second"},{"id":"A"}],"clips":[]})");
  EXPECT_EQ(edit_find_asset(edit, "a")->name, "first");
  EXPECT_EQ(edit_find_asset(edit, "b"), nullptr);
}

}  // namespace
}  // namespace fotarium::core::video
