// The Rename sheet on a window-less toolkit over a real project folder: what it selects,
// what Enter and the button accept, and that every way of closing leaves the disk alone.
#include "app/ui/sheets/rename.h"

#include <gtest/gtest.h>

#include "app/state/renames.h"
#include "app/ui/sheets/tests/sheets_fixture.h"

namespace fotarium::app::ui {
namespace {

namespace fs = std::filesystem;
using testing::SheetsFixture;

TEST(RenameStemSelection, SelectsBeforeTheLastFullStopCountedToItsByte) {
  struct Case {
    std::string name;
    std::uint32_t end;
  };
  const Case cases[] = {
      {"IMG_0001.JPG", 8}, {"archive.tar.gz", 11}, {".hidden", 7},    {"README", 6},
      {"photo.", 5},       {"Überfahrt.jpg", 10},  {"写真 δ.jpg", 9}, {"", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rename_stem_selection(c.name), (kit::TextSelection{c.end, 0})) << c.name;
  }
}

TEST(RenameAllowed, OneRuleForTheButtonAndEnter) {
  for (const char* name : {"a", " a ", ".", "a/b"}) EXPECT_TRUE(rename_allowed(name)) << name;
  for (const char* name : {"", "   ", "\t \u00a0"}) EXPECT_FALSE(rename_allowed(name)) << name;
}

class RenameSheet : public ::testing::Test {
 protected:
  RenameSheet() : f({"IMG_0001.JPG", "taken.jpg", "Überfahrt.jpg"}) { open("IMG_0001.JPG"); }

  void open(std::string_view name) {
    id = f.id_of(name);
    f.state.sheet = sheet::Rename{id};
  }
  void frame(std::vector<kit::KeyEvent> keys = {}) {
    f.frame([&](kit::Context& ctx) {
      if (const auto* rename = std::get_if<sheet::Rename>(&f.state.sheet)) rename_sheet(f.state, ctx, rename->file_id);
    }, std::move(keys));
  }
  // Replaces the whole name as the user would: select all, type.
  void retype(std::string text) { frame({SheetsFixture::key(SDLK_a, true), SheetsFixture::typed(std::move(text))}); }
  std::optional<std::string> stored_error() {
    auto* error = f.h.ctx.memory().find_kept<std::optional<std::string>>(rename_error_key(id));
    return error ? *error : std::nullopt;
  }
  bool open_now() const { return std::holds_alternative<sheet::Rename>(f.state.sheet); }

