/*
 * Table test for decide_policy. Given a request kind, a target URI and the application's origin,
 * it must leave only the application's own documents to the engine's default handling and refuse
 * every other navigation and any new window. Each row is checked on its own, and a failure prints
 * the request kind as an integer together with the URI.
 */
#include "platform/navigation_policy.h"

#include <gtest/gtest.h>

namespace orlune::platform {
namespace {

// The origin every URI is compared against. A look-alike host, another scheme or an added port is
// refused.
constexpr std::string_view kApp = "orlune://localhost";

// One row of the table; uri may be null to stand for a request that carries none.
struct Case {
  PolicyRequest request;
  const char* uri;
  PolicyVerdict verdict;
};

TEST(navigation_policy_test, only_the_applications_own_documents_load) {
  using R = PolicyRequest;
  using V = PolicyVerdict;
  // A navigation passes with the bare origin or with a path, query and fragment after it. New
  // windows are refused whatever they would show. Responses get engine_default even with a null
  // URI.
  const Case cases[] = {
      {R::navigation, "orlune://localhost/index.html", V::engine_default},
      {R::navigation, "orlune://localhost", V::engine_default},
      {R::navigation, "orlune://localhost/?lang=fr#zones", V::engine_default},  // a reload

      {R::navigation, "https://example.com/", V::refuse},
      {R::navigation, "http://localhost/index.html", V::refuse},
      {R::navigation, "file:///home/u/zones.config.json", V::refuse},  // a drop the engine opens
      {R::navigation, "orlune-ipc://localhost/greet", V::refuse},
      {R::navigation, "orlune://localhost.evil.example/", V::refuse},
      {R::navigation, "orlune://localhost:8080/", V::refuse},
      {R::navigation, "about:blank", V::refuse},
      {R::navigation, "data:text/html,<p>x</p>", V::refuse},
      {R::navigation, "javascript:alert(1)", V::refuse},
      {R::navigation, "", V::refuse},
      {R::navigation, nullptr, V::refuse},

      // No window of its own, whatever it would show.
      {R::new_window, "orlune://localhost/index.html", V::refuse},
      {R::new_window, "https://example.com/", V::refuse},
      {R::new_window, nullptr, V::refuse},

      // Responses are not navigations: the engine shows what it loaded.
      {R::response, "orlune://localhost/index.html", V::engine_default},
      {R::response, nullptr, V::engine_default},
  };
  // A null uri is printed as "(no uri)" because streaming a null char pointer is undefined.
  for (const auto& c : cases) {
    EXPECT_EQ(decide_policy(c.request, c.uri, kApp), c.verdict)
        << static_cast<int>(c.request) << " " << (c.uri ? c.uri : "(no uri)");
  }
}

}  // namespace
}  // namespace orlune::platform
