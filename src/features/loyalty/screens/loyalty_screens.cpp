#include "features/loyalty/loyalty_item_picker.h"
#include "features/loyalty/loyalty_providers.h"
#include "features/loyalty/loyalty_settings_screen.h"
#include "features/loyalty/stamp_members_screen.h"
#include "features/settings/settings_notifier.h"
#include "cloud/client/firestore.h"
#include "core/firebase/firebase_service.h"
#include "core/state/provider_container.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/overlay_host.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "features/settings/widgets/settings_toggle_row.h"
#include "core/widgets/chip_wrap.h"
#include "core/widgets/chips.h"
#include "tools/screens/registry/screen_registry.h"

using namespace features::loyalty;

namespace {

// Turns the scheme on and picks stamps (0) or points (1), as the owner would.
std::function<void(screens::Context &, QWidget *)> switchedOn(int scheme) {
    return [scheme](screens::Context &, QWidget *shown) {
        auto *on = shown->findChild<features::settings::SettingsToggleRow *>(QStringLiteral("loyaltySettings.on"));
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
        if (ids.size() == n) break;
        ids.append(item.id);
    }
    return ids;
}

// Cards of every kind: full, nearly full, half way; and one phone whose owner left details only.
CardMap memberCards(const DateTime &now) {
    CardMap cards;
    cards[QStringLiteral("919876543210")] = LoyaltyCard{QStringLiteral("919876543210"), 12, 12, now.addDays(-1)};
    cards[QStringLiteral("919812345678")] = LoyaltyCard{QStringLiteral("919812345678"), 11, 12, now.addDays(-3)};
    cards[QStringLiteral("919900011122")] = LoyaltyCard{QStringLiteral("919900011122"), 6, 12, now.addDays(-9)};
    cards[QStringLiteral("919845001234")] = LoyaltyCard{QStringLiteral("919845001234"), 3, 12, std::nullopt};
    return cards;
}

// The members' details as the join page leaves them.
std::vector<QVariantMap> memberDocuments() {
    const auto doc = [](const char *phone, const char *name, const char *dob, const char *address) {
        return QVariantMap{{QStringLiteral("phone"), QString::fromUtf8(phone)},
                           {QStringLiteral("name"), QString::fromUtf8(name)},
                           {QStringLiteral("dob"), QString::fromUtf8(dob)},
                           {QStringLiteral("address"), QString::fromUtf8(address)}};
    };
    return {doc("919876543210", "Ramesh Kumar", "1988-07-15", "12 MG Road"), doc("919812345678", "Priya Shah", "", ""),
            doc("919811100022", "Anil", "", "")};
}

// No string literals inside the coroutine: GCC 12 trips on them there.
QCoro::Task<> writeMembers(QString path, std::vector<QVariantMap> documents) {
    const cloud::CollectionReference members = FirebaseService::database().collection(path);
    for (const QVariantMap &document : documents) co_await members.doc(document.value(QStringLiteral("phone")).toString()).set(document);
}

screens::Entry membersEntry(const QString &name, bool on, std::function<void(screens::Context &, QWidget *)> state = {}) {
    screens::Entry e;
    e.name = name;
    e.signIn = [on](FixtureRestaurant &r) {
        const CardMap cards = memberCards(FixtureRestaurant::now(r.country()));
        r.signIn(r.ownerSession(), {loyaltyCardsProvider.overrideWith([cards](state::Ref &) { return cards; })});
        if (on) {
            LoyaltyChoice choice;
            choice.scheme = QStringLiteral("stamps");
            choice.stampsNeeded = 10;
            choice.headStart = 2;
            const QStringList ids = firstIds(r.menuItems(), 2);
            choice.earnItemIds = ids.mid(0, 1);
            choice.rewardItemId = ids.value(1);
            (void)QCoro::waitFor(r.container().notifier(settingsProvider).setLoyalty(choice));
        }
        r.connectCloud();
        if (const std::optional<QString> root = FirebaseService::restaurantDoc())
            r.runToEnd(writeMembers(*root + QStringLiteral("/loyalty_customers"), memberDocuments()));
    };
    e.build = [](screens::Context &c) -> QWidget * { return new StampMembersScreen(c.restaurant.container()); };
    e.state = std::move(state);
    return e;
}

}  // namespace

void registerLoyaltyScreens(screens::Registry &registry) {
    registerLoyaltyPages();
    const auto screen = [](screens::Context &c) -> QWidget * {
        return new LoyaltySettingsScreen(c.restaurant.container());
    };
    registry.add(screens::Entry{.name = QStringLiteral("loyaltySettings.off"), .build = screen});
    registry.add(screens::Entry{.name = QStringLiteral("loyaltySettings.stamps"), .build = screen, .state = switchedOn(0)});
    registry.add(screens::Entry{.name = QStringLiteral("loyaltySettings.points"), .build = screen, .state = switchedOn(1)});
    registry.add(screens::Entry{
        .name = QStringLiteral("loyaltySettings.earnPicker"),
        .build = screen,
        .state = [](screens::Context &c, QWidget *shown) {
            const std::vector<MenuItem> &menu = c.restaurant.menuItems();
            OverlayHost::of(shown)->push(new LoyaltyItemPicker(earnPickerTexts(), menu, firstIds(menu, 2)));
        }});
    registry.add(screens::Entry{
        .name = QStringLiteral("loyaltySettings.rewardPicker"),
        .build = screen,
        .state = [](screens::Context &c, QWidget *shown) {
            const std::vector<MenuItem> &menu = c.restaurant.menuItems();
            OverlayHost::of(shown)->push(new LoyaltyItemPicker(rewardPickerTexts(), menu, firstIds(menu, 1)));
        }});
    registry.add(membersEntry(QStringLiteral("members.off"), false));
    registry.add(membersEntry(QStringLiteral("members.list"), true));
    registry.add(membersEntry(QStringLiteral("members.noMatch"), true, [](screens::Context &, QWidget *shown) {
        if (auto *search = shown->findChild<AppTextField *>(QStringLiteral("members.search")))
            search->setText(QStringLiteral("zzz"));
    }));
}
