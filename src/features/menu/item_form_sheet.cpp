/*
 * Shows the bottom sheet in which a menu item is added or edited, working on one ItemFormState
 * that it shares with the online prices sheet and the save. The constructor builds the sections
 * once, and their fields write each edit straight back into the form. What depends on other fields
 * is brought in line by redraw(), which reads the form and touches widgets that the builders must
 * have made first. Saving hands the form to saveItem(), which can outlive the sheet, so its
 * callbacks hold the container and a guarded pointer instead of the sheet itself.
 */
#include "features/menu/item_form_sheet.h"

#include "core/state/provider_container.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/chips.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/icon_button.h"
#include "core/widgets/menu_item_image.h"
#include "core/widgets/money_input_formatter.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/menu/channel_prices.h"
#include "features/menu/currency_prefix.h"
#include "features/menu/item_form_save.h"
#include "features/menu/item_options.h"
#include "features/menu/menu_log.h"
#include "features/menu/menu_messages.h"
#include "features/menu/menu_photos.h"
#include "features/menu/menu_providers.h"
#include "features/menu/menu_screen_model.h"
#include "features/menu/object_names.h"
#include "features/menu/online_prices_sheet.h"
#include "features/menu/sheet_column.h"
#include "features/settings/region_provider.h"
#include "features/settings/settings_notifier.h"
#include "models/menu_pricing.h"
#include "platform/file_exists_cache.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace features::menu {

namespace {

// Empties a section before it is drawn again (its widgets may be the ones that asked).
void clearSection(QWidget *section) {
    QLayout *layout = section->layout();
    // takeAt() hands the item over to the caller, hence the deletes below. Each widget is hidden
    // at once because deleteLater() waits for the event loop, and until then the old widgets would
    // show among the new ones.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            // A nested layout does not own its widgets, the section does, so deleting the layout
            // alone would leave them behind. Only one level is searched: a section must not nest
            // its layouts deeper.
            while (QLayoutItem *child = inner->takeAt(0)) {
                if (QWidget *cw = child->widget()) {
                    cw->hide();
                    cw->deleteLater();
                }
                delete child;
            }
        }
        // For a nested layout this item is the layout itself, so it goes here too, after it has
        // been emptied.
        delete item;
    }
}

QLineEdit *amountField(const QString &hint, const QString &text, const QString &prefix, QWidget *parent) {
    auto *field = new QLineEdit(text, parent);
    field->setPlaceholderText(hint);
    // The validator is a child of the field and is deleted with it.
    field->setValidator(new MoneyInputFormatter(field));
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // A blank prefix adds no symbol; the add-on rows rely on this.
    addCurrencyPrefix(field, prefix);
    return field;
}

QLabel *note(const QString &text, QWidget *parent) {
    QLabel *label = styledLabel(text, AppTypography::bodySmall(), parent);
    label->setWordWrap(true);
    label->setProperty("tone", QStringLiteral("secondary"));
    return label;
}

QCheckBox *switchBox(const QString &label, bool on, const char *name, QWidget *parent) {
    auto *box = new QCheckBox(label, parent);
    box->setObjectName(name);
    box->setChecked(on);
    box->setFont(AppTypography::bodyMedium().font());
    return box;
}

QWidget *section(QWidget *parent) {
    auto *w = new QWidget(parent);
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    return w;
}

}  // namespace

// The order matters: the builders make the labels, chips and row lists that redraw() uses without
// checking, so both redraw calls come after the last of them.
ItemFormSheet::ItemFormSheet(std::shared_ptr<ItemFormState> form, Categories categories,
                             std::shared_ptr<PhotoPicker> picker, OnDelete onDelete,
                             state::ProviderContainer &container)
    : form_(std::move(form)),
      categories_(std::move(categories)),
      picker_(std::move(picker)),
      onDelete_(std::move(onDelete)),
      container_(container) {
    setObjectName(names::itemForm);
    QVBoxLayout *column = sheetColumn(this);
    // The column's parent widget holds the sheet's content, and the sections make their widgets as
    // children of it rather than of the sheet.
    QWidget *content = column->parentWidget();

    column->addWidget(styledLabel(form_->adding() ? QStringLiteral("Add New Item") : QStringLiteral("Edit Item"),
                                  AppTypography::headingMedium(), content));
    photoBox_ = new QWidget(content);
    photoBox_->setObjectName(names::itemPhoto);
    photoBox_->setFixedSize(120, 120);
    // The box needs a layout before the first redrawPhoto(), which empties and refills that
    // layout.
    new QVBoxLayout(photoBox_);
    column->addWidget(photoBox_, 0, Qt::AlignHCenter);

    AppTextField *name = buildNames(column, content);
    buildStation(column, content);
    buildPrices(column, content);
    buildOptions(column, content);
    buildSuggestions(column, content);
    buildKindAndMeals(column, content);
    buildAvailability(column, content);
    buildActions(column, content);

    redrawPhoto();
    redraw();
    // Focus waits for the next turn of the event loop, since the sheet is not on screen yet while
    // it is being constructed. With the field as context the call is dropped if the field is gone
    // by then. An edited item opens without focus on its name.
    if (form_->adding()) QTimer::singleShot(0, name->field(), [field = name->field()] { field->setFocus(); });
}

