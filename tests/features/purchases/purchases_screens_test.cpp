// The purchases screen and the entry screen as a person drives them, headless.
#include "core/region/region_config.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/chips.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/price_text.h"
#include "features/purchases/object_names.h"
#include "features/purchases/picker_sheet.h"
#include "features/purchases/purchase_entry_screen.h"
#include "features/purchases/purchase_pickers.h"
#include "features/purchases/purchases_providers.h"
#include "features/purchases/purchases_screen.h"
#include "tests/features/settings/page_fixture.h"

#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

using namespace features::purchases;

namespace {

// Drives the purchases screen, the entry screen and the pickers headless. Each test starts a
// container, feeding bills through an override of purchaseBillsProvider where a page watches them,
// shows a page, and then types, clicks or swipes on widgets found by object name. Input is
// followed by a settle so the page can react before the expectations read it. The builder here
// makes a bill with one line of quantity 1 and total 100, using a single string as both id and
// number, so a test can refer to a bill by that string alone.
PurchaseBill bill(const char *number, const char *supplier, const char *item, const char *category) {
    PurchaseBill b;
    b.id = QString::fromUtf8(number);
    b.number = QString::fromUtf8(number);
    b.supplierName = QString::fromUtf8(supplier);
    b.date = DateTime::local(2026, 3, 10);
    PurchaseItem line;
    line.name = QString::fromUtf8(item);
    line.category = QString::fromUtf8(category);
    line.qty = 1;
    line.total = 100;
    b.items = {line};
    b.grandTotal = 100;
    return b;
}

// Starts a task without waiting; its value is there once it ended.
template <typename T>
std::shared_ptr<std::optional<T>> begin(QCoro::Task<T> task) {
    // The slot is shared between the caller and the running coroutine, so it outlives whichever
    // lets go first. It stays empty until the task ends, which is how a test tells "still open"
    // from "answered".
    auto result = std::make_shared<std::optional<T>>();
    // Task and slot go in as parameters, not captures: parameters are kept in the coroutine's own
    // frame, while captures would die with this temporary lambda at the end of the statement.
    // Dropping the returned task does not stop a QCoro coroutine that is still waiting.
    [](QCoro::Task<T> t, std::shared_ptr<std::optional<T>> out) -> QCoro::Task<> { *out = co_await std::move(t); }(
                                                                    std::move(task), result);
    return result;
}

// Adds purchase helpers to the settings page fixture. The usual order is open, then show a page,
// then type or click; a test that needs a live stream or another country calls start itself
// instead of open.
class PurchasesScreens : public settings_test::PageFixture {
protected:
    // The bills are copied into the override, so the stream can be built after this call has
    // returned. The 5 percent GST set here is what the entry screen's expected totals rest on.
    void open(std::vector<PurchaseBill> bills) {
        start(RestaurantSettings{.restaurantName = "Spice", .gstPercentage = 5},
              {purchaseBillsProvider.overrideWith(
                  [bills](state::Ref &) { return state::Stream<std::vector<PurchaseBill>>::value(bills); })});
    }
    // A missing widget and a hidden one both give false, so a negative check does not tell them
    // apart. Visibility is asked relative to the window, and a card merely scrolled out of view
    // still counts as shown.
    bool shown(const QString &name) {
        auto *w = find<QWidget>(name);
        return w && w->isVisibleTo(&window());
    }
    // Whether a label reading `text` is shown on the page.
    bool shownText(const QString &text) {
        // The match is on the whole text. A hidden label with the same text does not end the
        // search, as another one may be visible.
        for (QLabel *label : window().findChildren<QLabel *>())
            if (label->text() == text && label->isVisibleTo(&window())) return true;
        return false;
    }
    void type(const QString &fieldName, const QString &text) {
        auto *field = find<AppTextField>(fieldName);
        // A failed assert leaves only this helper, and the calling test goes on with its next
        // line.
        ASSERT_NE(field, nullptr) << fieldName.toStdString();
        field->field()->setFocus();
        // Selecting everything makes the first key replace the old text. With an empty text no key
        // is sent, so the old content stays; a test that wants an empty field must clear it
        // another way.
        field->field()->selectAll();
        // Keys go in one by one, so the field can refuse single characters as it would for a
        // person.
        QTest::keyClicks(field->field(), text);
        settle();
    }
};

TEST_F(PurchasesScreens, BillsFilterBySearchAndChipAndSurviveTabSwitches) {
    open({bill("PI-0002", "Fresh Farms", "Onion", "Vegetables"), bill("PI-0001", "Metro", "Milk", "Dairy")});
    auto *screen = show(new PurchasesScreen(*container_));
    EXPECT_TRUE(shown(names::bill("PI-0002")));
    EXPECT_TRUE(shown(names::bill("PI-0001")));
    EXPECT_TRUE(shown(names::categories));
    // Lower case on purpose: the number is stored as PI-0001, so this also shows that the search
    // ignores case.
    type(names::search, QStringLiteral("pi-0001"));
    EXPECT_FALSE(shown(names::bill("PI-0002")));
    EXPECT_TRUE(shown(names::bill("PI-0001")));
    EXPECT_TRUE(shown(names::clearSearch));

    screen->tabs()->setCurrentIndex(3);
    settle();
    screen->tabs()->setCurrentIndex(0);
    settle();
    EXPECT_EQ(find<AppTextField>(names::search)->text(), QStringLiteral("pi-0001")) << "the tab kept its search";

    // Replaces "pi-0001" and matches neither bill. The message must quote the text as typed, with
    // its capital.
    type(names::search, QStringLiteral("Zz"));
    auto *message = find<QLabel>(names::message);
    EXPECT_FALSE(shown(names::bill("PI-0001")));
    bool found = false;
    // More than one label can carry this object name, so all of them are searched for a visible
    // one with the right text. The single label found above only serves the failure output.
    for (QLabel *label : window().findChildren<QLabel *>(names::message))
        found = found ||
                (label->isVisibleTo(&window()) && label->text() == QStringLiteral("No purchases match \"Zz\""));
    EXPECT_TRUE(found) << (message ? message->text().toStdString() : "");
    click(names::clearSearch);
    EXPECT_TRUE(shown(names::bill("PI-0002")));
    EXPECT_TRUE(shown(names::newPurchase));
}

// Many cards changing at once change while their column is hidden: the column comes back, every
// match with it, in list order, and typing goes on in the field.
TEST_F(PurchasesScreens, ManyCardsComingBackShowTogetherAndTheFieldKeepsItsFocus) {
    std::vector<PurchaseBill> bills;
    std::vector<QByteArray> numbers;
    // Pads to four digits, giving PI-0030 down to PI-0001. The byte arrays are kept in a vector
    // because the bill builder takes a plain character pointer, which must stay valid during the
    // call.
    for (int i = 30; i >= 1; --i) numbers.push_back(QStringLiteral("PI-%1").arg(i, 4, 10, QLatin1Char('0')).toUtf8());
    for (const QByteArray &n : numbers) bills.push_back(bill(n.constData(), "Fresh Farms", "Onion", "Vegetables"));
    bills.push_back(bill("PI-0099", "Metro", "Milk", "Dairy"));
    open(bills);
    show(new PurchasesScreen(*container_));
    type(names::search, QStringLiteral("metro"));
    EXPECT_TRUE(shown(names::bill("PI-0099")));
    EXPECT_FALSE(shown(names::bill("PI-0030")));
    // Leaves "metr", which still matches only the Metro bill. The next call selects that and types
    // "f", found in "Fresh Farms" but nowhere in the Metro bill, so thirty cards return in one
    // change while one leaves.
    QTest::keyClick(find<AppTextField>(names::search)->field(), Qt::Key_Backspace);
    type(names::search, QStringLiteral("f"));
    for (const QByteArray &n : numbers) EXPECT_TRUE(shown(names::bill(QString::fromUtf8(n)))) << n.constData();
    EXPECT_FALSE(shown(names::bill("PI-0099")));
    const QWidget *first = find<QWidget>(names::bill("PI-0030"));
    const QWidget *last = find<QWidget>(names::bill("PI-0001"));
    EXPECT_LT(first->mapTo(&window(), QPoint()).y(), last->mapTo(&window(), QPoint()).y()) << "newest first";
    // Focus was set before the key was typed, so this fails if hiding or refilling the column
    // takes it away.
    EXPECT_TRUE(find<AppTextField>(names::search)->field()->hasFocus());
}

// A bill saved on another device: the cards of the bills that stayed as they were are the same
// widgets, scrolled where they were; a changed bill shows its new total, a removed one goes.
TEST_F(PurchasesScreens, CardsOfUnchangedBillsStayWhileOtherBillsComeAndGo) {
    // Stays open so the test can send a second list to a page that is already showing the first.
    state::StreamEmitter<std::vector<PurchaseBill>> live;
    start(RestaurantSettings{.restaurantName = "Spice", .gstPercentage = 5},
          {purchaseBillsProvider.overrideWith([&live](state::Ref &) { return live.stream(); })});
    std::vector<PurchaseBill> bills;
    for (int i = 60; i >= 1; --i) {
        const QByteArray n = QStringLiteral("PI-%1").arg(i, 4, 10, QLatin1Char('0')).toUtf8();
        bills.push_back(bill(n.constData(), "Fresh Farms", "Onion", "Vegetables"));
    }
    show(new PurchasesScreen(*container_));
    live.add(bills);
    for (int turn = 0; turn < 5; ++turn) settle();  // the cards below the first screenful come in batches
    // The last card of the list, so finding it also proves that the batches have all arrived. Its
    // address is compared after the update to show that the widget was kept.
    QWidget *kept = find<QWidget>(names::bill("PI-0001"));
    QWidget *edited = find<QWidget>(names::bill("PI-0030"));
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(edited, nullptr);
    QScrollArea *area = nullptr;  // the list's own scroll, around the cards
    // Climbs from the card through its parents and stops at the nearest scroll area, so an outer
    // one would not be taken by mistake.
    for (QWidget *w = kept->parentWidget(); w && !area; w = w->parentWidget()) area = qobject_cast<QScrollArea *>(w);
    ASSERT_NE(area, nullptr);
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum() / 2);
    const int scrolled = area->verticalScrollBar()->value();
    // Without something to scroll, the later check that the position was kept would hold
    // trivially.
    ASSERT_GT(scrolled, 0);

