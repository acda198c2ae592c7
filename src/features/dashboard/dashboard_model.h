#pragma once

// What the dashboard shows, computed from the day's figures, the chosen day and the session:
// the top bar's texts and buttons, the figure cards, the listed bills and each row's menu.

#include "features/dashboard/dashboard_figures.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class RegionConfig;
struct RestaurantSettings;

namespace features::dashboard {

// The title: the restaurant's name trimmed, or "Dashboard".
QString dashboardTitle(const QString &restaurantName);

// The top bar's day controls for the chosen day at the present moment.
struct DayBar {
    QString chipText;  // "Today" or "dd MMM yyyy"
    bool nextEnabled = false;
    bool showToday = false;
};
DayBar dayBarOf(const DateTime &chosen, const DateTime &now);
// One day earlier or later: 86,400 seconds either way.
DateTime previousDay(const DateTime &chosen);
DateTime nextDay(const DateTime &chosen);
// The picker's range: 1 January 2024 to the present moment.
DateTime firstPickableDay();
// The chosen day once the picker gave `picked` (a calendar date at local midnight).
DateTime pickedDay(const DateTime &picked);

// "dd MMM yyyy", "hh:mm a", "dd MMM yyyy · hh:mm a" with English month names, 12-hour clock.
QString dayText(const DateTime &at);
QString timeText(const DateTime &at);
QString dateTimeText(const DateTime &at);

// The sales card.
struct SalesCard {
    QString taxHeading;    // "GST COLLECTED" / "VAT COLLECTED"
    QString ordersText;    // "<n> orders"
    QString discountText;  // "Discounts -₹120", empty when no discount
};
SalesCard salesCardOf(const DashboardData &data, const RegionConfig &region);

// The order-type cards and the payment cards.
enum class Accent { dining, parcel, delivery, pickup, cash, upi, card, credit, pending, online, custom };
struct FigureCard {
    QString label;
    double amount = 0;
    int64_t count = 0;
    Accent accent = Accent::dining;
    double share = 0;   // of the day's sales, 0 to 100 (order types only)
    QString shareText;  // "<share>%"
    QString countText;  // "<count> orders"
    bool operator==(const FigureCard &) const = default;
};
// amount / total × 100, 0 when the total is not above 0.
double shareOf(double amount, double totalSales);
// DINING, PARCEL, DELIVERY, PICKUP.
std::vector<FigureCard> orderTypeCards(const DashboardData &data);
// Cash, UPI (region offers it or it took money), Card, Credit, Pending, Online when above 0, then
// each custom method in the order met.
std::vector<FigureCard> paymentCards(const DashboardData &data, bool regionOffersUpi);

// The recent bills list for `shown` rows.
struct RecentBills {
    int64_t rows = 0;      // rows listed
    QString loadMore;      // "Load more  (<n> more)", empty when all are listed
    QString allShownNote;  // "All <n> bills for this day shown", empty unless over 10 and all listed
};
RecentBills recentBillsOf(const DashboardData &data, int64_t shown);
inline constexpr int64_t kLoadMoreStep = 40;

// A bill row of the recent list.
enum class PaymentTone { cash, upi, card, credit, other };
PaymentTone paymentToneOf(const QString &paymentMethod);
struct BillRowView {
    QString number;
    QString chip;  // "<order type>" and " T<table>" when the bill has one
    bool voided = false;
    QString payment;  // Bill.paymentDisplay
    PaymentTone paymentTone = PaymentTone::other;
    QString time;  // "hh:mm a"
};
BillRowView billRowOf(const Bill &bill);

// The row menu's entries, in order: "view", "whatsapp", "void".
enum class RowAction { view, whatsapp, voidBill };
struct RowMenuEntry {
    RowAction action;
    QString label;
    QString value;
    bool operator==(const RowMenuEntry &) const = default;
};
std::vector<RowMenuEntry> rowMenuOf(const Bill &bill, bool isOwner);

// A voided row: "<reason> · by <name>", either part missing as stored.
QString voidedLineOf(const Bill &bill);

// The quick tiles the session may see, whose page is built (`hasPage` asks the page registry).
enum class TileIcon {
    customers,
    expenses,
    dayBook,
    creditBook,
    assistant,
    removed,
    inventory,
    purchases,
    members,
    fundTransfer,
    attendance
};
struct QuickTile {
    QString label;
    QString path;
    TileIcon icon;
    bool operator==(const QuickTile &) const = default;
};
// Every tile in order with the paths that open them, before any is hidden.
std::vector<QuickTile> quickTilesFor(bool isOwner, const RestaurantSettings &settings);
std::vector<QuickTile> visibleQuickTiles(bool isOwner, const RestaurantSettings &settings,
                                         const std::function<bool(const QString &path)> &hasPage);

// The closed-shift warning's text, with the total already in the money format.
QString closedShiftMessage(const QString &billNumber, const QString &totalText);
// The snack bar after a void.
QString voidedMessage(const QString &billNumber);

}  // namespace features::dashboard
