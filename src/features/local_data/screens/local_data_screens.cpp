/*
 * Registers four sample pages for the bill freshness line, one for each row billFreshnessRow() can
 * return. Each page owns a provider container in which the sync services are replaced by canned
 * answers, so the real notifier and widget run without a cloud or a database. The scene's minutes
 * and failed flag alone decide which row appears.
 */
#include "features/local_data/bill_freshness_line.h"
#include "features/local_data/bill_freshness_notifier.h"

#include "core/state/provider_container.h"
#include "tools/screens/registry/screen_registry.h"

#include <QVBoxLayout>

#include <memory>

namespace {

using namespace features::local_data;

// A page holding the freshness line over a state of its own.
class FreshnessPage : public QWidget {
    Q_OBJECT
public:
    FreshnessPage(std::optional<int> minutesAgo, bool failed) {
        BillSyncServices services{[failed](bool) -> QCoro::Task<utils::Result<>> {
                                      if (!failed) co_return utils::Result<>();
                                      co_return utils::Failure{QStringLiteral("Could not sync from the cloud."),
                                                               QStringLiteral("the picture's failed sync")};
                                  },
                                  [minutesAgo]() -> std::optional<DateTime> {
                                      if (!minutesAgo) return std::nullopt;
                                      // Counted back from the present at each read: 25 gives 1500
                                      // seconds, past the 600 second limit, while 3 gives 180,
                                      // within it.
                                      return DateTime::now().addSeconds(-60LL * *minutesAgo);
                                  },
                                  [] {}};
        container_ = std::make_unique<state::ProviderContainer>(
            std::vector<state::Override>{billSyncServicesProvider.overrideWithValue(services)});
        // The notifier starts with the failed flag false, so a refresh has to fail for that row to
        // appear.
        if (failed) container_->notifier(billFreshnessProvider).refresh();  // answers at once
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(16, 16, 16, 16);
        column->addWidget(new BillFreshnessLine(*container_, this));
        column->addStretch(1);
    }

private:
    std::unique_ptr<state::ProviderContainer> container_;
};

}  // namespace

void registerLocalDataScreens(screens::Registry &registry) {
    // The failed scene needs minutes as well, because without a sync time the "never" row would
    // win.
    struct Scene {
        const char *name;
        std::optional<int> minutesAgo;
        bool failed;
    } scenes[] = {{"billFreshness.never", std::nullopt, false},
                  {"billFreshness.failed", 25, true},
                  {"billFreshness.stale", 25, false},
                  {"billFreshness.fresh", 3, false}};
    for (const Scene &scene : scenes) {
        screens::Entry entry;
        entry.name = QString::fromUtf8(scene.name);
        // Captures the scene by value, since the array is gone once this function returns. Each
        // call makes a new page without a parent.
        entry.build = [scene](screens::Context &) { return new FreshnessPage(scene.minutesAgo, scene.failed); };
        registry.add(entry);
    }
}

#include "local_data_screens.moc"
