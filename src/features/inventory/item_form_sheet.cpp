/*
 * Builds the form for adding or editing a stock item, keeps its chips in step with the settings,
 * and stores the result. The text fields hold their own text, while the picked category and unit
 * live in category_ and unit_; fields() joins both into the ItemFields that itemSave() turns into
 * a plan. A change of category or unit goes through refresh(), which updates the rate label, the
 * category chips and the common items. Saving, deleting and changing the custom categories run as
 * coroutines that call the notifiers of the inventory and settings providers.
 */
#include "features/inventory/item_form_sheet.h"

#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/ids.h"
#include "core/utils/result.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/capitalised_words.h"
#include "core/widgets/chips.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/field_bounds.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/hand_tap.h"
#include "core/widgets/icon_button.h"
#include "core/widgets/money_input_formatter.h"
#include "core/widgets/route.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "core/widgets/scroll_page.h"
#include "features/inventory/inventory_constants.h"
#include "features/inventory/inventory_log.h"
#include "features/inventory/inventory_providers.h"
#include "features/inventory/new_category_dialog.h"
#include "features/inventory/object_names.h"
#include "features/inventory/qty_sheet_model.h"
#include "features/inventory/widgets/stock_widgets.h"
#include "features/settings/settings_notifier.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace features::inventory {

namespace {

}  // namespace

