// One headless run through each menu screen, dialog and sheet.
#include "menu_fixture.h"

#include "core/region/region_config.h"
#include "core/widgets/app_button.h"
#include "core/widgets/chips.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/pull_to_refresh.h"
#include "core/widgets/snack_bar.h"
#include "features/menu/category_dialog.h"
#include "features/menu/item_form_sheet.h"
#include "features/menu/menu_grid_model.h"
#include "features/menu/menu_photos.h"
#include "features/menu/menu_screen.h"
#include "features/menu/object_names.h"
#include "features/menu/online_prices_sheet.h"
#include "support/screen_harness.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>

namespace {

using namespace features::menu;
using menu_testing::MenuTest;
using testing_support::drainEvents;
using testing_support::runTask;

// Hands out no photo.
class NoPhoto final : public PhotoPicker {
public:
    // Completes at once with nothing, so no file dialog can open and block a headless run.
    QCoro::Task<std::optional<QString>> pickImage() override { co_return std::nullopt; }
};

class MenuScreensTest : public MenuTest, public testing_support::ScreenHarness {
protected:
    MenuScreensTest() : ScreenHarness(QSize(1280, 800)) {}
    void SetUp() override {
        screen = new MenuScreen(*container, nullptr, std::make_shared<NoPhoto>());
        show(screen);
    }
    // Runs while the fixture's members still exist, so work queued by the closing window can
    // finish before the container goes away.
    void TearDown() override {
        closeWindow();
        drainEvents();
    }
    // A failed ASSERT leaves this helper and not the calling test, which carries on with its next
    // line. Draining afterwards lets queued redraws and saves finish before the test looks at the
    // result.
    void click(QWidget *w) {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton);
        drainEvents();
    }
    // The name may belong to the line edit itself or to a widget wrapped around one, so both are
    // tried. setText replaces the whole text at once and sends no key events; tests about typing
    // must send keys themselves.
    void type(const QString &name, const QString &text) {
        QWidget *w = find(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        auto *edit = qobject_cast<QLineEdit *>(w) ? qobject_cast<QLineEdit *>(w) : w->findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr) << name.toStdString();
        edit->setText(text);
        drainEvents();
    }
    // Looks the view up anew on each call, and needs it to be on screen, since the result of find
    // is dereferenced unchecked.
    MenuGridModel *grid() { return qobject_cast<MenuGridModel *>(find<QListView>(names::grid)->model()); }

    MenuScreen *screen = nullptr;
};

TEST_F(MenuScreensTest, MenuScreenWithoutCategoriesOnlyAsksForOne) {
    EXPECT_FALSE(find(names::categoryHint)->isVisible());
    EXPECT_TRUE(find(names::empty)->isVisible());
    QStringList texts;
    for (QLabel *label : find(names::empty)->findChildren<QLabel *>()) texts << label->text();
    EXPECT_TRUE(texts.contains("No categories yet"));
    EXPECT_TRUE(texts.contains("Tap + icon to add category"));
    // An item needs a category to belong to, so the tap is answered with a message and opens no
    // form.
    click(find(names::addItem));
    EXPECT_EQ(snackText(), "Add a category first");
    EXPECT_EQ(overlays(), 0);
}