  SheetsFixture f;
  std::string id;
};

TEST_F(RenameSheet, OpensWithTheStemSelectedAndTypingReplacesIt) {
  frame();
  frame();
  EXPECT_EQ(kit::text_edit_selection(f.h.ctx, rename_field_id()), (kit::TextSelection{8, 0}));
  frame({SheetsFixture::typed("Beach")});
  EXPECT_EQ(*f.h.ctx.memory().find_kept<std::string>(rename_text_key(id)), "Beach.JPG");
  frame({SheetsFixture::key(SDLK_RETURN)});
  EXPECT_FALSE(open_now());
  EXPECT_EQ(f.names_on_disk(), (std::vector<std::string>{"Beach.JPG", "taken.jpg", "Überfahrt.jpg"}));
  EXPECT_EQ(f.sorted_record_names(), f.names_on_disk());
  EXPECT_EQ(f.h.ctx.memory().find_kept<std::string>(rename_text_key(id)), nullptr) << "forgotten on closing";
}

TEST_F(RenameSheet, SelectsTheStemByItsBytesInANameBeyondAscii) {
  open("Überfahrt.jpg");
  frame();
  frame();
  EXPECT_EQ(kit::text_edit_selection(f.h.ctx, rename_field_id()), (kit::TextSelection{10, 0}));
  frame({SheetsFixture::typed("Fähre")});
  frame({SheetsFixture::key(SDLK_RETURN)});
  EXPECT_EQ(f.names_on_disk(), (std::vector<std::string>{"Fähre.jpg", "IMG_0001.JPG", "taken.jpg"}));
}

TEST_F(RenameSheet, RefusedNamesKeepTheSheetOpenWithTheReasonAndChangeNothing) {
  struct Case {
    std::string typed;
    std::string error;  // empty: Enter does nothing at all
  };
  const Case cases[] = {
      {"   ", ""},
      {"taken.jpg", "There is already a file named \u201ctaken.jpg\u201d in this folder. Choose another name."},
      {"../IMG_0001.JPG", "*"},
      {"a/b.jpg", "*"},
      {".", "*"},
      {"..", "*"},
      {"name.", "*"},
  };
  const std::vector<std::string> before = f.names_on_disk();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    retype(c.typed);
    frame({SheetsFixture::key(SDLK_RETURN)});
    EXPECT_TRUE(open_now());
    std::optional<std::string> error = stored_error();
    if (c.error.empty()) {
      EXPECT_EQ(error, std::nullopt);
    } else if (c.error == "*") {
      EXPECT_TRUE(error.has_value() && !error->empty());
    } else {
      EXPECT_EQ(error, c.error);
    }
    EXPECT_EQ(f.names_on_disk(), before);
    EXPECT_EQ(f.sorted_record_names(), before);
    EXPECT_FALSE(fs::exists(f.storage / "IMG_0001.JPG")) << "nothing left the folder";
  }
  // Typing after an error takes the error away.
  frame({SheetsFixture::typed("x")});
  EXPECT_EQ(stored_error(), std::nullopt);
}

TEST_F(RenameSheet, WhiteSpaceAroundANameIsTrimmedOnDisk) {
  frame();
  retype("  Sunset.JPG  ");
  frame({SheetsFixture::key(SDLK_RETURN)});
  EXPECT_FALSE(open_now());
  EXPECT_EQ(f.names_on_disk(), (std::vector<std::string>{"Sunset.JPG", "taken.jpg", "Überfahrt.jpg"}));
}

TEST_F(RenameSheet, EscapeTheBackdropAndCancelCloseWithoutRenamingAndReopenFromTheName) {
  const std::vector<std::string> before = f.names_on_disk();
  struct Way {
    const char* name;
    std::function<void()> close;
  };
  const Way ways[] = {
      {"Escape", [&] { frame({SheetsFixture::key(SDLK_ESCAPE)}); }},
      {"backdrop", [&] {
         f.click_at([&](kit::Context& ctx) {
           if (open_now()) rename_sheet(f.state, ctx, id);
         }, {4, 4});
       }},
      // The field holds the focus; Tab moves on to Rename, then to Cancel.
      {"Cancel", [&] { frame({SheetsFixture::key(SDLK_TAB)}); frame({SheetsFixture::key(SDLK_TAB)});
         frame({SheetsFixture::key(SDLK_RETURN)}); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    open("IMG_0001.JPG");
    frame();
    frame();
    frame({SheetsFixture::typed("Changed")});
    way.close();
    EXPECT_FALSE(open_now());
    EXPECT_EQ(f.names_on_disk(), before);
    open("IMG_0001.JPG");
    frame();
    frame();
    EXPECT_EQ(*f.h.ctx.memory().find_kept<std::string>(rename_text_key(id)), "IMG_0001.JPG");
    EXPECT_EQ(kit::text_edit_selection(f.h.ctx, rename_field_id()), (kit::TextSelection{8, 0}));
    frame({SheetsFixture::key(SDLK_ESCAPE)});
  }
}

TEST_F(RenameSheet, ClosesAtOnceWhenTheFileLeftTheProject) {
  f.state.sheet = sheet::Rename{"no-such-file"};
  frame();
  EXPECT_FALSE(sheet_open(f.state.sheet));
}

TEST_F(RenameSheet, AButtonClickRenamesLikeEnter) {
  frame();
  frame();
  frame({SheetsFixture::typed("Pier")});
  // The field holds the focus; the first Tab reaches Rename.
  frame({SheetsFixture::key(SDLK_TAB)});
  frame({SheetsFixture::key(SDLK_RETURN)});
  EXPECT_FALSE(open_now());
  EXPECT_EQ(f.names_on_disk(), (std::vector<std::string>{"Pier.JPG", "taken.jpg", "Überfahrt.jpg"}));
}

}  // namespace
}  // namespace fotarium::app::ui
