#include <string>

#include <gtest/gtest.h>

#include "core/catalogue/model.h"
#include "core/catalogue/virtual_folder.h"

namespace fotarium::core {
namespace {

std::optional<VirtualFolder> read(std::string_view text) {
  auto document = JsonDocument::parse(std::string(text));
  if (!document) return std::nullopt;
  return virtual_folder_from_json(document->root());
}

std::string written(const VirtualFolder& folder) {
  std::string out;
  JsonWriter writer(out);
  write_virtual_folder(writer, folder);
  return out;
}

constexpr std::string_view plain_written = R"({"id":"a","name":"A","parentId":null,"type":"manual","rules":{}})";

TEST(VirtualFolderRead, IdAndNameAloneGiveATopLevelManualFolder) {
  auto folder = read(R"({"id":"a","name":"A"})");
  ASSERT_TRUE(folder.has_value());
  EXPECT_EQ(folder->id, "a");
  EXPECT_EQ(folder->name, "A");
  EXPECT_FALSE(folder->parent_id);
  EXPECT_EQ(folder->type, FolderType::Manual);
  EXPECT_EQ(folder->rules, FolderRule{});
  EXPECT_FALSE(folder->excluded);
  EXPECT_EQ(written(*folder), plain_written);
}

// Each case adds members after "id" and "name"; nothing expected means the folder is
// dropped.
TEST(VirtualFolderRead, TakesOrRefusesEachValue) {
  struct Case {
    std::string members;
    std::optional<std::string> expected;
  };
  auto with = [](std::string_view rules, std::string_view tail = "") {
    return std::string(R"({"id":"a","name":"A","parentId":null,"type":"manual","rules":)") + std::string(rules) +
           std::string(tail) + "}";
  };
  const Case cases[] = {
      {R"("excluded":true)", with("{}", R"(,"excluded":true)")},
      {R"("excluded":false)", with("{}")},
      {R"("excluded":"yes")", std::nullopt},
      {R"("excluded":null)", std::nullopt},
      {R"("excluded":"yes","excluded":false)", with("{}")},
      {R"("type":"smart")", R"({"id":"a","name":"A","parentId":null,"type":"smart","rules":{}})"},
      {R"("type":{"smart":null})", R"({"id":"a","name":"A","parentId":null,"type":"smart","rules":{}})"},
      {R"("type":"Smart")", std::nullopt},
      {R"("type":{"smart":1})", std::nullopt},
      {R"("type":{"smart":null,"manual":null})", std::nullopt},
      {R"("type":{})", std::nullopt},
      {R"("type":null)", std::nullopt},
      {R"("parentId":"p")", R"({"id":"a","name":"A","parentId":"p","type":"manual","rules":{}})"},
      {R"("parentId":null)", with("{}")},
      {R"("parentId":5)", std::nullopt},
      {R"("id":7)", std::nullopt},
      {R"("name":null)", std::nullopt},
      {R"("colour":"red")", with("{}")},
      // rules
      {R"("rules":null)", std::nullopt},
      {R"("rules":"x")", std::nullopt},
      {R"("rules":{"kind":"photo"})", with("{}")},
      {R"("rules":{"kind":null})", with("{}")},
      {R"("rules":{"kind":{"video":null}})", with(R"({"kind":"video"})")},
      {R"("rules":{"extensions":[]})", with(R"({"extensions":[]})")},
      {R"("rules":{"extensions":["jpg",".PNG"]})", with(R"({"extensions":["jpg",".PNG"]})")},
      {R"("rules":{"extensions":null})", with("{}")},
      {R"("rules":{"extensions":"jpg"})", std::nullopt},
      {R"("rules":{"extensions":["jpg",1]})", std::nullopt},
      {R"("rules":{"status":{"b":[1,2.5],"a":null}})", with(R"({"status":{"a":null,"b":[1,2.5]}})")},
      {R"("rules":{"status":[1,"x"]})", with(R"({"status":[1,"x"]})")},
      {R"("rules":{"status":-4})", with(R"({"status":-4})")},
      {R"("rules":{"status":null})", with("{}")},
      {R"("rules":{"dateFrom":"2024-13-01","dateTo":"x"})", with(R"({"dateFrom":"2024-13-01","dateTo":"x"})")},
      {R"("rules":{"dateFrom":20240101})", std::nullopt},
      {R"("rules":{"dateTo":null})", with("{}")},
      {R"("rules":{"Kind":"video","other":1})", with("{}")},
      {R"("rules":["image",["jpg"],true,"2024-01-01","2024-02-01"])",
       with(R"({"kind":"image","extensions":["jpg"],"status":true,"dateFrom":"2024-01-01","dateTo":"2024-02-01"})")},
      {R"("rules":["nothing"])", with("{}")},
      {R"("rules":[])", with("{}")},
      {R"("rules":[null,null,null,null,null,null])", std::nullopt},
      {R"("rules":[null,"jpg"])", std::nullopt},
  };
  for (const auto& c : cases) {
    auto folder = read(R"({"id":"a","name":"A",)" + c.members + "}");
    if (!c.expected) {
      EXPECT_FALSE(folder.has_value()) << c.members;
      continue;
    }
    ASSERT_TRUE(folder.has_value()) << c.members;
    EXPECT_EQ(written(*folder), *c.expected) << c.members;
  }
}

TEST(VirtualFolderRead, PositionalAndOtherForms) {
  auto two = read(R"(["a","A"])");
  ASSERT_TRUE(two.has_value());
  EXPECT_EQ(written(*two), plain_written);

  auto six = read(R"(["a","A","p",{"smart":null},{"kind":"audio"},true])");
  ASSERT_TRUE(six.has_value());
  EXPECT_EQ(written(*six),
            R"({"id":"a","name":"A","parentId":"p","type":"smart","rules":{"kind":"audio"},"excluded":true})");

  for (std::string_view text : {R"(["a"])", R"(["a","A",null,"manual",{},false,1])", R"(["a","A",null,"Manual"])",
                                R"(["a","A",null,"manual",{},"no"])", R"({"name":"A"})", R"({"id":"a"})", R"("a")",
                                "1", "true", "null", "[]"}) {
    EXPECT_FALSE(read(text).has_value()) << text;
  }
}

TEST(VirtualFolderList, DropsFoldersThatCannotBeReadAndKeepsTheOrder) {
  auto document = JsonDocument::parse(
      R"([{"id":"1","name":"One"},{"id":"2","name":"Two","excluded":"yes"},["3","Three"],7,)"
      R"({"id":"4","name":"Four","type":"Smart"},{"id":"5","name":"Five","parentId":"1"}])");
  ASSERT_TRUE(document.has_value());
  auto folders = virtual_folders_from_json(document->root());
  std::vector<std::string> ids;
  for (const auto& folder : folders) ids.push_back(folder.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"1", "3", "5"}));
  EXPECT_EQ(folders[2].parent_id, "1");

