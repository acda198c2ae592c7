// The shared controls in their states, and the dialogs, sheets and snack bars, for
// zerbano-screens.
#include "core/router/navigator.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/chips.h"
#include "core/widgets/date_range_picker.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/menu_item_image.h"
#include "core/widgets/money_input_formatter.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/pin_boxes.h"
#include "core/widgets/price_text.h"
#include "core/widgets/segmented_switch.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/spinner.h"
#include "core/widgets/stepper.h"
#include "core/widgets/text_style.h"
#include "core/widgets/upi_qr_view.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/registry/screen_registry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Stands the widgets in a FlowLayout with gaps of 12, so a row too wide for the page wraps instead
// of being cut. The returned host becomes their parent but has none itself: the caller has to put
// it in a layout.
QWidget *row(std::initializer_list<QWidget *> widgets) {
    auto *host = new QWidget;
    auto *flow = new FlowLayout(host, 12, 12);
    for (QWidget *w : widgets) flow->addWidget(w);
    return host;
}

QWidget *buttons() {
    auto *loading = AppButton::primary(QStringLiteral("Saving"));
    loading->setObjectName(QStringLiteral("gallery.loadingButton"));
    loading->setButtonWidth(140);
    loading->setLoading(true);
    auto *danger = AppButton::primary(QStringLiteral("Void bill"));
    danger->setColor(AppColors::error());
    auto *wide = AppButton::primary(QStringLiteral("Settle & print"));
    wide->setObjectName(QStringLiteral("gallery.wideButton"));
    // A flow row sets each item to its size hint, so the full-width button goes straight into the
    // column below, which can stretch it.
    wide->setFillWidth();
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(row({AppButton::primary(QStringLiteral("Send KOT")), AppButton::outlined(QStringLiteral("Hold")),
                           loading, danger}));
    column->addWidget(wide);
    return box;
}

QWidget *cards(FixtureRestaurant &r) {
    auto *card = new AppCard;
    card->setOnTap([] {});
    card->layout()->addWidget(styledLabel(QStringLiteral("Table 4 · Main Hall"), AppTypography::headingSmall()));
    // back() needs at least one bill in the fixture; on an empty list it is undefined behaviour.
    card->layout()->addWidget(new PriceText(r.bills().back().total, AppTypography::priceMedium()));
    card->setMinimumWidth(220);
    auto *glow = new GlowCard;
    glow->layout()->addWidget(styledLabel(QStringLiteral("Today's sales"), AppTypography::label()));
    // The fixture's "now" is 13:05, so today's bills are those of the last 13 hours 5 minutes.
    const int64_t dayStart = FixtureRestaurant::now(r.country()).microsecondsSinceEpoch() - int64_t(785) * 60'000'000;
    // The 785 minutes taken off are 13 × 60 + 5, and 60'000'000 turns minutes into microseconds,
    // so `dayStart` is midnight only while the fixture's clock stands at 13:05. Move that clock
    // and the 785 has to follow, or the sum takes in bills of the wrong day. A bill dated exactly
    // at midnight counts as today's.
    double today = 0;
    for (const Bill &b : r.bills())
        if (b.dateTime.microsecondsSinceEpoch() >= dayStart) today += b.total;
    glow->layout()->addWidget(new PriceText(today, AppTypography::priceLarge()));
    glow->setMinimumWidth(260);
    return row({card, glow});
}

QWidget *fields() {
    auto *name = new AppTextField(QStringLiteral("Item name"), QStringLiteral("e.g. Paneer Tikka"));
    // An Arabic name under an English label puts right-to-left text in a left-to-right form.
    name->setText(QStringLiteral("دجاج بالزبدة"));
    auto *price = new AppTextField(QStringLiteral("Price"), QStringLiteral("0.00"));
    price->setInputFilter(new MoneyInputFormatter);
    // The validator returns the error to show, and an empty string when the text is good.
    price->setValidator([](const QString &t) { return t.isEmpty() ? QStringLiteral("Enter a price") : QString(); });
    // The price has been given no text, so validating now meets the empty case and yields "Enter a
    // price" without anyone typing.
    price->validate();
    name->setMinimumWidth(260);
    price->setMinimumWidth(200);
    return row({name, price});
}