ItemFormSheet::~ItemFormSheet() = default;

// The text is set before the handler is connected, so filling the field does not write back into
// the form. The connection ends with the sheet, which matters because the handlers passed in
// capture it.
AppTextField *ItemFormSheet::textField(QVBoxLayout *column, const QString &label, const QString &hint,
                                       const QString &text, const char *name,
                                       std::function<void(const QString &)> onText) {
    auto *field = new AppTextField(label, hint, column->parentWidget());
    field->setObjectName(name);
    field->setText(text);
    connect(field, &AppTextField::textChanged, this, std::move(onText));
    column->addWidget(field);
    return field;
}

// Returns the name field so that the constructor can give it the focus.
AppTextField *ItemFormSheet::buildNames(QVBoxLayout *column, QWidget *) {
    auto *name = textField(column, QStringLiteral("Item Name *"), QStringLiteral("e.g. Chicken Biryani"),
                           form_->nameCtrl, names::itemName, [this](const QString &t) { form_->nameCtrl = t; });
    auto *nameAr = textField(column, QStringLiteral("Arabic name (اختياري)"), QStringLiteral("مثال: برياني دجاج"),
                             form_->nameArCtrl, names::itemNameAr, [this](const QString &t) { form_->nameArCtrl = t; });
    nameAr->field()->setLayoutDirection(Qt::RightToLeft);
    nameAr->field()->setAlignment(Qt::AlignRight);
    auto *code = textField(column, QStringLiteral("Short code (optional)"),
                           QStringLiteral("e.g. CB — cashier types it to add fast"), form_->shortCodeCtrl,
                           names::itemShortCode, [this](const QString &t) { form_->shortCodeCtrl = t; });
    code->field()->setMaxLength(6);
    // This only advises on-screen keyboards. The upper case that the clash check needs is made by
    // beginSave().
    code->field()->setInputMethodHints(Qt::ImhUppercaseOnly);
    return name;
}

void ItemFormSheet::buildStation(QVBoxLayout *column, QWidget *content) {
    station_ =
        textField(column, QStringLiteral("Counter / Station for THIS item (optional)"), QStringLiteral("e.g. TANDOORI"),
                  form_->counterCtrl, names::itemStation, [this](const QString &t) { form_->counterCtrl = t; });
    station_->field()->setInputMethodHints(Qt::ImhUppercaseOnly);
    stationHint_ = note(QString(), content);
    // Room for two lines of text and 2 pixels: with a line spacing of 18 the hint ends at 38, so a
    // long one cannot push the fields below it further down.
    stationHint_->setMaximumHeight(stationHint_->fontMetrics().lineSpacing() * 2 + 2);
    column->addWidget(stationHint_);
    stationChips_ = new QWidget(content);
    // The layout attaches itself to the widget, and redrawStation() later reaches it through
    // layout().
    new FlowLayout(stationChips_);
    column->addWidget(stationChips_);
}

