#pragma once

// Everything saving a supplier's bill means, in order: its number, its lines tied to stock
// items (new items for names the stock does not know), the bill in the cloud, the lines booked
// into stock at their net cost, and for a credit purchase the amount owed in the supplier's
// credit book. An edit keeps the bill's identity, takes the old stock-in back, books the new
// lines and replaces the supplier's entry.
//
// A failing step ends the save there and leaves what was done. `PurchaseSaveProgress` records
// those steps: handed back to a retry, the saver keeps the stored bill and finishes only what
// remains, so nothing is stored, booked or owed twice.

#include "core/state/state_fwd.h"
#include "models/party.h"
#include "models/purchase_bill.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace features::purchases {

// What the entry screen hands over.
struct PurchaseDraft {
    int64_t creditDays = 0;
    DateTime date;
    std::vector<PurchaseItem> items;
    QString paymentType = QStringLiteral("Credit");
    QString remarks;
    double billDiscount = 0;
    double grandTotal = 0;
    double subtotal = 0;
    double vatTotal = 0;
    std::optional<Party> supplier;
    QString supplierInvoiceNo;
    QString tillSessionId;  // a new bill paid out of the till; empty otherwise
    bool vatInclusive = false;
};

struct PurchaseSaveProgress {
    std::optional<PurchaseBill> bill;      // stored in the cloud
    QHash<QString, PurchaseItem> newItems;  // stock item ids minted for typed lines
    std::size_t oldLinesReversed = 0;       // of the edited bill's lines
    std::size_t linesBooked = 0;            // of the stored bill's lines
    bool oldEntryRemoved = false;
    bool entryAdded = false;
};

class PurchaseSaver {
public:
    // Reads the repositories and notifiers through `container` each time.
    explicit PurchaseSaver(state::ProviderContainer &container) : container_(&container) {}

    // The stored bill, or none when the store refused it. Throws what a step threw.
    QCoro::Task<std::optional<PurchaseBill>> save(PurchaseDraft draft,
                                                  std::shared_ptr<PurchaseSaveProgress> progress = {});
    QCoro::Task<std::optional<PurchaseBill>> update(PurchaseDraft draft, PurchaseBill existing,
                                                    std::shared_ptr<PurchaseSaveProgress> progress = {});

    // The lines with stock item ids: a typed line matches a stock item by trimmed, lower-cased
    // name and unit, else one id is minted per name and unit (`minted` keeps the first line).
    std::vector<PurchaseItem> resolveRows(const std::vector<PurchaseItem> &lines,
                                          QHash<QString, PurchaseItem> &minted) const;
    // "Purchase <number>", plus " · due <n>d" for a credit period.
    static PartyEntry ledgerEntry(const QString &id, const QString &number, const DateTime &date, int64_t creditDays,
                                  double amount);
    // The credit entry of a bill stored without its id: a "got" entry whose note is this bill's
    // ("Purchase <number>" alone or followed by " ·") and whose amount is within 0.01.
    std::optional<QString> findLegacyEntryId(const PurchaseBill &bill, const QString &partyId) const;

private:
    QCoro::Task<> stockIn(std::shared_ptr<PurchaseSaveProgress> progress, QString supplierName);
    QCoro::Task<> reverseOld(std::shared_ptr<PurchaseSaveProgress> progress, PurchaseBill existing);
    QCoro::Task<> addSupplierEntry(std::shared_ptr<PurchaseSaveProgress> progress);

    state::ProviderContainer *container_;
};

}  // namespace features::purchases
