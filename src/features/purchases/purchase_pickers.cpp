/*
 * Builds the sheets and dialogs that ask for an item, a supplier or a category, and turns their
 * loose answers into typed results. Each picker entry carries a small map as its answer; pickItem
 * and pickSupplier wait for the sheet, look at the map's keys and find the chosen id in the vector
 * they were given. The two ask functions push a dialog, wait until it closes and trim what was
 * typed. The keys used when an entry or dialog is built must match those read after the wait.
 */
#include "features/purchases/purchase_pickers.h"

#include "core/region/region_config.h"
#include "core/widgets/action_row.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/overlay_host.h"
#include "features/purchases/object_names.h"
#include "features/purchases/picker_sheet.h"
#include "features/purchases/purchase_tabs_model.h"

#include <QLineEdit>
#include <QUuid>
#include <QVBoxLayout>

namespace features::purchases {

SheetOptions pickerOptions() {
    return SheetOptions{.heightShare = 0.7};
}

QString itemPickDetail(const InventoryItem &item, const PurchaseItemRates &rates, const RegionConfig &region) {
    QString text = QStringLiteral("Stock: %1 %2").arg(plainDecimal(item.quantity), item.unit);
    // The rate is added only when the item has one, so an item never bought shows its stock alone.
    const auto last = rates.constFind(item.id);
    if (last != rates.constEnd()) text += QStringLiteral(" · last %1/%2").arg(region.money(last->rate), item.unit);
    return text;
}

QString newItemTitle(const QString &query) {
    return query.isEmpty() ? QStringLiteral("New item (type name in the row)")
                           : QStringLiteral("New item: \"%1\"").arg(query);
}

PickerSheet *itemPickerSheet(const std::vector<std::shared_ptr<InventoryItem>> &items, const PurchaseItemRates &rates,
                             const RegionConfig &region) {
    auto *sheet = new PickerSheet(QStringLiteral("Select item"), QStringLiteral("Search item…"), names::itemSearch);
    sheet->setObjectName(names::itemPicker);
    sheet->search()->setAutofocus(true);
    // Title and answer are both made from the search text: searching for Onion offers it as a new
    // item and answers {"newName": "Onion"}.
    sheet->setFirstEntry(names::newItem, &newItemTitle, QStringLiteral("Auto-added to Inventory on save"),
                         [](const QString &query) {
                             return QVariant(QVariantMap{{QStringLiteral("newName"), query}});
                         });
    // The answer holds the id, not the item; pickItem finds the item again in its own vector.
    std::vector<PickerSheet::Entry> entries;
    for (const auto &item : items)
        entries.push_back({names::itemPicker + QLatin1Char('.') + item->id, item->name,
                           itemPickDetail(*item, rates, region), QString(), item->name.toLower(),
                           QVariant(QVariantMap{{QStringLiteral("itemId"), item->id}})});
    sheet->setEntries(std::move(entries));
    return sheet;
}

PickerSheet *supplierPickerSheet(const std::vector<std::shared_ptr<Party>> &parties, const RegionConfig &region) {
    auto *sheet = new PickerSheet(QStringLiteral("Select supplier"), QStringLiteral("Search name or phone…"),
                                  names::supplierSearch);
    sheet->setObjectName(names::supplierPicker);
    // Unlike the item picker's first entry, this one ignores the search text: the title stays the
    // same and nothing typed is passed on.
    sheet->setFirstEntry(
        names::newSupplier, [](const QString &) { return QStringLiteral("+  New supplier"); }, QString(),
        [](const QString &) {
            return QVariant(QVariantMap{{QStringLiteral("newSupplier"), true}});
        });
    std::vector<PickerSheet::Entry> entries;
    for (const auto &party : parties) {
        // Only a negative balance is shown, with its sign turned: -250 gives "Due " and the amount
        // 250, while zero or more leaves the text empty.
        const double balance = party->balance();
        // The null character keeps name and phone apart, so typed text cannot match across the end
        // of one and the start of the other.
        entries.push_back({names::supplierPicker + QLatin1Char('.') + party->id, party->name, party->phone,
                           balance < 0 ? QStringLiteral("Due ") + region.money(-balance) : QString(),
                           party->name.toLower() + QChar(0) + party->phone,
                           QVariant(QVariantMap{{QStringLiteral("partyId"), party->id}})});
    }
    sheet->setEntries(std::move(entries));
    return sheet;
}

// The vector and the rates are taken by value because they must outlive the wait; a reference
// could dangle once the caller has moved on. `region` is a plain pointer and is read only before
// the wait, while the sheet is being built.
QCoro::Task<std::optional<ItemPick>> pickItem(QWidget *from, std::vector<std::shared_ptr<InventoryItem>> items,
                                              PurchaseItemRates rates, const RegionConfig *region) {
    auto answering = showBottomSheet(from, itemPickerSheet(items, rates, *region), pickerOptions());
    const QVariant answered = co_await answering;
    const QVariantMap answer = answered.toMap();
    // The presence of the key decides, not its text, because a new item may be picked with an
    // empty search.
    if (answer.contains(QStringLiteral("newName")))
        co_return ItemPick(answer.value(QStringLiteral("newName")).toString());
    const QString id = answer.value(QStringLiteral("itemId")).toString();
    // The result is a copy, so later changes to the shared item do not reach it.
    for (const auto &item : items)
        if (item->id == id) co_return ItemPick(*item);
    co_return std::nullopt;
}

QCoro::Task<std::optional<SupplierPick>> pickSupplier(QWidget *from, std::vector<std::shared_ptr<Party>> parties,
                                                      const RegionConfig *region) {
    auto answering = showBottomSheet(from, supplierPickerSheet(parties, *region), pickerOptions());
    const QVariant answered = co_await answering;
    const QVariantMap answer = answered.toMap();
    // This reports only that a new supplier is wanted; askNewSupplier is what asks for the name
    // and makes the party.
    if (answer.contains(QStringLiteral("newSupplier"))) co_return SupplierPick(NewSupplierWanted{});
    const QString id = answer.value(QStringLiteral("partyId")).toString();
    for (const auto &party : parties)
        if (party->id == id) co_return SupplierPick(*party);
    co_return std::nullopt;
}

NewSupplierDialog::NewSupplierDialog(QWidget *parent)
    : DialogRoute(QStringLiteral("New supplier"), true, parent),
      name_(new AppTextField(QStringLiteral("Name *"))),
      phone_(new AppTextField(QStringLiteral("Phone"))) {
    setObjectName(QStringLiteral("newSupplier"));
    name_->setObjectName(names::newSupplierName);
    name_->setAutofocus(true);
    phone_->setObjectName(names::newSupplierPhone);
    phone_->setKeyboardType(Qt::ImhDialableCharactersOnly);
    body()->addWidget(name_);
    body()->addWidget(phone_);
    auto *cancel = AppButton::outlined(QStringLiteral("Cancel"), [this] { close(); });
    cancel->setObjectName(names::newSupplierCancel);
    auto *add = AppButton::primary(QStringLiteral("ADD"), [this] {
        // Both texts leave the dialog as typed. askNewSupplier trims them and treats a blank name
        // as no answer, so the button itself checks nothing.
        close(QVariantMap{{QStringLiteral("name"), name_->text()}, {QStringLiteral("phone"), phone_->text()}});
    });
    add->setObjectName(names::newSupplierAdd);
    body()->addLayout(actionRow({cancel, add}));
}

NewCategoryDialog::NewCategoryDialog(QWidget *parent)
    : DialogRoute(QStringLiteral("New category"), true, parent),
      name_(new AppTextField(QString(), QStringLiteral("e.g. Seafood, Bakery…"))) {
    setObjectName(QStringLiteral("newCategory"));
    name_->setObjectName(names::newCategoryName);
    name_->setAutofocus(true);
    name_->setKeyboardType(Qt::ImhNone);  // words start with capitals where a keyboard offers it
    body()->addWidget(name_);
    // Shared by the return key and the Add button so that both give the same answer. A blank field
    // still closes with an empty string, which differs from Cancel, where no value is passed.
    const auto add = [this] { close(name_->text().trimmed()); };
    connect(name_->field(), &QLineEdit::returnPressed, this, add);
    auto *cancel = AppButton::outlined(QStringLiteral("Cancel"), [this] { close(); });
    cancel->setObjectName(names::newCategoryCancel);
    auto *confirm = AppButton::primary(QStringLiteral("Add"), add);
    confirm->setObjectName(names::newCategoryAdd);
    body()->addLayout(actionRow({cancel, confirm}));
}

// `from` serves only to find the overlay host and is not touched after the wait.
QCoro::Task<std::optional<Party>> askNewSupplier(QWidget *from) {
    auto *dialog = new NewSupplierDialog;
    OverlayHost::of(from)->push(dialog);
    auto answering = answerOf(dialog);
    const QVariant answered = co_await answering;
    const QVariantMap answer = answered.toMap();
    const QString name = answer.value(QStringLiteral("name")).toString().trimmed();
    if (name.isEmpty()) co_return std::nullopt;
    Party party;
    // The id is made locally, so the party is complete when it is returned; nothing here stores
    // it.
    party.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    party.name = name;
    party.phone = answer.value(QStringLiteral("phone")).toString().trimmed();
    party.note = QStringLiteral("Supplier");
    party.createdAt = DateTime::now();
    co_return party;
}

QCoro::Task<std::optional<QString>> askNewCategory(QWidget *from) {
    auto *dialog = new NewCategoryDialog;
    OverlayHost::of(from)->push(dialog);
    auto answering = answerOf(dialog);
    const QVariant answer = co_await answering;
    // Only an invalid answer becomes none. A blank name comes back as an empty string, which
    // callers have to tell apart from a real category.
    if (!answer.isValid()) co_return std::nullopt;
    co_return answer.toString().trimmed();
}

}  // namespace features::purchases
