/*
 * Takes one menu item from a tap or Enter through the dialogs it needs and into the cart. The
 * first step is chosen from the item and the trigger; the choices made on the way gather in one
 * AddItemOptions. The flow then either adds a single unit at once or asks the dial pad for
 * quantity, parcels and note. Leaving any of the dialogs without an answer ends it with the cart
 * untouched.
 */
#include "features/cashier/screen/item_add_flow.h"

#include "core/sound/haptics.h"
#include "core/widgets/widget_task.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/cashier/screen/add_ons_picker_dialog.h"
#include "features/cashier/screen/dial_pad_dialog.h"
#include "features/cashier/screen/menu_grid_model.h"
#include "features/cashier/screen/variation_picker_dialog.h"
#include "features/menu/menu_providers.h"
#include "features/settings/region_provider.h"
#include "features/settings/settings_notifier.h"

namespace features::cashier {

namespace {

// Settings without a value count as fast add being off.
bool fastAddOf(state::ProviderContainer &c) {
    const auto &settings = c.read(settingsProvider);
    return settings && settings->fastAddCashier;
}

void addToCart(state::ProviderContainer &c, const MenuItem &item, int64_t quantity, int64_t parcels,
               const AddItemOptions &options) {
    // Component names are looked up at the moment of adding, so they follow the menu as it is
    // after the dialogs.
    const QStringList combo = comboComponentNames(item, c.read(menu::menuItemsProvider));
    c.notifier(currentOrderProvider).addItemWithQty(item, quantity, parcels, combo, options);
}

}  // namespace

// The item is taken by value because the flow outlives the call while a dialog is open. The
// container is not copied, so it must not be null and must stay alive until the flow ends.
QCoro::Task<> runAddFlow(QWidget *from, state::ProviderContainer *container, MenuItem item, AddTrigger trigger) {
    state::ProviderContainer &c = *container;
    const RegionConfig *region = c.read(regionProvider);
    const QString emoji = categoryEmoji(item.categoryId, c.read(menu::categoriesProvider));
    const AddStep step = trigger == AddTrigger::enter ? enterStepFor(item) : tapStepFor(item, fastAddOf(c));
    const bool picking = step == AddStep::variationPicker || step == AddStep::addOnsPicker;
    AddItemOptions options;
    if (step == AddStep::variationPicker) {
        auto choosing = VariationPickerDialog::choose(from, item, emoji, c.read(currentOrderProvider), region);
        const std::optional<VariationRow> variation = co_await widgets::bound(from, std::move(choosing));
        if (!variation) co_return;
        options.variationName = variation->name;
        // Carrying the picked price along makes the dial pad start from the figure the picker
        // returned instead of pricing the variation again.
        options.variationPrice = variation->price;
    }
    // The variation step falls through to here when the item also has add-ons, while the add-ons
    // step starts here. Other steps skip both pickers.
    if (picking && !item.addOns.empty()) {
        auto choosing =
            AddOnsPickerDialog::choose(from, item, emoji, c.read(currentOrderProvider), fastAddOf(c), region);
        const std::optional<std::vector<AddOn>> addOns = co_await widgets::bound(from, std::move(choosing));
        if (!addOns) co_return;
        options.addOns = *addOns;
    }
    // After a picker, fast add is read again: the setting may have changed meanwhile.
    const bool addNow = picking ? fastAddOf(c) : step == AddStep::addNow;
    if (addNow) {
        haptics::lightImpact();
        // The immediate add is one unit in one parcel and carries no note, since notes are entered
        // on the dial pad.
        addToCart(c, item, 1, 1, options);
        co_return;
    }
    const CurrentOrder cart = c.read(currentOrderProvider);
    DialPadDialog::Setup setup;
    setup.emoji = emoji;
    setup.title = dialPadTitle(item, options.variationName);
    setup.unitValue = dialPadUnitValue(item, cart, options.variationName, options.variationPrice, options.addOns);
    setup.instructions = categoryInstructions(item.categoryId, c.read(menu::categoriesProvider));
    auto asking = DialPadDialog::ask(from, std::move(setup), region);
    const std::optional<DialPadAnswer> answer = co_await widgets::bound(from, std::move(asking));
    if (!answer) co_return;
    options.note = answer->note;
    addToCart(c, item, answer->quantity, answer->parcelCount, options);
}

}  // namespace features::cashier
