// The item form without widgets: its start values, options and save rules.
#include "features/menu/item_form_save.h"
#include "features/menu/item_options.h"
#include "models/restaurant_settings.h"

#include "core/utils/clock.h"
#include "core/utils/result.h"
#include "support/test_support.h"

#include "menu_records.h"

#include <gtest/gtest.h>

namespace {

using namespace features::menu;
using menu_testing::category;
using menu_testing::menuItem;
using testing_support::runTask;

// Commission entries are texts that join channel and percentage with a colon, such as
// "talabat:15".
RestaurantSettings settingsWith(QStringList channels, QStringList commission = {}) {
    RestaurantSettings s;
    s.enabledChannels = std::move(channels);
    s.channelCommission = std::move(commission);
    return s;
}

TEST(ItemFormOpen, StartValuesOfAnEditedItem) {
    MenuItem m = menuItem("m1", "Biryani", QString("BR"));
    m.price = 199.5;
    m.parcelPrice = 0;
    m.stock = 7;
    m.suggestedItemIds = {"m2"};
    m.upsellEnabled = false;
    m.channelPrice = {{"talabat", 200}, {"noon", 210}};
    m.variations = {MenuVariation{"v1", "Half", 150, 160, {{"talabat", 175.5}}}};
    // The settings decide which channel fields exist. "dineIn" is enabled but is no partner
    // channel, "careem" gets a blank field as the item has no price for it, and "noon" gets none
    // although the item has a stored price.
    const ItemFormState f = openItemForm(m, {category("c1", "Rice")}, {m},
                                         settingsWith({"dineIn", "talabat", "careem"}, {"talabat:15"}));
    EXPECT_EQ(f.priceCtrl, "199.50");
    // A stored parcel price of 0 opens as a blank field, not as "0".
    EXPECT_EQ(f.parcelCtrl, "");
    EXPECT_TRUE(f.trackStock);
    EXPECT_EQ(f.stockCtrl, "7");
    EXPECT_TRUE(f.upsellOn) << "suggestions switch the boost on";
    EXPECT_EQ(f.partnerChannels, (QStringList{"talabat", "careem"}));
    EXPECT_EQ(f.commissionFor("talabat"), 15);
    EXPECT_EQ(f.channelCtrls.value("talabat"), "200");
    EXPECT_EQ(f.channelCtrls.value("careem"), "");
    EXPECT_FALSE(f.channelCtrls.contains("noon"));
    EXPECT_EQ(f.varChannelCtrls.value(chKey("v1", "talabat")), "175.50");
    EXPECT_EQ(f.varParcelCtrls.value("v1"), "160");

    // A new item starts in the first category as given, not the lowest id: "c2" stands before
    // "c1".
    const ItemFormState added = openItemForm(std::nullopt, {category("c2", "Drinks"), category("c1", "Rice")}, {},
                                             settingsWith({}));
    EXPECT_EQ(added.selectedCategoryId, "c2");
    EXPECT_TRUE(added.isVeg);
    EXPECT_EQ(added.mealTimes, MenuItem::defaultMealTimes());
}

TEST(ItemOptions, RowsKeepTheirTextsByIdWhenAMiddleRowGoes) {
    // Row texts live in maps keyed by the row's id, not by its position. After the middle row
    // goes, Large moves from index 2 to 1 and must still find its own name.
    ItemFormState f = openItemForm(std::nullopt, {category("c1", "Rice")}, {}, settingsWith({"talabat"}));
    for (const char *name : {"Small", "Medium", "Large"}) {
        addVariation(f);
        f.varNameCtrls[f.variations.back().id] = name;
        f.varChannelCtrls[chKey(f.variations.back().id, "talabat")] = "99";
    }
    // A copy, since removeVariation takes the row out of the list and the checks below still need
    // its id.
    const QString middle = f.variations[1].id;
    removeVariation(f, middle);
    ASSERT_EQ(f.variations.size(), 2u);
    EXPECT_EQ(f.varNameCtrls.value(f.variations[0].id), "Small");
    EXPECT_EQ(f.varNameCtrls.value(f.variations[1].id), "Large");
    EXPECT_FALSE(f.varNameCtrls.contains(middle));
    // Channel texts have keys made of row id and channel, so removing a row has to clear these
    // entries as well as the ones keyed by the id alone.
    EXPECT_FALSE(f.varChannelCtrls.contains(chKey(middle, "talabat")));
}

TEST(ItemOptions, MealTimesStationsAndChoices) {
    ItemFormState f;
    // The default list holds Lunch, so the first call takes it out and the second appends it. That
    // is why it ends up last instead of returning to its old place.
    toggleMealTime(f, "Lunch");
    toggleMealTime(f, "Lunch");
    EXPECT_EQ(f.mealTimes, (QStringList{"Tiffin", "Dinner", "Lunch"}));
    f.mealTimes = {"Dinner"};
    toggleMealTime(f, "Dinner");
    EXPECT_EQ(f.mealTimes, QStringList{"Dinner"}) << "the last meal time stays";

    const std::vector<Category> cats{category("c1", "Rice", QString(" tea ")), category("c2", "Tea", QString("TEA")),
                                     category("c3", "Grill", QString("  "))};
    MenuItem juice = menuItem("m1", "Juice");
    juice.counter = "Juice";
    // Stations are trimmed and put in capitals here, so " tea " and "TEA" become one chip, unlike
    // knownStationsOf, which keeps both spellings. The item's own counter joins the list and the
    // blank station drops out.
    EXPECT_EQ(stationChips(cats, {juice}), (QStringList{"JUICE", "TEA"}));
    // The hint shows the category's station trimmed but in its own letter case. A blank station
    // and an unknown category both lead to the general wording.
    EXPECT_EQ(stationHint(cats, "c1"), "Leave blank to follow Rice → tea");
    EXPECT_EQ(stationHint(cats, "c3"), "Leave blank to follow the category");
    EXPECT_EQ(stationHint(cats, "gone"), "Leave blank to follow the category");

    MenuItem combo = menuItem("m2", "Meal");
    combo.isCombo = true;
    const MenuItem self = menuItem("m3", "Self");
    // A combo may hold neither itself nor another combo, which leaves only the juice. Suggestions
    // leave out just the item itself, so the combo stays and the count is 2.
    EXPECT_EQ(comboChoices({juice, combo, self}, self).size(), 1u);
    EXPECT_EQ(suggestionChoices({juice, combo, self}, self).size(), 2u);
}

// A form that passes every check of beginSave as it stands, so a test changes only what it is
// about. The other items are an active one with code "CB" and an inactive one with code "OLD", for
// the clash cases. The name carries spaces to show the trimming.
ItemFormState readyForm() {
    ItemFormState f = openItemForm(std::nullopt, {category("c1", "Rice")},
                                   {menuItem("x", "Chicken Biryani", QString("CB")),
                                    menuItem("y", "Old", QString("OLD"), false)},
                                   settingsWith({"talabat"}));
    f.nameCtrl = "  Veg Biryani ";
    f.priceCtrl = "180";
    return f;
}

TEST(ItemFormSave, CasesOfTheChecksBeforeTheUpload) {
    // Ignored comes with an empty message. Only a clash has a text, which names the code in
    // capitals and the item that holds it. The code is trimmed and compared without regard to
    // case, so " cb " meets "CB".
    struct Case {
        const char *label;
        std::function<void(ItemFormState &)> change;
        SaveStart::Kind kind;
        QString message;
    } cases[] = {
        {"ready", [](ItemFormState &) {}, SaveStart::Kind::Ready, {}},
        {"blank name", [](ItemFormState &f) { f.nameCtrl = "   "; }, SaveStart::Kind::Ignored, {}},
        {"empty price", [](ItemFormState &f) { f.priceCtrl = ""; }, SaveStart::Kind::Ignored, {}},
        {"zero price with decimals", [](ItemFormState &f) { f.priceCtrl = "0.00"; }, SaveStart::Kind::Ignored, {}},
        {"unreadable price", [](ItemFormState &f) { f.priceCtrl = "1.2.3"; }, SaveStart::Kind::Ignored, {}},
        {"clash in any case", [](ItemFormState &f) { f.shortCodeCtrl = " cb "; }, SaveStart::Kind::Clash,
         "Short code \"CB\" is already used by \"Chicken Biryani\""},
        {"code of an inactive item", [](ItemFormState &f) { f.shortCodeCtrl = "old"; }, SaveStart::Kind::Ready, {}},
        {"own code while editing",
         [](ItemFormState &f) {
             // The form now edits the very item that owns "CB", so the code found in the list is
             // its own and no clash.
             f.editing = menuItem("x", "Chicken Biryani", QString("CB"));
             f.shortCodeCtrl = "CB";
         },
         SaveStart::Kind::Ready, {}},
    };
    for (const Case &c : cases) {
        // Each case gets a fresh form, so one case's change cannot reach the next.
        ItemFormState f = readyForm();
        c.change(f);
        const SaveStart start = beginSave(f);
        EXPECT_EQ(start.kind, c.kind) << c.label;
        EXPECT_EQ(start.message, c.message) << c.label;
    }
}

TEST(ItemFormSave, RowsComboStockAndChannelRulesOfTheSavedValues) {
    // Of the three sizes added below only "Half" has both a name and a price, and only it is
    // saved. Extras are treated more loosely: a name is enough, and a missing price becomes 0.
    ItemFormState f = readyForm();
    addVariation(f);
    const QString half = f.variations.back().id;
    f.varNameCtrls[half] = " Half ";
    f.varPriceCtrls[half] = "100";
    // A parcel price of 0 is saved as no parcel price, the same reading as when a form is opened.
    f.varParcelCtrls[half] = "0";
    f.varChannelCtrls[chKey(half, "talabat")] = "120";
    addVariation(f);
    f.varNameCtrls[f.variations.back().id] = "No price";
    addVariation(f);
    f.varPriceCtrls[f.variations.back().id] = "50";  // no name
    addAddOn(f);
    f.addOnNameCtrls[f.addOns.back().id] = "Raita";  // no price: kept at 0
    // The combo switch goes on, an item is picked, and the switch goes off again. The picked id
    // stays in the form, so the save itself has to leave it out.
    f.isCombo = true;
    f.comboIds = {"x"};
    f.isCombo = false;
    f.upsellOn = false;
    // Unlike the combo items, suggestions are saved even with the boost switched off, so both the
    // ids and the false flag are checked below.
    f.suggestedIds = {"x"};
    // Stock tracking is on but no count was typed, which saves 0 rather than no stock.
    f.trackStock = true;
    f.counterCtrl = " tandoori ";
    f.channelCtrls["talabat"] = "210";

    const SaveStart start = beginSave(f);
    ASSERT_EQ(start.kind, SaveStart::Kind::Ready);
    const auto values = finishSave(f, start.draft, QString("https://files/m.jpg"));
    // finishSave answers with one of two types: NewMenuItem for a new item and MenuItem for an
    // edited one. std::get throws on the wrong one, so this line also checks the kind.
    const NewMenuItem &n = std::get<NewMenuItem>(values);
    EXPECT_EQ(n.name, "Veg Biryani");
    ASSERT_EQ(n.variations.size(), 1u);
    EXPECT_EQ(n.variations[0].id, half);
    EXPECT_EQ(n.variations[0].name, "Half");
    EXPECT_FALSE(n.variations[0].parcelPrice);
    EXPECT_EQ(n.variations[0].channelPrice, (ChannelPrices{{"talabat", 120}}));
    ASSERT_EQ(n.addOns.size(), 1u);
    EXPECT_EQ(n.addOns[0].price, 0);
    EXPECT_TRUE(n.comboItemIds.isEmpty());
    EXPECT_EQ(n.suggestedItemIds, QStringList{"x"});
    EXPECT_FALSE(n.upsellEnabled);
    EXPECT_EQ(n.stockCount, 0);
    EXPECT_EQ(n.counter, "TANDOORI");
    EXPECT_EQ(n.channelPrice, (ChannelPrices{{"talabat", 210}}));
    // The id is already set in the draft that beginSave returns, before any upload, so a photo can
    // be stored under the id that the item will have.
    EXPECT_EQ(n.id, start.draft.id);
    EXPECT_EQ(n.imagePath, "https://files/m.jpg");
}

TEST(ItemFormSave, ClearingOptionalValuesOfAnEditedItemClearsThem) {
    MenuItem m = menuItem("m1", "Tea", QString("T"));
    m.nameAr = "شاي";
    m.counter = "BAR";
    m.parcelPrice = 25;
    m.stock = 4;
    m.imagePath = "https://files/tea.jpg";
    m.channelPrice = {{"talabat", 30}, {"deliveroo", 28}};
    // Opening the form fills its fields from the item, so each field cleared below is an intended
    // removal. The saved item must then hold no value rather than keep the old one.
    ItemFormState f = openItemForm(m, {category("c1", "Drinks")}, {m}, settingsWith({"talabat"}));
    f.nameArCtrl.clear();
    f.shortCodeCtrl.clear();
    f.counterCtrl.clear();
    f.parcelCtrl = "0";
    f.trackStock = false;
    f.imagePath.reset();
    // A blank text in an enabled channel's field removes that price. Deliveroo is not enabled and
    // has no field, so the merge does not touch it.
    f.channelCtrls["talabat"].clear();
    const SaveStart start = beginSave(f);
    ASSERT_EQ(start.kind, SaveStart::Kind::Ready);
    const MenuItem saved = std::get<MenuItem>(finishSave(f, start.draft, f.imagePath));
    EXPECT_EQ(saved.id, "m1");
    EXPECT_FALSE(saved.nameAr);
    EXPECT_FALSE(saved.shortCode);
    EXPECT_FALSE(saved.counter);
    EXPECT_FALSE(saved.parcelPrice);
    EXPECT_FALSE(saved.stock);
    EXPECT_FALSE(saved.imagePath);
    EXPECT_EQ(saved.channelPrice, (ChannelPrices{{"deliveroo", 28}})) << "a channel no longer enabled keeps its price";
}

// ---- the save as a whole: upload cap, the one save, errors -------------------------------

struct Recorded {
    std::vector<std::pair<QString, QString>> uploads;
    std::vector<NewMenuItem> added;
    std::vector<MenuItem> updated;
    int timeOuts = 0;
    // Holds an upload open for as long as a test wants while uploadWaits is set. The test ends the
    // wait with release().
    testing_support::Gate uploadGate;
    bool uploadWaits = false;
    // Without a value the upload answers with a failure instead of an address.
    std::optional<QString> uploadAnswer = QString("https://cloud/menu_images/x.jpg");
    bool storeFails = false;

