/*
 * Registers the inventory screens with fixed contents, so that they can be pictured. An entry's
 * sign-in step fills or clears the stock boxes and replaces the request stream with a fixed list;
 * its build step makes the screen from the restaurant's container; an optional state step then
 * opens a sheet or dialog, or types into a field. The helpers above the registration supply the
 * items, movements and requests, and several entries rely on particular ones, such as Tomato
 * having movements and Paneer having none.
 */
#include "core/database/database_service.h"
#include "core/widgets/bottom_sheet.h"
#include "features/inventory/inventory_pages.h"
#include "features/inventory/inventory_providers.h"
#include "features/inventory/inventory_requests_screen.h"
#include "features/inventory/inventory_screen.h"
#include "features/inventory/item_form_sheet.h"
#include "features/inventory/item_history_screen.h"
#include "features/inventory/new_category_dialog.h"
#include "features/inventory/qty_sheet.h"
#include "features/inventory/stock_request_screen.h"
#include "core/widgets/overlay_host.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/registry/screen_registry.h"

#include <QLineEdit>

using namespace features::inventory;

namespace {

// The last three numbers are the quantity, the cost rate and the low threshold; all are doubles,
// so a swapped pair still compiles.
InventoryItem item(const QString &id, const QString &name, const QString &category, const QString &unit, double qty,
                   double rate, double low) {
    InventoryItem i;
    i.id = id;
    i.name = name;
    i.category = category;
    i.unit = unit;
    i.quantity = qty;
    i.costRate = rate;
    i.lowThreshold = low;
    return i;
}

// Low, negative, custom-category and plain stock.
std::vector<InventoryItem> fixtureStock() {
    // Tomato must stay first, because storeStock() takes the front item for its movements. Its 2.5
    // lies below its threshold of 5, Paneer stands at -2, and Chicken and Butter Croissant have a
    // threshold of 0.
    return {
        item("tomato", "Tomato", "Vegetables", "kg", 2.5, 40, 5),
        item("onion", "Onion", "Vegetables", "kg", 18, 32, 5),
        item("paneer", "Paneer", "Dairy", "kg", -2, 320, 1),
        item("rice", "Basmati Rice", "Grocery", "kg", 45, 96.5, 10),
        item("chicken", "Chicken", "Meat", "kg", 8, 210, 0),
        item("cola", "Soft Drink", "Beverages", "bottle", 36, 35, 12),
        item("prawns", "Tiger Prawns", "Seafood", "kg", 3, 640, 2),
        item("croissant", "Butter Croissant", "Bakery", "pcs", 24, 28, 0),
    };
}

// Copies the item's name, category and unit into the movement, which then carries them itself; the
// rate is passed separately because it differs between movements.
StockMovement movement(const QString &id, const InventoryItem &of, const QString &type, const QString &source,
                       double qty, double rate, const DateTime &at, const QString &note) {
    StockMovement m;
    m.id = id;
    m.itemId = of.id;
    m.itemName = of.name;
    m.category = of.category;
    m.unit = of.unit;
    m.type = type;
    m.source = source;
    m.qty = qty;
    m.costRate = rate;
    m.dateTime = at;
    m.note = note;
    return m;
}

// Items and movements are cleared together, so no history is left behind for an item that has
// gone.
QCoro::Task<> clearStock() {
    co_await DatabaseService::inventoryBox().clear();
    co_await DatabaseService::inventoryMovementsBox().clear();
}

QCoro::Task<> storeStock(DateTime now) {
    // Records are stored under their fixed ids, so running this again replaces them instead of
    // adding more.
    for (const InventoryItem &i : fixtureStock()) co_await DatabaseService::inventoryBox().put(i.id, i);
    const InventoryItem tomato = fixtureStock().front();
    // All of these belong to Tomato, which leaves the other items without history. They cover the
    // different sources, an adjustment in both directions, and an empty note on the last one. The
    // times run from six days to five minutes before now.
    const std::vector<StockMovement> moves = {
        movement("m1", tomato, "in", "opening", 5, 38, now.addDays(-6), "Opening stock"),
        movement("m2", tomato, "in", "restock", 10, 42, now.addDays(-3), "Bought from market"),
        movement("m3", tomato, "in", "purchase", 4, 40, now.addDays(-2), "PI-0012"),
        movement("m4", tomato, "out", "request", 6, 40, now.addSeconds(-7200), "Kitchen request · Ravi"),
        movement("m5", tomato, "out", "adjust", 0.5, 40, now.addSeconds(-3600), "Manual correction"),
        movement("m6", tomato, "in", "adjust", 1.25, 40, now.addSeconds(-3000), "Manual correction"),
        movement("m7", tomato, "out", "manual", 11.25, 40, now.addSeconds(-600), "Wastage"),
        movement("m8", tomato, "out", "purchase-edit", 2, 40, now.addSeconds(-300), ""),
    };
    for (const StockMovement &m : moves) co_await DatabaseService::inventoryMovementsBox().put(m.id, m);
}

// The pending requests exercise the purchase list: r1 and r2 add up to 3.5 kg of Tomato, while r5
// in pcs stays apart. r2 names nobody, so its card says "By Kitchen". r6 has an unknown status,
// which gets the PENDING badge without the answer buttons and stays out of the purchase list.
InventoryRequests fixtureRequests(const DateTime &now) {
    auto request = [&](const QString &id, const QString &name, const QString &unit, double qty, const QString &status,
                       int minutesAgo, const QString &by, const QString &note) {
        InventoryRequest r;
        r.id = id;
        // The request's own id serves as the item id, so these requests do not point at items of
        // the fixture stock.
        r.itemId = id;
        r.itemName = name;
        r.unit = unit;
        r.qty = qty;
        r.status = status;
        // Counted back from the given moment: 5 minutes ago is now - 300 seconds.
        r.createdAt = now.addSeconds(-60 * minutesAgo);
        r.requestedBy = by;
        r.note = note;
        return r;
    };
    // Deliberately not in display order; sortedRequests() gives r1, r2, r5, then r6, r3, r4.
    return {
        request("r1", "Tomato", "kg", 2, "pending", 5, "Ravi", ""),
        request("r2", "Tomato", "kg", 1.5, "pending", 12, "", "For the evening gravy"),
        request("r3", "Paneer", "kg", 3, "fulfilled", 90, "Ravi", ""),
        request("r4", "Soft Drink", "bottle", 24, "rejected", 240, "Anil", ""),
        request("r5", "Tomato", "pcs", 12, "pending", 30, "Anil", ""),
        request("r6", "Onion", "kg", 4, "on hold", 60, "Ravi", ""),
    };
}

// The owner with the fixture stock (or none) and the requests list.
std::function<void(FixtureRestaurant &)> stockOf(bool filled, bool requests = true,
                                                 const QString &role = QString()) {
    // The choices are captured by value, because the returned function runs after this call has
    // ended.
    return [filled, requests, role](FixtureRestaurant &r) {
        const InventoryRequests list = requests ? fixtureRequests(FixtureRestaurant::now(r.country())) : InventoryRequests();
        // An empty role signs the owner in, any other role a member of staff. The override goes in
        // with the sign-in, so the screens see the fixed list in place of the real request stream.
        r.signIn(role.isEmpty() ? r.ownerSession() : r.staffSession(role),
                 {inventoryRequestsProvider.overrideWith(
                     [list](state::Ref &) { return state::Stream<InventoryRequests>::value(list); })});
        // The pictures of one run share the boxes: an empty stock book is emptied first.
        r.runToEnd(filled ? storeStock(FixtureRestaurant::now(r.country())) : clearStock());
        // The boxes were written directly, behind the notifier's back, so it has to read them
        // again before a screen is built.
        r.container().notifier(inventoryItemsProvider).reload();
    };
}

// Returns a copy that a caller may change freely. An unknown id gives a default item and no error,
// so a mistyped id shows up as a blank sheet.
InventoryItem fixtureItem(const QString &id) {
    for (const InventoryItem &i : fixtureStock())
        if (i.id == id) return i;
    return {};
}

// The one place that sets the sheets' height share, which keeps their pictures alike.
void openSheet(QWidget *shown, QWidget *content) {
    SheetOptions options;
    options.heightShare = 0.9;
    openBottomSheet(shown, content, options);
}

}  // namespace