    bills.insert(bills.begin(), bill("PI-0061", "Metro", "Milk", "Dairy"));
    // After the insert, index k holds number 61 - k, so index 31 is PI-0030 and index 10 is
    // PI-0051. The edit comes before the erase because removing index 10 would move PI-0030 to
    // index 30.
    bills[31].grandTotal = 250;  // PI-0030
    bills.erase(bills.begin() + 10);  // PI-0051
    live.add(bills);
    for (int turn = 0; turn < 5; ++turn) settle();
    EXPECT_EQ(find<QWidget>(names::bill("PI-0001")), kept);
    EXPECT_EQ(area->verticalScrollBar()->value(), scrolled) << "the list kept its place";
    EXPECT_TRUE(shown(names::bill("PI-0061")));
    EXPECT_EQ(find<QWidget>(names::bill("PI-0051")), nullptr);
    auto *total = find<QWidget>(names::bill("PI-0030"));
    ASSERT_NE(total, nullptr);
    // A changed bill gets a new card instead of an updated one. The old pointer is only compared,
    // not followed, since its widget may be gone.
    EXPECT_NE(total, edited);
    EXPECT_DOUBLE_EQ(total->findChild<PriceText *>()->amount(), 250);
    // Finds the card afresh on each call and measures in window coordinates, so cards can be
    // compared whatever their parent. The checks below put the new bill on top and the rebuilt
    // card back between its old neighbours.
    const auto y = [this](const char *n) { return find<QWidget>(names::bill(n))->mapTo(&window(), QPoint()).y(); };
    EXPECT_LT(y("PI-0061"), y("PI-0060"));
    EXPECT_LT(y("PI-0031"), y("PI-0030"));
    EXPECT_LT(y("PI-0030"), y("PI-0029"));
}