TEST_F(MenuScreensTest, CategoryDialogAddsAndEditsACategory) {
    click(find(names::addCategory));
    ASSERT_NE(find<CategoryDialog>(names::categoryDialog), nullptr);
    click(find(names::categorySave));
    EXPECT_EQ(overlays(), 1) << "an empty name saves nothing";
    type(names::categoryName, "Biryani");
    // The station is stored trimmed and in capitals: " tandoor " becomes "TANDOOR".
    type(names::categoryStation, " tandoor ");
    // The comma is dropped on the way in, and the text stays a single instruction: "No onion less
    // oil".
    type(names::categoryInstruction, "No onion, less oil");
    click(find(names::categoryAddInstruction));
    // The pointer is kept for the comparison below; a rebuilt chip would answer to the same name,
    // so finding it by name alone would not show the rebuild.
    QWidget *chip = find("categoryDialog.instruction.0");
    ASSERT_NE(chip, nullptr);
    click(find("categoryDialog.icon.1"));
    EXPECT_EQ(find("categoryDialog.instruction.0"), chip) << "an icon tap keeps the instruction chips";
    EXPECT_EQ(find<QLabel>(names::categoryPreview)->text(), "🍛  Biryani");
    click(find(names::categorySave));
    ASSERT_EQ(container->read(categoriesProvider).size(), 1u);
    const Category saved = container->read(categoriesProvider).front();
    EXPECT_EQ(saved.counter, "TANDOOR");
    EXPECT_EQ(saved.instructions, QStringList{"No onion less oil"});
    EXPECT_EQ(saved.emoji, "🍛");
    EXPECT_TRUE(find(names::categoryHint)->isVisible());

    // Passing a saved category opens the dialog for editing, where a delete button is offered.
    // Deleting goes through a second, confirming dialog that names the category.
    screen->showCategoryDialog(saved);
    drainEvents();
    ASSERT_NE(find(names::categoryDelete), nullptr);
    click(find(names::categoryDelete));
    ASSERT_NE(find("confirmDialog"), nullptr);
    EXPECT_EQ(find<QLabel>("confirmDialog.message")->text(), "Delete \"Biryani\"?");
    click(find("confirmDialog.confirm"));
    EXPECT_TRUE(container->read(categoriesProvider).empty());
}

TEST_F(MenuScreensTest, AStoreErrorAfterTheDialogClosedShowsAsASnackBar) {
    click(find(names::addCategory));
    type(names::categoryName, "Soups");
    // Closing the box only now lets the dialog open normally and makes the write behind the save
    // the step that fails.
    DatabaseService::categoriesBox().close();
    click(find(names::categorySave));
    EXPECT_EQ(overlays(), 0) << "the dialog closes without waiting for the store";
    EXPECT_EQ(snackText(), "Could not save the category") << "the cause is logged, not shown";
    EXPECT_TRUE(container->read(categoriesProvider).empty());
}

TEST_F(MenuScreensTest, ItemFormAddsAnItemAndTheCardDeletesIt) {
    // Adds the category through the notifier, skipping the dialog, because the add button refuses
    // to open the form without one.
    runTask(categories().add("Rice", "🍚"));
    drainEvents();
    click(find(names::addItem));
    ASSERT_NE(find<ItemFormSheet>(names::itemForm), nullptr);
    type(names::itemName, "Veg Biryani");
    type(names::itemPrice, "180");
    // This variation row is left blank on purpose; it must not keep the item from being saved.
    click(find(names::itemAddVariation));
    click(find(names::itemSave));
    ASSERT_EQ(shownNames(), QStringList{"Veg Biryani"});
    EXPECT_EQ(overlays(), 0);
    ASSERT_EQ(grid()->rowCount(), 1);

    // A search without matches shows the same empty view as a menu without items, and clearing the
    // text brings the item back.
    type(names::search, "zzz");
    EXPECT_EQ(grid()->rowCount(), 0);
    EXPECT_TRUE(find(names::empty)->isVisible());
    type(names::search, "");
    EXPECT_EQ(grid()->rowCount(), 1);

    // Asks the screen directly for the confirmation instead of clicking through the card.
    screen->confirmDeleteItem(container->read(menuItemsProvider).front());
    drainEvents();
    EXPECT_EQ(find<QLabel>("confirmDialog.message")->text(), "Delete \"Veg Biryani\"? This cannot be undone.");
    click(find("confirmDialog.confirm"));
    EXPECT_TRUE(shownNames().isEmpty());
}

