// The cashier's bill panel (wide, in the phone's bill sheet, compact), the success overlay's
// looks, the UPI dialog, the discount sheet, the void PIN prompt and the loyalty dialog, for
// zerbano-screens.
#include "core/database/repositories/bill_repository.h"
#include "core/database/repositories/settings_repository.h"
#include "core/state/provider_container.h"
#include "core/theme/app_colors.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/bottom_sheet.h"
#include "features/cashier/billing/counter_entries.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/cashier/panel/bill_panel.h"
#include "features/cashier/panel/discount_sheet.h"
#include "features/cashier/panel/loyalty_bar.h"
#include "features/cashier/panel/object_names.h"
#include "features/cashier/panel/success_overlay.h"
#include "features/menu/menu_providers.h"
#include "features/settings/settings_notifier.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/registry/screen_registry.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

using namespace features::cashier;

namespace {

using Setup = std::function<void(FixtureRestaurant &)>;

// The one pause used throughout these entries. The helpers that click, type or open a sheet end
// with it, so the next step looks for its widgets only after the previous one has had time to show
// them.
void settle() {
    screens::settle(200);
}

// The fixture's settings with changes, stored and reloaded.
void changeSettings(FixtureRestaurant &r, const std::function<void(RestaurantSettings &)> &change) {
    // The change is made on a copy, so the settings object the provider hands out to other readers
    // is not altered behind their backs.
    auto settings = std::make_shared<RestaurantSettings>(*r.container().read(settingsProvider));
    change(*settings);
    // The save has to run to its end before the reload below, or the provider could pick up the
    // old settings again.
    r.runToEnd(SettingsRepository().saveSettings(settings));
    r.container().notifier(settingsProvider).reload();
}

// The stamp card earned on the fixture's first dish.
void enableLoyalty(RestaurantSettings &s) {
    s.loyaltyScheme = QStringLiteral("stamps");
    // Eight stamps match the eight visits addRegulars gives its first customer, which is what
    // fills that card; change the two together.
    s.loyaltyStampsNeeded = 8;
    s.loyaltyHeadStart = 2;
    // The same dish id is on the bills written by addRegulars. With a different id here, those
    // bills would carry no dish that earns.
    s.loyaltyEarnItemIds = {QStringLiteral("paneer-tikka")};
    s.loyaltyRewardValue = s.country == QLatin1String("AE") ? 25 : 150;
}

// Regular customers: a few earlier bills carrying their phones, one card full.
void addRegulars(FixtureRestaurant &r) {
    const QString phones[] = {QStringLiteral("919876543210"), QStringLiteral("919811110076"),
                              QStringLiteral("919822224455")};
    // Counts across all customers rather than per customer, so the 15 bills get distinct ids,
    // loyal-1 to loyal-15, and distinct numbers, built from 101 to 115.
    int n = 0;
    for (int customer = 0; customer < 3; ++customer) {
        // Gives 8, 3 and 4 visits for the three customers in turn.
        const int visits = customer == 0 ? 8 : 2 + customer;
        for (int v = 0; v < visits; ++v) {
            Bill bill;
            bill.id = QStringLiteral("loyal-%1").arg(++n);
            bill.billNumber = r.billNumber(100 + n);
            // Each visit lies a day before the one preceding it in the loop, and each customer is
            // shifted by one more hour, so no two bills share a time. The second customer's third
            // visit, for example, is 24 x 2 + 1 + 1 = 50 hours ago. Times count back from the
            // fixture's own clock, not the machine's.
            bill.dateTime = FixtureRestaurant::now(r.country()).addSeconds(-int64_t(3600) * (24 * v + customer + 1));
            bill.loyaltyPhone = phones[customer];
            BillItem line;
            line.menuItemId = QStringLiteral("paneer-tikka");
            line.name = QStringLiteral("Paneer Tikka");
            line.price = 280;
            line.quantity = 1;
            bill.items = {line};
            bill.subtotal = bill.total = 280;
            bill.paymentMethod = QStringLiteral("Cash");
            r.runToEnd(BillRepository().save(bill));
        }
    }
}

// Wraps the index round the menu, so a short menu still yields a dish: index 8 in a menu of five
// gives the dish at 3. The result is null only when the menu is empty, and callers must check for
// that. The index must not be negative, because it is cast to an unsigned type before the
// remainder is taken.
const MenuItem *dish(const FixtureRestaurant &r, int index) {
    const auto &menu = r.menuItems();
    return menu.empty() ? nullptr : &menu[static_cast<std::size_t>(index) % menu.size()];
}

// A few lines: one with its add-ons and a note, one plain, one of two.
void fillCart(FixtureRestaurant &r, int first = 0) {
    auto &cart = r.container().notifier(currentOrderProvider);
    for (int i = 0; i < 3; ++i) {
        // Takes every second dish from `first` on, so a start of 1 asks for 1, 3 and 5. Entries
        // pass different starts to show different dishes; on a short menu the wrap in dish can
        // bring the same one up twice.
        const MenuItem *item = dish(r, first + i * 2);
        // An empty menu leaves the cart as it was, so a setup that goes on to use the first line
        // needs a fixture with dishes.
        if (!item) return;
        AddItemOptions options;
        if (i == 0 && !item->addOns.empty()) options.addOns = {item->addOns.front()};
        if (i == 0) options.note = QStringLiteral("less spicy");
        // A dish with variations is added with its last one, name and price together, so that the
        // line does not carry a variation without its price.
        if (!item->variations.empty()) {
            options.variationName = item->variations.back().name;
            options.variationPrice = item->variations.back().price;
        }
        cart.addItemWithQty(*item, i == 2 ? 2 : 1, 1, {}, options);
    }
}

// The common start of every entry built by entry(): it runs before the entry's own setup, which
// can therefore count on the owner being signed in.
void signedIn(FixtureRestaurant &r) {
    r.signIn(r.ownerSession());
    r.connectCloud();
}

// The wide host: the menu's place (six shares) beside the panel (four).
QWidget *widePage(screens::Context &c) {
    auto *page = new QWidget;
    page->setProperty("page", true);
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    // A plain label fills the menu's place, so these pictures depend on the panel and not on how
    // the menu grid is drawn.
    auto *grid = new QLabel(QStringLiteral("menu grid"));
    grid->setAlignment(Qt::AlignCenter);
    grid->setStyleSheet(QStringLiteral("background:%1;color:%2;")
                            .arg(cssColor(AppColors::surfaceLight()), cssColor(AppColors::textMuted())));
    row->addWidget(grid, 6);
    row->addWidget(new BillPanel(PanelHost::Wide, c.restaurant.container()), 4);
    return page;
}

// The wide host is drawn at the desktop's and the tablet's sizes; a phone shows the bill sheet.
const QList<QSize> kWide = {QSize(1366, 768), QSize(1280, 800)};

using screens::blankPage;

// Finds a widget by object name anywhere in the window, not just below `within`, because sheets
// and dialogs need not be children of the page passed in. Several widgets may carry the same name,
// so a visible one is preferred; if all are hidden the last one found is returned, and null if
// there is none.
template <typename W>
W *named(QWidget *within, const QString &name) {
    const QList<W *> all = within->window()->findChildren<W *>(name);
    for (W *w : all)
        if (w->isVisible()) return w;
    return all.isEmpty() ? nullptr : all.last();
}

// A name that is not found is passed over silently, and Qt ignores click() on a disabled button. A
// renamed button therefore shows up as a picture in the wrong state, not as an error.
void click(QWidget *within, const QString &name) {
    if (auto *button = named<QAbstractButton>(within, name)) button->click();
    settle();
}

// Sets the text on the line edit inside the AppTextField. Qt emits textChanged for setText but not
// textEdited, so a field that listened only for the latter would not react to this.
void type(QWidget *within, const QString &name, const QString &text) {
    if (auto *field = named<AppTextField>(within, name)) field->field()->setText(text);
    settle();
}

// Builds an entry under the "cashier_panel." prefix. Setup prepares the restaurant's data, build
// makes the page, and state drives that page by clicks and typing. Setup and state may be empty;
// `sizes` left empty is how sheetEntry asks for the standard sizes.
screens::Entry entry(const QString &name, Setup setup, std::function<QWidget *(screens::Context &)> build,
                     std::function<void(screens::Context &, QWidget *)> state = {}, QList<QSize> sizes = {}) {
    screens::Entry e;
    e.name = QStringLiteral("cashier_panel.") + name;
    // The setup is captured by value because the entry is kept and run after this function has
    // returned.
    e.signIn = [setup](FixtureRestaurant &r) {
        signedIn(r);
        if (setup) setup(r);
    };
    e.build = std::move(build);
    e.state = std::move(state);
    e.sizes = std::move(sizes);
    return e;
}

// An entry of the panel in its wide host.
screens::Entry wideEntry(const QString &name, Setup setup,
                         std::function<void(screens::Context &, QWidget *)> state = {}, QList<QSize> sizes = kWide) {
    return entry(name, std::move(setup), widePage, std::move(state), std::move(sizes));
}

// A phone shows the bill in a sheet of 90 % of the screen.
bool onAPhone(const screens::Context &c) {
    // The 393 wide phone size falls below the limit; the 1280 and 1366 wide sizes get the wide
    // host.
    return c.window.width() < 600;
}

// Has the signature of an entry's state step, so phoneSheet passes it directly while sheetEntry
// calls it before its own step.
void openPhoneBillSheet(screens::Context &c, QWidget *screen) {
    openBottomSheet(screen, new BillPanel(PanelHost::PhoneSheet, c.restaurant.container()),
                    SheetOptions{.heightShare = 0.9});
    settle();
}

// A sheet the panel opens, over the wide host on a till and a tablet and over the bill sheet on a
// phone, at every standard size.
screens::Entry sheetEntry(const QString &name, Setup setup, std::function<void(screens::Context &, QWidget *)> state) {
    return entry(
        name, std::move(setup),
        [](screens::Context &c) { return onAPhone(c) ? blankPage(c) : widePage(c); },
        [state](screens::Context &c, QWidget *screen) {
            // The panel must be on screen before the entry's step runs, since that step looks up
            // the panel's buttons by name. On wider sizes widePage has already put it there; on a
            // phone the page is blank until the sheet opens.
            if (onAPhone(c)) openPhoneBillSheet(c, screen);
            state(c, screen);
        });
}

}  // namespace

