/*
 * Turns a purchase draft into a stored bill, stock movements and a supplier credit entry, as
 * awaited steps that share one progress record. Both save and update tie the lines to stock ids
 * and store the bill before stock or credit is touched; the later steps read the stored bill from
 * the record, not the draft. A counter or flag moves on only after its step's awaits return, so a
 * throw leaves the record at the work still open. A retry must pass the same record, and for an
 * edit the same existing bill, because the counters are positions in those bills' lines.
 */
#include "features/purchases/purchase_saver.h"

#include "core/state/provider_container.h"
#include "features/credit/parties_providers.h"
#include "features/inventory/inventory_providers.h"
#include "features/purchases/purchase_rates.h"
#include "features/purchases/purchases_providers.h"

#include <QUuid>

namespace features::purchases {

namespace {

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// The zero character keeps name and unit apart: without it "tea" with "mg" and "team" with "g"
// would both give "teamg". resolveRows builds the keys of the stock items by the same rule, so the
// two must change together.
QString keyOf(const PurchaseItem &line) {
    return line.name.trimmed().toLower() + QChar(0) + line.unit.trimmed().toLower();
}

bool isCreditPurchase(const PurchaseDraft &draft) {
    // A credit draft without a supplier does not count: there is no party to owe, so billFrom
    // gives it no ledger entry id.
    return draft.paymentType == QLatin1String("Credit") && draft.supplier.has_value();
}

// The bill as both a new save and an edit fill it from the draft.
PurchaseBill billFrom(const PurchaseDraft &draft, std::vector<PurchaseItem> items) {
    PurchaseBill bill;
    bill.date = draft.date;
    bill.supplierInvoiceNo = draft.supplierInvoiceNo;
    bill.paymentType = draft.paymentType;
    bill.creditDays = draft.creditDays;
    bill.vatInclusive = draft.vatInclusive;
    bill.remarks = draft.remarks;
    if (draft.supplier) {
        bill.supplierPartyId = draft.supplier->id;
        bill.supplierName = draft.supplier->name;
    }
    bill.items = std::move(items);
    bill.subtotal = draft.subtotal;
    bill.billDiscount = draft.billDiscount;
    bill.vatTotal = draft.vatTotal;
    bill.grandTotal = draft.grandTotal;
    bill.roundOff = 0;
    // Each call makes a fresh id, so an edited credit bill gets an entry of its own, apart from
    // the old one that update removes. Storing the id in the bill lets a retry of addSupplierEntry
    // use the same one.
    if (isCreditPurchase(draft)) bill.ledgerEntryId = newId();
    return bill;
}

}  // namespace

std::vector<PurchaseItem> PurchaseSaver::resolveRows(const std::vector<PurchaseItem> &lines,
                                                     QHash<QString, PurchaseItem> &minted) const {
    const auto items = container_->read(inventory::inventoryRepositoryProvider).getAllItems();
    QHash<QString, QString> known;  // key -> stock item id
    for (const auto &item : items) {
        const QString key = item->name.trimmed().toLower() + QChar(0) + item->unit.trimmed().toLower();
        // When two stock items share a key, the first one listed wins.
        if (!known.contains(key)) known.insert(key, item->id);
    }
    QHash<QString, QString> mintedByKey;
    std::vector<PurchaseItem> resolved;
    resolved.reserve(lines.size());
    for (const PurchaseItem &line : lines) {
        PurchaseItem copy = line;
        // A line picked from stock keeps its id. A typed line without a positive quantity stays
        // without one, and stockIn then passes over it.
        if (!line.inventoryItemId && line.qty > 0) {
            const QString key = keyOf(line);
            if (const auto found = known.constFind(key); found != known.constEnd()) {
                copy.inventoryItemId = *found;
            } else if (const auto again = mintedByKey.constFind(key); again != mintedByKey.constEnd()) {
                copy.inventoryItemId = *again;
            } else {
                const QString id = newId();
                // New lines "Rice"/"kg" and "rice "/"KG" share one id. Only the first goes into
                // minted, and stockIn creates the item from its name, category, unit and cost.
                mintedByKey.insert(key, id);
                minted.insert(id, line);
                copy.inventoryItemId = id;
            }
        }
        resolved.push_back(std::move(copy));
    }
    return resolved;
}

PartyEntry PurchaseSaver::ledgerEntry(const QString &id, const QString &number, const DateTime &date,
                                      int64_t creditDays, double amount) {
    PartyEntry entry;
    entry.id = id;
    entry.amount = amount;
    entry.type = QStringLiteral("got");
    entry.dateTime = date;
    entry.note = QStringLiteral("Purchase ") + number;
    // 15 days on PI-0004 reads "Purchase PI-0004 · due 15d". findLegacyEntryId recognises the note
    // by this " ·", so the two must keep the same form.
    if (creditDays >= 1) entry.note += QStringLiteral(" · due %1d").arg(creditDays);
    return entry;
}

std::optional<QString> PurchaseSaver::findLegacyEntryId(const PurchaseBill &bill, const QString &partyId) const {
    const QString note = QStringLiteral("Purchase ") + bill.number;
    for (const auto &party : container_->read(credit::partiesProvider)) {
        if (party->id != partyId) continue;
        for (const PartyEntry &entry : party->entries) {
            if (entry.type != QLatin1String("got")) continue;
            // "Purchase PI-0004" must not take the entry of PI-00042.
            const bool ours = entry.note == note || entry.note.startsWith(note + QStringLiteral(" ·"));
            // Amounts are doubles, so they are compared with a tolerance: for a bill of 500, an
            // entry of 500.005 matches and one of 500.02 does not.
            const double gap = entry.amount - bill.grandTotal;
            if (ours && gap < 0.01 && gap > -0.01) return entry.id;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

QCoro::Task<> PurchaseSaver::stockIn(std::shared_ptr<PurchaseSaveProgress> progress, QString supplierName) {
    const InventoryRepository stock = container_->read(inventory::inventoryRepositoryProvider);
    // The reference stays valid across the awaits because the coroutine frame holds its own copy
    // of the shared pointer.
    const PurchaseBill &bill = *progress->bill;
    const QString note = supplierName.isEmpty() ? bill.number : bill.number + QStringLiteral(" · ") + supplierName;
    // The position moves on once a line is booked or skipped. If the second of three lines throws,
    // it stays at 1 and a retry starts with that line.
    for (; progress->linesBooked < bill.items.size(); ++progress->linesBooked) {
        const PurchaseItem &line = bill.items[progress->linesBooked];
        if (!line.inventoryItemId || !(line.qty > 0)) continue;
        const double rate = netCostPerUnit(line);
        InventoryRepository::ItemPtr item = stock.getItemById(*line.inventoryItemId);
        if (!item) {
            const auto first = progress->newItems.constFind(*line.inventoryItemId);
            if (first == progress->newItems.constEnd()) continue;  // picked, then deleted meanwhile
            InventoryItem created;
            created.id = *line.inventoryItemId;
            created.name = first->name.trimmed();
            created.category = first->category.value_or(QString());
            if (created.category.isEmpty()) created.category = QStringLiteral("Other");
            created.unit = first->unit;
            // Starts at zero because the restock below brings in the line's quantity; setting it
            // here too would count it twice.
            created.quantity = 0;
            created.costRate = netCostPerUnit(*first);
            created.lowThreshold = 0;
            created.note = QStringLiteral("Auto-added from purchase ") + bill.number;
            created.updatedAt = DateTime::now();
            auto saving = stock.saveItem(created);
            co_await saving;
            item = std::make_shared<InventoryItem>(created);
        }
        auto restocking = stock.restock(*item, rate, note, line.qty, QStringLiteral("purchase"));
        co_await restocking;
    }
    // Reached only when the loop has gone through the lines. In an edit it also covers what
    // reverseOld took back, since that step does not reload.
    container_->notifier(inventory::inventoryItemsProvider).reload();
}

QCoro::Task<> PurchaseSaver::reverseOld(std::shared_ptr<PurchaseSaveProgress> progress, PurchaseBill existing) {
    const InventoryRepository stock = container_->read(inventory::inventoryRepositoryProvider);
    const QString note = existing.number + QStringLiteral(" edited");
    for (; progress->oldLinesReversed < existing.items.size(); ++progress->oldLinesReversed) {
        const PurchaseItem &line = existing.items[progress->oldLinesReversed];
        // The same test as in stockIn, so a line that was passed over when booking is not taken
        // out of stock here.
        if (!line.inventoryItemId || !(line.qty > 0)) continue;
        const InventoryRepository::ItemPtr item = stock.getItemById(*line.inventoryItemId);
        if (!item) continue;
        auto reversing = stock.reverseRestock(*item, note, line.qty, netCostPerUnit(line));
        co_await reversing;
    }
}

QCoro::Task<> PurchaseSaver::addSupplierEntry(std::shared_ptr<PurchaseSaveProgress> progress) {
    const PurchaseBill &bill = *progress->bill;
    // A missing ledger id means the bill owes nothing, since billFrom sets one only for credit
    // with a supplier.
    if (progress->entryAdded || !bill.ledgerEntryId || !bill.supplierPartyId) co_return;
    const PartyEntry entry = ledgerEntry(*bill.ledgerEntryId, bill.number, bill.date, bill.creditDays, bill.grandTotal);
    auto adding = container_->notifier(credit::partiesProvider).addEntry(*bill.supplierPartyId, entry);
    co_await adding;
    progress->entryAdded = true;
}

QCoro::Task<std::optional<PurchaseBill>> PurchaseSaver::save(PurchaseDraft draft,
                                                             std::shared_ptr<PurchaseSaveProgress> progress) {
    if (!progress) progress = std::make_shared<PurchaseSaveProgress>();
    // A bill in the record marks a retry: the draft is not read again, so changes made to it since
    // the first attempt do not reach the bill.
    if (!progress->bill) {
        auto numbering = container_->read(purchaseRepositoryProvider).nextNumber();
        const QString number = co_await numbering;
        QHash<QString, PurchaseItem> minted;
        PurchaseBill bill = billFrom(draft, resolveRows(draft.items, minted));
        bill.id = newId();
        bill.number = number;
        if (draft.paymentType != QLatin1String("Credit")) bill.tillSessionId = draft.tillSessionId;
        bill.createdAt = DateTime::now();
        // A refusal leaves the record without a bill, so the next attempt asks for another number
        // and builds the bill again.
        if (!container_->read(purchaseRepositoryProvider).saveBill(bill)) co_return std::nullopt;
        progress->newItems = std::move(minted);
        progress->bill = std::move(bill);
    }
    auto booking = stockIn(progress, progress->bill->supplierName);
    co_await booking;
    auto owing = addSupplierEntry(progress);
    co_await owing;
    co_return progress->bill;
}

QCoro::Task<std::optional<PurchaseBill>> PurchaseSaver::update(PurchaseDraft draft, PurchaseBill existing,
                                                               std::shared_ptr<PurchaseSaveProgress> progress) {
    if (!progress) progress = std::make_shared<PurchaseSaveProgress>();
    if (!progress->bill) {
        QHash<QString, PurchaseItem> minted;
        PurchaseBill bill = billFrom(draft, resolveRows(draft.items, minted));
        bill.id = existing.id;
        bill.number = existing.number;
        // An edit keeps the till session of the existing bill; the one in the draft is not read
        // here.
        if (draft.paymentType != QLatin1String("Credit")) bill.tillSessionId = existing.tillSessionId;
        bill.createdAt = existing.createdAt;
        bill.editedAt = DateTime::now();
        if (!container_->read(purchaseRepositoryProvider).saveBill(bill)) co_return std::nullopt;
        progress->newItems = std::move(minted);
        progress->bill = std::move(bill);
    }
    // The old lines go out before the new ones come in: an old line of 10 and a new one of 12 for
    // the same item leave a net gain of 2.
    auto reversing = reverseOld(progress, existing);
    co_await reversing;
    auto booking = stockIn(progress, progress->bill->supplierName);
    co_await booking;
    // The old entry goes even when the edited bill is no longer on credit; addSupplierEntry then
    // adds nothing and the debt is gone. The flag is also set when no entry was found, so a retry
    // does not search again.
    if (!progress->oldEntryRemoved) {
        if (existing.paymentType == QLatin1String("Credit") && existing.supplierPartyId) {
            std::optional<QString> entryId = existing.ledgerEntryId;
            if (!entryId) entryId = findLegacyEntryId(existing, *existing.supplierPartyId);
            if (entryId) {
                auto removing = container_->notifier(credit::partiesProvider).removeEntry(*existing.supplierPartyId, *entryId);
                co_await removing;
            }
        }
        progress->oldEntryRemoved = true;
    }
    auto owing = addSupplierEntry(progress);
    co_await owing;
    co_return progress->bill;
}

}  // namespace features::purchases
