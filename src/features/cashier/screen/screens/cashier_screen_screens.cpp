// The cashier screen, its pickers, the dial pad and the add-note dialog, for zerbano-screens.
#include "core/database/repositories/bill_repository.h"
#include "core/state/provider_container.h"
#include "core/widgets/overlay_host.h"
#include "features/cashier/object_names.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/cashier/screen/add_ons_picker_dialog.h"
#include "features/cashier/screen/cashier_screen.h"
#include "features/cashier/screen/dial_pad_dialog.h"
#include "features/cashier/screen/item_picker_model.h"
#include "features/cashier/screen/menu_grid_model.h"
#include "features/cashier/screen/variation_picker_dialog.h"
#include "features/cashier/sheets/pending_bills_sheet.h"
#include "features/cashier/sheets/pending_settle_sheet.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/dayclose/shift_gate.h"
#include "features/settings/region_provider.h"
#include "features/waiter/notes/add_note_dialog.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/registry/screen_registry.h"

#include <QAbstractButton>
#include <QCoreApplication>

using namespace features::cashier;

namespace {

// The owner at an open shift of counter 1.
void atOpenShift(FixtureRestaurant &r) {
    r.signIn(r.ownerSession(), r.openShift());
    r.connectCloud();
}

// The fixture's item with sizes and extras.
MenuItem richItem(FixtureRestaurant &r) {
    // The first item having both wins. If there is none, the first item of the menu is used, so
    // callers must still check that variations is not empty. The menu needs at least one item for
    // front().
    for (const MenuItem &m : r.menuItems())
        if (!m.variations.empty() && !m.addOns.empty()) return m;
    return r.menuItems().front();
}

// Returns the sellable item without variations and add-ons at position skip, counted from 0, or
// null when there are too few. With skip 1 the first match lowers skip to 0 and the second is
// returned. The pointer refers to the list element itself, so do not keep it across a change of
// the menu.
const MenuItem *plainItem(FixtureRestaurant &r, int skip) {
    for (const MenuItem &m : r.menuItems()) {
        if (!m.variations.empty() || !m.addOns.empty() || !isSellable(m)) continue;
        if (skip-- == 0) return &m;
    }
    return nullptr;
}

// Adds two plain items in quantities 2 and 1, then the rich item in its first size. Plain items
// that do not exist are skipped, so a smaller menu still gives a cart.
void fillCart(FixtureRestaurant &r) {
    CurrentOrderNotifier &cart = r.container().notifier(currentOrderProvider);
    if (const MenuItem *a = plainItem(r, 0)) cart.addItemWithQty(*a, 2, 1, {});
    if (const MenuItem *b = plainItem(r, 1)) cart.addItemWithQty(*b, 1, 1, {});
    const MenuItem rich = richItem(r);
    AddItemOptions options;
    if (!rich.variations.empty()) {
        // Name and price come from the same variation and must be set as a pair.
        options.variationName = rich.variations.front().name;
        options.variationPrice = rich.variations.front().price;
    }
    cart.addItemWithQty(rich, 1, 1, {}, options);
}

// Builds an entry that signs in at an open shift and fills the cart before the CashierScreen is
// constructed, so the screen starts with those lines. With filled false the cart is left to the
// state callback, which may also be empty.
screens::Entry entry(const QString &name, std::function<void(screens::Context &, QWidget *)> state = {},
                     bool filled = true) {
    screens::Entry e;
    e.name = name;
    e.signIn = atOpenShift;
    // filled is captured by value because the lambda outlives this call.
    e.build = [filled](screens::Context &c) -> QWidget * {
        if (filled) fillCart(c.restaurant);
        return new CashierScreen(c.restaurant.container());
    };
    e.state = std::move(state);
    return e;
}

QString emojiOf(FixtureRestaurant &r, const MenuItem &item) {
    return categoryEmoji(item.categoryId, r.categories());
}

}  // namespace

