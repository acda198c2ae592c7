/*
 * Registers the loyalty settings page and the members page as named screens, each in a fixed,
 * repeatable state. The settings entries share one builder and differ in the action applied to the
 * shown widget: flipping the switch, choosing a scheme or laying a picker over the page. The
 * members entries come from membersEntry(), whose sign-in step supplies cards, optionally stores a
 * stamp scheme, and writes members to the cloud client. Widgets are found by object name, so those
 * names must match the ones the pages set.
 */
#include "core/firebase/cloud_client_provider.h"
#include "core/firebase/firebase_service.h"
#include "core/state/provider_container.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/chip_wrap.h"
#include "core/widgets/chips.h"
#include "core/widgets/overlay_host.h"
#include "features/loyalty/loyalty_item_picker.h"
#include "features/loyalty/loyalty_providers.h"
#include "features/loyalty/loyalty_settings_screen.h"
#include "features/loyalty/stamp_members_screen.h"
#include "features/settings/settings_notifier.h"
#include "features/settings/widgets/settings_toggle_row.h"
#include "tools/customer_site/join_link.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/registry/screen_registry.h"

using namespace features::loyalty;

namespace {

// Turns the scheme on and picks stamps (0) or points (1), as the owner would.
std::function<void(screens::Context &, QWidget *)> switchedOn(int scheme) {
    // `scheme` is captured by value because the action runs after switchedOn() has returned.
    return [scheme](screens::Context &, QWidget *shown) {
        auto *on = shown->findChild<features::settings::SettingsToggleRow *>(QStringLiteral("loyaltySettings.on"));
        // The row's signal is emitted directly, so whatever the page connected to it runs as for a
        // real switch. A row or chip that is not found is passed over silently, leaving the page
        // as it was.
        if (on) emit on->switched(true);
        if (auto *chips = shown->findChild<widgets::ChipWrap *>(QStringLiteral("loyaltySettings.scheme"))) {
            if (chips->chip(scheme)) chips->chip(scheme)->click();
        }
    };
}

// The first items of the fixture menu as the earning items.
QStringList firstIds(const std::vector<MenuItem> &menu, int n) {
    QStringList ids;
    for (const MenuItem &item : menu) {
        // The limit is tested before an item is added, so n of 0 gives an empty list, and a menu
        // shorter than n gives all its ids.
        if (ids.size() == n) break;
        ids.append(item.id);
    }
    return ids;
}

// The item picker over the settings with the first `picked` menu items ticked.
std::function<void(screens::Context &, QWidget *)> pickerOver(LoyaltyItemPicker::Texts texts, int picked) {
    // The texts are copied into the action, while the menu is read when it runs, so the ticked ids
    // come from the same menu the picker lists.
    return [texts, picked](screens::Context &c, QWidget *shown) {
        const std::vector<MenuItem> &menu = c.restaurant.menuItems();
        OverlayHost::of(shown)->push(new LoyaltyItemPicker(texts, menu, firstIds(menu, picked)));
    };
}

// Cards of every kind: full, nearly full, half way; and one phone whose owner left details only.
CardMap memberCards(const DateTime &now) {
    // Visits are set back from the `now` passed in, so the dates move with the caller's clock. The
    // card at 12 of 12 is the one isReady() accepts, and the card at 3 has no visit, so its row
    // has no date to show.
    CardMap cards;
    cards[QStringLiteral("919876543210")] = LoyaltyCard{QStringLiteral("919876543210"), 12, 12, now.addDays(-1)};
    cards[QStringLiteral("919812345678")] = LoyaltyCard{QStringLiteral("919812345678"), 11, 12, now.addDays(-3)};
    cards[QStringLiteral("919900011122")] = LoyaltyCard{QStringLiteral("919900011122"), 6, 12, now.addDays(-9)};
    cards[QStringLiteral("919845001234")] = LoyaltyCard{QStringLiteral("919845001234"), 3, 12, std::nullopt};
    return cards;
}

// The members who left their details on the join page.
std::vector<customer_site::JoinMember> joinedMembers() {
    // Two of these phones also have a card in memberCards() and the third has none, while two
    // cards have no one here. That makes five different phones in all, covering card with details,
    // card alone and details alone. Only the first has a birthday and an address, for a full info
    // line.
    return {{QStringLiteral("919876543210"), QStringLiteral("Ramesh Kumar"), QStringLiteral("1988-07-15"),
             QStringLiteral("12 MG Road")},
            {QStringLiteral("919812345678"), QStringLiteral("Priya Shah"), QString(), QString()},
            {QStringLiteral("919811100022"), QStringLiteral("Anil"), QString(), QString()}};
}

// Each written as the join page writes it.
QCoro::Task<> writeMembers(cloud::Firestore db, QString root, std::vector<customer_site::JoinMember> members) {
    // The writes run one after another, each awaited before the next begins. The parameters are
    // taken by value so that the coroutine owns them while it is suspended, which also lets each
    // member be moved out.
    for (customer_site::JoinMember &member : members) co_await customer_site::placeMember(db, root, std::move(member));
}

screens::Entry membersEntry(const QString &name, bool on, std::function<void(screens::Context &, QWidget *)> state = {}) {
    screens::Entry e;
    e.name = name;
    e.signIn = [on](FixtureRestaurant &r) {
        const CardMap cards = memberCards(FixtureRestaurant::now(r.country()));
        // The cards provider is replaced by a fixed map, captured by value because the override
        // can be asked after this function has ended.
        r.signIn(r.ownerSession(), {loyaltyCardsProvider.overrideWith([cards](state::Ref &) { return cards; })});
        // With `on` false nothing is stored here and the fixture's own settings stand. With it
        // true, 10 stamps and a head start of 2 add up to 12, the target written on the cards
        // above. waitFor() blocks until the choice is stored, since this step is not a coroutine.
        if (on) {
            LoyaltyChoice choice;
            choice.scheme = QStringLiteral("stamps");
            choice.stampsNeeded = 10;
            choice.headStart = 2;
            const QStringList ids = firstIds(r.menuItems(), 2);
            choice.earnItemIds = ids.mid(0, 1);
            // The first menu item earns and the second is the reward. value(1) gives an empty
            // string instead of failing when the menu has fewer than two items.
            choice.rewardItemId = ids.value(1);
            (void)QCoro::waitFor(r.container().notifier(settingsProvider).setLoyalty(choice));
        }
        r.connectCloud();
        // The members are written whether or not the scheme is on, but only if there is a
        // restaurant document to write them under.
        if (const std::optional<QString> root = FirebaseService::restaurantDoc())
            r.runToEnd(writeMembers(r.container().read(cloudClientProvider), *root, joinedMembers()));
    };
    e.build = [](screens::Context &c) -> QWidget * { return new StampMembersScreen(c.restaurant.container()); };
    e.state = std::move(state);
    return e;
}

}  // namespace