    // The services are, in order, upload, add, update and the notice of a timed-out upload. Their
    // lambdas hold a pointer to this object, so it must outlive every task that was started with
    // them.
    ItemSaveServices services() {
        return ItemSaveServices{
            [this](QString id, QString path) -> QCoro::Task<utils::Result<QString>> {
                // Recorded before the wait, so an upload that never gets its answer in time is
                // still counted.
                uploads.emplace_back(id, path);
                if (uploadWaits) co_await uploadGate.wait();
                if (uploadAnswer) co_return *uploadAnswer;
                co_return utils::Failure{QStringLiteral("Could not upload the photo"), QStringLiteral("offline")};
            },
            [this](NewMenuItem n) -> QCoro::Task<> {
                // Thrown inside the coroutine, so the error reaches saveItem when it awaits the
                // task, as a failing store would.
                if (storeFails) throw std::runtime_error("box closed");
                added.push_back(std::move(n));
                co_return;
            },
            [this](MenuItem m) -> QCoro::Task<> {
                updated.push_back(std::move(m));
                co_return;
            },
            [this] { ++timeOuts; }};
    }
};

TEST(ItemSave, ANewPhotoIsUploadedUnderTheItemsFinalId) {
    auto form = std::make_shared<ItemFormState>(readyForm());
    form->imagePath = "/photos/menu_1.jpg";
    Recorded r;
    const ItemSaveOutcome out = runTask(saveItem(form, r.services()));
    EXPECT_EQ(out.kind, ItemSaveOutcome::Kind::Saved);
    ASSERT_EQ(r.uploads.size(), 1u);
    ASSERT_EQ(r.added.size(), 1u);
    EXPECT_EQ(r.uploads[0].first, *r.added[0].id);
    EXPECT_EQ(r.added[0].imagePath, "https://cloud/menu_images/x.jpg");
    // A successful save leaves the flag set. The second save of the same form is therefore
    // ignored, and the item cannot be added twice.
    EXPECT_TRUE(form->saving);

    Recorded again;
    const ItemSaveOutcome second = runTask(saveItem(form, again.services()));
    EXPECT_EQ(second.kind, ItemSaveOutcome::Kind::Ignored) << "saving blocks a second save";
    EXPECT_TRUE(again.added.empty());
}

TEST(ItemSave, AStoredAddressIsNotUploadedAgainAndNoAnswerKeepsTheLocalPath) {
    auto form = std::make_shared<ItemFormState>(readyForm());
    form->imagePath = "http://127.0.0.1:9/m.jpg";
    Recorded r;
    runTask(saveItem(form, r.services()));
    EXPECT_TRUE(r.uploads.empty());
    EXPECT_EQ(r.added.at(0).imagePath, "http://127.0.0.1:9/m.jpg");

    auto local = std::make_shared<ItemFormState>(readyForm());
    local->imagePath = "/photos/menu_2.png";
    Recorded none;
    // A failed upload does not stop the save: the item keeps its local path. No time-out is
    // reported either, as the answer came at once.
    none.uploadAnswer.reset();
    runTask(saveItem(local, none.services()));
    EXPECT_EQ(none.added.at(0).imagePath, "/photos/menu_2.png");
    EXPECT_EQ(none.timeOuts, 0);
}

TEST(ItemSave, AnUploadPastTwentySecondsSavesTheLocalPathAndTells) {
    // Time moves only through advance, so the 20 second limit is tested without waiting. It is put
    // in place before the save starts, so the save's timer runs on it.
    ScopedManualClock clock(0);
    auto form = std::make_shared<ItemFormState>(readyForm());
    form->imagePath = "/photos/menu_3.jpg";
    Recorded r;
    r.uploadWaits = true;
    std::optional<ItemSaveOutcome> out;
    // The form, the services and the result pointer come in as parameters, which the coroutine
    // keeps in its own frame. Captures would live in the lambda object instead.
    auto run = [](std::shared_ptr<ItemFormState> f, ItemSaveServices s,
                  std::optional<ItemSaveOutcome> *into) -> QCoro::Task<> { *into = co_await saveItem(f, s); };
    auto task = run(form, r.services(), &out);
    // 19,999 ms is one short of the limit, so nothing may have finished yet. The next millisecond
    // makes 20,000.
    clock->advance(19'999);
    EXPECT_FALSE(out);
    clock->advance(1);
    // The time-out has fired, but the rest of the save may still sit in the event queue, so it is
    // run before the result is read.
    testing_support::drainEvents();
    ASSERT_TRUE(out);
    EXPECT_EQ(out->kind, ItemSaveOutcome::Kind::Saved);
    EXPECT_EQ(r.timeOuts, 1);
    EXPECT_EQ(r.added.at(0).imagePath, "/photos/menu_3.jpg");
    // The upload still waits on a gate inside r, so it is let go while r exists.
    r.uploadGate.release();  // the upload goes on and ends by itself
}

TEST(ItemSave, AStoreErrorGivesItsMessageAndLeavesTheFormEditable) {
    auto form = std::make_shared<ItemFormState>(readyForm());
    Recorded r;
    r.storeFails = true;
    const ItemSaveOutcome out = runTask(saveItem(form, r.services()));
    EXPECT_EQ(out.kind, ItemSaveOutcome::Kind::Failed);
    EXPECT_EQ(out.message, "Could not save the item") << "the cause is logged, not shown";
    // Unlike after a successful save, the flag goes back to false, so the user can try again with
    // the same form.
    EXPECT_FALSE(form->saving);
}

}  // namespace
