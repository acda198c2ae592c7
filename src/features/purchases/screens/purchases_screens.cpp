/*
 * Registers the purchases screens as named entries, which sign a fixture restaurant in, build a
 * widget and in some cases open a sheet or dialog over it. Sign-in replaces the bill list and the
 * monthly figures with fixture data, while stock and parties are saved through the repository and
 * the notifier. What the suppliers are owed is worked out from the same fixture bills, which keeps
 * the tabs in step with one another.
 */
#include "core/database/repositories/inventory_repository.h"
#include "core/region/region_config.h"
#include "core/state/provider_container.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/overlay_host.h"
#include "features/credit/parties_providers.h"
#include "features/inventory/inventory_providers.h"
#include "features/purchases/picker_sheet.h"
#include "features/purchases/purchase_detail_sheet.h"
#include "features/purchases/purchase_entry_screen.h"
#include "features/purchases/purchase_pickers.h"
#include "features/purchases/purchases_providers.h"
#include "features/purchases/purchases_screen.h"
#include "tools/screens/fixture/fixture_purchases.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/registry/screen_registry.h"

#include <QTabBar>

using namespace features::purchases;

namespace {

// The fixture's credit bill with a discount and a line without tax: what the detail sheet and
// the edit screen show.
PurchaseBill discountedCreditBill(const QString &country) {
    // The lookup goes by number, so the fixture has to keep a bill "PI-0042"; without it the sheet
    // and the edit screen get an empty bill.
    for (const PurchaseBill &b : fixturePurchaseBills(country))
        if (b.number == QLatin1String("PI-0042")) return b;
    return {};
}

// Turns finished data into the task a future provider's override gives back. The parameter is
// taken by value so that the coroutine holds its own copy.
QCoro::Task<PurchasePeriodData> ready(PurchasePeriodData data) { co_return data; }

void addStockAndParties(FixtureRestaurant &r) {
    auto &container = r.container();
    // Id, name, category, unit and quantity, kept as text so that one table holds them; the
    // quantity becomes a number below.
    const char *const stock[][5] = {{"onion", "Onion", "Vegetables", "kg", "18"},
                                    {"rice", "Basmati Rice", "Grocery", "bag", "3"},
                                    {"paneer", "Paneer", "Dairy", "kg", "2.5"},
                                    {"fish", "Hammour", "Meat", "kg", "12"}};
    for (const auto &s : stock) {
        InventoryItem item;
        item.id = QString::fromUtf8(s[0]);
        item.name = QString::fromUtf8(s[1]);
        item.category = QString::fromUtf8(s[2]);
        item.unit = QString::fromUtf8(s[3]);
        item.quantity = QString::fromUtf8(s[4]).toDouble();
        item.costRate = 30;
        item.updatedAt = FixtureRestaurant::now(r.country());
        r.runToEnd(InventoryRepository().saveItem(item));
    }
    // The items went straight to the repository and not through this notifier, so it is told to
    // read them again.
    container.notifier(features::inventory::inventoryItemsProvider).reload();
    // What each supplier is owed is what its credit bills come to.
    const std::vector<PurchaseBill> bills = fixturePurchaseBills(r.country());
    // Id, name and phone. The id is what owedTo gets to pick out a supplier's bills, so it has to
    // match the one the fixture bills carry.
    const char *const parties[][3] = {{"party-fresh", "Fresh Farms Traders", "9876543210"},
                                      {"party-metro", "Metro Cash & Carry", ""},
                                      {"party-gulf", "Gulf Seafoods", "0501234567"}};
    for (const auto &p : parties) {
        Party party;
        party.id = QString::fromUtf8(p[0]);
        party.name = QString::fromUtf8(p[1]);
        party.phone = QString::fromUtf8(p[2]);
        party.note = QStringLiteral("Supplier");
        party.createdAt = FixtureRestaurant::now(r.country());
        const double owed = owedTo(bills, party.id);
        // A debt of 500 to "party-fresh" becomes a single entry "party-fresh-e" of 500. A supplier
        // with nothing owed is still added, but without an entry.
        if (owed > 0) party.entries.push_back(PartyEntry{party.id + QStringLiteral("-e"), owed, QStringLiteral("got"),
                                                         party.createdAt, QStringLiteral("Purchase")});
        r.runToEnd(container.notifier(features::credit::partiesProvider).addParty(party));
    }
}

// Gives back the sign-in step without running it. The bills are made when the step runs, because
// they depend on the restaurant's country.
std::function<void(FixtureRestaurant &)> purchasesOf(bool filled) {
    return [filled](FixtureRestaurant &r) {
        const std::vector<PurchaseBill> bills = filled ? fixturePurchaseBills(r.country()) : std::vector<PurchaseBill>();
        std::vector<PurchaseBill> month;
        // The monthly figures are folded from the bills of the fixture's current month: with a now
        // in March, a bill of 27 February stays out.
        for (const PurchaseBill &b : bills)
            if (b.date.month() == FixtureRestaurant::now(r.country()).month()) month.push_back(b);
        const PurchasePeriodData period = foldPeriod(month);
        // The overrides capture copies, since the local lists are gone once this step returns. The
        // item rates need no override: their provider watches the bill list and follows the
        // fixture. The period override does not read the report month, so it gives the same
        // figures whichever month is chosen.
        r.signIn(r.ownerSession(),
                 {purchaseBillsProvider.overrideWith(
                      [bills](state::Ref &) { return state::Stream<std::vector<PurchaseBill>>::value(bills); }),
                  purchasePeriodProvider.overrideWith([period](state::Ref &) { return ready(period); })});
        // This comes after sign-in, as it works through the restaurant's container. The empty case
        // adds no stock or parties of its own.
        if (filled) addStockAndParties(r);
    };
}

QWidget *purchasesAt(FixtureRestaurant &r, int tab) {
    auto *screen = new PurchasesScreen(r.container());
    // Choosing the tab on the bar is enough, as the bar's change signal switches the page.
    screen->tabs()->setCurrentIndex(tab);
    return screen;
}

// An entry screen with a few typed rows: a picked item, a typed one without tax, and a bill discount.
QWidget *filledEntry(FixtureRestaurant &r) {
    const PurchaseBill mixed = discountedCreditBill(r.country());
    // Handing over a bill makes this the edit case; newEntry gives none and so starts a new
    // purchase.
    auto *screen = new PurchaseEntryScreen(r.container(), mixed);
    return screen;
}

QWidget *newEntry(screens::Context &c) {
    return new PurchaseEntryScreen(c.restaurant.container());
}

// A picker sheet over the entry screen, as the entry screen opens it.
void openPicker(QWidget *shown, QWidget *sheet) {
    openBottomSheet(shown, sheet, pickerOptions());
}

}  // namespace

