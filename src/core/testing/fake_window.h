// A WindowControl for unit tests: records what the commands asked of the window.
#pragma once

#include <string>
#include <vector>

#include "core/platform_api.h"

namespace orlune::testing {

class FakeWindow final : public WindowControl {
 public:
  void set_close_guard(bool armed) override { asked.push_back(armed ? "arm" : "disarm"); }
  void close_window() override { asked.emplace_back("close"); }

  std::vector<std::string> asked;
};

}  // namespace orlune::testing
