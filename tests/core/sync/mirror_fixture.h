#pragma once

#include "gateway_fixture.h"
#include "scripted_cloud.h"
#include "support/local_boxes.h"
#include "support/test_support.h"

#include "core/database/box/box_store.h"
#include "core/state/providers.h"
#include "core/sync/back_office_mirrors.h"
#include "models/expense.h"
#include "models/party.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

// The expense and party boxes of a second device, in a folder of their own.
class OtherDeviceBoxes {
public:
    OtherDeviceBoxes() {
        store.setFolder(dir.path());
        store.registerAdapter<ExpenseAdapter>();
        store.registerAdapter<PartyEntryAdapter>();
        store.registerAdapter<PartyAdapter>();
        expenses = testing_support::runTask(store.openBox<Expense>("expenses"));
        parties = testing_support::runTask(store.openBox<Party>("parties"));
    }
    ~OtherDeviceBoxes() { store.closeAll(); }

    QTemporaryDir dir;
    box::BoxStore store;
    box::TypedBox<Expense> *expenses = nullptr;
    box::TypedBox<Party> *parties = nullptr;
};

// This device's boxes and gateway on an in-process engine as owner "u1", time on a manual
// clock, and a provider container in which a test runs its mirror as a provider's body.
class MirrorTest : public GatewayTest {
protected:
    using Body = std::function<void(state::Ref &)>;

    MirrorTest() { setNow(DateTime::local(2025, 3, 10, 12)); }
    ~MirrorTest() override {
        kept.close();
        container.reset();
    }

    void setNow(const DateTime &at) { clock->setNowMicros(at.microsecondsSinceEpoch()); }
    static void run(QCoro::Task<> task) { testing_support::runTask(std::move(task)); }

    // Builds `body` as a provider that stays listened to (as the root view keeps the mirrors).
    void keep(Body body, std::vector<state::Override> overrides = {}) {
        provider = std::make_unique<state::Provider<void>>("mirrorUnderTest", [this, body](state::Ref &ref) {
            ++builds;
            body(ref);
        });
        container = std::make_unique<state::ProviderContainer>(std::move(overrides));
        kept = container->listen<std::monostate>(*provider, [](const std::monostate *, const std::monostate &) {});
        container->read(*provider);
    }
    // Moves time on and runs the rebuilds that fell due.
    void advance(int64_t ms) {
        clock->advance(ms);
        testing_support::drainEvents();
        if (container) container->flush();
    }

    testing_support::LocalBoxes boxes;
    std::unique_ptr<state::Provider<void>> provider;
    std::unique_ptr<state::ProviderContainer> container;
    state::ProviderSubscription kept;
    int builds = 0;
    int refreshes = 0;
};
