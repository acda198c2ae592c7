/*
 * Turns an item form into a stored menu item in three steps. beginSave() reads and checks the
 * typed texts and gives a draft, saveItem() uploads the photo when its path is still a local one,
 * and finishSave() joins draft, photo path and the remaining form fields into a new item or a
 * changed copy of the edited one. The form's saving flag keeps a second save out while one runs.
 */
#include "features/menu/item_form_save.h"

#include "core/utils/async.h"
#include "core/utils/ids.h"
#include "core/utils/result.h"
#include "features/menu/channel_prices.h"
#include "features/menu/item_options.h"
#include "features/menu/menu_log.h"

namespace features::menu {

namespace {

std::optional<QString> noneWhenEmpty(const QString &text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Handed over to the copy, so that none clears the stored value.
template <typename T>
Clearable<T> handed(const std::optional<T> &value) {
    // The in_place form builds a Clearable that is set and holds the optional, so a none inside it
    // still counts as a change; a bare none could read as "leave as it is".
    return Clearable<T>(std::in_place, value);
}

ChannelPrices itemChannelPrices(const ItemFormState &form) {
    const ChannelPrices stored = form.editing ? form.editing->channelPrice : ChannelPrices();
    return mergedChannelPrices(stored, form.partnerChannels, [&](const QString &channel) -> std::optional<QString> {
        const auto it = form.channelCtrls.constFind(channel);
        // No field gives none, which keeps the stored price, while an emptied field gives an empty
        // text, which removes it. A plain value() lookup would make the two alike.
        if (it == form.channelCtrls.constEnd()) return std::nullopt;
        return *it;
    });
}

}  // namespace

std::optional<MenuItem> shortCodeClash(const ItemFormState &form, const QString &code) {
    for (const MenuItem &m : form.menuAtOpen) {
        // Without this an edited item would clash with its own unchanged code.
        if (form.editing && m.id == form.editing->id) continue;
        if (!m.isActive) continue;
        // Only the stored code is upper-cased here, so callers pass theirs in upper case already:
        // a stored "cb" then matches "CB".
        if (m.shortCode.value_or(QString()).toUpper() == code) return m;
    }
    return std::nullopt;
}

SaveStart beginSave(const ItemFormState &form) {
    SaveStart start;
    ItemSaveDraft &d = start.draft;
    d.name = form.nameCtrl.trimmed();
    d.nameAr = form.nameArCtrl.trimmed();
    d.shortCode = form.shortCodeCtrl.trimmed().toUpper();
    d.counter = form.counterCtrl.trimmed().toUpper();
    d.price = num0(form.priceCtrl);
    // The kind is still Ignored here, so the save ends without a message. The negated test turns
    // away a NaN as well as zero and negative prices.
    if (d.name.isEmpty() || !(d.price > 0)) return start;
    if (!d.shortCode.isEmpty()) {
        if (const std::optional<MenuItem> other = shortCodeClash(form, d.shortCode)) {
            start.kind = SaveStart::Kind::Clash;
            start.message = QStringLiteral("Short code \"%1\" is already used by \"%2\"").arg(d.shortCode, other->name);
            return start;
        }
    }
    const double parcel = num0(form.parcelCtrl);
    // Zero or less leaves the parcel price none.
    if (parcel > 0) d.parcelPrice = parcel;
    if (form.trackStock) {
        bool ok = false;
        const qlonglong stock = form.stockCtrl.trimmed().toLongLong(&ok);
        // With tracking on there is a count in every case: a text that is no whole number, such as
        // an empty one, gives 0. With tracking off the count stays none.
        d.stock = ok ? int64_t(stock) : 0;
    }
    d.variations = variationsFromRows(form);
    d.addOns = addOnsFromRows(form);
    if (form.isCombo) d.comboItemIds = form.comboIds;
    // Drawn before the item is stored, because the photo upload is called with this id.
    d.id = form.editing ? form.editing->id : ids::newUuid();
    start.kind = SaveStart::Kind::Ready;
    return start;
}

bool needsUpload(const std::optional<QString> &imagePath) {
    return imagePath && !imagePath->isEmpty() && !imagePath->startsWith(QLatin1String("http"));
}

std::variant<NewMenuItem, MenuItem> finishSave(const ItemFormState &form, const ItemSaveDraft &d,
                                               const std::optional<QString> &imagePath) {
    // Fields outside the draft, such as the channel prices, category and flags, are read from the
    // form as it stands after the upload, not as it stood in beginSave().
    const ChannelPrices channelPrice = itemChannelPrices(form);
    if (!form.editing) {
        return NewMenuItem{.name = d.name,
                           .price = d.price,
                           .categoryId = form.selectedCategoryId,
                           .isVeg = form.isVeg,
                           .id = d.id,
                           .nameAr = noneWhenEmpty(d.nameAr),
                           .shortCode = noneWhenEmpty(d.shortCode),
                           .parcelPrice = d.parcelPrice,
                           .isPopular = form.isPopular,
                           .isAvailable = form.isAvailable,
                           .stockCount = d.stock,
                           .mealTimes = form.mealTimes,
                           .imagePath = imagePath,
                           .variations = d.variations,
                           .addOns = d.addOns,
                           .isCombo = form.isCombo,
                           .comboItemIds = d.comboItemIds,
                           .suggestedItemIds = form.suggestedIds,
                           .upsellEnabled = form.upsellOn,
                           .counter = noneWhenEmpty(d.counter),
                           .channelPrice = channelPrice};
    }
    MenuItem::Changes c;
    c.name = d.name;
    c.nameAr = handed(noneWhenEmpty(d.nameAr));
    c.shortCode = handed(noneWhenEmpty(d.shortCode));
    c.price = d.price;
    c.parcelPrice = handed(d.parcelPrice);
    c.categoryId = form.selectedCategoryId;
    c.isVeg = form.isVeg;
    c.isPopular = form.isPopular;
    c.isAvailable = form.isAvailable;
    c.stockCount = handed(d.stock);
    c.mealTimes = form.mealTimes;
    c.imagePath = handed(imagePath);
    c.variations = d.variations;
    c.addOns = d.addOns;
    c.isCombo = form.isCombo;
    c.comboItemIds = d.comboItemIds;
    c.suggestedItemIds = form.suggestedIds;
    c.upsellEnabled = form.upsellOn;
    c.counter = handed(noneWhenEmpty(d.counter));
    c.channelPrice = channelPrice;
    return form.editing->copyWith(c);
}

QCoro::Task<ItemSaveOutcome> saveItem(std::shared_ptr<ItemFormState> form, ItemSaveServices services) {
    if (form->saving) co_return ItemSaveOutcome{};
    const SaveStart start = beginSave(*form);
    if (start.kind == SaveStart::Kind::Ignored) co_return ItemSaveOutcome{};
    if (start.kind == SaveStart::Kind::Clash) co_return ItemSaveOutcome{ItemSaveOutcome::Kind::Clash, start.message};
    // Set before the first co_await, so the caller already sees it when control comes back there.
    form->saving = true;
    std::optional<QString> imagePath = form->imagePath;
    if (needsUpload(imagePath)) {
        bool timedOut = false;
        try {
            auto upload = async::withTimeout(services.upload(start.draft.id, *imagePath), kImageUploadCapMs);
            const std::optional<utils::Result<QString>> answer = co_await upload;
            if (!answer) {
                timedOut = true;
            } else if (*answer) {
                // Only a successful answer replaces the local path with the download address.
                imagePath = answer->value();
            }
        } catch (...) {
            // Saved without the new photo, as after a time-out.
            timedOut = true;
            menuLog(QStringLiteral("photo upload failed: %1").arg(utils::currentCause()));
        }
        if (timedOut && services.onUploadTimedOut) services.onUploadTimedOut();
    }
    try {
        std::variant<NewMenuItem, MenuItem> values = finishSave(*form, start.draft, imagePath);
        // finishSave() chose the type by whether an item is being edited, so the type held here
        // decides between add and update.
        if (auto *added = std::get_if<NewMenuItem>(&values)) {
            auto stored = services.add(std::move(*added));
            co_await stored;
        } else {
            auto stored = services.update(std::get<MenuItem>(std::move(values)));
            co_await stored;
        }
    } catch (const std::exception &e) {
        // Lets the user try again. After a success the flag stays set, so the same form cannot be
        // saved twice.
        form->saving = false;
        menuLog(QStringLiteral("item save failed: %1").arg(utils::errorText(e)));
        co_return ItemSaveOutcome{ItemSaveOutcome::Kind::Failed, QStringLiteral("Could not save the item")};
    }
    co_return ItemSaveOutcome{ItemSaveOutcome::Kind::Saved, {}};
}

}  // namespace features::menu