void ItemFormSheet::buildPrices(QVBoxLayout *column, QWidget *content) {
    const QString symbol = container_.read(regionProvider)->currencySymbol;
    const QString trimmedSymbol = symbol.trimmed();
    auto *prices = new QHBoxLayout;
    auto *price = new AppTextField(QStringLiteral("Dining Price (%1) *").arg(trimmedSymbol), QString(), content);
    price->setObjectName(names::itemPrice);
    auto *parcel = new AppTextField(QStringLiteral("Parcel Price (%1)").arg(trimmedSymbol), QString(), content);
    parcel->setObjectName(names::itemParcel);
    for (auto [field, hint, text] : {std::tuple{price, QStringLiteral("e.g. 200"), form_->priceCtrl},
                                     std::tuple{parcel, QStringLiteral("same as dining"), form_->parcelCtrl}}) {
        // Filter and text are set in this loop, before the two connects below, so the opening
        // texts do not run the handlers.
        field->setInputFilter(new MoneyInputFormatter);
        field->field()->setPlaceholderText(hint);
        field->setText(text);
        addCurrencyPrefix(field->field(), symbol);
        prices->addWidget(field, 1);
    }
    connect(price, &AppTextField::textChanged, this, [this](const QString &t) { form_->priceCtrl = t; });
    connect(parcel, &AppTextField::textChanged, this, [this](const QString &t) { form_->parcelCtrl = t; });
    column->addLayout(prices);

    // Without partner channels there is no card and no summary label, which is why redraw() tests
    // onlineSummary_ before using it.
    if (!form_->partnerChannels.isEmpty()) {
        auto *online = new AppCard(content, 12);
        online->setObjectName(names::itemOnlinePrices);
        auto *row = new QHBoxLayout;
        // The cast counts on AppCard laying out its content in a QVBoxLayout; redrawPhoto() does
        // the same.
        static_cast<QVBoxLayout *>(online->layout())->addLayout(row);
        row->addWidget(Icon::label(Icon::storefront, AppColors::neonGreen(), 22, online));
        auto *texts = new QVBoxLayout;
        texts->addWidget(styledLabel(QStringLiteral("Online prices"), AppTypography::bodyLarge(), online));
        onlineSummary_ = note(QString(), online);
        texts->addWidget(onlineSummary_);
        row->addLayout(texts, 1);
        row->addWidget(Icon::label(Icon::chevronRight, AppColors::textMuted(), 24, online));
        online->setOnTap([this] { openOnlinePrices(); });
        column->addWidget(online);
    }

    category_ = new QComboBox(content);
    category_->setObjectName(names::itemCategory);
    // The id travels as item data, so the choice is read back by id and does not depend on the
    // order of the categories.
    for (const Category &c : categories_) category_->addItem(c.emoji + QLatin1Char(' ') + c.name, c.id);
    // findData() gives -1 for an id that is not in the list, and the box then shows no choice.
    category_->setCurrentIndex(category_->findData(form_->selectedCategoryId));
    // activated is sent for the user's choices only, so the setCurrentIndex() above does not come
    // through here. The redraw is needed because the station hint depends on the category.
    connect(category_, &QComboBox::activated, this, [this](int index) {
        form_->selectedCategoryId = category_->itemData(index).toString();
        redraw();
    });
    column->addWidget(category_);
}

void ItemFormSheet::buildOptions(QVBoxLayout *column, QWidget *content) {
    // Makes a title with its Add button. Both Add handlers change the form first and then call
    // redraw(), which makes the row for the new entry.
    auto heading = [&](const QString &title, const char *buttonName, std::function<void()> onAdd) {
        auto *row = new QHBoxLayout;
        row->addWidget(styledLabel(title, AppTypography::label(), content), 1);
        auto *add = AppButton::outlined(QStringLiteral("Add"), std::move(onAdd), content);
        add->setObjectName(buttonName);
        row->addWidget(add);
        column->addLayout(row);
    };
    heading(QStringLiteral("Variations (Optional)"), names::itemAddVariation, [this] {
        addVariation(*form_);
        redraw();
    });
    variations_ = section(content);
    variations_->setObjectName(QStringLiteral("itemForm.variations"));
    // The example line is the first entry of the layout that the variation rows share, and
    // redrawRows() hides it while there are no variations.
    variationsNote_ = note(QStringLiteral("e.g., \"100g\" - 150, \"Full Plate\" - 250"), variations_);
    variations_->layout()->addWidget(variationsNote_);
    column->addWidget(variations_);
    heading(QStringLiteral("Add-ons (Optional)"), names::itemAddAddOn, [this] {
        addAddOn(*form_);
        redraw();
    });
    column->addWidget(
        note(QStringLiteral("Extras the customer can add — e.g. Extra cheese +5. The price is ADDED to the item."),
             content));
    addOns_ = section(content);
    column->addWidget(addOns_);

    const QString symbol = container_.read(regionProvider)->currencySymbol;
    // The row maker is called long after this method has returned, from redrawRows(), so it holds
    // its own copy of the symbol.
    variationRows_ = std::make_unique<widgets::KeyedRows<QString, QString>>(
        static_cast<QBoxLayout *>(variations_->layout()),
        [this, symbol](const QString &id) {
            // The three hashes belong to the form, which the sheet keeps alive, so the row can
            // hold plain pointers to them. Hints and hashes go in the same order: name, dine-in
            // price, parcel price.
            return priceRow(
                variations_, id, {QStringLiteral("e.g. 100g"), QStringLiteral("dine"), QStringLiteral("parcel")},
                {&form_->varNameCtrls, &form_->varPriceCtrls, &form_->varParcelCtrls}, symbol,
                [this, id] { removeVariation(*form_, id); }, QStringLiteral("itemForm.variation.%1").arg(id));
        },
        nullptr, 1);
    addOnRows_ = std::make_unique<widgets::KeyedRows<QString, QString>>(
        static_cast<QBoxLayout *>(addOns_->layout()), [this](const QString &id) {
            // The empty prefix leaves out the currency symbol; the "+dine" and "+parcel" hints
            // mark these as amounts on top of the item's price.
            return priceRow(
                addOns_, id, {QStringLiteral("e.g. Extra cheese"), QStringLiteral("+dine"), QStringLiteral("+parcel")},
                {&form_->addOnNameCtrls, &form_->addOnPriceCtrls, &form_->addOnParcelCtrls}, QString(),
                [this, id] { removeAddOn(*form_, id); }, QStringLiteral("addon_%1").arg(id));
        });

    addFlagSwitch(column, QStringLiteral("Combo / Meal"), &ItemFormState::isCombo, names::itemCombo, content);
    column->addWidget(
        note(QStringLiteral("A fixed-price bundle of several items (this item's price is the combo price)"), content));
    comboPrompt_ = note(QString(), content);
    column->addWidget(comboPrompt_);
    combo_.box = new QWidget(content);
    new FlowLayout(combo_.box);
    column->addWidget(combo_.box);
}