// Registers the entries one by one. Setups change the cart and settings through the same notifiers
// the panel reads, while whatever needs a widget, such as typing an amount or opening a sheet,
// waits for the state step, when the page exists.
void registerCashierPanelScreens(screens::Registry &registry) {
    // A parcel of two sets paid in cash, with the cash calculator.
    registry.add(wideEntry(
        QStringLiteral("parcel"),
        [](FixtureRestaurant &r) {
            fillCart(r);
            auto &cart = r.container().notifier(currentOrderProvider);
            cart.setParcelQtyForSet(0, 2);
            cart.setPaymentMethod(QStringLiteral("Cash"));
        },
        [](screens::Context &, QWidget *screen) { type(screen, names::kTenderedField, QStringLiteral("2000")); }));

    // A terrace seat (a 10 % zone) with a discount, part in the kitchen, split with credit.
    registry.add(wideEntry(
        QStringLiteral("dining"),
        [](FixtureRestaurant &r) {
            changeSettings(r, enableLoyalty);
            auto &cart = r.container().notifier(currentOrderProvider);
            // The seat is selected, and given time to settle, before the cart is filled, so the
            // dishes are added with that seat current.
            cart.selectTableAndSeat(7, 2);
            settle();
            fillCart(r, 1);
            const CurrentOrder &now = r.container().read(currentOrderProvider);
            KitchenSent sent;
            // Only the first line is marked as sent, and with the quantity 1 it was added with;
            // the other two lines remain unsent, which gives the mixed state.
            sent.insert(lineKeyOf(now.activeSet().items.front()), 1);
            setOrderSide(r.container().notifier(orderSideProvider), &OrderSide::kitchenSent, sent);
            cart.setDiscount(QStringLiteral("Regular customer"), QStringLiteral("percent"), 10);
            cart.attachLoyaltyCustomer(QStringLiteral("919876543210"));
            setOrderSide(r.container().notifier(orderSideProvider), &OrderSide::creditInfo,
                         CreditInfo{QStringLiteral("Ravi Kumar"), QStringLiteral("9876543210")});
            // Starts the split with all three parts at zero. The amounts come from the state step,
            // through the input itself.
            cart.setSplitPayment(0, 0, 0);
        },
        [](screens::Context &, QWidget *screen) {
            // The amount is typed with credit still off, so the balance first goes to card.
            // Turning the switch on then moves that balance to credit, with the 500 kept as the
            // part paid now.
            type(screen, names::kSplitAmount, QStringLiteral("500"));
            click(screen, names::kSplitCreditSwitch);
        }));

    // The phone's bill sheet, 90 % of the screen, with a company buyer and a card payment.
    registry.add(entry(
        QStringLiteral("phoneSheet"),
        [](FixtureRestaurant &r) {
            fillCart(r, 2);
            r.container().notifier(currentOrderProvider).setPaymentMethod(QStringLiteral("Card"));
            setOrderSide(r.container().notifier(orderSideProvider), &OrderSide::b2bInfo,
                         B2bInfo{QStringLiteral("Plot 7, Industrial Area"), QStringLiteral("Acme Trading LLC"),
                                 QStringLiteral("100234567800003")});
        },
        blankPage,
        openPhoneBillSheet, {QSize(393, 851)}));

    // Compact: a panel lower than 760 puts the tip and the loyalty bar side by side.
    registry.add(wideEntry(QStringLiteral("compact"),
                           [](FixtureRestaurant &r) {
                               // Both changes are made in one callback so that the settings are
                               // saved and reloaded once.
                               changeSettings(r, [](RestaurantSettings &s) {
                                   enableLoyalty(s);
                                   s.quickBill = true;
                               });
                               fillCart(r, 3);
                               r.container().notifier(currentOrderProvider).setPaymentMethod(QStringLiteral("Card"));
                           },
                           {}, {QSize(1280, 720)}));

    // An empty parcel: the hint only.
    registry.add(wideEntry(QStringLiteral("empty"), {}));

    // A partner order without its reference.
    registry.add(wideEntry(QStringLiteral("partner"), [](FixtureRestaurant &r) {
        auto &cart = r.container().notifier(currentOrderProvider);
        cart.setOrderType(QStringLiteral("Delivery"));
        cart.setChannel(QStringLiteral("talabat"));
        fillCart(r, 4);
    }));

    // The success overlay's three looks.
    const struct {
        const char *name;
        bool printed, paper;
        const char *message;
    } looks[] = {{"overlayPrinted", true, true, "Bill saved · printing…"},
                 {"overlayNoPrinter", false, true, "Bill saved"},
                 {"overlaySaveOnly", false, false, "Bill saved"}};
    for (const auto &look : looks) {
        // Copied out of the table because the callback below outlives both the loop and the local
        // array.
        const bool printed = look.printed, paper = look.paper;
        // The messages hold characters outside Latin-1, such as the ellipsis, so they are decoded
        // as UTF-8; the entry names are plain ASCII.
        const QString message = QString::fromUtf8(look.message);
        registry.add(entry(QString::fromLatin1(look.name), {}, blankPage,
                           [printed, paper, message](screens::Context &c, QWidget *screen) {
                               // Drawn before its 700 ms pass: the fixture's clock stands still.
                               showSuccessOverlay(screen, c.restaurant.billNumber(42), message, printed, paper);
                               settle();
                           }));
    }

    // Kept in a variable, unlike the other entries, so that its regions can be narrowed before it
    // is added. The bill carries just an id, a number and a total, and no lines.
    screens::Entry upiEntry = entry(QStringLiteral("upiDialog"), {}, blankPage, [](screens::Context &c, QWidget *screen) {
        Bill bill;
        bill.id = QStringLiteral("bill-42");
        bill.billNumber = c.restaurant.billNumber(42);
        bill.total = 1260;
        const auto settings = c.restaurant.container().read(settingsProvider);
        // Falls back to a sample id when the settings have none, so the QR code has a payee to
        // encode either way.
        const QString upi = settings->upiId.isEmpty() ? QStringLiteral("alnoor@upi") : settings->upiId;
        showUpiPaymentDialog(screen, c.restaurant.container(), bill.billNumber, upi, settings->restaurantName, bill,
                             bill.total, *settings);
        settle();
    });
    upiEntry.regions = {QStringLiteral("IN")};  // UPI is India's
    registry.add(upiEntry);

    registry.add(sheetEntry(
        QStringLiteral("discountSheet"),
        [](FixtureRestaurant &r) {
            // The cart already has a flat discount of 50 when the sheet opens, so this shows the
            // sheet with a discount in place; the next entry starts without one.
            fillCart(r);
            r.container()
                .notifier(currentOrderProvider)
                .setDiscount(QStringLiteral("Regular customer"), QStringLiteral("flat"), 50);
        },
        [](screens::Context &c, QWidget *screen) {
            // As a tap on the discount row does.
            openDiscountSheet(screen, c.restaurant.container(),
                              c.restaurant.container().read(currentOrderProvider).subtotal());
            settle();
        }));

    registry.add(sheetEntry(
        QStringLiteral("discountSheetError"), [](FixtureRestaurant &r) { fillCart(r); },
        [](screens::Context &, QWidget *screen) {
            click(screen, names::kAddDiscount);
            // The kind is switched before the value is typed, so 99999 is taken as an amount of
            // money and not as a percentage.
            click(screen, names::kDiscountKindFlat);
            type(screen, names::kDiscountValue, QStringLiteral("99999"));
            click(screen, names::kDiscountApply);
        }));

    registry.add(sheetEntry(
        QStringLiteral("voidPinPrompt"),
        [](FixtureRestaurant &r) {
            changeSettings(r, [](RestaurantSettings &s) { s.voidPinHash = std::nullopt; });
            fillCart(r);
        },
        [](screens::Context &, QWidget *screen) {
            // Goes the way a cashier would: open the sheet, pick 20 percent and apply. The PIN
            // field typed into below appears only as a result of that.
            click(screen, names::kAddDiscount);
            click(screen, names::discountPercent(20));
            click(screen, names::kDiscountApply);
            type(screen, names::kVoidPinField, QStringLiteral("1234"));
            click(screen, names::kVoidPinConfirm);  // no local hash and no cloud: it cannot check
        }));

    registry.add(sheetEntry(
        QStringLiteral("loyaltyDialog"),
        [](FixtureRestaurant &r) {
            // The earlier bills are stored during setup, so the regular customers exist by the
            // time the state step opens the dialog.
            addRegulars(r);
            changeSettings(r, enableLoyalty);
            fillCart(r);
            r.container().notifier(currentOrderProvider).setPaymentMethod(QStringLiteral("Cash"));
        },
        [](screens::Context &, QWidget *screen) { click(screen, names::kLoyaltyAttach); }));
}
