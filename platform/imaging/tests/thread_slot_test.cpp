#include "platform/imaging/thread_slot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fotarium::platform::imaging {
namespace {

std::vector<std::string> released;

void release_named(void* object) {
  auto* name = static_cast<std::string*>(object);
  released.push_back(*name);
  delete name;
}

const char first_key = 0;
const char second_key = 0;

TEST(ThreadSlot, EmptyingReleasesLatestFirstAndTheSlotFillsAgain) {
  std::thread([] {
    released.clear();
    EXPECT_EQ(thread_slot_find(&first_key), nullptr);
    EXPECT_TRUE(thread_slot_keep(&first_key, new std::string("first"), release_named));
    EXPECT_TRUE(thread_slot_keep(&second_key, new std::string("second"), release_named));
    EXPECT_EQ(*static_cast<std::string*>(thread_slot_find(&first_key)), "first");
    EXPECT_EQ(thread_slot_size(), 2u);

    thread_slot_empty();
    EXPECT_EQ(released, (std::vector<std::string>{"second", "first"}));
    EXPECT_EQ(thread_slot_find(&first_key), nullptr);

    EXPECT_TRUE(thread_slot_keep(&first_key, new std::string("again"), release_named));
    EXPECT_EQ(*static_cast<std::string*>(thread_slot_find(&first_key)), "again");
    // Keeping under a used key releases the object it replaces.
    EXPECT_TRUE(thread_slot_keep(&first_key, new std::string("third"), release_named));
    EXPECT_EQ(released.back(), "again");
    EXPECT_EQ(thread_slot_size(), 1u);
    released.clear();
  }).join();
  // The thread's end released what its slot still held.
  EXPECT_EQ(released, (std::vector<std::string>{"third"}));
}

TEST(ThreadSlot, EachThreadHasItsOwnObjects) {
  struct Handle {
    std::thread::id owner = std::this_thread::get_id();
  };
  auto make = [] { return std::make_unique<Handle>(); };
  Handle* here = thread_slot_object<Handle>(make);
  ASSERT_NE(here, nullptr);
  EXPECT_EQ(thread_slot_object<Handle>(make), here);
  std::thread([&] {
    Handle* there = thread_slot_object<Handle>(make);
    ASSERT_NE(there, nullptr);
    EXPECT_NE(there, here);
    EXPECT_EQ(there->owner, std::this_thread::get_id());
  }).join();
  thread_slot_empty();
}

TEST(ThreadSlot, AMakerThatGivesNothingKeepsNothing) {
  std::thread([] {
    int* none = thread_slot_object<int>([] { return std::unique_ptr<int>(); });
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(thread_slot_size(), 0u);
  }).join();
}

}  // namespace
}  // namespace fotarium::platform::imaging