TEST_F(PurchasesScreens, ASidewaysSwipeOverAnyPageChangesTheTab) {
    open({bill("PI-0002", "Fresh Farms", "Onion", "Vegetables"), bill("PI-0001", "Metro", "Milk", "Dairy")});
    auto *screen = show(new PurchasesScreen(*container_));
    // Sends only a press and a release, in the target's own coordinates, with no move between
    // them. The direction therefore has to come from the two end points.
    auto swipe = [&](const QString &over, QPoint from, QPoint to) {
        auto *target = find<QWidget>(over);
        ASSERT_NE(target, nullptr) << over.toStdString();
        QTest::mousePress(target, Qt::LeftButton, {}, from);
        QTest::mouseRelease(target, Qt::LeftButton, {}, to);
        settle();
    };
    // Moves 180 to the left and 10 down, so the sideways part clearly dominates.
    swipe(names::bill("PI-0002"), {220, 20}, {40, 30});
    EXPECT_EQ(screen->tabs()->currentIndex(), 1) << "leftwards over a bill card: the next tab";
    // The press lands on the tab that is already current. On another tab the press itself would
    // switch pages and hide what the drag does.
    const QPoint onTab = screen->tabs()->tabRect(1).center();
    swipe(names::tabs, onTab, onTab - QPoint(180, 0));
    EXPECT_EQ(screen->tabs()->currentIndex(), 1) << "not over the pages";
    screen->tabs()->setCurrentIndex(0);
    settle();
    // Moves 60 right but 190 down, so it counts as vertical. The next swipe goes 220 to the right,
    // which would mean the previous tab, but the first is already current.
    swipe(names::bill("PI-0001"), {40, 10}, {100, 200});
    EXPECT_EQ(screen->tabs()->currentIndex(), 0) << "a scroll is no swipe";
    swipe(names::bill("PI-0001"), {40, 10}, {260, 10});
    EXPECT_EQ(screen->tabs()->currentIndex(), 0) << "nothing before the first tab";
}