ItemFormSheet::ItemFormSheet(std::optional<InventoryItem> item, state::ProviderContainer &container, QWidget *parent)
    : settings::WatchedWidget(container, parent),
      item_(std::move(item)),
      categoryHost_(new QWidget),
      commonLabel_(captionLabel(QStringLiteral("Common items"))),
      commonHost_(new QWidget) {
    setObjectName(names::itemForm);
    // Without an item this holds the ItemFields defaults, so a new item starts under "Vegetables"
    // in "kg" with its text fields blank.
    const ItemFields start = fieldsOf(item_);
    // Read once: the quantity, rate and low alert fields are set up for the region the form opened
    // with, while refresh() looks the country up again for the rate label.
    const RegionConfig &region = RegionConfig::fromCountry(watcher_->read(settingsProvider)->country);
    category_ = start.category;
    unit_ = start.unit;

    // The form scrolls: on a short window its chip rows keep their height instead of being squeezed.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new ScrollPage(this, page_width::kWhole);
    scroll->setObjectName(names::itemForm + QStringLiteral(".scroll"));
    scroll->setPageMargins(QMargins(20, 16, 20, 16));
    outer->addWidget(scroll);
    QVBoxLayout *column = scroll->column();
    column->setSpacing(10);
    auto *header = new QHBoxLayout;
    header->addWidget(sheetTitle(item_ ? QStringLiteral("Edit item") : QStringLiteral("Add item"),
                                 AppColors::textPrimary()),
                      1);
    if (item_) {
        IconButton *bin = barIconButton(names::formDelete, Icon::deleteOutline, QStringLiteral("Delete item"));
        bin->setColour(AppColors::error());
        connect(bin, &IconButton::clicked, this, [this] { deleteItem(); });
        header->addWidget(bin);
    }
    column->addLayout(header);

    column->addWidget(captionLabel(QStringLiteral("Category")));
    categoryHost_->setObjectName(names::formCategories);
    auto *categoryFlow = new FlowLayout(categoryHost_);
    categories_ = std::make_unique<widgets::KeyedRows<QString, ShownCategory, FlowLayout>>(
        categoryFlow, [this](const ShownCategory &shown) { return categoryChip(shown); });
    auto *add = new Chip(QStringLiteral("New"));
    add->setIcon(Icon::icon(Icon::add, AppColors::textSecondary(), 18));
    add->setObjectName(names::formNewCategory);
    connect(add, &QPushButton::clicked, this, [this] { addCategory(); });
    categoryFlow->addWidget(add);
    column->addWidget(categoryHost_);
    column->addWidget(commonLabel_);
    commonHost_->setObjectName(names::formCommon);
    common_ = std::make_unique<widgets::KeyedRows<QString, QString, FlowLayout>>(
        new FlowLayout(commonHost_), [this](const QString &name) { return commonChip(name); });
    column->addWidget(commonHost_);

    name_ = new AppTextField(QStringLiteral("Item name"), QStringLiteral("Tap a common item above or type your own"));
    name_->setObjectName(names::formName);
    name_->setText(start.name);
    name_->setAutofocus(!item_);
    capitaliseWordsAsTyped(name_->field());
    connect(name_, &AppTextField::textChanged, this, [this] { showCommonItems(); });
    column->addWidget(name_);

    auto *quantityRow = new QHBoxLayout;
    quantityRow->setSpacing(12);
    quantity_ = new AppTextField(QStringLiteral("Quantity"), QStringLiteral("e.g. 10"));
    quantity_->setObjectName(names::formQuantity);
    takeQuantity(quantity_, region);
    quantity_->setText(start.quantity);
    quantityRow->addWidget(quantity_, 2);
    auto *unitColumn = new QVBoxLayout;
    unitColumn->addWidget(captionLabel(QStringLiteral("Unit")));
    unitBox_ = new QComboBox;
    unitBox_->setObjectName(names::formUnit);
    unitBox_->addItems(formUnits(unit_));
    unitBox_->setCurrentText(unit_);
    unitBox_->setMinimumHeight(44);
    // Connected only after the box is filled and set. Adding entries to an empty combo box selects
    // the first one, which would overwrite unit_ before setCurrentText() reads it, and refresh()
    // would then use rateLabel_ before it is created.
    connect(unitBox_, &QComboBox::currentTextChanged, this, [this](const QString &unit) {
        unit_ = unit;
        refresh();
    });
    unitColumn->addWidget(unitBox_);
    quantityRow->addLayout(unitColumn, 1);
    quantityRow->setAlignment(unitColumn, Qt::AlignBottom);
    column->addLayout(quantityRow);

    auto *rateRow = new QHBoxLayout;
    rateRow->setSpacing(12);
    auto *rateColumn = new QVBoxLayout;
    // Empty for now, because the text needs both the currency and the unit; refresh() writes it.
    rateLabel_ = captionLabel(QString());
    rateColumn->addWidget(rateLabel_);
    rate_ = new AppTextField(QString(), QStringLiteral("e.g. 200"));
    rate_->setObjectName(names::formRate);
    rate_->setInputFilter(new MoneyInputFormatter(rate_));
    widgets::limitToAmount(rate_, region);
    rate_->setKeyboardType(Qt::ImhFormattedNumbersOnly);
    rate_->setText(start.rate);
    rateColumn->addWidget(rate_);
    rateRow->addLayout(rateColumn, 1);
    lowAlert_ = new AppTextField(QStringLiteral("Low alert"), QStringLiteral("optional"));
    lowAlert_->setObjectName(names::formLow);
    takeQuantity(lowAlert_, region);
    lowAlert_->setText(start.lowAlert);
    rateRow->addWidget(lowAlert_, 1, Qt::AlignBottom);
    column->addLayout(rateRow);

    note_ = new AppTextField(QStringLiteral("Note (optional)"), QStringLiteral("Supplier, brand, etc."));
    note_->setObjectName(names::formNote);
    note_->setText(start.note);
    column->addWidget(note_);

    saveButton_ = AppButton::primary(QStringLiteral("Save item"), [this] { save(); });
    saveButton_->setObjectName(names::formSave);
    saveButton_->setFillWidth();
    saveButton_->setMinimumHeight(52);
    column->addWidget(saveButton_);
    column->addStretch(1);
    // Has to stay last: refresh() uses the rate label, the name field and both sets of chips, so
    // it must not run until they all exist.
    watcher_->rebuild();
}

// Defined here and not in the header, so that the KeyedRows members are destroyed where
// flow_layout.h and chips.h are included.
ItemFormSheet::~ItemFormSheet() = default;

