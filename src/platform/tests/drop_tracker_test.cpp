#include "platform/drop_tracker.h"

#include <gtest/gtest.h>

namespace orlune::platform {
namespace {

using Paths = std::vector<std::string>;
int drag_a, drag_b;  // two distinct drag identities

TEST(drop_tracker_test, a_released_uri_drop_is_delivered_once) {
  DropTracker t(true);
  EXPECT_FALSE(t.awaits_data(&drag_a));  // the engine's own requests during the motion
  EXPECT_TRUE(t.released(&drag_a, true));
  EXPECT_TRUE(t.awaits_data(&drag_a));
  EXPECT_EQ(t.take(&drag_a, {"/w/seul.json", "/w/dossier"}), (Paths{"/w/seul.json", "/w/dossier"}));

  EXPECT_FALSE(t.awaits_data(&drag_a));
  EXPECT_EQ(t.take(&drag_a, {"/w/seul.json"}), std::nullopt);
}

TEST(drop_tracker_test, drops_that_are_not_ours) {
  DropTracker t(true);
  EXPECT_FALSE(t.released(&drag_a, false));  // text or an element of the page
  EXPECT_EQ(t.take(&drag_a, {"/w/x"}), std::nullopt);
  EXPECT_FALSE(t.released(nullptr, true));

  EXPECT_TRUE(t.released(&drag_a, true));
  EXPECT_EQ(t.take(&drag_b, {"/w/other"}), std::nullopt);  // data of another drag
  EXPECT_EQ(t.take(&drag_a, {}), Paths{});                 // ours, even when nothing was usable
}

TEST(drop_tracker_test, a_newer_release_replaces_one_whose_data_never_came) {
  DropTracker t(true);
  EXPECT_TRUE(t.released(&drag_a, true));
  EXPECT_TRUE(t.released(&drag_b, true));
  EXPECT_EQ(t.take(&drag_a, {"/w/a"}), std::nullopt);
  EXPECT_EQ(t.take(&drag_b, {"/w/b"}), Paths{"/w/b"});
}

TEST(drop_tracker_test, nothing_is_taken_when_drag_and_drop_is_off) {
  DropTracker t(false);
  EXPECT_FALSE(t.enabled());
  EXPECT_FALSE(t.released(&drag_a, true));
  EXPECT_FALSE(t.awaits_data(&drag_a));
  EXPECT_EQ(t.take(&drag_a, {"/w/seul.json"}), std::nullopt);
}

}  // namespace
}  // namespace orlune::platform
