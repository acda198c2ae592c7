/*
 * Calls the server functions that set and remove demo videos and checks the one document that
 * holds them, a map from screen key to url and title. One test follows a maker through setting,
 * replacing and removing entries; the other checks that refused calls leave no document.
 */
#include "functions_fixture.h"

using namespace functions_testing;

namespace {

// The claim is a boolean here. The same claim sent as the string "true" is refused below.
const cloud::Caller kMaker{"maker", {{"superadmin", true}}, false};

TEST_F(FunctionsWorld, TheMakerKeepsOneDemoVideoPerScreen) {
    EXPECT_EQ(call(kMaker, "setDemoVideo", {{"key", "menu"}, {"url", "http://x/v.mp4"}, {"title", "Menu — how to"}})
                  .value("success"),
              QVariant(true));
    call(kMaker, "setDemoVideo", {{"key", "billing"}, {"url", "https://x/b.mp4"}, {"title", "Billing — how to"}});
    // The second call for "menu" replaces its entry and leaves "billing" as it was.
    call(kMaker, "setDemoVideo", {{"key", "menu"}, {"url", "https://x/v2.mp4"}, {"title", "Menu — how to"}});
    auto videos = stored("app_config/demo_videos").value_or(QVariantMap{});
    EXPECT_EQ(videos.value("menu").toMap().value("url").toString(), "https://x/v2.mp4");
    EXPECT_EQ(videos.value("billing").toMap().value("title").toString(), "Billing — how to");

    EXPECT_EQ(call(kMaker, "removeDemoVideo", {{"key", "menu"}}).value("success"), QVariant(true));
    videos = stored("app_config/demo_videos").value_or(QVariantMap{});
    EXPECT_FALSE(videos.contains("menu"));
    EXPECT_TRUE(videos.contains("billing"));
}

TEST_F(FunctionsWorld, DemoVideoRefusals) {
    EXPECT_EQ(callError(owner("own1"), "setDemoVideo", {{"key", "menu"}, {"url", "https://x"}, {"title", "t"}}),
              cloud::ErrorCode::PermissionDenied);
    EXPECT_EQ(callError(cloud::Caller{"m", {{"superadmin", "true"}}, false}, "removeDemoVideo", {{"key", "menu"}}),
              cloud::ErrorCode::PermissionDenied);
    EXPECT_EQ(callError(kMaker, "setDemoVideo", {{"key", "menu"}, {"url", "javascript:alert(1)"}, {"title", "t"}}),
              cloud::ErrorCode::InvalidArgument);
    EXPECT_EQ(callError(kMaker, "setDemoVideo", {{"key", "a.b"}, {"url", "https://x"}, {"title", "t"}}),
              cloud::ErrorCode::InvalidArgument);
    // Holds because each call above failed and this test made no valid one.
    EXPECT_FALSE(stored("app_config/demo_videos"));
}

}  // namespace
