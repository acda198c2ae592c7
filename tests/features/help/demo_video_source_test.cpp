// The demo video map as a second device reads it: the document the maker's server functions
// keep, through the gateway, for every signed-in account.
#include "features/help/demo_video_config.h"

#include "core/firebase/client_cloud_store.h"
#include "support/engine_world.h"

using namespace features::help;

namespace {

// Reads the demo video map through the live source on a test device. The fixture routes
// FirebaseService through its own client store; the test writes the app_config/demo_videos
// document and fetches it back.
class DemoVideoSourceTest : public testing_support::EngineWorld {
protected:
    DemoVideoSourceTest() : EngineWorld(1'800'000'000'000'000) {
        till = device();
        use(till);
        FirebaseService::setStore(&gateway);
    }
    ~DemoVideoSourceTest() override {
        // Pending work finishes while the store is still set; the store is a member, so the
        // pointer must be cleared before it is destroyed.
        settle();
        FirebaseService::setStore(nullptr);
    }
    DemoVideoMap fetch() { return testing_support::runTask(liveDemoVideoSource().fetch()); }

    firebase::ClientCloudStore gateway;
    testing_support::EngineDevice till;
};

TEST_F(DemoVideoSourceTest, AnotherRestaurantsDeviceReadsTheMakersMap) {
    EXPECT_TRUE(fetch().empty()) << "no document yet: no videos";
    put("app_config/demo_videos",
        {{"menu", QVariantMap{{"url", "https://files.example/menu.mp4"}, {"title", "Menu — how to"}}},
         {"kot", QVariantMap{{"title", "no link"}}}});
    const DemoVideoMap map = fetch();
    ASSERT_NE(videoOf(map, "menu"), nullptr);
    EXPECT_EQ(videoOf(map, "menu")->title, QStringLiteral("Menu — how to"));
    // An entry without a url is no video.
    EXPECT_EQ(videoOf(map, "kot"), nullptr);
    // One entry of the wrong shape makes the whole fetch throw.
    put("app_config/demo_videos", {{"menu", QStringLiteral("not a map")}});
    EXPECT_ANY_THROW(fetch());
}

}  // namespace