void registerInventoryScreens(screens::Registry &registry) {
    registerInventoryPages();
    // Shared by the entries that show the stock list or something opened above it.
    const auto inventory = [](screens::Context &c) -> QWidget * {
        return new InventoryScreen(c.restaurant.container());
    };
    registry.addPushed({.name = QStringLiteral("inventory.screen"), .signIn = stockOf(true), .build = inventory});
    // Neither stock nor requests: the boxes are cleared, which matters when an earlier picture has
    // filled them.
    registry.addPushed({.name = QStringLiteral("inventory.empty"), .signIn = stockOf(false, false), .build = inventory});
    registry.addPushed({.name = QStringLiteral("inventory.addStock"),
                  .signIn = stockOf(true),
                  .build = inventory,
                  .state = [](screens::Context &c, QWidget *shown) {
                      auto *sheet = new QtySheet(fixtureItem("tomato"), QtyMode::add, c.restaurant.container());
                      openSheet(shown, sheet);
                      // Filled after the sheet is open, and guarded, so a sheet without a line
                      // edit is pictured as it stands.
                      if (auto *field = sheet->findChild<QLineEdit *>()) field->setText(QStringLiteral("10"));
                  }});
    registry.addPushed({.name = QStringLiteral("inventory.useStock"),
                  .signIn = stockOf(true),
                  .build = inventory,
                  .state = [](screens::Context &c, QWidget *shown) {
                      // Paneer already stands at -2, so this shows using stock that is below zero.
                      openSheet(shown, new QtySheet(fixtureItem("paneer"), QtyMode::use, c.restaurant.container()));
                  }});
    registry.addPushed({.name = QStringLiteral("inventory.addItem"),
                  .signIn = stockOf(true),
                  .build = inventory,
                  .state = [](screens::Context &c, QWidget *shown) {
                      // No item means a new one; the edit entry below passes an existing item to
                      // the same sheet.
                      openSheet(shown, new ItemFormSheet(std::nullopt, c.restaurant.container()));
                  }});
    registry.addPushed({.name = QStringLiteral("inventory.editItem"),
                  .signIn = stockOf(true),
                  .build = inventory,
                  .state = [](screens::Context &c, QWidget *shown) {
                      // Filed under a category the settings no longer list, in a unit outside the seven.
                      InventoryItem prawns = fixtureItem("prawns");
                      // Changes a local copy; the stored Tiger Prawns stay in kg.
                      prawns.unit = QStringLiteral("tray");
                      openSheet(shown, new ItemFormSheet(prawns, c.restaurant.container()));
                  }});
    registry.addPushed({.name = QStringLiteral("inventory.newCategory"),
                  .signIn = stockOf(true),
                  .build = inventory,
                  .state = [](screens::Context &, QWidget *shown) {
                      // The dialog is pushed on the overlay host directly and does not go through
                      // openSheet().
                      OverlayHost::of(shown)->push(new NewCategoryDialog);
                  }});
    registry.addPushed({.name = QStringLiteral("inventory.history"),
                  .signIn = stockOf(true),
                  .build = [](screens::Context &c) -> QWidget * {
                      return new InventoryItemHistoryScreen(QStringLiteral("tomato"), {}, c.restaurant.container());
                  }});
    registry.addPushed({.name = QStringLiteral("inventory.historyEmpty"),
                  .signIn = stockOf(true),
                  .build = [](screens::Context &c) -> QWidget * {
                      // Paneer is in stock, but storeStock() writes it no movement, so its history
                      // is empty.
                      return new InventoryItemHistoryScreen(QStringLiteral("paneer"), {}, c.restaurant.container());
                  }});
    registry.addPushed({.name = QStringLiteral("inventory.historyGone"),
                  .signIn = stockOf(true),
                  .build = [](screens::Context &c) -> QWidget * {
                      // No fixture item has this id, so the screen is built for an item that does
                      // not exist.
                      return new InventoryItemHistoryScreen(QStringLiteral("gone"), {}, c.restaurant.container());
                  }});
    registry.addPushed({.name = QStringLiteral("inventory.requests"),
                  .signIn = stockOf(true),
                  .build = [](screens::Context &c) -> QWidget * {
                      return new InventoryRequestsScreen(c.restaurant.container());
                  }});
    // The stock is filled all the same; it is the request list that is empty.
    registry.addPushed({.name = QStringLiteral("inventory.requestsEmpty"),
                  .signIn = stockOf(true, false),
                  .build = [](screens::Context &c) -> QWidget * {
                      return new InventoryRequestsScreen(c.restaurant.container());
                  }});
    registry.addPushed(
        {.name = QStringLiteral("inventory.kitchenRequest"),
         .signIn = stockOf(true, false, QStringLiteral("kitchen")),
         .build = [](screens::Context &c) -> QWidget * { return new StockRequestScreen(c.restaurant.container()); },
         .state =
             [](screens::Context &, QWidget *shown) {
                 // The name must equal what names::kitchenQty() gives for "tomato", or the field
                 // is not found and stays blank. Setting the text fires the field's change
                 // handler, so the quantity is entered and the button reads "Send request (1)".
                 if (auto *field = shown->findChild<QLineEdit *>(QStringLiteral("requestStock.qty.tomato")))
                     field->setText(QStringLiteral("2.5"));
             }});
    // With the stock cleared, the screen shows its empty message and hides both the hint and the
    // send button.
    registry.addPushed(
        {.name = QStringLiteral("inventory.kitchenRequestEmpty"),
         .signIn = stockOf(false, false, QStringLiteral("kitchen")),
         .build = [](screens::Context &c) -> QWidget * { return new StockRequestScreen(c.restaurant.container()); }});
}