// On a phone the four tabs stand whole inside the bar: no label cut and no scroll arrows.
TEST_F(PurchasesScreens, TheFourTabsFitAPhonesWidth) {
    open({});
    auto *screen = show(new PurchasesScreen(*container_));
    for (const int width : {393, 360, 1000}) {
        window().resize(width, 760);
        // The screen is resized along with the window, so the tab bar is laid out for the width
        // under test.
        screen->resize(width, 760);
        settle();
        QTabBar *tabs = screen->tabs();
        for (int i = 0; i < tabs->count(); ++i) {
            const QRect tab = tabs->tabRect(i);
            EXPECT_GE(tab.left(), 0) << width << " " << tabs->tabText(i).toStdString();
            // QRect::right() is left + width - 1, so the last pixel inside a bar 360 wide is 359.
            EXPECT_LE(tab.right(), tabs->width() - 1) << width << " " << tabs->tabText(i).toStdString();
        }
        // QTabBar keeps its scroll arrows as child buttons, so they are looked for among its
        // children.
        for (QAbstractButton *arrow : tabs->findChildren<QAbstractButton *>())
            EXPECT_FALSE(arrow->isVisible()) << width << " " << arrow->objectName().toStdString();
    }
}

// With no bills there is nothing to filter, so the search field must be away as well as the
// invitation being there.
TEST_F(PurchasesScreens, NoBillsShowOnlyTheInvitation) {
    open({});
    show(new PurchasesScreen(*container_));
    EXPECT_FALSE(shown(names::search));
    bool found = false;
    for (QLabel *label : window().findChildren<QLabel *>(names::message))
        found = found || (label->isVisibleTo(&window()) &&
                          label->text() == QStringLiteral("No purchases yet — tap NEW PURCHASE"));
    EXPECT_TRUE(found);
}