// Ties a switch to one bool of the form through a pointer to member. Pass false for `redraws` only
// when nothing that redraw() shows depends on the flag.
void ItemFormSheet::addFlagSwitch(QVBoxLayout *column, const QString &label, bool ItemFormState::*flag,
                                  const char *name, QWidget *content, bool redraws) {
    auto *box = switchBox(label, (*form_).*flag, name, content);
    // Connected after switchBox() has set the opening state. Otherwise a flag that is on would
    // call redraw() during construction, before the later sections exist.
    connect(box, &QCheckBox::toggled, this, [this, flag, redraws](bool on) {
        (*form_).*flag = on;
        if (redraws) redraw();
    });
    column->addWidget(box);
}

void ItemFormSheet::buildSuggestions(QVBoxLayout *column, QWidget *content) {
    addFlagSwitch(column, QStringLiteral("Boost sales — suggest with this item"), &ItemFormState::upsellOn,
                  names::itemUpsell, content);
    // This line and the prompt below start empty; redrawChoices() writes their texts according to
    // the switch.
    upsellLine_ = note(QString(), content);
    column->addWidget(upsellLine_);
    suggestionPrompt_ = note(QString(), content);
    column->addWidget(suggestionPrompt_);
    suggestions_.box = new QWidget(content);
    new FlowLayout(suggestions_.box);
    column->addWidget(suggestions_.box);
}

void ItemFormSheet::buildKindAndMeals(QVBoxLayout *column, QWidget *content) {
    column->addWidget(styledLabel(QStringLiteral("Food Type:"), AppTypography::label(), content));
    auto *food = new QHBoxLayout;
    auto *veg = new Chip(QStringLiteral("Veg"), std::nullopt, content);
    veg->setObjectName(names::itemVeg);
    veg->setIcon(Icon::icon(Icon::circle, AppColors::veg(), 14));
    auto *nonVeg = new Chip(QStringLiteral("Non-Veg"), std::nullopt, content);
    nonVeg->setObjectName(names::itemNonVeg);
    nonVeg->setIcon(Icon::icon(Icon::circle, AppColors::error(), 14));
    veg->setChecked(form_->isVeg);
    nonVeg->setChecked(!form_->isVeg);
    // Both chips are set on every click, because a checkable button flips itself: a second click
    // on Veg would otherwise leave neither chip checked.
    connect(veg, &QPushButton::clicked, this, [this, veg, nonVeg] {
        form_->isVeg = true;
        veg->setChecked(true);
        nonVeg->setChecked(false);
    });
    connect(nonVeg, &QPushButton::clicked, this, [this, veg, nonVeg] {
        form_->isVeg = false;
        veg->setChecked(false);
        nonVeg->setChecked(true);
    });
    food->addWidget(veg);
    food->addWidget(nonVeg);
    food->addStretch(1);
    column->addLayout(food);

    column->addWidget(styledLabel(QStringLiteral("Meal Time:"), AppTypography::label(), content));
    meals_ = new QWidget(content);
    auto *meals = new QHBoxLayout(meals_);
    meals->setContentsMargins(0, 0, 0, 0);
    const QString country = container_.read(regionProvider)->country;
    // The meals' icons of the cashier's top bar.
    const std::pair<const char *, Icon::Name> mealTimes[] = {
        {"Tiffin", Icon::freeBreakfast}, {"Lunch", Icon::wbSunny}, {"Dinner", Icon::nightsStay}};
    for (const auto &[meal, icon] : mealTimes) {
        // The form stores this fixed value, while the chip shows mealLabel()'s wording for the
        // country. The value must therefore stay the same whatever the label says.
        const QString value = QString::fromLatin1(meal);
        auto *chip = new Chip(mealLabel(value, country), std::nullopt, meals_);
        chip->setIcon(Icon::icon(icon, AppColors::textSecondary(), 16));
        chip->setObjectName(QStringLiteral("itemForm.meal.%1").arg(value));
        // The form is changed first and all the chips are then set from it, so they show what
        // toggleMealTime() left there and not just the button's own flip.
        connect(chip, &QPushButton::clicked, this, [this, value] {
            toggleMealTime(*form_, value);
            redrawMeals();
        });
        meals->addWidget(chip);
        mealChips_.push_back({value, chip});
    }
    meals->addStretch(1);
    column->addWidget(meals_);
}

