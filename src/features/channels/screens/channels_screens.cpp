/*
 * Registers sample states of the partner pages under fixed names. An entry's signIn prepares the
 * fixture restaurant, build makes the page, and the optional state opens a sheet or dialog on top
 * of the shown page. settlementEntry() and withPartners() fill in the common parts, so the entries
 * differ mainly in their settings and rows. The settlement rows are given directly in place of the
 * provider's own result, so their figures do not depend on bills.
 */
#include "core/state/provider_container.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/overlay_host.h"
#include "features/channels/channel_settings_screen.h"
#include "features/channels/channels_providers.h"
#include "features/channels/charge_dialog.h"
#include "features/channels/online_channels_screen.h"
#include "features/channels/partner_charges_editor.h"
#include "features/channels/received_dialog.h"
#include "features/channels/settlement_screen.h"
#include "features/settings/region_provider.h"
#include "features/settings/settings_notifier.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/registry/screen_registry.h"

#include <QCoroTask>

using namespace features::channels;

namespace {

// Talabat and Noon on, Talabat at 20 % with two charges and prices that include the tax.
void partnersInUse(FixtureRestaurant &r) {
    // Each setter returns a task; waitFor runs it to its end before the next one starts, so the
    // settings are complete when this function returns.
    auto &settings = r.container().notifier(settingsProvider);
    (void)QCoro::waitFor(settings.setEnabledChannels({QStringLiteral("talabat"), QStringLiteral("noon")}));
    (void)QCoro::waitFor(settings.setChannelCommission(QStringLiteral("talabat"), 20));
    (void)QCoro::waitFor(settings.setChannelCommission(QStringLiteral("noon"), 12.5));
    (void)QCoro::waitFor(settings.setChannelCharges(
        QStringLiteral("talabat"),
        {ChannelCharge{QStringLiteral("talabat"), QStringLiteral("Marketing fee"), ChargeBasis::percentOfGross, 5},
         ChannelCharge{QStringLiteral("talabat"), QStringLiteral("Subscription"), ChargeBasis::flatPerWeek, 30}}));
    (void)QCoro::waitFor(settings.setChannelVatMode(QStringLiteral("talabat"), true));
}

// Builds a row the way rowsOf() in settlement_figures.cpp does, with amounts in fils. The received
// amount and the note stay unset, for the caller to fill in.
ChannelSettlement row(const QString &channel, int64_t orders, int64_t gross, int64_t commission,
                      KeyedAmounts<int64_t> charges) {
    ChannelSettlement s;
    s.channel = channel;
    // The week id is taken from the fixture's now(), so the rows of one sample carry the same
    // week.
    s.weekId = ChannelSettlement::weekIdOf(FixtureRestaurant::now(QStringLiteral("IN")));
    s.ordersCount = orders;
    s.grossFils = gross;
    s.commissionFils = commission;
    s.chargeBreakdown = std::move(charges);
    // For the Talabat sample: 1755000 − 351000 − 87750 = 1316250. Changing a figure after this
    // point does not move the payout.
    s.expectedPayoutFils = gross - commission - s.chargeBreakdown.sum();
    return s;
}

// One row of each kind: matched, short with a note, over with changed sales, owed and carried,
// not received yet.
std::vector<ChannelSettlement> weekOfEveryKind() {
    // The amounts agree with partnersInUse(): 20 % of 1755000 is 351000 and the 5 % marketing fee
    // is 87750. Received equals expected, so the difference is 0.
    ChannelSettlement matched = row(QStringLiteral("talabat"), 42, 1755000, 351000, {{QStringLiteral("Marketing fee"), 87750}});
    matched.actualReceivedFils = matched.expectedPayoutFils;
    ChannelSettlement shortRow = row(QStringLiteral("deliveroo"), 12, 480000, 96000, {});
    // Expected is 480000 − 96000 = 384000, so 381450 was received, 2550 too little.
    shortRow.actualReceivedFils = shortRow.expectedPayoutFils - 2550;
    shortRow.note = QStringLiteral("2 orders refunded by the aggregator");
    ChannelSettlement over = row(QStringLiteral("careem"), 9, 300000, 45000, {{QStringLiteral("Order fee"), 900}});
    // Expected is 300000 − 45000 − 900 = 254100, so 255600 was received, 1500 too much.
    over.actualReceivedFils = over.expectedPayoutFils + 1500;
    // Must come after row(): the gross rises to 312000 while the expected payout stays at 254100,
    // which is the gap the card reports as changed sales.
    over.grossFils += 12000;  // a bill came in after the week was reconciled
    // The deductions exceed the sales: 10000 − 9000 − 2000 = −1000, so the restaurant owes the
    // partner.
    ChannelSettlement owed = row(QStringLiteral("noon"), 1, 10000, 9000, {{QStringLiteral("Subscription"), 2000}});
    // An entered 0 is not the same as no amount: it makes the card show the debt as carried to the
    // next week.
    owed.actualReceivedFils = 0;
    const ChannelSettlement open = row(QStringLiteral("smiles"), 3, 60000, 9000, {});
    return {matched, shortRow, over, owed, open};
}

// Makes a settlement page that shows exactly `rows`, by overriding the rows provider at sign-in.
// `partners` decides whether any partner is switched on in the settings, which matters to the note
// of an empty week. The rows are captured by value because the entry outlives this call.
screens::Entry settlementEntry(const QString &name, std::vector<ChannelSettlement> rows, bool partners) {
    screens::Entry e;
    e.name = name;
    e.signIn = [rows, partners](FixtureRestaurant &r) {
        r.signIn(r.ownerSession(), {settlementWeekRowsProvider.overrideWith([rows](state::Ref &) { return rows; })});
        if (partners) partnersInUse(r);
    };
    e.build = [](screens::Context &c) -> QWidget * { return new SettlementScreen(c.restaurant.container()); };
    return e;
}

// Makes an entry for an owner with the sample partners in use. `state` may be left out; the entry
// then shows the page alone.
screens::Entry withPartners(const QString &name, std::function<QWidget *(screens::Context &)> build,
                            std::function<void(screens::Context &, QWidget *)> state = {}) {
    screens::Entry e;
    e.name = name;
    e.signIn = [](FixtureRestaurant &r) {
        r.signIn(r.ownerSession());
        partnersInUse(r);
    };
    e.build = std::move(build);
    e.state = std::move(state);
    return e;
}

QWidget *onlineChannels(screens::Context &c) {
    return new OnlineChannelsScreen(c.restaurant.container());
}
QWidget *talabatSettings(screens::Context &c) {
    return new ChannelSettingsScreen(QStringLiteral("talabat"), c.restaurant.container());
}

}  // namespace