// The form redraws around a variation being typed (the combo switched on, another variation
// added): the field keeps its focus, every key and its place.
TEST_F(MenuScreensTest, AVariationBeingTypedSurvivesTheFormRedrawingAroundIt) {
    runTask(categories().add("Rice", "🍚"));
    drainEvents();
    click(find(names::addItem));
    ASSERT_NE(find<ItemFormSheet>(names::itemForm), nullptr);
    click(find(names::itemAddVariation));
    QLineEdit *name = nullptr;
    // The middle part of the object name differs from row to row, so the field is matched by its
    // start and end. Only one variation has been added, so the loop has one to find.
    for (QLineEdit *edit : window().findChildren<QLineEdit *>())
        if (edit->objectName().startsWith("itemForm.variation.") && edit->objectName().endsWith(".name")) name = edit;
    ASSERT_NE(name, nullptr);
    name->setFocus();
    drainEvents();
    const QString typed = QStringLiteral("Full");
    // Each redraw falls between two keys: the combo is switched on after "F" and a second
    // variation is added after "Fu". A field rebuilt at either point would lose its focus or its
    // text.
    for (int i = 0; i < typed.size(); ++i) {
        // click() sends no mouse press, so the checkbox does not take the focus by itself and a
        // loss would come from the redraw.
        if (i == 1) find<QCheckBox>(names::itemCombo)->click();
        if (i == 2) find<AppButton>(names::itemAddVariation)->click();
        drainEvents();
        // keyClick delivers to the widget it is given whether or not that has the focus, so a lost
        // focus would go unnoticed without this check.
        ASSERT_EQ(QApplication::focusWidget(), name) << "the field lost its focus before key " << i;
        QTest::keyClick(name, typed[i].toLatin1());
        drainEvents();
    }
    EXPECT_EQ(name->text(), "Full");
    // The text must have reached the form's state as well, since a correct field alone does not
    // show that.
    EXPECT_TRUE(find<ItemFormSheet>(names::itemForm)->form().varNameCtrls.values().contains("Full"));
    int rows = 0;
    for (QLineEdit *edit : window().findChildren<QLineEdit *>())
        if (edit->objectName().startsWith("itemForm.variation.") && edit->objectName().endsWith(".name")) ++rows;
    EXPECT_EQ(rows, 2);
}

TEST_F(MenuScreensTest, APullBringsTheCloudsMenu) {
    runTask(categories().add("Rice", "🍚"));
    MenuItem written;
    written.id = "behind";
    written.name = "Added on the owner's phone";
    written.categoryId = container->read(categoriesProvider).front().id;
    // Switches to the owner's side for one direct cloud write, then back to the till, whose open
    // screen has to pick the item up without being asked.
    use(owner);
    runTask(FirebaseService::syncMenuItem(written));
    use(till);
    drainEvents();
    EXPECT_EQ(grid()->rowCount(), 1) << "the open menu follows the owner's phone by itself";
    // Lost on this device (a cut box file, say): the pull brings it back from the cloud.
    runTask(DatabaseService::menuItemsBox().remove(box::Key(written.id)));
    // The removal went straight to the box, past the notifier, so the list has to be read again
    // before the screen shows the loss.
    container->notifier(menuItemsProvider).reload();
    drainEvents();
    EXPECT_EQ(grid()->rowCount(), 0);
    auto *pull = find<PullToRefresh>(names::refresh);
    ASSERT_NE(pull, nullptr);
    pull->startRefresh();
    // A refresh takes several rounds of the event loop. The cap of 50 turns one that never ends
    // into a failed check instead of a hang.
    for (int i = 0; i < 50 && pull->isRefreshing(); ++i) drainEvents();
    drainEvents();
    EXPECT_FALSE(pull->isRefreshing());
    EXPECT_EQ(shownNames(), QStringList{"Added on the owner's phone"});
    EXPECT_EQ(grid()->rowCount(), 1);
}

TEST_F(MenuScreensTest, OnlinePricesSheetFillsTheFormsFields) {
    // The form is shared with the sheet, so what the sheet fills in can be read here directly.
    auto form = std::make_shared<ItemFormState>();
    form->partnerChannels = {"talabat", "careem"};
    form->commissions = {{"talabat", 15}};
    form->channelCtrls = {{"talabat", ""}, {"careem", ""}};
    form->priceCtrl = "200";
    auto shown = OnlinePricesSheet::show(&window(), form, &RegionConfig::india());
    drainEvents();
    ASSERT_NE(find(names::onlinePrices), nullptr);
    EXPECT_NE(find("onlinePrices.channel.careem"), nullptr);
    click(find(names::onlinePricesFill));
    // The price is raised so that the commission comes off the top: 200 / (1 - 0.15) = 235.29,
    // rounded to 235.25, which leaves about 200 after 15 percent. Adding 15 percent would give
    // just 230.
    EXPECT_EQ(form->channelCtrls["talabat"], "235.25");
    click(find(names::onlinePricesClose));
    EXPECT_EQ(overlays(), 0);
}

}  // namespace