void ItemFormSheet::buildAvailability(QVBoxLayout *column, QWidget *content) {
    // Popular is the one switch that passes false, as no other part of the sheet shows it.
    addFlagSwitch(column, QStringLiteral("Mark as Popular"), &ItemFormState::isPopular, names::itemPopular, content,
                  false);
    addFlagSwitch(column, QStringLiteral("Available (show in menu)"), &ItemFormState::isAvailable, names::itemAvailable,
                  content);
    availableLine_ = note(QString(), content);
    column->addWidget(availableLine_);
    addFlagSwitch(column, QStringLiteral("Track stock"), &ItemFormState::trackStock, names::itemTrackStock, content);
    stockLine_ = note(QString(), content);
    column->addWidget(stockLine_);
    stock_ = new AppTextField(QStringLiteral("Stock count"), QStringLiteral("e.g. 25"), content);
    stock_->setObjectName(names::itemStock);
    // The count stays in the form while the field is hidden, so switching tracking off and on
    // again brings the number back. beginSave() reads it only while tracking is on.
    stock_->setText(form_->stockCtrl);
    stock_->setInputFilter(new DigitsOnlyValidator);
    stock_->field()->setInputMethodHints(Qt::ImhDigitsOnly);
    connect(stock_, &AppTextField::textChanged, this, [this](const QString &t) { form_->stockCtrl = t; });
    column->addWidget(stock_);
}

void ItemFormSheet::buildActions(QVBoxLayout *column, QWidget *content) {
    saveButton_ = AppButton::primary(
        form_->adding() ? QStringLiteral("ADD ITEM") : QStringLiteral("SAVE CHANGES"), [this] { save(); }, content);
    saveButton_->setObjectName(names::itemSave);
    saveButton_->setFillWidth();
    column->addWidget(saveButton_);
    // A new item has nothing to delete, and the handler below reads form_->editing, which must be
    // set.
    if (form_->adding()) return;
    auto *remove = AppButton::outlined(
        QStringLiteral("DELETE ITEM"),
        [this] {
            // Item and callback are copied to locals before the sheet closes, so that nothing is
            // read from the sheet or from this handler's captures after closeSheet().
            const MenuItem item = *form_->editing;
            OnDelete onDelete = onDelete_;
            closeSheet();
            if (onDelete) onDelete(item);
        },
        content);
    remove->setObjectName(names::itemDelete);
    remove->setColor(AppColors::error());
    remove->setFillWidth();
    column->addWidget(remove);
}

// Can be called at any time after construction, as it only reads the form. It must not run from
// inside the click of a widget it may remove; the remove buttons put it off for that reason.
void ItemFormSheet::redraw() {
    redrawStation();
    redrawRows();
    redrawChoices();
    redrawMeals();
    if (onlineSummary_) onlineSummary_->setText(onlinePriceSummary(*form_));
    availableLine_->setText(form_->isAvailable ? QStringLiteral("Customers + staff can order this")
                                               : QStringLiteral("Hidden from ordering"));
    stockLine_->setText(form_->trackStock ? QStringLiteral("Auto-reduces on each order; 0 = out of stock")
                                          : QStringLiteral("Unlimited (no stock tracking)"));
    stock_->setVisible(form_->trackStock);
}

