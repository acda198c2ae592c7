// The menu screen, its dialogs and sheets for zerbano-screens.
#include "core/database/database_service.h"
#include "core/region/region_config.h"
#include "core/state/provider_container.h"
#include "features/menu/item_form_state.h"
#include "features/menu/menu_photos.h"
#include "features/menu/menu_providers.h"
#include "features/menu/menu_screen.h"
#include "features/menu/online_prices_sheet.h"
#include "models/restaurant_settings.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/registry/screen_registry.h"

#include <QCoroTask>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

namespace {

using namespace features::menu;

// The pictures pick no photo.
class NoPhoto final : public PhotoPicker {
public:
    // Completes at once with no path, as if the user had picked nothing, so a picture never waits
    // for a file dialog.
    QCoro::Task<std::optional<QString>> pickImage() override { co_return std::nullopt; }
};

// Null when the widget is not a MenuScreen, which callers have to check.
MenuScreen *menuOf(QWidget *screen) {
    return qobject_cast<MenuScreen *>(screen);
}

// Builds an entry whose screen is a fresh MenuScreen on the fixture's container. The optional
// callback runs on the finished screen to open a dialog or fill a field.
screens::Entry entry(const QString &name, std::function<void(screens::Context &, MenuScreen *)> state = {}) {
    screens::Entry e;
    e.name = name;
    e.build = [](screens::Context &c) -> QWidget * {
        return new MenuScreen(c.restaurant.container(), nullptr, std::make_shared<NoPhoto>());
    };
    // An empty std::function counts as false, so an entry without a callback leaves e.state unset.
    if (state) {
        // The callback is captured by value because the entry outlives this call. It is skipped
        // when the screen is not a MenuScreen.
        e.state = [state](screens::Context &c, QWidget *screen) {
            if (MenuScreen *menu = menuOf(screen)) state(c, menu);
        };
    }
    return e;
}

// The fixture's item with sizes and extras, made a combo with suggestions.
MenuItem richItem(FixtureRestaurant &r) {
    // The menu must hold at least one item, since front() on an empty vector is undefined. That
    // first item is also the fallback when none has both variations and add-ons.
    const std::vector<MenuItem> &menu = r.menuItems();
    MenuItem item = menu.front();
    for (const MenuItem &m : menu) {
        if (!m.variations.empty() && !m.addOns.empty()) {
            item = m;
            break;
        }
    }
    item.isCombo = true;
    item.upsellEnabled = true;
    // Shares out the other items in menu order: the first two that are no combos become combo
    // parts, and up to two of the rest become suggestions. With plain items B, C, D and E beside
    // the chosen one, B and C go into the combo and D and E are suggested. A combo met early goes
    // to the suggestions.
    for (const MenuItem &m : menu) {
        if (m.id == item.id) continue;
        if (item.comboItemIds.size() < 2 && !m.isCombo) item.comboItemIds << m.id;
        else if (item.suggestedItemIds.size() < 2) item.suggestedItemIds << m.id;
    }
    return item;
}

// Opens the sheet on a form of its own, without the item form behind it. The channel list must not
// be empty, because its first entry gets the commission and the optional price.
void openOnlinePrices(screens::Context &c, const QStringList &channels, bool onePrice) {
    FixtureRestaurant &r = c.restaurant;
    RestaurantSettings settings = r.settings();
    settings.enabledChannels = channels;
    // Written as channel and number with a colon between, so "talabat" gives "talabat:15".
    settings.channelCommission = {QStringLiteral("%1:15").arg(channels.front())};
    MenuItem item = richItem(r);
    // Puts a single price on the first channel: 40 above the first variation, so a size at 100
    // gives 140. An item without variations gets 0.
    if (onePrice) item.channelPrice.insert(channels.front(), item.variations.empty() ? 0 : item.variations.front().price + 40);
    // Shared because the sheet keeps using the form after this function has returned.
    auto form = std::make_shared<ItemFormState>(openItemForm(item, r.categories(), r.menuItems(), settings));
    auto shown = OnlinePricesSheet::show(&c.window, form, &RegionConfig::fromCountry(settings.country));
    (void)shown;  // the sheet stays open for the picture
}

// Stores each record under its own id and waits for one write before starting the next, so the
// records are in the box when this returns.
template <typename T>
void putAll(box::TypedBox<T> &box, const std::vector<T> &records) {
    for (const T &record : records) {
        auto stored = box.put(box::Key(record.id), record);
        QCoro::waitFor(stored);
    }
}

}  // namespace