// The chips carry live counts from the fixture's menu, first the whole menu and then one chip for
// each category in the fixture's order, so the numbers follow when the fixture changes.
QWidget *chipsAndPills(FixtureRestaurant &r) {
    auto *chips = new ChipRow;
    chips->addChip(QStringLiteral("All"), int(r.menuItems().size()));
    for (const Category &c : r.categories()) {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise: with three of the menu's items in
        // this category, `n` ends at 3. A category without items still gets its chip, with 0.
        for (const MenuItem &m : r.menuItems()) n += m.categoryId == c.id;
        chips->addChip(c.emoji + QLatin1Char(' ') + c.name, n);
    }
    // Counting from 0, where "All" stands, index 2 is the second category, so the fixture needs at
    // least two for the selection to land on a chip.
    chips->setSelectedIndex(2);
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(chips);
    column->addWidget(
        row({new Pill(QStringLiteral("Paid")), new Pill(QStringLiteral("Pending"), QStringLiteral("warning")),
             new Pill(QStringLiteral("Void"), QStringLiteral("error")), Pill::count(12, QStringLiteral("muted")),
             Pill::count(3)}));
    return box;
}

QWidget *inputs() {
    auto *segments =
        new SegmentedSwitch({QStringLiteral("Dine in"), QStringLiteral("Parcel"), QStringLiteral("Delivery")});
    segments->setCurrentIndex(1);
    auto *stepper = new Stepper(1, 10, 10);
    auto *pin = new PinBoxes(4);
    // Two digits for four boxes show the half-entered state, beside the complete code given to the
    // second set.
    pin->setCode(QStringLiteral("27"));
    auto *masked = new PinBoxes(4, true);
    masked->setCode(QStringLiteral("1234"));
    return row({segments, stepper, pin, masked});
}

QWidget *pictures(FixtureRestaurant &r) {
    auto *dark = new QFrame;
    dark->setObjectName(QStringLiteral("gallery.upiPanel"));
    // The object name has a dot, which would start a class selector in a style sheet, so it is
    // escaped there, with the backslash doubled for C++. Selecting by name also keeps the
    // background and radius off the frames inside the panel: a QLabel is a QFrame too and would
    // match a bare `QFrame` rule.
    dark->setStyleSheet(QStringLiteral("QFrame#gallery\\.upiPanel { background: %1; border-radius: 16px; }")
                            .arg(cssColor(AppColors::textPrimary())));
    auto *panel = new QVBoxLayout(dark);
    panel->setContentsMargins(20, 16, 20, 16);
    const Bill &bill = r.bills().back();
    // The sample UPI id stands in when the settings hold none, so the code is always made with a
    // payee. Amount and bill number come from the same last bill.
    panel->addWidget(new UpiQrView(r.settings().upiId.isEmpty() ? QStringLiteral("alnoor@upi") : r.settings().upiId,
                                   r.settings().restaurantName, bill.total, bill.billNumber, 160));
    // A picture that cannot be had shows the placeholder; one without a path takes no space.
    return row({new MenuItemImage(QStringLiteral("https://127.0.0.1:1/none.jpg"), 120, 90),
                new MenuItemImage(QString(), 120, 90), dark, new Spinner(28)});
}

// Builds one part of the gallery as a scrolling page: part 1 gives the first three sections, and
// any other number gives the second three.
QWidget *gallery(FixtureRestaurant &r, int part) {
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("gallery"));
    // The page follows the viewport's width, and with the horizontal bar off nothing can scroll
    // sideways. That is why the sections use rows that wrap.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *page = new QWidget;
    page->setProperty("page", true);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(10);
    column->addWidget(styledLabel(QStringLiteral("Controls"), AppTypography::headingLarge()));
    // Two parts, so each fits a desktop picture.
    std::vector<std::pair<QString, QWidget *>> sections;
    // The section widgets are made inside the branch taken. Making both sets first would leave the
    // unused one without a parent, and nothing would delete it.
    if (part == 1) {
        sections = {{QStringLiteral("BUTTONS"), buttons()},
                    {QStringLiteral("CARDS AND PRICES"), cards(r)},
                    {QStringLiteral("FIELDS"), fields()}};
    } else {
        sections = {{QStringLiteral("CHIPS AND PILLS"), chipsAndPills(r)},
                    {QStringLiteral("SWITCH, STEPPER, PIN"), inputs()},
                    {QStringLiteral("PICTURES, UPI, PROGRESS"), pictures(r)}};
    }
    for (const auto &[title, body] : sections) {
        column->addSpacing(6);
        column->addWidget(captionLabel(title));
        column->addWidget(body);
    }
    // The stretch takes up spare height, so on a tall window the sections stay together at the
    // top.
    column->addStretch(1);
    // The scroll area takes ownership of the page here. The page needs its layout before this
    // call, or it would not show.
    scroll->setWidget(page);
    return scroll;
}