// Adds the entries in the order of the pages. Designated initialisers serve those that need no
// sign-in steps of their own.
void registerChannelsScreens(screens::Registry &registry) {
    registerChannelsPages();
    registry.add(screens::Entry{.name = QStringLiteral("onlineChannels.none"), .build = onlineChannels});
    registry.add(withPartners(QStringLiteral("onlineChannels.list"), onlineChannels));
    registry.add(screens::Entry{.name = QStringLiteral("channelSettings.off"), .build = talabatSettings});
    registry.add(withPartners(QStringLiteral("channelSettings.talabat"), talabatSettings));
    screens::Entry onTop = withPartners(QStringLiteral("channelSettings.vatOnTop"), talabatSettings);
    // This replaces the signIn set by withPartners(), so it has to sign in and set up the partners
    // again. The tax mode is switched last, because partnersInUse() sets it to true.
    onTop.signIn = [](FixtureRestaurant &r) {
        r.signIn(r.ownerSession());
        partnersInUse(r);
        (void)QCoro::waitFor(r.container().notifier(settingsProvider).setChannelVatMode(QStringLiteral("talabat"), false));
    };
    registry.add(onTop);
    // The callback is empty, so pressing SAVE in this sample leaves the sheet open.
    registry.add(withPartners(QStringLiteral("partnerCharges.sheet"), onlineChannels, [](screens::Context &c, QWidget *shown) {
        openBottomSheet(shown,
                        new PartnerChargesEditor({QStringLiteral("talabat"), QStringLiteral("noon")}, [] {},
                                                 c.restaurant.container()),
                        SheetOptions{.heightShare = 0.85});
    }));
    // No charge is passed, so the dialog starts out for a new one.
    registry.add(
        withPartners(QStringLiteral("chargeDialog.add"), talabatSettings, [](screens::Context &c, QWidget *shown) {
            const QString currency = c.restaurant.container().read(regionProvider)->currencyCode;
            OverlayHost::of(shown)->push(new ChargeDialog(QStringLiteral("talabat"), std::nullopt, currency));
        }));
    registry.add(
        withPartners(QStringLiteral("chargeDialog.edit"), talabatSettings, [](screens::Context &c, QWidget *shown) {
            const ChannelCharge fee{QStringLiteral("talabat"), QStringLiteral("Order fee"), ChargeBasis::perOrder, 1.5};
            const QString currency = c.restaurant.container().read(regionProvider)->currencyCode;
            OverlayHost::of(shown)->push(new ChargeDialog(QStringLiteral("talabat"), fee, currency));
        }));
    registry.add(settlementEntry(QStringLiteral("settlement.rows"), weekOfEveryKind(), true));
    // This entry and the next both have no rows; they differ only in the settings, from which the
    // page takes the wording of its empty note.
    registry.add(settlementEntry(QStringLiteral("settlement.emptyWeek"), {}, true));
    registry.add(settlementEntry(QStringLiteral("settlement.noChannel"), {}, false));
    screens::Entry received = settlementEntry(QStringLiteral("settlement.receivedDialog"), weekOfEveryKind(), true);
    received.state = [](screens::Context &c, QWidget *shown) {
        // Index 1 is the Deliveroo row, the one with both a received amount and a note, so the
        // dialog opens with its fields filled. Reordering weekOfEveryKind() would change what this
        // sample shows.
        OverlayHost::of(shown)->push(new ReceivedDialog(weekOfEveryKind()[1], QStringLiteral("Owner"),
                                                        *c.restaurant.container().read(regionProvider)));
    };
    registry.add(received);
}
