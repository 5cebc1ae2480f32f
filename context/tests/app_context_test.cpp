/*
 * Checks the configuration record that build_app_context produces, and the parsers for the
 * built-in version and URL strings. A fixture builds a fresh AppContext for each test, and each
 * test reads one part of it: identity, the single window, its switches and unset options,
 * security, build and bundle settings, the window icon, and the embedded assets with the
 * permission table. Table-driven loops tag every failed expectation with the field's name, so one
 * run reports all wrong fields instead of stopping at the first. The SemVer and Url cases pin both
 * the accepted forms and the inputs that must throw std::invalid_argument.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "orlune/context/app_context.h"

namespace orlune::context {
namespace {

// gtest constructs a new fixture for each TEST_F, so every test sees a context built from scratch
// and none can observe changes made by another.
class AppContextTest : public ::testing::Test {
 protected:
  AppContext ctx_ = build_app_context();
  // at(0) throws std::out_of_range when the window list is empty, so a missing window becomes a
  // test error instead of undefined behaviour.
  const WindowSettings& window() const { return ctx_.config.app.windows.at(0); }
};

TEST_F(AppContextTest, identity_and_versions) {
  EXPECT_EQ(ctx_.config.product_name, "Orlune Configurator");
  EXPECT_EQ(ctx_.config.version, "1.0.0");
  EXPECT_EQ(ctx_.config.identifier, "com.orlune.configurator");

  EXPECT_EQ(ctx_.package_info.name, "Orlune Configurator");
  // SemVer equality covers all five fields, so the empty pre-release and build strings are part of
  // what is expected.
  EXPECT_EQ(ctx_.package_info.version, (SemVer{1, 0, 0, "", ""}));
  EXPECT_EQ(ctx_.package_info.authors, "you");
  EXPECT_EQ(ctx_.package_info.package_name, "orlune-configurator");
  EXPECT_FALSE(ctx_.package_info.description.empty());
}

TEST_F(AppContextTest, one_window_with_title_inner_size_and_minimum_size) {
  // ASSERT instead of EXPECT ends this test before window() is called if the count is wrong.
  ASSERT_EQ(ctx_.config.app.windows.size(), 1u);
  const auto& w = window();
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.title, "Orlune Configurator");
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.width, 1200.0);
  EXPECT_EQ(w.height, 800.0);
  // The minimums are optional, so they are compared against an engaged optional; an unset minimum
  // would fail even when the width and height match.
  EXPECT_EQ(w.minWidth, std::optional<double>(1100.0));
  EXPECT_EQ(w.minHeight, std::optional<double>(500.0));
}

// Every other setting keeps the default the window layer uses when it is left out; a table
// so that a changed default shows by name.
TEST_F(AppContextTest, window_switches) {
  const auto& w = window();
  // Each row pairs a name with the value read and the expected default, so the loop can report a
  // failing field by name.
  struct Flag {
    const char* name;
    bool actual;
    bool expected;
  };
  for (const Flag& f : {
           Flag{"create", w.create, true},
           Flag{"dragDropEnabled", w.dragDropEnabled, true},
           Flag{"center", w.center, false},
           Flag{"resizable", w.resizable, true},
           Flag{"maximizable", w.maximizable, true},
           Flag{"minimizable", w.minimizable, true},
           Flag{"closable", w.closable, true},
           Flag{"fullscreen", w.fullscreen, false},
           Flag{"focus", w.focus, true},
           Flag{"focusable", w.focusable, true},
           Flag{"transparent", w.transparent, false},
           Flag{"maximized", w.maximized, false},
           Flag{"visible", w.visible, true},
           Flag{"decorations", w.decorations, true},
           Flag{"alwaysOnBottom", w.alwaysOnBottom, false},
           Flag{"alwaysOnTop", w.alwaysOnTop, false},
           Flag{"visibleOnAllWorkspaces", w.visibleOnAllWorkspaces, false},
           Flag{"contentProtected", w.contentProtected, false},
           Flag{"skipTaskbar", w.skipTaskbar, false},
           Flag{"hiddenTitle", w.hiddenTitle, false},
           Flag{"acceptFirstMouse", w.acceptFirstMouse, false},
           Flag{"shadow", w.shadow, true},
           Flag{"incognito", w.incognito, false},
           Flag{"zoomHotkeysEnabled", w.zoomHotkeysEnabled, false},
           Flag{"browserExtensionsEnabled", w.browserExtensionsEnabled, false},
           Flag{"useHttpsScheme", w.useHttpsScheme, false},
           Flag{"javascriptDisabled", w.javascriptDisabled, false},
           Flag{"allowLinkPreview", w.allowLinkPreview, true},
           Flag{"disableInputAccessoryView", w.disableInputAccessoryView, false},
       }) {
    // EXPECT keeps looping after a mismatch, so every changed default is listed in a single run.
    EXPECT_EQ(f.actual, f.expected) << f.name;
  }
  EXPECT_EQ(w.titleBarStyle, TitleBarStyle::Visible);
  EXPECT_EQ(w.scrollBarStyle, ScrollBarStyle::Default);
}

TEST_F(AppContextTest, window_settings_left_unset) {
  const auto& w = window();
  struct Unset {
    const char* name;
    bool has_value;
  };
  // Every optional here must be disengaged; any one that gains a value fails with its name.
  for (const Unset& u : {
           Unset{"userAgent", w.userAgent.has_value()},
           Unset{"x", w.x.has_value()},
           Unset{"y", w.y.has_value()},
           Unset{"maxWidth", w.maxWidth.has_value()},
           Unset{"maxHeight", w.maxHeight.has_value()},
           Unset{"preventOverflow", w.preventOverflow.has_value()},
           Unset{"windowClassname", w.windowClassname.has_value()},
           Unset{"theme", w.theme.has_value()},
           Unset{"trafficLightPosition", w.trafficLightPosition.has_value()},
           Unset{"tabbingIdentifier", w.tabbingIdentifier.has_value()},
           Unset{"additionalBrowserArgs", w.additionalBrowserArgs.has_value()},
           Unset{"windowEffects", w.windowEffects.has_value()},
           Unset{"parent", w.parent.has_value()},
           Unset{"proxyUrl", w.proxyUrl.has_value()},
           Unset{"devtools", w.devtools.has_value()},
           Unset{"backgroundColor", w.backgroundColor.has_value()},
           Unset{"backgroundThrottling", w.backgroundThrottling.has_value()},
           Unset{"dataDirectory", w.dataDirectory.has_value()},
           Unset{"dataStoreIdentifier", w.dataStoreIdentifier.has_value()},
       }) {
    EXPECT_FALSE(u.has_value) << u.name;
  }
}

TEST_F(AppContextTest, security_and_services) {
  const auto& s = ctx_.config.app.security;
  EXPECT_FALSE(s.csp.has_value());
  EXPECT_FALSE(s.dev_csp.has_value());
  EXPECT_FALSE(s.freeze_prototype);
  EXPECT_FALSE(s.asset_protocol.enable);
  EXPECT_TRUE(s.asset_protocol.scope.empty());
  EXPECT_TRUE(s.headers.empty());
  EXPECT_TRUE(s.capabilities.empty());

  EXPECT_FALSE(ctx_.config.app.tray_icon);
  EXPECT_FALSE(ctx_.config.app.with_global_api);
  EXPECT_FALSE(ctx_.config.app.macos_private_api);
  EXPECT_TRUE(ctx_.config.plugins.empty());
  EXPECT_EQ(ctx_.page_pattern, PagePattern::Plain);
  EXPECT_TRUE(ctx_.global_api_scripts.empty());
  EXPECT_FALSE(ctx_.app_icon.has_value());
}

TEST_F(AppContextTest, build_and_packaging_settings) {
  EXPECT_EQ(ctx_.config.build.frontend_dist, "../dist");
  EXPECT_EQ(ctx_.config.build.dev_url.scheme, "http");
  // The port is an optional 16-bit value, so an absent port and port 1420 compare unequal.
  EXPECT_EQ(ctx_.config.build.dev_url.port, std::optional<std::uint16_t>(1420));
  EXPECT_EQ(
      ctx_.config.bundle.icon,
      (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                "icons/icon.icns", "icons/icon.ico"}));
}

TEST_F(AppContextTest, default_window_icon_is_an_opaque_32px_logo) {
  const auto& icon = ctx_.default_window_icon;
  EXPECT_EQ(icon.width, 32u);
  EXPECT_EQ(icon.height, 32u);
  // 32 × 32 pixels × 4 channels = 4096 bytes; ASSERT stops the test before the loop can index past
  // a shorter buffer.
  ASSERT_EQ(icon.rgba.size(), 4096u);
  bool varied = false;
  // Stepping by 4 visits one pixel per pass; byte i + 3 is that pixel's alpha, which must be 255
  // for all 1024 pixels.
  for (std::size_t i = 0; i < icon.rgba.size(); i += 4) {
    EXPECT_EQ(icon.rgba[i + 3], 255) << "pixel " << i / 4;
    // Compares the red and green of each pixel with those of the first pixel; any difference marks
    // the image as non-uniform, which the failure message below depends on.
    varied = varied || icon.rgba[i] != icon.rgba[0] || icon.rgba[i + 1] != icon.rgba[1];
  }
  EXPECT_TRUE(varied) << "a blank square is not the logo";
}

TEST_F(AppContextTest, carries_the_embedded_page_and_the_table) {
  // Equal data pointers show that the context refers to the same storage as embedded_assets(), not
  // to a separate table.
  EXPECT_EQ(ctx_.assets.iter().data(), embedded_assets().iter().data());
  // The counts of allowed entries and global scopes are fixed here, so adding or dropping an entry
  // fails this test.
  EXPECT_EQ(ctx_.permission_state.table.allowed.size(), 106u);
  EXPECT_EQ(ctx_.permission_state.table.global_scopes.size(), 2u);
}

// Repeats a few of the fixture's checks through context_thread_body to show that it yields the
// same built values.
TEST(context_thread_body_test, returns_the_built_context) {
  const AppContext ctx = context_thread_body();
  EXPECT_EQ(ctx.config.identifier, "com.orlune.configurator");
  EXPECT_EQ(ctx.config.app.windows.at(0).width, 1200.0);
  EXPECT_EQ(ctx.permission_state.table.allowed.size(), 106u);
}

// ---- parsing of the built-in values ------------------------------------------------------

struct VersionCase {
  const char* text;
  std::optional<SemVer> expected;
};

// gtest calls this overload to name each parameter in its output; the version text is printed in
// quotes so the empty case shows as "".
void PrintTo(const VersionCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class SemVerParse : public ::testing::TestWithParam<VersionCase> {};

// A case with no expected value must throw std::invalid_argument; a case with one must parse to
// exactly that SemVer.
TEST_P(SemVerParse, parses_or_throws) {
  const auto& c = GetParam();
  if (c.expected) {
    EXPECT_EQ(SemVer::parse(c.text), *c.expected) << c.text;
  } else {
    EXPECT_THROW(SemVer::parse(c.text), std::invalid_argument) << c.text;
  }
}

// Under semantic-version rules, leading zeros are rejected in the core numbers ("01.0.0") and in
// numeric pre-release identifiers ("1.0.0-01"), but build metadata may keep them ("1.2.3+007"). An
// empty identifier ("a..b"), an empty pre-release ("1.0.0-") and a missing or extra core part all
// fail.
INSTANTIATE_TEST_SUITE_P(
    versions, SemVerParse,
    ::testing::Values(VersionCase{"1.0.0", SemVer{1, 0, 0, "", ""}},
                      VersionCase{"0.1.0", SemVer{0, 1, 0, "", ""}},
                      VersionCase{"10.20.30", SemVer{10, 20, 30, "", ""}},
                      VersionCase{"1.2.3-rc.1+build.5", SemVer{1, 2, 3, "rc.1", "build.5"}},
                      VersionCase{"1.2.3+007", SemVer{1, 2, 3, "", "007"}},
                      VersionCase{"1.0", std::nullopt}, VersionCase{"1.0.0.0", std::nullopt},
                      VersionCase{"01.0.0", std::nullopt}, VersionCase{"1.0.x", std::nullopt},
                      VersionCase{"1.0.0-", std::nullopt}, VersionCase{"1.0.0-01", std::nullopt},
                      VersionCase{"1.0.0-a..b", std::nullopt}, VersionCase{"", std::nullopt},
                      VersionCase{"-1.0.0", std::nullopt}));

TEST(url_parse_test, accepts_absolute_urls_and_describes_failures) {
  // The scheme is lowercased and an empty path becomes "/", so to_string returns the input with a
  // trailing slash added.
  EXPECT_EQ(Url::parse("http://localhost:1420"), (Url{"http", "localhost", 1420, "/"}));
  EXPECT_EQ(Url::parse("HTTPS://example.com/a/b"),
            (Url{"https", "example.com", std::nullopt, "/a/b"}));
  EXPECT_EQ(Url::parse("http://localhost:1420").to_string(), "http://localhost:1420/");

  // Rejects a missing scheme, an empty scheme or host, a port above 65535 or one that is not
  // numeric, a scheme that starts with a digit, and a space in the host.
  for (const char* bad : {"", "localhost:1420", "://x", "http://", "http://:80", "http://h:99999",
                          "http://h:x", "1http://h", "http://h h"}) {
    EXPECT_THROW(Url::parse(bad), std::invalid_argument) << bad;
  }
  // The message quotes the whole input and then gives the reason, here the non-numeric port.
  try {
    Url::parse("http://h:x");
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "invalid URL \"http://h:x\": invalid port");
  }
}

}  // namespace
}  // namespace orlune::context
