#include "app/ui/current_file.h"

#include <string_view>

#include <gtest/gtest.h>

namespace fotarium::app::ui {
namespace {

struct OneFile : CurrentProjectFiles {
  core::MediaFile file;
  bool has_project = true;
  const core::MediaFile* current_project_file(std::string_view id) const override {
    return has_project && id == file.id ? &file : nullptr;
  }
};

TEST(CurrentFileCopy, CopiesTheRecordOrNone) {
  OneFile state;
  state.file.id = "f1";
  state.file.name = "IMG_1.JPG";
  auto copy = current_file_copy(state, "f1");
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->name, "IMG_1.JPG");
  EXPECT_FALSE(current_file_copy(state, "f2"));
  state.has_project = false;
  EXPECT_FALSE(current_file_copy(state, "f1"));
}

}  // namespace
}  // namespace fotarium::app::ui