// Content for the sheets: a dish heading, its add-ons with prices, and a button at the bottom.
QWidget *menuList(FixtureRestaurant &r) {
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(20, 4, 20, 20);
    column->addWidget(styledLabel(QStringLiteral("Butter Chicken"), AppTypography::headingMedium()));
    // The heading above is fixed text, while the add-ons come from the fourth menu item.
    // Reordering the fixture's menu would part the two, and a menu of fewer than four items would
    // be read out of range.
    for (const AddOn &a : r.menuItems()[3].addOns) {
        auto *line = new QHBoxLayout;
        // The name's stretch of 1 takes the spare width and pushes the price to the right edge.
        line->addWidget(styledLabel(a.name, AppTypography::bodyLarge()), 1);
        line->addWidget(new PriceText(a.price, AppTypography::priceSmall()));
        column->addLayout(line);
    }
    column->addStretch(1);
    column->addWidget(AppButton::primary(QStringLiteral("Add to bill")));
    return list;
}

// An entry that shows something opened over the first gallery part. `build` makes the page
// underneath, and `state` ignores the widget it is given and passes the context to `open`, which
// works on the window instead.
screens::Entry stateEntry(const QString &name, std::function<void(screens::Context &)> open) {
    screens::Entry e;
    e.name = name;
    e.build = [](screens::Context &c) { return gallery(c.restaurant, 1); };
    // `open` is moved into the closure because the entry is used long after this call has
    // returned.
    e.state = [open = std::move(open)](screens::Context &c, QWidget *) { open(c); };
    return e;
}

}  // namespace

void registerWidgetScreens(screens::Registry &registry) {
    for (int part : {1, 2}) {
        screens::Entry all;
        all.name = QStringLiteral("widgets.gallery%1").arg(part);
        // `part` is captured by value: the builder runs after the loop, when a reference to the
        // loop variable would dangle. The two names come out as widgets.gallery1 and
        // widgets.gallery2.
        all.build = [part](screens::Context &c) { return gallery(c.restaurant, part); };
        registry.add(all);
    }

    registry.add(stateEntry(QStringLiteral("widgets.sheet"), [](screens::Context &c) {
        // The list is built inside the callback, so each opening gets a new widget rather than
        // sharing one that an earlier sheet may have taken.
        openBottomSheet(&c.window, menuList(c.restaurant), {.heightShare = 0.5});
    }));
    registry.add(stateEntry(QStringLiteral("widgets.sheetOverSheet"), [](screens::Context &c) {
        openBottomSheet(&c.window, menuList(c.restaurant), {.heightShare = 0.7});
        auto *note = styledLabel(QStringLiteral("Cooking note"), AppTypography::headingSmall());
        note->setContentsMargins(20, 0, 20, 0);
        // At a share of 0.3 over 0.7, the upper sheet leaves the top of the lower one in view,
        // which shows how the two stack.
        openBottomSheet(&c.window, note, {.heightShare = 0.3, .dismissible = false});
    }));
    registry.add(stateEntry(QStringLiteral("widgets.confirmDialog"), [](screens::Context &c) {
        ConfirmText text;
        text.title = QStringLiteral("Void this bill?");
        text.message = QStringLiteral("The bill stays in the day's records, marked void.");
        text.confirmLabel = QStringLiteral("Void");
        text.destructive = true;
        openConfirmDialog(&c.window, text);
    }));
    registry.add(stateEntry(QStringLiteral("widgets.dateRangePicker"), [](screens::Context &c) {
        const DateTime now = FixtureRestaurant::now(c.restaurant.country());
        // The day comes from the fixture's clock, not the system's, so the picture does not change
        // from one day to the next. The range chosen below, nine to three days ago, covers seven
        // days with both ends counted and lies well inside the 183 days before today.
        const QDate today(now.year(), now.month(), now.day());
        auto *dialog =
            new DateRangePickerDialog({today.addDays(-183), today, 0}, DateRange{today.addDays(-9), today.addDays(-3)});
        OverlayHost::of(&c.window)->push(dialog);
    }));
    registry.add(stateEntry(QStringLiteral("widgets.progressDialog"), [](screens::Context &c) {
        ProgressDialog::open(&c.window, QStringLiteral("Restoring your bills from the cloud…"));
    }));
    registry.add(stateEntry(QStringLiteral("widgets.snackBar"), [](screens::Context &c) {
        auto *host = c.window.findChild<SnackBarHost *>();
        // A window without a snack bar host shows the plain gallery instead of crashing on null.
        if (!host) return;
        SnackBarMessage message;
        message.text = QStringLiteral("Printer offline. The KOT is kept and prints when it is back.");
        message.tone = SnackBarMessage::Tone::warning;
        message.actionLabel = QStringLiteral("RETRY");
        message.action = [] {};
        host->show(message);
    }));
}