void registerPurchasesScreens(screens::Registry &registry) {
    // The route is registered along with the entries, so "/purchases" leads to the screen here
    // too.
    registerPurchasesPages();
    // The index picks both the entry's name and the tab, so the names have to stand in the tab
    // order. The build step captures it by value because it runs after the loop has moved on.
    for (int tab = 0; tab < 4; ++tab) {
        static const char *const names[] = {"purchases.bills", "purchases.monthly", "purchases.supplierDue",
                                            "purchases.itemRates"};
        registry.add(screens::Entry{.name = QString::fromLatin1(names[tab]),
                                    .signIn = purchasesOf(true),
                                    .build = [tab](screens::Context &c) { return purchasesAt(c.restaurant, tab); }});
    }
    registry.add(screens::Entry{.name = QStringLiteral("purchases.empty"),
                                .signIn = purchasesOf(false),
                                .build = [](screens::Context &c) { return purchasesAt(c.restaurant, 0); }});
    // Tab 2 is the supplier due tab, here without the suppliers that the filled sign-in adds.
    registry.add(screens::Entry{.name = QStringLiteral("purchases.emptyDues"),
                                .signIn = purchasesOf(false),
                                .build = [](screens::Context &c) { return purchasesAt(c.restaurant, 2); }});
    // The bills tab is built first; the state step then opens the detail sheet over it.
    registry.add(
        screens::Entry{.name = QStringLiteral("purchases.detail"),
                       .signIn = purchasesOf(true),
                       .build = [](screens::Context &c) { return purchasesAt(c.restaurant, 0); },
                       .state =
                           [](screens::Context &c, QWidget *shown) {
                               StockCategories stock;
                               // The tax word follows the restaurant's country, as the fixture
                               // bill does.
                               const QString taxWord = RegionConfig::fromCountry(c.restaurant.country()).taxName;
                               openPurchaseDetail(shown, c.restaurant.container(),
                                                  discountedCreditBill(c.restaurant.country()), stock, taxWord);
                           }});
    registry.add(screens::Entry{
        .name = QStringLiteral("purchaseEntry.new"), .signIn = purchasesOf(true), .build = newEntry});
    registry.add(screens::Entry{.name = QStringLiteral("purchaseEntry.edit"),
                                .signIn = purchasesOf(true),
                                .build = [](screens::Context &c) { return filledEntry(c.restaurant); }});
    registry.add(screens::Entry{
        .name = QStringLiteral("purchaseEntry.itemPicker"),
        .signIn = purchasesOf(true),
        .build = newEntry,
        .state =
            [](screens::Context &c, QWidget *shown) {
                auto &container = c.restaurant.container();
                // The providers are read once and not watched, so the sheet gets the stock and the
                // rates as they stand when it opens.
                openPicker(shown, itemPickerSheet(container.read(features::inventory::inventoryItemsProvider),
                                                  container.read(purchaseItemRatesProvider),
                                                  RegionConfig::fromCountry(c.restaurant.country())));
            }});
    // This entry relies on the filled sign-in, which adds the suppliers to pick from.
    registry.add(screens::Entry{
        .name = QStringLiteral("purchaseEntry.supplierPicker"),
        .signIn = purchasesOf(true),
        .build = newEntry,
        .state =
            [](screens::Context &c, QWidget *shown) {
                openPicker(shown, supplierPickerSheet(c.restaurant.container().read(features::credit::partiesProvider),
                                                      RegionConfig::fromCountry(c.restaurant.country())));
            }});
    // The two dialogs are pushed straight onto the overlay host, while the pickers go through
    // openBottomSheet with the picker options.
    registry.add(screens::Entry{
        .name = QStringLiteral("purchaseEntry.newSupplier"),
        .signIn = purchasesOf(true),
        .build = newEntry,
        .state = [](screens::Context &, QWidget *shown) { OverlayHost::of(shown)->push(new NewSupplierDialog); }});
    registry.add(screens::Entry{
        .name = QStringLiteral("purchaseEntry.newCategory"),
        .signIn = purchasesOf(true),
        .build = newEntry,
        .state = [](screens::Context &, QWidget *shown) { OverlayHost::of(shown)->push(new NewCategoryDialog); }});
}