  for (std::string_view text : {"null", R"({"id":"1","name":"One"})", R"("x")"}) {
    auto other = JsonDocument::parse(std::string(text));
    ASSERT_TRUE(other.has_value());
    EXPECT_TRUE(virtual_folders_from_json(other->root()).empty()) << text;
  }
}

TEST(VirtualFolderWrite, EveryFieldReadsBackEqual) {
  VirtualFolder folder;
  folder.id = "f\"1";
  folder.name = "Best of\t2024 – Tromsø";
  folder.parent_id = "top";
  folder.type = FolderType::Smart;
  folder.rules.kind = MediaKind::Document;
  folder.rules.extensions = std::vector<std::string>{"pdf", " .TXT "};
  folder.rules.status = Json(JsonObject{{"z", Json(1.5e-7)}, {"a", Json(JsonArray{Json(true), Json()})}});
  folder.rules.date_from = "2024-01-01";
  folder.rules.date_to = "2024-12-31";
  folder.excluded = true;
  std::string text = written(folder);
  EXPECT_EQ(text,
            "{\"id\":\"f\\\"1\",\"name\":\"Best of\\t2024 – Tromsø\",\"parentId\":\"top\",\"type\":\"smart\","
            "\"rules\":{\"kind\":\"document\",\"extensions\":[\"pdf\",\" .TXT \"],\"status\":{\"a\":[true,null],"
            "\"z\":1.5e-7},\"dateFrom\":\"2024-01-01\",\"dateTo\":\"2024-12-31\"},\"excluded\":true}");
  auto back = read(text);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, folder);
}

TEST(FolderChoices, TypeSpellings) {
  EXPECT_EQ(to_string(FolderType::Manual), "manual");
  EXPECT_EQ(to_string(FolderType::Smart), "smart");
  for (auto [text, expected] : std::initializer_list<std::pair<std::string_view, std::optional<FolderType>>>{
           {R"("manual")", FolderType::Manual},
           {R"({"manual":null})", FolderType::Manual},
           {R"({"smart":3,"smart":null})", FolderType::Smart},
           {R"({"smart":null,"smart":3})", std::nullopt},
           {R"("MANUAL")", std::nullopt},
           {R"(["smart"])", std::nullopt},
           {"0", std::nullopt}}) {
    auto document = JsonDocument::parse(std::string(text));
    ASSERT_TRUE(document.has_value());
    EXPECT_EQ(folder_type_from_json(document->root()), expected) << text;
  }
}

}  // namespace
}  // namespace fotarium::core