void registerMenuScreens(screens::Registry &registry) {
    registry.add(entry(QStringLiteral("menu")));

    // A menu without categories: the store is emptied before the screen reads it and filled
    // again before the picture (the screen keeps what it read).
    screens::Entry none = entry(QStringLiteral("menu.noCategories"));
    // Signs in first and then empties both boxes, waiting for each, so the clearing is finished
    // before the hook returns.
    none.signIn = [](FixtureRestaurant &r) {
        r.signIn(r.ownerSession());
        auto categories = DatabaseService::categoriesBox().clear();
        QCoro::waitFor(categories);
        auto items = DatabaseService::menuItemsBox().clear();
        QCoro::waitFor(items);
    };
    // Set directly, since no callback was given to entry() and the screen itself is not needed
    // here.
    none.state = [](screens::Context &c, QWidget *) {
        putAll(DatabaseService::categoriesBox(), c.restaurant.categories());
        putAll(DatabaseService::menuItemsBox(), c.restaurant.menuItems());
    };
    registry.add(none);

    registry.add(entry(QStringLiteral("menu.noMatch"), [](screens::Context &, MenuScreen *menu) {
        // Typing through the field runs the screen's own search; if the field is not found, the
        // picture shows the unfiltered menu.
        if (auto *field = menu->findChild<QLineEdit *>(QStringLiteral("menu.searchField"))) field->setText("zzz");
    }));
    registry.add(entry(QStringLiteral("menu.categoryAdd"),
                       [](screens::Context &, MenuScreen *menu) { menu->showCategoryDialog(std::nullopt); }));
    registry.add(entry(QStringLiteral("menu.categoryEdit"), [](screens::Context &c, MenuScreen *menu) {
        menu->showCategoryDialog(c.restaurant.categories().front());
    }));
    registry.add(entry(QStringLiteral("menu.categoryDelete"), [](screens::Context &c, MenuScreen *menu) {
        menu->confirmDeleteCategory(c.restaurant.categories().front());
    }));
    registry.add(entry(QStringLiteral("menu.itemDelete"), [](screens::Context &c, MenuScreen *menu) {
        menu->confirmDeleteItem(c.restaurant.menuItems().front());
    }));
    registry.add(entry(QStringLiteral("menu.itemAdd"),
                       [](screens::Context &, MenuScreen *menu) { menu->showItemForm(std::nullopt); }));
    registry.add(entry(QStringLiteral("menu.itemEdit"), [](screens::Context &c, MenuScreen *menu) {
        menu->showItemForm(richItem(c.restaurant));
    }));
    // The same form scrolled to its sizes, extras, combo and suggestions.
    registry.add(entry(QStringLiteral("menu.itemEditOptions"), [](screens::Context &c, MenuScreen *menu) {
        // The form has to be open before the lookups below, which search the window for its
        // widgets.
        menu->showItemForm(richItem(c.restaurant));
        QWidget *sizes = c.window.findChild<QWidget *>(QStringLiteral("itemForm.variations"));
        QWidget *form = c.window.findChild<QWidget *>(QStringLiteral("itemForm"));
        if (!sizes || !form) return;
        if (auto *scroll = form->findChild<QScrollArea *>()) {
            // Gives the content its full size first, because the position and the scroll range are
            // read from it next.
            scroll->widget()->adjustSize();
            // Leaves 140 pixels above the sizes: at y 900 the bar goes to 760. The scroll bar
            // keeps the value within its range, so a result below its minimum stops at the top.
            scroll->verticalScrollBar()->setValue(sizes->mapTo(scroll->widget(), QPoint(0, 0)).y() - 140);
        }
    }));
    registry.add(entry(QStringLiteral("menu.onlinePricesOne"), [](screens::Context &c, MenuScreen *) {
        // One channel and no planted price, so the sheet has no chip row to draw.
        openOnlinePrices(c, {QStringLiteral("talabat")}, false);
    }));
    registry.add(entry(QStringLiteral("menu.onlinePricesTwo"), [](screens::Context &c, MenuScreen *) {
        // Two channels make room for the chip row, and the single price on the first one is there
        // to bring up the warning card.
        openOnlinePrices(c, {QStringLiteral("talabat"), QStringLiteral("eateasy")}, true);
    }));
}
