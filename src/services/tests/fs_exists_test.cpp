// exists: whether the path is there.
#include <gtest/gtest.h>

#include <string>

#include "fs_test_fixture.h"

namespace orlune::services {
namespace {

using namespace orlune::services::testing;

TEST_F(fs_service_test, exists_answers_whether_the_path_is_there) {
  write_file(proj / "zones.config.json", "{}");
  pick(proj);
  EXPECT_EQ(json_of(exists(proj / "zones.config.json")), true);
  // An absent direct entry of the picked folder is a false answer, not a refusal.
  EXPECT_EQ(json_of(exists(proj / "absent.json")), false);
  EXPECT_EQ(json_of(exists(proj)), true);
  // A name holding a NUL byte inside the picked folder answers false rather than an error.
  EXPECT_EQ(json_of(exists(proj + "/a" + std::string(1, '\0') + "b")), false);
}

}  // namespace
}  // namespace orlune::services
