#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "core/catalogue/media_file.h"
#include "core/catalogue/model.h"

namespace fotarium::core {
namespace {

// The eight keys every record needs, and the object written back for them.
constexpr std::string_view required =
    R"("id":"f1","path":"/p/a.jpg","relativePath":"a.jpg","name":"a.jpg","extension":".jpg","kind":"image","size":10,"modified":1.5)";
constexpr std::string_view required_written =
    R"({"id":"f1","path":"/p/a.jpg","relativePath":"a.jpg","name":"a.jpg","extension":".jpg","kind":"image","size":10,"modified":1.5,"favorite":false})";

std::expected<MediaFile, std::string> read(std::string_view text) {
  auto document = JsonDocument::parse(std::string(text));
  if (!document) return std::unexpected("not JSON: " + document.error());
  return media_file_from_json(document->root());
}

std::string written(const MediaFile& file) {
  std::string out;
  JsonWriter writer(out);
  write_media_file(writer, file);
  return out;
}

// The written form of the required keys with `tail` put in before the closing brace.
std::string written_with(std::string_view tail) {
  std::string text(required_written);
  text.insert(text.size() - 1, tail);
  return text;
}

// The written form of the required keys with the value of `key` replaced.
std::string written_replacing(std::string_view key, std::string_view value) {
  std::string text(required_written);
  std::string needle = "\"" + std::string(key) + "\":";
  auto at = text.find(needle) + needle.size();
  auto end = text.find_first_of(",}", at);
  return text.replace(at, end - at, value);
}

TEST(MediaFileRead, RequiredKeysAloneGiveAPlainImage) {
  auto file = read("{" + std::string(required) + "}");
  ASSERT_TRUE(file.has_value()) << file.error();
  EXPECT_EQ(file->id, "f1");
  EXPECT_EQ(file->path, "/p/a.jpg");
  EXPECT_EQ(file->relative_path, "a.jpg");
  EXPECT_EQ(file->kind, MediaKind::Image);
  EXPECT_EQ(file->size, 10u);
  EXPECT_EQ(file->modified, 1.5);
  EXPECT_FALSE(file->favorite || file->marked);
  EXPECT_FALSE(file->flag || file->rating || file->captured || file->width || file->height || file->duration ||
               file->gps || file->panorama || file->image_edit);
  EXPECT_TRUE(file->folder_ids.empty());
  EXPECT_EQ(written(*file), required_written);
}

// Each case adds members after the required ones; a repeated key keeps its later value,
// so a case may also replace a required value.
TEST(MediaFileRead, TakesEachValueAsTheRecordAllows) {
  struct Case {
    std::string members;
    std::optional<std::string> expected;  // the object written back; nothing: rejected
  };
  const Case cases[] = {
      // kind: strict, the string or a one-key object with null
      {R"("kind":"photo")", std::nullopt},
      {R"("kind":"Image")", std::nullopt},
      {R"("kind":null)", std::nullopt},
      {R"("kind":{"image":null})", written_with("")},
      {R"("kind":{"image":1})", std::nullopt},
      {R"("kind":{"image":null,"video":null})", std::nullopt},
      {R"("kind":{"video":1,"video":null})", written_replacing("kind", "\"video\"")},
      {R"("kind":{})", std::nullopt},
      // size: an integer literal of 64 bits only
      {R"("size":10.0)", std::nullopt},
      {R"("size":1e1)", std::nullopt},
      {R"("size":-1)", std::nullopt},
      {R"("size":"10")", std::nullopt},
      {R"("size":18446744073709551616)", std::nullopt},
      {R"("size":18446744073709551615)", written_replacing("size", "18446744073709551615")},
      // modified: any number
      {R"("modified":1700000000000)", written_replacing("modified", "1700000000000.0")},
      {R"("modified":null)", std::nullopt},
      {R"("modified":"1.5")", std::nullopt},
      // a valid later value wins over an invalid earlier one, and the other way round
      {R"("size":-1,"size":10)", written_with("")},
      {R"("size":7,"size":-1)", std::nullopt},
      {R"("panorama":"yes","panorama":true)", written_with(R"(,"panorama":true)")},
      {R"("id":5)", std::nullopt},
      {R"("extension":null)", std::nullopt},
      // favourite and marked: only true counts
      {R"("favorite":true)", written_replacing("favorite", "true")},
      {R"("favorite":"true")", written_with("")},
      {R"("favorite":1)", written_with("")},
      {R"("marked":true)", written_with(R"(,"marked":true)")},
      {R"("marked":false)", written_with("")},
      // flag: the strict form, anything else unflagged
      {R"("flag":"pick")", written_with(R"(,"flag":"pick")")},
      {R"("flag":{"reject":null})", written_with(R"(,"flag":"reject")")},
      {R"("flag":"Reject")", written_with("")},
      {R"("flag":null)", written_with("")},
      // rating: a whole number from 1 to 5
      {R"("rating":3.0)", written_with(R"(,"rating":3)")},
      {R"("rating":5)", written_with(R"(,"rating":5)")},
      {R"("rating":1e0)", written_with(R"(,"rating":1)")},
      {R"("rating":0)", written_with("")},
      {R"("rating":6)", written_with("")},
      {R"("rating":2.5)", written_with("")},
      {R"("rating":"3")", written_with("")},
      {R"("rating":-3)", written_with("")},
      // captured and duration: any number
      {R"("captured":1500000000000)", written_with(R"(,"captured":1500000000000.0)")},
      {R"("captured":"x")", written_with("")},
      {R"("duration":0.5)", written_with(R"(,"duration":0.5)")},
      {R"("duration":null)", written_with("")},
      // width and height: integer literals from 1 to 2^32-1
      {R"("width":1920)", written_with(R"(,"width":1920)")},
      {R"("width":0)", written_with("")},
      {R"("width":-5)", written_with("")},
      {R"("width":1920.0)", written_with("")},
      {R"("width":"1920")", written_with("")},
      {R"("width":4294967296)", written_with("")},
      {R"("height":4294967295)", written_with(R"(,"height":4294967295)")},
      // gps: two numbers in range, not both zero
      {R"("gps":[-33.9,151.2])", written_with(R"(,"gps":[-33.9,151.2])")},
      {R"("gps":[90,-180])", written_with(R"(,"gps":[90.0,-180.0])")},
      {R"("gps":[0,5])", written_with(R"(,"gps":[0.0,5.0])")},
      {R"("gps":[0,0])", written_with("")},
      {R"("gps":[91,10])", written_with("")},
      {R"("gps":[10,181])", written_with("")},
      {R"("gps":[1,2,3])", written_with("")},
      {R"("gps":[1,"2"])", written_with("")},
      {R"("gps":{"latitude":1})", written_with("")},
      // panorama: true, false or null; anything else rejects the record
      {R"("panorama":false)", written_with(R"(,"panorama":false)")},
      {R"("panorama":null)", written_with("")},
      {R"("panorama":"yes")", std::nullopt},
      {R"("panorama":1)", std::nullopt},
      // imageEdit: kept whole, objects in key order
      {R"("imageEdit":"x")", written_with(R"(,"imageEdit":"x")")},
      {R"("imageEdit":null)", written_with("")},
      {R"("imageEdit":{"b":1,"a":[2.5,-3,true,null]})", written_with(R"(,"imageEdit":{"a":[2.5,-3,true,null],"b":1})")},
      {R"("imageEdit":{"a":1,"a":{"z":1e16}})", written_with(R"(,"imageEdit":{"a":{"z":1e+16}})")},
      {R"("imageEdit":0)", written_with(R"(,"imageEdit":0)")},
      // folderIds: the strings of an array
      {R"("folderIds":["f1",7,"f2"])", written_with(R"(,"folderIds":["f1","f2"])")},
      {R"("folderIds":"f1")", written_with("")},
      {R"("folderIds":[])", written_with("")},
      // keys the record does not hold
      {R"("colour":"red","Flag":"pick")", written_with("")},
  };
  for (const auto& c : cases) {
    auto file = read("{" + std::string(required) + "," + c.members + "}");
    if (!c.expected) {
      EXPECT_FALSE(file.has_value()) << c.members;
      continue;
    }
    ASSERT_TRUE(file.has_value()) << c.members << ": " << file.error();
    EXPECT_EQ(written(*file), *c.expected) << c.members;
  }
}

TEST(MediaFileRead, EachRequiredKeyIsNeeded) {
  const char* keys[] = {"id", "path", "relativePath", "name", "extension", "kind", "size", "modified"};
  for (const char* key : keys) {
    auto document = JsonDocument::parse("{" + std::string(required) + "}");
    ASSERT_TRUE(document.has_value());
    std::string text = "{";
    for (auto [member, value] : document->root().members()) {
      if (member == key) continue;
      if (text.size() > 1) text += ',';
      text += "\"" + std::string(member) + "\":" + json_to_compact_text(value.to_json());
    }
    text += "}";
    auto file = read(text);
    ASSERT_FALSE(file.has_value()) << key;
    EXPECT_NE(file.error().find(key), std::string::npos) << file.error();
  }
}

TEST(MediaFileRead, PositionalFormTakesTheFieldsInOrder) {
  const std::string eight = R"("f1","/p/a.jpg","a.jpg","a.jpg",".jpg","image",10,1.5)";
  auto file = read("[" + eight + "]");
  ASSERT_TRUE(file.has_value()) << file.error();
  EXPECT_EQ(written(*file), required_written);

  auto full = read("[" + eight +
                   R"(,true,"reject",4.0,true,2.5,640,480,1.25,[1,2],null,{"k":1},["f"]])");
  ASSERT_TRUE(full.has_value()) << full.error();
  EXPECT_EQ(written(*full),
            R"({"id":"f1","path":"/p/a.jpg","relativePath":"a.jpg","name":"a.jpg","extension":".jpg","kind":"image",)"
            R"("size":10,"modified":1.5,"favorite":true,"flag":"reject","rating":4,"marked":true,"captured":2.5,)"
            R"("width":640,"height":480,"duration":1.25,"gps":[1.0,2.0],"imageEdit":{"k":1},"folderIds":["f"]})");

  const std::string rejected[] = {
      R"(["f1","/p/a.jpg","a.jpg","a.jpg",".jpg","image",10])",                      // seven
      "[" + eight + R"(,false,null,null,false,null,null,null,null,null,null,null,[],1])",  // twenty-one
      "[" + eight + R"(,false,null,null,false,null,null,null,null,null,"yes"])",     // panorama
      R"(["f1","/p/a.jpg","a.jpg","a.jpg",".jpg","image",10.0,1.5])",                // size
      R"("f1")", "1", "true", "null",
  };
  for (const auto& text : rejected) EXPECT_FALSE(read(text).has_value()) << text;
}

TEST(MediaFileWrite, WritesEveryFieldInOrderAndReadsBackEqual) {
  MediaFile file;
  file.id = "9f3a";
  file.path = "/home/anna/Pictures/Trip \"A\"/IMG\\1.jpg";
  file.relative_path = "Trip \"A\"/IMG\\1.jpg";
  file.name = "IMG\\1.jpg";
  file.extension = ".jpg";
  file.kind = MediaKind::Video;
  file.size = 123456789;
  file.modified = 1700000000000.0;
  file.favorite = true;
  file.flag = Flag::Pick;
  file.rating = 5;
  file.marked = true;
  file.captured = 1699999999999.5;
  file.width = 6000;
  file.height = 4000;
  file.duration = 12.75;
  file.gps = GpsPosition{-33.9, 151.2};
  file.panorama = false;
  file.image_edit = Json(JsonObject{{"exposure", Json(0.35)}, {"crop", Json(JsonArray{Json(1), Json(-2)})}});
  file.folder_ids = {"b", "a"};

  EXPECT_EQ(written(file),
            R"({"id":"9f3a","path":"/home/anna/Pictures/Trip \"A\"/IMG\\1.jpg","relativePath":"Trip \"A\"/IMG\\1.jpg",)"
            R"("name":"IMG\\1.jpg","extension":".jpg","kind":"video","size":123456789,"modified":1700000000000.0,)"
            R"("favorite":true,"flag":"pick","rating":5,"marked":true,"captured":1699999999999.5,"width":6000,)"
            R"("height":4000,"duration":12.75,"gps":[-33.9,151.2],"panorama":false,)"
            R"("imageEdit":{"crop":[1,-2],"exposure":0.35},"folderIds":["b","a"]})");
  auto back = read(written(file));
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(*back, file);
}

// A time that is not finite must not be written as null: the reader would refuse the
// record at the next load.
TEST(MediaFileWrite, ATimeThatIsNotFiniteIsWrittenAsZero) {
  for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
    auto file = read("{" + std::string(required) + "}");
    ASSERT_TRUE(file.has_value());
    file->modified = bad;
    std::string text = written(*file);
    EXPECT_NE(text.find(R"("modified":0.0,)"), std::string::npos) << text;
    auto back = read(text);
    ASSERT_TRUE(back.has_value()) << text;
    EXPECT_EQ(back->modified, 0.0);
  }
}

