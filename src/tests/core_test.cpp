/*
 * Checks small core and channel building blocks one function at a time. Each test uses fixed
 * inputs and exact expected outputs, and no test shares state with another.
 */
#include <gtest/gtest.h>

#include <future>
#include <set>
#include <source_location>
#include <thread>

#include "channel/bridge_script.h"
#include "channel/channel.h"
#include "channel/invoke_key.h"
#include "channel/task_pool.h"
#include "core/fatal.h"
#include "core/service.h"

namespace orlune {
namespace {

// When a name was added twice, find returns the first value. A shorter or padded name matches
// nothing.
TEST(headers_test, lookup_ignores_ascii_case_and_takes_the_first) {
  Headers h;
  h.add("Content-Type", "a");
  h.add("content-type", "b");
  ASSERT_NE(h.find("CONTENT-TYPE"), nullptr);
  EXPECT_EQ(*h.find("content-type"), "a");
  EXPECT_EQ(h.find("content-typ"), nullptr);
  EXPECT_EQ(h.find("Content-Type "), nullptr);
}

// Re-adding opener replaces its entry where it stood, so the order stays opener, dialog, fs.
// page_scripts lists o2 before d1, and fs contributes no script.
TEST(service_registry_test, same_name_replaces_in_place) {
  ServiceRegistry r;
  r.add({"opener", {}, {"o1"}});
  r.add({"dialog", {}, {"d1"}});
  r.add({"fs", {}, {}});
  r.add({"opener", {}, {"o2"}});
  ASSERT_EQ(r.services().size(), 3u);
  EXPECT_EQ(r.services()[0].name, "opener");
  EXPECT_EQ(r.services()[2].name, "fs");
  EXPECT_EQ(r.page_scripts(), (std::vector<std::string>{"o2", "d1"}));
  EXPECT_EQ(r.find("dialog")->page_scripts.at(0), "d1");
  EXPECT_EQ(r.find("tray"), nullptr);
}

// Z85 encodes 4-byte groups into 5 characters, so 8 bytes give 10 characters. An empty span gives
// an empty string, and 3 bytes throw invalid_argument.
TEST(invoke_key_test, z85_matches_the_reference_vector) {
  const std::uint8_t hello[] = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
  EXPECT_EQ(z85_encode(hello), "HelloWorld");
  EXPECT_EQ(z85_encode(std::span<const std::uint8_t>{}), "");
  const std::uint8_t three[] = {1, 2, 3};
  EXPECT_THROW(z85_encode(three), std::invalid_argument);
}

// Twenty Z85 characters encode 16 bytes. Sixteen keys made in a row must all differ and use only
// the Z85 alphabet.
TEST(invoke_key_test, keys_are_20_z85_characters_and_differ) {
  const std::string alphabet =
      "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
  std::set<std::string> seen;
  for (int i = 0; i < 16; ++i) {
    auto k = make_invoke_key();
    EXPECT_EQ(k.size(), 20u);
    EXPECT_EQ(k.find_first_not_of(alphabet), std::string::npos) << k;
    seen.insert(k);
  }
  EXPECT_EQ(seen.size(), 16u);
}

// The placeholder must be gone, the key's quote must be escaped inside the literal, and the bridge
// marker must remain.
TEST(bridge_script_test, carries_the_key_as_a_string_literal_once) {
  const std::string s = bridge_script("ab\"c");
  EXPECT_EQ(s.find("__ORLUNE_INVOKE_KEY__"), std::string::npos);
  EXPECT_NE(s.find("var INVOKE_KEY = \"ab\\\"c\";"), std::string::npos);
  EXPECT_NE(s.find("__ORLUNE_BRIDGE__"), std::string::npos);
}

// Only a whole positive number overrides the default. Zero, negatives, trailing text and an empty
// string fall back to the default, and a default of zero is raised to one.
TEST(task_pool_test, worker_count_setting) {
  EXPECT_EQ(worker_count(std::nullopt, 8), 8u);
  EXPECT_EQ(worker_count("3", 8), 3u);
  EXPECT_EQ(worker_count("0", 8), 8u);
  EXPECT_EQ(worker_count("-2", 8), 8u);
  EXPECT_EQ(worker_count("4x", 8), 8u);
  EXPECT_EQ(worker_count("", 8), 8u);
  EXPECT_EQ(worker_count(std::nullopt, 0), 1u);
}

// get() blocks until the task has run, and the thread id it recorded must differ from the
// caller's.
TEST(task_pool_test, runs_tasks_on_other_threads) {
  LazyThreadPool pool;
  std::promise<std::thread::id> where;
  pool.spawn([&] { where.set_value(std::this_thread::get_id()); });
  EXPECT_NE(where.get_future().get(), std::this_thread::get_id());
}

// The origin is the scheme plus the authority, including any port; path, query and fragment are
// dropped. A URL without an authority gives an empty string.
TEST(url_origin_test, scheme_and_authority) {
  EXPECT_EQ(url_origin("orlune://localhost/index.html?x#y"), "orlune://localhost");
  EXPECT_EQ(url_origin("https://a.example:8443"), "https://a.example:8443");
  EXPECT_EQ(url_origin("about:blank"), "");
  EXPECT_EQ(url_origin(""), "");
}

// The report is the thread name, then the file:line of the given location, then the message on its
// own line.
TEST(fatal_test, report_names_thread_place_and_message) {
  auto where = std::source_location::current();
  auto text = fatal_report_text("main", "boom", where);
  EXPECT_EQ(text, "thread 'main' panicked at " + std::string(where.file_name()) + ":" +
                      std::to_string(where.line()) + ":\nboom\n");
}

}  // namespace
}  // namespace orlune