void ItemFormSheet::redrawPhoto() {
    clearSection(photoBox_);
    const std::optional<QString> &path = form_->imagePath;
    // A web address counts as shown without a check, while a local path needs its file to exist.
    // When the file is gone the "Add Photo" face appears, though the box and card are still marked
    // as having a photo.
    const bool shown =
        path && !path->isEmpty() && (MenuItemImage::isNetwork(*path) || FileExistsCache::shared().exists(*path));
    photoBox_->setProperty("selected", path.has_value());
    auto *tap = new AppCard(photoBox_, 0);
    tap->setOnTap([this] { pickPhoto(); });
    if (path) tap->setColors(AppColors::neonGreen(), AppColors::surface());
    auto *inside = static_cast<QVBoxLayout *>(tap->layout());
    inside->setContentsMargins(0, 0, 0, 0);
    if (shown) {
        auto *picture = new MenuItemImage(*path, 120, 120, tap);
        inside->addWidget(picture);
        auto *remove = new IconButton(Icon::close, QStringLiteral("Remove photo"), [this] {
            form_->imagePath.reset();
            // The button clicked here is part of what redrawPhoto() takes away, so the redraw
            // waits until the click has been dealt with. It is dropped if the sheet goes first.
            QTimer::singleShot(0, this, [this] { redrawPhoto(); });
        }, tap);
        remove->setObjectName(names::itemRemovePhoto);
        remove->setGlyphSize(18);
        // Placed by hand over the picture, outside the layout, with its right edge on the box's: a
        // touch side of 40 would put it at x = 80 of 120.
        remove->move(120 - IconButton::kTouchSide, 0);
    } else {
        inside->addStretch(1);
        inside->addWidget(Icon::label(Icon::photoCamera, AppColors::textMuted(), 32, tap), 0, Qt::AlignHCenter);
        inside->addWidget(styledLabel(QStringLiteral("Add Photo"), AppTypography::bodySmall(), tap), 0,
                          Qt::AlignHCenter);
        inside->addStretch(1);
    }
    photoBox_->layout()->setContentsMargins(0, 0, 0, 0);
    photoBox_->layout()->addWidget(tap);
}

void ItemFormSheet::redrawStation() {
    stationHint_->setText(stationHint(categories_, form_->selectedCategoryId));
    const QStringList stations = stationChips(categories_, container_.read(menuItemsProvider));
    // Set before the early return below, so an empty list hides the box even when nothing has to
    // be rebuilt.
    stationChips_->setVisible(!stations.isEmpty());
    // Most redraws leave the stations as they are, and the chips are then kept. On the first call
    // an empty list matches the empty start value, which is right, as there is nothing to clear.
    if (stations == shownStations_) return;
    shownStations_ = stations;
    clearSection(stationChips_);
    for (const QString &station : stations) {
        auto *chip = new Chip(station, std::nullopt, stationChips_);
        // A station chip is a shortcut for typing and holds no state, so it must not stay checked.
        chip->setCheckable(false);
        // Fills the field and not the form; the field's own handler from buildStation() writes
        // counterCtrl.
        connect(chip, &QPushButton::clicked, this, [this, station] { station_->setText(station); });
        stationChips_->layout()->addWidget(chip);
    }
}

// Makes one row of a name, two amounts and a remove button for the entry `id`. `key` is the start
// of the object names, so the row "addon_7" has the fields "addon_7.name", "addon_7.price" and
// "addon_7.parcel". The hashes must outlive the row.
QWidget *ItemFormSheet::priceRow(QWidget *section, const QString &id, const std::array<QString, 3> &hints,
                                 const std::array<QHash<QString, QString> *, 3> &texts, const QString &prefix,
                                 std::function<void()> onRemove, const QString &key) {
    auto *row = new QWidget(section);
    row->setObjectName(key);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    QHash<QString, QString> *names = texts[0];
    auto *name = new QLineEdit(names->value(id), row);
    name->setObjectName(key + QStringLiteral(".name"));
    name->setPlaceholderText(hints[0]);
    // Captures the hash pointer and the id by value, as both are locals here. An id without an
    // entry starts as an empty text, and its entry is made on the first edit.
    connect(name, &QLineEdit::textChanged, this, [names, id](const QString &t) { (*names)[id] = t; });
    QHash<QString, QString> *prices = texts[1];
    auto *dine = amountField(hints[1], prices->value(id), prefix, row);
    dine->setObjectName(key + QStringLiteral(".price"));
    connect(dine, &QLineEdit::textChanged, this, [prices, id](const QString &t) { (*prices)[id] = t; });
    QHash<QString, QString> *parcels = texts[2];
    auto *parcel = amountField(hints[2], parcels->value(id), prefix, row);
    parcel->setObjectName(key + QStringLiteral(".parcel"));
    connect(parcel, &QLineEdit::textChanged, this, [parcels, id](const QString &t) { (*parcels)[id] = t; });
    auto *remove = new IconButton(
        Icon::close, QStringLiteral("Remove"),
        [this, onRemove] {
            // The entry leaves the form at once, but the redraw that drops this row waits for the
            // event loop, so the button is not taken away during its own click.
            onRemove();
            QTimer::singleShot(0, this, [this] { redraw(); });
        },
        row);
    remove->setObjectName(key + QStringLiteral(".remove"));
    remove->setColour(AppColors::error());
    // The three fields share what a phone leaves them rather than asking for their natural width,
    // and keep the side padding narrow so a price shows whole.
    for (QLineEdit *field : {name, dine, parcel}) field->setProperty("dense", true);
    // The minimums add up to 200 pixels, without the gaps and the remove button. Above that the
    // 4:3:3 stretch shares the width: 300 pixels for the fields give 120, 90 and 90.
    name->setMinimumWidth(72);
    dine->setMinimumWidth(64);
    parcel->setMinimumWidth(64);
    line->addWidget(name, 4);
    line->addWidget(dine, 3);
    line->addWidget(parcel, 3);
    line->addWidget(remove);
    return row;
}