// No screen is built here: the entries carry lambdas to be run later, each taking its data from
// the context it is given.
void registerCashierScreenScreens(screens::Registry &registry) {
    registry.add(entry(QStringLiteral("cashier")));
    // The first line of a bill, added once the screen shows, no payment chosen yet.
    registry.add(entry(
        QStringLiteral("cashier.firstLine"),
        [](screens::Context &c, QWidget *) {
            if (const MenuItem *item = plainItem(c.restaurant, 0))
                c.restaurant.container().notifier(currentOrderProvider).addItemWithQty(*item, 1, 1, {});
            // processEvents() does not wait for new work, so repeated rounds give events posted by
            // earlier ones a chance to run. The count is a fixed bound, not a check that the
            // screen has come to rest.
            for (int i = 0; i < 200; ++i) QCoreApplication::processEvents();
        },
        false));
    // A pay-later bill settled from the pending list (SETTLE, Split, MARK PAID), the list closed:
    // the message stays beside the bill panel until it is dismissed.
    registry.add(entry(QStringLiteral("cashier.settledMessage"), [](screens::Context &c, QWidget *screen) {
        FixtureRestaurant &r = c.restaurant;
        // Works on a copy of the first bill, which must exist; its own id and number keep it
        // distinct from the source.
        Bill bill = r.bills().front();
        bill.id = QStringLiteral("pending-2");
        bill.billNumber = r.billNumber(2);
        bill.paymentMethod = QStringLiteral("Pending");
        // The save has to finish before the provider is invalidated, or the pending list could be
        // read again without this bill.
        r.runToEnd(BillRepository().save(bill));
        r.container().invalidate(pendingBillsProvider);
        const auto settle = [] {
            for (int i = 0; i < 200; ++i) QCoreApplication::processEvents();
        };
        PendingBillsSheet::show(screen, r.container());
        settle();
        // Searches from the window, so controls in overlays that are not children of the screen
        // are found as well.
        const auto button = [screen](const char *name) {
            return screen->window()->findChild<QAbstractButton *>(QLatin1String(name));
        };
        // Each step is followed by settle(), since the next control can be looked up only once the
        // previous step has built it.
        if (QAbstractButton *settleRow = button(names::kPendingSettle)) settleRow->click();
        settle();
        auto *sheet = screen->window()->findChild<PendingSettleSheet *>(QLatin1String(names::kSettleSheet));
        // Without the sheet the remaining steps have nothing to act on, so the entry stops with
        // the overlays as they are.
        if (!sheet) return;
        sheet->chooseMethod(QStringLiteral("Split"));
        if (QAbstractButton *paid = button(names::kSettleMarkPaid)) paid->click();
        settle();
        // A single pop is meant for the pending list and relies on the settle sheet having closed
        // by itself during the settle() above.
        OverlayHost::of(screen)->pop();
        settle();
    }));
    registry.add(entry(QStringLiteral("cashier.variationPicker"), [](screens::Context &c, QWidget *screen) {
        const MenuItem item = richItem(c.restaurant);
        VariationPickerDialog::open(screen, item, emojiOf(c.restaurant, item),
                                    c.restaurant.container().read(currentOrderProvider),
                                    *c.restaurant.container().read(regionProvider));
    }));
    registry.add(entry(QStringLiteral("cashier.addOnsPicker"), [](screens::Context &c, QWidget *screen) {
        const MenuItem item = richItem(c.restaurant);
        AddOnsPickerDialog::open(screen, item, emojiOf(c.restaurant, item),
                                 c.restaurant.container().read(currentOrderProvider), false,
                                 *c.restaurant.container().read(regionProvider));
    }));
    registry.add(entry(QStringLiteral("cashier.dialPad"), [](screens::Context &c, QWidget *screen) {
        const MenuItem item = richItem(c.restaurant);
        const CurrentOrder &cart = c.restaurant.container().read(currentOrderProvider);
        // Takes the last size where fillCart() takes the first. An item without sizes leaves this
        // unset, and title and unit value are then worked out without a variation.
        std::optional<QString> variation;
        if (!item.variations.empty()) variation = item.variations.back().name;
        DialPadDialog::Setup setup;
        setup.emoji = emojiOf(c.restaurant, item);
        setup.title = dialPadTitle(item, variation);
        setup.unitValue = dialPadUnitValue(item, cart, variation, std::nullopt, {});
        setup.instructions = categoryInstructions(item.categoryId, c.restaurant.categories());
        DialPadDialog *pad = DialPadDialog::open(screen, setup, *c.restaurant.container().read(regionProvider));
        // Enters a multiplication instead of a single number. Each literal becomes a QString from
        // UTF-8, which the × sign needs.
        for (const QString key : {"2", "×", "3"}) pad->press(key);
        // Hands the note to the pad directly, so no note dialog has to be driven.
        pad->applyNoteAnswer(QStringLiteral("🔥 Extra Hot, Less Gravy"));
    }));
    registry.add(entry(QStringLiteral("cashier.dialPadEmpty"), [](screens::Context &c, QWidget *screen) {
        // Position 2 avoids the plain items 0 and 1 that fillCart() has put in the cart. With
        // fewer than three plain items no pad opens.
        const MenuItem *item = plainItem(c.restaurant, 2);
        if (!item) return;
        DialPadDialog::Setup setup;
        setup.emoji = emojiOf(c.restaurant, *item);
        setup.title = item->name;
        // Asks the current order for the price instead of reading it off the item, so the pad
        // agrees with the order.
        setup.unitValue = c.restaurant.container().read(currentOrderProvider).unitPriceFor(*item);
        DialPadDialog::open(screen, setup, *c.restaurant.container().read(regionProvider));
    }));
    registry.add(entry(QStringLiteral("cashier.addNote"), [](screens::Context &, QWidget *screen) {
        // The starting text has "less gravy" in lower case while the list offers "Less Gravy", so
        // the entry covers a match that differs only in case.
        features::waiter::AddNoteDialog::open(
            screen, {QStringLiteral("Less Gravy"), QStringLiteral("No Onion"), QStringLiteral("Well Done")},
            QStringLiteral("🔥 Extra Hot, less gravy"), QStringLiteral("Chicken Dum Biryani - Full"));
    }));
}
