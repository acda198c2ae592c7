#include "app/application_pages.h"
#include "app/wiring/provider_overrides.h"

#include "core/database/database_service.h"
#include "core/firebase/firebase_service.h"
#include "core/state/business_scoped.h"
#include "core/state/provider_walk.h"
#include "core/state/providers.h"
#include "core/utils/restaurant_reads.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Builds every provider of the program in `container` and names, sorted, those that read a
// restaurant box or the restaurant's cloud path while building without being declared
// business-scoped or reloaded from their box.
QStringList undeclaredRestaurantReaders(state::ProviderContainer &container) {
    std::map<const void *, QString> readers;
    utils::watchRestaurantReads([&readers](const char *) {
        if (const auto building = state::providerBuildingNow()) readers.emplace(building->origin, building->name);
    });
    for (const state::AnyProvider &provider : state::everyProvider()) state::buildOnce(container, provider);
    container.flush();
    testing_support::drainEvents();
    utils::watchRestaurantReads({});
    QStringList undeclared;
    for (const auto &[origin, name] : readers)
        if (!state::isDeclaredBusinessScoped(origin)) undeclared << name;
    undeclared.sort();
    return undeclared;
}

TEST(ProviderWalkTest, EveryProviderOfTheApplicationThatReadsRestaurantDataIsDeclared) {
    registerApplicationPages();  // the same program main() starts
    state::ProviderContainer container(app_wiring::providerOverrides());
    const QStringList undeclared = undeclaredRestaurantReaders(container);
    EXPECT_TRUE(undeclared.isEmpty())
        << "these providers read a restaurant box or the restaurant's cloud path but are not declared "
           "business-scoped where they are defined (ZERBANO_BUSINESS_SCOPED, core/state/business_scoped.h): "
        << undeclared.join(QStringLiteral(", ")).toStdString();
}

TEST(ProviderWalkTest, NamesAProviderThatReadsABoxOrTheCloudPathUndeclaredAndOnlyThat) {
    // Made here so that they are gone for the walk over the application.
    const auto readsBills = state::Provider<int>(QStringLiteral("testReadsBills"), [](state::Ref &) {
        try {
            return DatabaseService::billsBox().count();
        } catch (const std::exception &) {
            return -1;  // the boxes are not open in this test: the read is seen all the same
        }
    });
    const auto readsCloud = state::Provider<bool>(QStringLiteral("testReadsCloud"), [](state::Ref &) {
        return FirebaseService::restaurantDoc().has_value();
    });
    const auto declared = state::Provider<bool>(QStringLiteral("testDeclaredReader"), [](state::Ref &) {
        return FirebaseService::restaurantDoc().has_value();
    });
    state::declareBusinessScoped(declared);
    // A provider that only watches a declared one is rebuilt with it: nothing to declare.
    const auto derived = state::Provider<bool>(QStringLiteral("testDerived"), [&](state::Ref &ref) {
        return !ref.watch(declared);
    });
    const auto plain = state::Provider<int>(QStringLiteral("testPlain"), [](state::Ref &) { return 7; });

    state::ProviderContainer container;
    const QStringList undeclared = undeclaredRestaurantReaders(container);
    EXPECT_TRUE(undeclared.contains(QStringLiteral("testReadsBills")));
    EXPECT_TRUE(undeclared.contains(QStringLiteral("testReadsCloud")));
    EXPECT_FALSE(undeclared.contains(QStringLiteral("testDeclaredReader")));
    EXPECT_FALSE(undeclared.contains(QStringLiteral("testDerived")));
    EXPECT_FALSE(undeclared.contains(QStringLiteral("testPlain")));
}

}  // namespace