void ItemFormSheet::redrawRows() {
    variationsNote_->setVisible(!form_->variations.empty());
    std::vector<std::pair<QString, QString>> variations;
    // Each entry gives its id as key and as value, so what is typed into a row is no part of what
    // sync() gets.
    for (const MenuVariation &v : form_->variations) variations.push_back({v.id, v.id});
    variationRows_->sync(variations);
    std::vector<std::pair<QString, QString>> addOns;
    for (const AddOn &a : form_->addOns) addOns.push_back({a.id, a.id});
    addOnRows_->sync(addOns);
}

void ItemFormSheet::redrawChoices() {
    const MenuItems &menu = container_.read(menuItemsProvider);
    // Serves the combo items and the suggestions alike; `ids` names the list in the form that the
    // chips toggle. While the switch is off the chips are only hidden, and the chosen ids stay in
    // the form.
    auto fill = [this](ChoiceChips &chips, QLabel *prompt, const QString &promptText, bool on,
                       const std::vector<MenuItem> &choices, QStringList ItemFormState::*ids, const QString &prefix) {
        prompt->setVisible(on);
        chips.box->setVisible(on);
        if (!on) return;
        prompt->setText(choices.empty() ? QStringLiteral("Add some menu items first.") : promptText);
        QStringList shown;
        // Id and name together tell whether the chips still fit the menu: a renamed, added,
        // removed or moved item changes this list and has the chips rebuilt.
        for (const MenuItem &m : choices) shown << m.id + QLatin1Char('\n') + m.name;
        if (shown != chips.shown) {
            chips.shown = shown;
            clearSection(chips.box);
            // The old chips are about to be deleted, so their pointers are dropped here; the loop
            // at the end would otherwise reach them on a later redraw.
            chips.chips.clear();
            for (const MenuItem &m : choices) {
                auto *chip = new Chip(m.name, std::nullopt, chips.box);
                chip->setObjectName(prefix + m.id);
                const QString id = m.id;
                // Only the form's list changes here, without a redraw, since the click has already
                // flipped the chip.
                connect(chip, &QPushButton::clicked, this, [this, ids, id] { toggleId((*form_).*ids, id); });
                chips.box->layout()->addWidget(chip);
                chips.chips.push_back({id, chip});
            }
        }
        // Runs for kept and for new chips, so the checks follow the form in both cases.
        for (const auto &[id, chip] : chips.chips) chip->setChecked(((*form_).*ids).contains(id));
    };
    fill(combo_, comboPrompt_, QStringLiteral("Pick the items in this combo:"), form_->isCombo,
         comboChoices(menu, form_->editing), &ItemFormState::comboIds, QStringLiteral("itemForm.comboItem."));
    upsellLine_->setText(
        form_->upsellOn
            ? QStringLiteral("Customers ordering this see these as one-tap add-ons (e.g. Biryani → 7up, Raita).")
            : QStringLiteral("Off — this item suggests nothing of its own."));
    fill(suggestions_, suggestionPrompt_, QStringLiteral("Pick what goes well with it:"), form_->upsellOn,
         suggestionChoices(menu, form_->editing), &ItemFormState::suggestedIds, QStringLiteral("itemForm.suggestion."));
}