// Returns the texts as typed, leaving trimming and parsing to itemSave(). Category and unit come
// from the members that the chips and the combo box keep up to date.
ItemFields ItemFormSheet::fields() const {
    ItemFields f;
    f.name = name_->text();
    f.quantity = quantity_->text();
    f.rate = rate_->text();
    f.lowAlert = lowAlert_->text();
    f.note = note_->text();
    f.category = category_;
    f.unit = unit_;
    return f;
}

// Also called directly after a category or unit change, because those two are plain members and
// not provider state. The order matters little to the chips, but category_ and unit_ must be set
// before the call.
void ItemFormSheet::refresh() {
    const RestaurantSettings &settings = *watcher_->watch(settingsProvider);
    rateLabel_->setText(QStringLiteral("Rate (%1 / %2)")
                            .arg(plainSymbol(RegionConfig::fromCountry(settings.country)), unit_));
    showCategories();
    showCommonItems();
}

void ItemFormSheet::showCategories() {
    const RestaurantSettings &settings = *watcher_->read(settingsProvider);
    // A chip stays while its category does (a focused one keeps its focus); which one is picked
    // is set in place.
    std::vector<std::pair<QString, ShownCategory>> shown;
    // formCategories() appends category_ when no list has it, so an item filed under a removed
    // category still shows its chip. It also drops repeats, which keeps the row keys unique.
    for (const QString &category : formCategories(settings, category_))
        shown.push_back({category, {category, isCustomCategory(settings, category)}});
    categories_->sync(shown);
    // Set on every chip each time, because a click toggles a checkable button by itself: tapping
    // the category already picked would untick it, and this ticks it again.
    for (const auto &[category, item] : shown)
        if (auto *chip = static_cast<Chip *>(categories_->row(category))) chip->setChecked(category == category_);
}

Chip *ItemFormSheet::categoryChip(const ShownCategory &shown) {
    const auto &[category, custom] = shown;
    auto *chip = new Chip(category);
    chip->setIcon(Icon::icon(inventoryCategoryIcon(category), AppColors::textSecondary(), 18));
    chip->setCheckable(true);
    chip->setObjectName(names::formCategories + QLatin1Char('.') + category);
    // The handlers hold their own copy of the name, since they outlive this call and its argument.
    connect(chip, &QPushButton::clicked, this, [this, category] { chooseCategory(category); });
    // Built-in categories get no long press, and neither does a name that only the item itself
    // carries: removal acts on the settings' custom list.
    if (custom) HandTap::on(chip, {.onLongPress = [this, category] { removeCategory(category); }});
    return chip;
}

// Runs on each change of the name and from refresh(). A category without common items hides both
// the caption and the chip area. The match ignores spaces around the typed name but not letter
// case: " Onion " ticks a chip named "Onion", "onion" does not.
void ItemFormSheet::showCommonItems() {
    const QStringList &names = commonItems(category_);
    const QString typed = name_->text().trimmed();
    commonLabel_->setVisible(!names.isEmpty());
    commonHost_->setVisible(!names.isEmpty());
    // Typing a name only ticks the chip it matches; the chips change with the category.
    std::vector<std::pair<QString, QString>> shown;
    for (const QString &name : names) shown.push_back({name, name});
    common_->sync(shown);
    for (const QString &name : names)
        if (auto *chip = static_cast<Chip *>(common_->row(name))) chip->setChecked(typed == name);
}

Chip *ItemFormSheet::commonChip(const QString &name) {
    auto *chip = new Chip(name);
    chip->setCheckable(true);
    // Replaces whatever the name field holds. Which chip is ticked is decided in
    // showCommonItems(), by comparing the field's text with the chip names.
    connect(chip, &QPushButton::clicked, this, [this, name] { name_->setText(name); });
    return chip;
}

// Only the category changes; the name, quantity, unit and other entries stay as they are. The
// refresh moves the tick and swaps in the common items of the new category.
void ItemFormSheet::chooseCategory(const QString &category) {
    category_ = category;
    refresh();
}