void registerLoyaltyScreens(screens::Registry &registry) {
    registerLoyaltyPages();
    // The builder captures nothing, so the same one can be copied into each settings entry.
    const auto screen = [](screens::Context &c) -> QWidget * {
        return new LoyaltySettingsScreen(c.restaurant.container());
    };
    registry.add(screens::Entry{.name = QStringLiteral("loyaltySettings.off"), .build = screen});
    registry.add(screens::Entry{.name = QStringLiteral("loyaltySettings.stamps"), .build = screen, .state = switchedOn(0)});
    registry.add(screens::Entry{.name = QStringLiteral("loyaltySettings.points"), .build = screen, .state = switchedOn(1)});
    // The pickers are pushed over the page without first switching the scheme on.
    registry.add(screens::Entry{.name = QStringLiteral("loyaltySettings.earnPicker"),
                                .build = screen,
                                .state = pickerOver(earnPickerTexts(), 2)});
    registry.add(screens::Entry{.name = QStringLiteral("loyaltySettings.rewardPicker"),
                                .build = screen,
                                .state = pickerOver(rewardPickerTexts(), 1)});
    registry.add(membersEntry(QStringLiteral("members.off"), false));
    registry.add(membersEntry(QStringLiteral("members.list"), true));
    // No fixture name contains "zzz" and the keys are digits, so the filter leaves nothing and the
    // page shows its "Nobody matches" text, not the one for a list without members.
    registry.add(membersEntry(QStringLiteral("members.noMatch"), true, [](screens::Context &, QWidget *shown) {
        if (auto *search = shown->findChild<AppTextField *>(QStringLiteral("members.search")))
            search->setText(QStringLiteral("zzz"));
    }));
}