void ItemFormSheet::redrawMeals() {
    for (const auto &[value, chip] : mealChips_) chip->setChecked(form_->mealTimes.contains(value));
}

void ItemFormSheet::closeSheet() {
    closeRouteOf(this);
}

void ItemFormSheet::pickPhoto() {
    // The picker is captured as a shared pointer of its own, so it lives as long as the picking
    // does.
    widgets::start(this, menuLog.tag(), [this, picker = picker_]() -> QCoro::Task<> {
        const QString folder = menuPhotoFolder();
        auto picking = widgets::bound(this, pickAndSaveImage(*picker, folder));
        const std::optional<QString> path = co_await picking;
        // No path means that no picture was picked, and the photo shown so far stays.
        if (!path) co_return;
        // The new picture is a file on the device at this point; it is uploaded only by the save,
        // when needsUpload() finds a path that is no web address.
        form_->imagePath = *path;
        redrawPhoto();
    });
}

void ItemFormSheet::openOnlinePrices() {
    widgets::start(this, menuLog.tag(), [this]() -> QCoro::Task<> {
        // The prices sheet works on the same form, so its edits are already there when it closes.
        // The redraw afterwards is needed for the summary line on the card.
        auto sheet = widgets::bound(this, OnlinePricesSheet::show(this, form_, container_.read(regionProvider)));
        co_await sheet;
        redraw();
    });
}

void ItemFormSheet::save() {
    // A tap during a running save does nothing. saveItem() makes the same check, but stopping here
    // also spares building the services.
    if (form_->saving) return;
    // The callbacks capture this pointer and not the sheet, as they may run after the sheet has
    // gone. The container must therefore outlive a running save.
    state::ProviderContainer *container = &container_;
    QPointer<ItemFormSheet> self(this);
    ItemSaveServices services{
        container->read(menuPhotoUploadProvider),
        [container](NewMenuItem n) { return container->notifier(menuItemsProvider).add(std::move(n)); },
        [container](MenuItem m) { return container->notifier(menuItemsProvider).update(std::move(m)); },
        [self] {
            // The guarded pointer turns null with the sheet, and a late time-out then shows no
            // message.
            if (self) showMenuMessage(self, QStringLiteral("Image upload timed out — saved without photo."));
        }};
    // The save runs to its end even when the form is closed meanwhile; only its answer is bound.
    QCoro::Task<ItemSaveOutcome> saving = saveItem(form_, std::move(services));
    // A QCoro task starts at once, so saveItem() has already run to its first wait. The flag is
    // set only if the checks passed; after an empty name or a clash the button stays as it is.
    if (form_->saving) {
        saveButton_->setText(QStringLiteral("SAVING..."));
        saveButton_->setEnabled(false);
    }
    // The closure is mutable because the task, which can only be moved, is handed on from it.
    widgets::start(this, menuLog.tag(), [this, saving = std::move(saving)]() mutable -> QCoro::Task<> {
        auto answer = widgets::bound(this, std::move(saving));
        const ItemSaveOutcome outcome = co_await answer;
        switch (outcome.kind) {
            // An empty name or a price that is not above 0 ends here without a message, and the
            // sheet stays open.
            case ItemSaveOutcome::Kind::Ignored:
                break;
            case ItemSaveOutcome::Kind::Clash:
                showMenuMessage(this, outcome.message);
                break;
            case ItemSaveOutcome::Kind::Failed:
                showMenuMessage(this, outcome.message);
                // saveItem() has cleared the saving flag by now, so with the button back on, the
                // next tap starts a new save with the same texts.
                saveButton_->setText(form_->adding() ? QStringLiteral("ADD ITEM") : QStringLiteral("SAVE CHANGES"));
                saveButton_->setEnabled(true);
                break;
            case ItemSaveOutcome::Kind::Saved:
                closeSheet();
                break;
        }
    });
}

ItemFormSheet *ItemFormSheet::open(QWidget *from, const std::optional<MenuItem> &item, const Categories &categories,
                                   std::shared_ptr<PhotoPicker> picker, OnDelete onDelete,
                                   state::ProviderContainer &container) {
    const auto settings = container.read(settingsProvider);
    // The form is made from the menu and settings as they are at this moment.
    auto form =
        std::make_shared<ItemFormState>(openItemForm(item, categories, container.read(menuItemsProvider), *settings));
    auto *sheet = new ItemFormSheet(form, categories, std::move(picker), std::move(onDelete), container);
    openBottomSheet(from, sheet, SheetOptions{0.92, true});
    return sheet;
}

}  // namespace features::menu