TEST(MediaFileWrite, ValuesTheReaderWouldRefuseDoNotSurviveALoad) {
  auto file = read("{" + std::string(required) + "}");
  ASSERT_TRUE(file.has_value());
  file->rating = 9;
  file->width = 0;
  file->gps = GpsPosition{0, 0};
  auto back = read(written(*file));
  ASSERT_TRUE(back.has_value());
  EXPECT_FALSE(back->rating);
  EXPECT_FALSE(back->width);
  EXPECT_FALSE(back->gps);
}

TEST(MediaChoices, SpellingsAndTheOwningValueForms) {
  EXPECT_EQ(to_string(MediaKind::Video), "video");
  EXPECT_EQ(to_string(MediaKind::Document), "document");
  EXPECT_EQ(to_string(MediaKind::Other), "other");
  EXPECT_EQ(to_string(Flag::Reject), "reject");

  EXPECT_EQ(media_kind_from_json(Json("audio")), MediaKind::Audio);
  EXPECT_EQ(media_kind_from_json(Json(JsonObject{{"other", Json()}})), MediaKind::Other);
  EXPECT_FALSE(media_kind_from_json(Json(JsonObject{{"other", Json(1)}})));
  EXPECT_FALSE(media_kind_from_json(Json(JsonObject{{"other", Json()}, {"video", Json()}})));
  EXPECT_FALSE(media_kind_from_json(Json("Audio")));
  EXPECT_FALSE(media_kind_from_json(Json(2)));
  EXPECT_EQ(flag_from_json(Json("pick")), Flag::Pick);
  EXPECT_EQ(flag_from_json(Json(JsonObject{{"reject", Json()}})), Flag::Reject);
  EXPECT_FALSE(flag_from_json(Json("PICK")));
  EXPECT_FALSE(flag_from_json(Json()));
}

TEST(FileFolderPath, IsTheTextBeforeTheLastSeparator) {
  struct Case {
    std::string path;
    std::string folder;
  };
  const Case cases[] = {
      {"/home/ann/Pictures/a.jpg", "/home/ann/Pictures"},
      {"/home/ann/Pictures/2024/b c.jpg", "/home/ann/Pictures/2024"},
      {"relative/a.jpg", "relative"},
      {"/a.jpg", "/"},
      {"a.jpg", ""},
      {"dir\\a.jpg", ""},  // "\" is part of the name
      {"", ""},
  };
  for (const Case& c : cases) {
    MediaFile file;
    file.path = c.path;
    std::string_view folder = file_folder_path(file);
    EXPECT_EQ(folder, c.folder) << c.path;
    if (!folder.empty()) {
      EXPECT_EQ(folder.data(), file.path.data()) << "a view into the path";
    }
  }
}

}  // namespace
}  // namespace fotarium::core
