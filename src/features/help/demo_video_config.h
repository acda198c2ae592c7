#pragma once

#include "features/help/demo_videos.h"

#include "core/state/providers.h"
#include "core/state/state_notifier.h"

#include <QCoroTask>

#include <functional>
#include <memory>

namespace features::help {

// Where the demo video map comes from and where the last one is kept between starts.
struct DemoVideoSource {
    // The map the maker keeps in the cloud; throws when it cannot be read or decoded.
    std::function<QCoro::Task<DemoVideoMap>()> fetch;
    // The cached JSON text ("" when none); may throw.
    std::function<QCoro::Task<QString>()> readCache;
    // Stores the JSON text; may throw.
    std::function<QCoro::Task<void>(QString json)> writeCache;
};

// The box "demo_videos_cache" and the document "app_config/demo_videos" (read within 8 s).
DemoVideoSource liveDemoVideoSource();

// The demo video map for the whole run: the cached map at once, then the cloud's.
class DemoVideoConfig final : public state::StateNotifier<DemoVideoMap> {
public:
    explicit DemoVideoConfig(DemoVideoSource source);
    ~DemoVideoConfig() override;

    // Replaces the map with the cloud's and rewrites the cache; a failed read leaves both.
    QCoro::Task<> refresh();

private:
    static QCoro::Task<> init(DemoVideoConfig *self, std::shared_ptr<bool> alive);
    static QCoro::Task<> fetchInto(DemoVideoConfig *self, std::shared_ptr<bool> alive);

    DemoVideoSource source_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Kept for the whole run; the map is the maker's, not one restaurant's.
extern const state::StateNotifierProvider<DemoVideoConfig> demoVideoConfigProvider;

// This device's "the video of this screen opened by itself once" flags (box "onboarding").
struct DemoSeen {
    // False when absent or unreadable.
    static QCoro::Task<bool> isSeen(QString screenKey);
    // Failures are only logged.
    static QCoro::Task<> markSeen(QString screenKey);
};

}  // namespace features::help
