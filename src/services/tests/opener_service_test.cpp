// The link opener against the URL scope that the application's permission table holds.
#include "services/opener_service.h"

#include <gtest/gtest.h>

#include "core/testing/fake_host.h"
#include "orlune/context/permission_table.h"
#include "test_support.h"

namespace orlune::services {
namespace {

using namespace orlune::services::testing;

class opener_service_test : public ::testing::Test {
 protected:
  // Copies the allow and deny lists of the "opener" global scope from the application's own
  // permission table into the fake host, so the cases run against the real scope.
  opener_service_test() {
    const auto lists = context::build_command_permission_table().global_scope("opener");
    host.scopes["opener"] = ScopeEntries{lists.allow, lists.deny};
  }
  // json_call keys every call for the file system plugin, so the key is overwritten with the
  // opener's here. The command scope stays empty unless a test passes one.
  Outcome open_url(Json body, ScopeEntries command_scope = {}) {
    auto call = json_call("open_url", std::move(body));
    call.key = "plugin:opener|open_url";
    call.command_scope = std::move(command_scope);
    return opener.open_url(call);
  }

  // host must be declared before opener, because opener is built from it and members are
  // constructed in declaration order.
  orlune::testing::FakeHost host;
  OpenerService opener{host};
};

struct UrlCase {
  const char* url;
  bool opens;
};

class opener_url_scope_test : public opener_service_test,
                              public ::testing::WithParamInterface<UrlCase> {};

TEST_P(opener_url_scope_test, opens_only_what_the_scope_admits) {
  const auto& c = GetParam();
  // The fake host records each opened url, so a refused url must leave that record empty.
  auto answer = open_url({{"url", c.url}});
  if (c.opens) {
    EXPECT_EQ(json_of(answer), nullptr);
    EXPECT_EQ(host.opened(), std::vector<std::string>{c.url});
  } else {
    EXPECT_EQ(error_of(answer), std::string("Not allowed to open url ") + c.url);
    EXPECT_TRUE(host.opened().empty());
  }
}

// Matching is exact. "HTTPS" in capitals, a leading space, "https:" without "//" and the empty
// string are all refused, as are the file, javascript and ftp schemes.
INSTANTIATE_TEST_SUITE_P(
    cases, opener_url_scope_test,
    ::testing::Values(UrlCase{"https://developer.example.com/sf-symbols/", true},
                      UrlCase{"http://example.com/a?b=c#d", true},
                      UrlCase{"mailto:someone@example.com", true},
                      UrlCase{"tel:+33123456789", true}, UrlCase{"HTTPS://example.com", false},
                      UrlCase{"file:///etc/passwd", false}, UrlCase{"javascript:alert(1)", false},
                      UrlCase{"ftp://example.com", false}, UrlCase{"https:example.com", false},
                      UrlCase{" https://example.com", false}, UrlCase{"", false}));

TEST_F(opener_service_test, a_program_is_never_admitted_by_the_default_scope) {
  // Naming a program in "with" is refused even for a url the scope admits, and the error text puts
  // the program after the url.
  EXPECT_EQ(error_of(open_url({{"url", "https://example.com"}, {"with", "firefox"}})),
            "Not allowed to open url https://example.com with firefox");
  EXPECT_TRUE(host.opened().empty());
}

TEST_F(opener_service_test, a_deny_entry_wins_over_the_allow_list) {
  // The allow list is empty, and the command's own scope holds one deny pattern.
  ScopeEntries deny{{}, {Json{{"url", "https://blocked.example.com/*"}}}};
  EXPECT_EQ(error_of(open_url({{"url", "https://blocked.example.com/x"}}, deny)),
            "Not allowed to open url https://blocked.example.com/x");
  // The deny pattern covers only its own host, so another https url still opens through the global
  // allow list.
  EXPECT_EQ(json_of(open_url({{"url", "https://open.example.com/x"}}, deny)), nullptr);
}

TEST_F(opener_service_test, the_desktops_failure_is_the_answer) {
  // The launch error's text comes back as the whole answer, with no prefix added.
  host.launch_error = "Operation not supported";
  EXPECT_EQ(error_of(open_url({{"url", "https://example.com"}})), "Operation not supported");
}

TEST_F(opener_service_test, refuses_unreadable_arguments) {
  // Both a missing key and a wrong type name the argument and the command before the parser's own
  // wording.
  EXPECT_EQ(error_of(open_url(Json::object())),
            "invalid args `url` for command `open_url`: command open_url missing required key url");
  EXPECT_EQ(
      error_of(open_url({{"url", "https://example.com"}, {"with", 1}})),
      "invalid args `with` for command `open_url`: invalid type: integer `1`, expected a string");
}

TEST_F(opener_service_test, a_malformed_scope_entry_is_the_services_failure) {
  // An allow entry keyed "path" instead of "url" is not a URL pattern. A new service is built on
  // the altered scopes, and its error shows the entry as compact JSON.
  host.scopes["opener"] = ScopeEntries{{Json{{"path", "/x"}}}, {}};
  OpenerService fresh{host};
  auto call = json_call("open_url", {{"url", "https://example.com"}});
  EXPECT_EQ(error_of(fresh.open_url(call)),
            R"(opener scope entry is not a URL pattern: {"path":"/x"})");
}

}  // namespace
}  // namespace orlune::services