TEST_F(PurchasesScreens, TheEntryScreenChecksRowsAndShowsItsTotals) {
    open({});
    auto *entry = show(new PurchaseEntryScreen(*container_));
    EXPECT_EQ(entry->form().rows.size(), 1u);
    EXPECT_EQ(entry->form().paymentType, QStringLiteral("Credit"));
    EXPECT_EQ(find<QComboBox>(names::creditDays)->currentText(), QStringLiteral("15 days"));
    // The only row cannot be deleted; the button appears once a second row exists and goes again
    // when one is left.
    EXPECT_FALSE(shown(names::row(0, "delete")));
    EXPECT_FALSE(shown(names::paidFromTill)) << "no open shift";
    click(names::save);
    EXPECT_EQ(snackText(), QStringLiteral("Add at least one item (name, qty, cost)"));

    type(names::row(0, "item"), QStringLiteral("Paneer"));
    type(names::row(0, "qty"), QStringLiteral("2"));
    type(names::row(0, "unitCost"), QStringLiteral("100.5"));
    EXPECT_DOUBLE_EQ(find<PriceText>(names::row(0, "total"))->amount(), 201);
    // 2 x 100.5 gives 201, and 5 percent GST on top makes 211.05.
    EXPECT_DOUBLE_EQ(find<PriceText>(names::grandTotal)->amount(), 201 * 1.05);
    EXPECT_EQ(find<QLabel>(names::taxLabel)->text(), QStringLiteral("GST (5%)"));
    type(names::row(0, "unitCost"), QStringLiteral("1.234"));
    EXPECT_EQ(find<AppTextField>(names::row(0, "unitCost"))->text(), QStringLiteral("1.23")) << "two decimals at most";
    EXPECT_TRUE(shownText(QStringLiteral("Up to 2 decimals"))) << "the refused key says why";
    // Takes "1.23" to "1.2" and back to "1.23". The figure ends as it was, but accepted keys have
    // cleared the message.
    QTest::keyClick(find<AppTextField>(names::row(0, "unitCost"))->field(), Qt::Key_Backspace);
    QTest::keyClicks(find<AppTextField>(names::row(0, "unitCost"))->field(), QStringLiteral("3"));
    EXPECT_FALSE(shownText(QStringLiteral("Up to 2 decimals"))) << "answered by taking the key out";

    click(names::addRow);
    EXPECT_TRUE(shown(names::row(0, "delete")));
    type(names::row(1, "item"), QStringLiteral("Bread"));
    type(names::row(1, "qty"), QStringLiteral("4"));
    type(names::row(1, "unitCost"), QStringLiteral("10"));
    // Turns row 1 into a zero-rated one. The rows no longer share one rate, so the label drops its
    // percentage and the split appears: 2 x 1.23 = 2.46 taxable and 4 x 10 = 40 zero-rated.
    click(names::row(1, "taxChip"));
    EXPECT_EQ(find<QAbstractButton>(names::row(1, "taxChip"))->text(), QStringLiteral("No VAT"));
    EXPECT_EQ(find<QLabel>(names::taxLabel)->text(), QStringLiteral("GST (input)"));
    EXPECT_TRUE(shown(names::taxSplit));
    EXPECT_EQ(find<QLabel>(names::taxSplit)->text(), QStringLiteral("Taxable ₹2.46  ·  Zero-rated ₹40"));

    clock_->advance(5'000);  // the first message has had its time
    settle();
    // Both rows are complete now, so the save gets past the item check and stops at the supplier,
    // which a credit purchase must have.
    click(names::save);
    EXPECT_EQ(snackText(), QStringLiteral("Credit purchase needs a supplier"));
    EXPECT_FALSE(entry->isSaving());

    click(names::row(1, "delete"));
    EXPECT_FALSE(shown(names::row(0, "delete")));
    EXPECT_EQ(entry->form().rows.size(), 1u);
}

// Typed key by key as a person does: a minus sign and a quantity past its bound are answered under
// the field at once, and the save stores nothing.
TEST_F(PurchasesScreens, AMistypedOrOutOfBoundsFigureIsAnsweredAndNothingIsSaved) {
    // Pairs the keys typed with the text the field keeps. A refused character is missing from the
    // kept text, as in "-5" to "5", while a number over the bound stays whole and is only marked.
    // The bound is the same in both countries, but its digits are grouped as 1,00,000 or 100,000.
    struct Case {
        const char *country;
        const char *qty;
        const char *shown;
        const char *message;
    } cases[] = {
        {"IN", "-5", "5", "No minus sign: enter a number of 0 or more"},
        {"IN", "99999999999999", "99999999999999", "Quantity can be at most 1,00,000"},
        {"AE", "100001", "100001", "Quantity can be at most 100,000"},
        {"AE", "5k", "5", "Numbers only: no letters, spaces or commas"},
    };
    for (const Case &c : cases) {
        closeWindow();  // the page before the container it watches
        container_.reset();
        start(RestaurantSettings{.restaurantName = "Spice", .gstPercentage = 5, .country = c.country},
              {purchaseBillsProvider.overrideWith(
                  [](state::Ref &) { return state::Stream<std::vector<PurchaseBill>>::value({}); })});
        auto *entry = show(new PurchaseEntryScreen(*container_));
        // Credit is the default and would ask for a supplier. Paying cash leaves the quantity as
        // the reason for the refusal.
        click(names::cash);
        type(names::row(0, "item"), QStringLiteral("Rice"));
        type(names::row(0, "qty"), QString::fromUtf8(c.qty));
        type(names::row(0, "unitCost"), QStringLiteral("80"));
        EXPECT_EQ(find<AppTextField>(names::row(0, "qty"))->text(), QString::fromUtf8(c.shown)) << c.qty;
        EXPECT_TRUE(shownText(QString::fromUtf8(c.message))) << c.qty;
        click(names::save);
        // Holds even for "-5" and "5k", where the field now reads a valid 5: a refused key keeps
        // blocking the save until the field is corrected.
        EXPECT_FALSE(entry->isSaving()) << c.qty << ": nothing goes to the store";
        EXPECT_EQ(snackText(), QStringLiteral("Check the figures marked in red")) << c.qty;
        clock_->advance(5'000);
        settle();
    }
}

TEST_F(PurchasesScreens, PickersFilterTheirSnapshotsAndAnswer) {
    open({});
    auto item = [](const char *id, const char *name, double qty) {
        auto i = std::make_shared<InventoryItem>();
        i->id = QString::fromUtf8(id);
        i->name = QString::fromUtf8(name);
        i->quantity = qty;
        i->unit = QStringLiteral("kg");
        return i;
    };
    PurchaseItemRates rates;
    // Only the onion has a known rate, so its detail line carries the last price while the rice
    // line ends after the stock.
    rates.insert("onion", PurchaseRate{DateTime::now(), 1200, QStringLiteral("kg")});
    const RegionConfig &india = RegionConfig::fromCountry(QStringLiteral("IN"));
    EXPECT_EQ(itemPickDetail(*item("onion", "Onion", 12), rates, india),
              QStringLiteral("Stock: 12.0 kg · last ₹1,200/kg"));
    EXPECT_EQ(itemPickDetail(*item("rice", "Rice", 2.5), rates, india), QStringLiteral("Stock: 2.5 kg"));

    PickerSheet *items = itemPickerSheet({item("onion", "Onion", 12), item("rice", "Basmati Rice", 3)}, rates, india);
    show(items);
    EXPECT_EQ(items->shownCount(), 2);
    // The blanks and capitals are deliberate: the search trims and ignores case, and finds the
    // word inside "Basmati Rice". The new-item tile offers the trimmed "RICE" in the case typed.
    type(names::itemSearch, QStringLiteral("  RICE "));
    EXPECT_EQ(items->shownCount(), 1);
    // Looks up the tile again on each call and joins its label texts with a bar, so title and
    // subtitle are checked in one comparison.
    auto firstTitle = [&] {
        QStringList texts;
        for (QLabel *l : find<QWidget>(names::newItem)->findChildren<QLabel *>()) texts << l->text();
        return texts.join('|');
    };
    EXPECT_EQ(firstTitle(), QStringLiteral("New item: \"RICE\"|Auto-added to Inventory on save"));
    // Set directly because the typing helper sends no keys for an empty text and would leave the
    // old search in place.
    find<AppTextField>(names::itemSearch)->setText(QString());
    EXPECT_TRUE(firstTitle().startsWith(QStringLiteral("New item (type name in the row)")));

    auto party = [](const char *id, const char *name, const char *phone, double got) {
        auto p = std::make_shared<Party>();
        p->id = QString::fromUtf8(id);
        p->name = QString::fromUtf8(name);
        p->phone = QString::fromUtf8(phone);
        // A party with a zero amount gets no entry at all. The 1200 given to the first one is the
        // balance its tile must show as due.
        if (got > 0)
            p->entries.push_back(PartyEntry{QStringLiteral("e"), got, QStringLiteral("got"), DateTime::now(), {}});
        return p;
    };
    PickerSheet *suppliers =
        supplierPickerSheet({party("a", "fresh farms", "98765 43210", 1200), party("b", "Metro", "", 0)}, india);
    show(suppliers);
    type(names::supplierSearch, QStringLiteral("FRESH"));
    EXPECT_EQ(suppliers->shownCount(), 1) << "capitals find small letters";
    type(names::supplierSearch, QStringLiteral("43210"));
    EXPECT_EQ(suppliers->shownCount(), 1) << "digits find the phone";
    QStringList trailing;
    for (QLabel *l : find<QWidget>(names::supplierPicker + QStringLiteral(".a"))->findChildren<QLabel *>())
        trailing << l->text();
    EXPECT_TRUE(trailing.contains(QStringLiteral("Due ₹1,200")));
    // The tile is looked up and then asked for its visibility, so the filter must hide a supplier
    // that does not match, not destroy its tile.
    EXPECT_FALSE(find<QWidget>(names::supplierPicker + QStringLiteral(".b"))->isVisibleTo(&window()));

    // A new supplier with a blank name adds nothing.
    auto blank = begin(askNewSupplier(&window()));
    settle();
    type(names::newSupplierName, QStringLiteral("   "));
    click(names::newSupplierAdd);
    // The outer optional says the dialog has ended, the inner one whether it gave a supplier. The
    // outer must be checked first, as reading an empty optional is undefined.
    ASSERT_TRUE(blank->has_value());
    EXPECT_FALSE(**blank);
    auto named = begin(askNewSupplier(&window()));
    settle();
    type(names::newSupplierName, QStringLiteral(" Gulf Seafoods "));
    type(names::newSupplierPhone, QStringLiteral("050 123"));
    click(names::newSupplierAdd);
    // Both levels must hold a value before the fields are read. The name comes back trimmed, and
    // the note "Supplier" is filled in without being typed.
    ASSERT_TRUE(named->has_value() && named->value());
    EXPECT_EQ((**named)->name, QStringLiteral("Gulf Seafoods"));
    EXPECT_EQ((**named)->phone, QStringLiteral("050 123"));
    EXPECT_EQ((**named)->note, QStringLiteral("Supplier"));

    // The done key adds a category like "Add".
    auto category = begin(askNewCategory(&window()));
    settle();
    type(names::newCategoryName, QStringLiteral(" seafood "));
    QTest::keyClick(find<AppTextField>(names::newCategoryName)->field(), Qt::Key_Return);
    settle();
    ASSERT_TRUE(category->has_value());
    EXPECT_EQ(**category, QStringLiteral("seafood"));
}

}  // namespace