void ItemFormSheet::addCategory() {
    widgets::start(this, QStringLiteral("Inventory"), [this]() -> QCoro::Task<> {
        const std::optional<QString> name = co_await widgets::bound(this, promptNewCategory(this));
        // A dialog that gives no name, or an empty one, leaves the picked category and the
        // settings untouched.
        if (!name || name->isEmpty()) co_return;
        // Filed under the new name even when the settings refuse it (already there, any case).
        category_ = *name;
        // The chip can show before the settings hold the name: formCategories() adds category_ at
        // the end of its list when it is missing.
        refresh();
        co_await widgets::bound(this, watcher_->notifier(settingsProvider).addInventoryCategory(*name));
    });
}

void ItemFormSheet::removeCategory(const QString &category) {
    widgets::start(this, QStringLiteral("Inventory"), [this, category]() -> QCoro::Task<> {
        ConfirmText text;
        text.title = QStringLiteral("Remove \"%1\"?").arg(category);
        text.message = QStringLiteral("Items already filed under it keep the name — only the chip goes away.");
        text.confirmLabel = QStringLiteral("Remove");
        const bool remove = co_await widgets::bound(this, showConfirmDialog(this, text));
        if (!remove) co_return;
        // The fallback must be set before the next refresh. If category_ still named the removed
        // entry, formCategories() would append it again and its chip would stay.
        if (category_ == category) category_ = QStringLiteral("Vegetables");
        co_await widgets::bound(this, watcher_->notifier(settingsProvider).removeInventoryCategory(category));
        refresh();
    });
}

// busy_ makes save() return early, and the button shows the same state, so the two are changed
// together here.
void ItemFormSheet::setBusy(bool busy) {
    busy_ = busy;
    saveButton_->setLoading(busy);
}

void ItemFormSheet::save() {
    if (busy_) return;
    if (!widgets::formInputGood(this)) return;
    // The plan is fixed at this moment from the current texts. The new id is used only when item_
    // is empty; an edit keeps the stored id.
    const ItemSave plan = itemSave(item_, fields(), ids::newUuid(), DateTime::now());
    if (!plan.refusal.isEmpty()) {
        showSnackBar(this, {plan.refusal});
        return;
    }
    // The coroutine holds its own copy of the plan, so typing while the save runs does not alter
    // what is stored.
    storeFromSheet(
        this, [this](bool busy) { setBusy(busy); },
        [this, plan]() -> QCoro::Task<> {
            auto &notifier = watcher_->notifier(inventoryItemsProvider);
            // itemSave() sets either added or updated, so one save never takes both branches. The
            // steps are awaited in turn, not started together.
            if (plan.added) {
                auto adding = widgets::bound(this, notifier.addItem(*plan.added));
                co_await adding;
            }
            if (plan.updated) {
                auto updating = widgets::bound(this, notifier.updateItem(*plan.updated));
                co_await updating;
            }
            // With 10 stored and 12 typed, updateItem() gets the item with 10 and adjustQuantity()
            // then gets that same item with 12. An unchanged quantity leaves counted empty and
            // skips this step.
            if (plan.updated && plan.counted) {
                // The count after the edit: recorded as a correction.
                auto counting = widgets::bound(this, notifier.adjustQuantity(*plan.updated, *plan.counted));
                co_await counting;
            }
        },
        QStringLiteral("item save failed: %1"));
}

void ItemFormSheet::deleteItem() {
    // A new item has nothing stored to delete, and the code below reads item_ without checking it
    // again.
    if (!item_) return;
    widgets::start(this, QStringLiteral("Inventory"), [this]() -> QCoro::Task<> {
        ConfirmText text;
        text.title = QStringLiteral("Delete item?");
        text.message = QStringLiteral("“%1” will be removed.").arg(item_->name);
        text.confirmLabel = QStringLiteral("Delete");
        text.destructive = true;
        const bool remove = co_await widgets::bound(this, showConfirmDialog(this, text));
        if (!remove) co_return;
        co_await widgets::bound(this, watcher_->notifier(inventoryItemsProvider).removeItem(item_->id));
        // The sheet closes only once the awaited removal has finished, and only if it sits in a
        // route; a declined dialog has already returned above.
        if (Route *route = Route::of(this)) route->close();
    });
}

}  // namespace features::inventory
