#pragma once

// What the "Kitchen KOT" page shows: the switches' toasts and the texts of clearing old kitchen
// orders, computed from the server function's counts.

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class RegionConfig;

namespace features::settings {

// The counts of one "clearStaleKitchenOrders" answer; a missing key reads 0.
struct StaleOrderCounts {
    int64_t orders = 0;
    int64_t billed = 0;
    int64_t unbilled = 0;
    double unbilledValue = 0;
    int64_t scanned = 0;
    int64_t skippedAlreadyClosed = 0;
    int64_t skippedHeld = 0;
    int64_t skippedDelivery = 0;
    int64_t skippedAwaitingBill = 0;
    int64_t skippedFreshSibling = 0;

    static StaleOrderCounts fromResult(const QVariantMap &result);
};

// The confirmation of a clearing: its lines in order (bullets included), the amber "Not
// cleared" line when some orders stay, and the button's label.
struct StaleClearConfirmation {
    QString title;
    QStringList lines;
    std::optional<QString> notCleared;
    QString warning;
    QString confirmLabel;
};

// "Auto-print KOT ON" and the like; `switchKey` is one of "autoPrint", "splitKot",
// "kitchenDisplay", "parcelPreBill".
QString kotSwitchToast(const QString &switchKey, bool on);
// The dry run found nothing to close: why, as the snack bar reads.
QString nothingToClearText(const StaleOrderCounts &counts);
// The question before the clearing; `currencySymbol` is the region's ("₹", "AED ").
StaleClearConfirmation staleClearConfirmation(const StaleOrderCounts &counts, const RegionConfig &region);
// The progress text while closing (always the plural form).
QString closingOrdersText(int64_t total);
// The result of the clearing against the dry run's total.
QString clearedOrdersText(int64_t closed, int64_t dryRunOrders);
// "Could not clear: <error>", "unknown error" for an empty one.
QString couldNotClearText(const QString &error);

}  // namespace features::settings
