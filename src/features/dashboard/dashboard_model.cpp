/*
 * Shapes the day's figures, a single bill or the user's role into what the widgets draw: texts,
 * cards, row views, menus and tiles. The functions touch no widget or provider; the moment,
 * region, role and page lookup are passed in. The card builders share card and shareCard, so
 * counts and shares are worded alike, and the dates go through one formatter. Tiles are settled in
 * two steps: quickTilesFor picks by role and settings, then visibleQuickTiles drops those without
 * a page.
 */
#include "features/dashboard/dashboard_model.h"

#include "core/region/region_config.h"
#include "core/utils/number_format.h"
#include "features/dashboard/quick_tile_paths.h"
#include "models/settings_rules.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>

#include <algorithm>

namespace features::dashboard {

namespace {

constexpr int64_t kDaySeconds = 86'400;

// The fixed English locale keeps month names and AM/PM the same whatever language the system uses.
// The moment is cut to milliseconds and shown in the device's local time.
QString formatted(const DateTime &at, const QString &pattern) {
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(at.millisecondsSinceEpoch());
    return english.toString(local, pattern);
}

QString ordersText(int64_t count) {
    return fmt::counted(count, QStringLiteral("order"), QStringLiteral("orders"));
}

FigureCard card(const QString &label, double amount, int64_t count, Accent accent) {
    FigureCard c;
    c.label = label;
    c.amount = amount;
    c.count = count;
    c.accent = accent;
    c.countText = ordersText(count);
    return c;
}

// The share is worked out against the day's whole sales and written without decimals: 250 of 1000
// gives 25 and the text "25%".
FigureCard shareCard(const QString &label, double amount, int64_t count, Accent accent, double totalSales) {
    FigureCard c = card(label, amount, count, accent);
    c.share = shareOf(amount, totalSales);
    c.shareText = fmt::fixed(c.share, 0) + QLatin1Char('%');
    return c;
}

}  // namespace

QString dashboardTitle(const QString &restaurantName) {
    const QString name = restaurantName.trimmed();
    return name.isEmpty() ? QStringLiteral("Dashboard") : name;
}

// Next and Today go together: both are off while the chosen day is today, so stepping forward
// stops there.
DayBar dayBarOf(const DateTime &chosen, const DateTime &now) {
    const bool today = sameDay(chosen, now);
    return {today ? QStringLiteral("Today") : dayText(chosen), !today, !today};
}

DateTime previousDay(const DateTime &chosen) {
    return chosen.addSeconds(-kDaySeconds);
}

DateTime nextDay(const DateTime &chosen) {
    return chosen.addSeconds(kDaySeconds);
}

DateTime firstPickableDay() {
    return DateTime::local(2024, 1, 1);
}

// The time of day is cut off, so the chosen day becomes local midnight whatever moment came in.
DateTime pickedDay(const DateTime &picked) {
    return picked.toLocal().startOfDay();
}

QString dayText(const DateTime &at) {
    return formatted(at, QStringLiteral("dd MMM yyyy"));
}

QString timeText(const DateTime &at) {
    return formatted(at, QStringLiteral("hh:mm AP"));
}

QString dateTimeText(const DateTime &at) {
    return dayText(at) + QStringLiteral(" · ") + timeText(at);
}

SalesCard salesCardOf(const DashboardData &data, const RegionConfig &region) {
    SalesCard c;
    c.taxHeading =
        region.taxName == QLatin1String("VAT") ? QStringLiteral("VAT COLLECTED") : QStringLiteral("GST COLLECTED");
    c.ordersText = ordersText(data.billCount);
    // The text stays empty without a discount, and the screen hides the label on that sign.
    if (data.discountTotal > 0) c.discountText = QStringLiteral("Discounts -") + region.wholeMoney(data.discountTotal);
    return c;
}

// The test keeps a day without sales from dividing by zero.
double shareOf(double amount, double totalSales) {
    return totalSales > 0 ? amount / totalSales * 100 : 0;
}

// All four cards are returned even at zero, so the labels stay the same from day to day and the
// screen can reuse its card widgets.
std::vector<FigureCard> orderTypeCards(const DashboardData &d) {
    return {shareCard(QStringLiteral("DINING"), d.diningTotal, d.diningCount, Accent::dining, d.totalSales),
            shareCard(QStringLiteral("PARCEL"), d.parcelTotal, d.parcelCount, Accent::parcel, d.totalSales),
            shareCard(QStringLiteral("DELIVERY"), d.deliveryTotal, d.deliveryCount, Accent::delivery, d.totalSales),
            shareCard(QStringLiteral("PICKUP"), d.pickupTotal, d.pickupCount, Accent::pickup, d.totalSales)};
}

// Cash and Card stand even at zero. The others come and go with the day's amounts, so the number
// of cards can differ between two days.
std::vector<FigureCard> paymentCards(const DashboardData &d, bool regionOffersUpi) {
    std::vector<FigureCard> cards;
    cards.push_back(card(QStringLiteral("Cash"), d.cashTotal, d.cashCount, Accent::cash));
    if (regionOffersUpi || d.upiTotal > 0)
        cards.push_back(card(QStringLiteral("UPI"), d.upiTotal, d.upiCount, Accent::upi));
    cards.push_back(card(QStringLiteral("Card"), d.cardTotal, d.cardCount, Accent::card));
    if (d.creditTotal > 0)
        cards.push_back(card(QStringLiteral("Credit"), d.creditTotal, d.creditCount, Accent::credit));
    if (d.pendingTotal > 0)
        cards.push_back(card(QStringLiteral("Pending"), d.pendingTotal, d.pendingCount, Accent::pending));
    if (d.onlineTotal > 0)
        cards.push_back(card(QStringLiteral("Online"), d.onlineTotal, d.onlineCount, Accent::online));
    // The tally gives only a name and a sum for a custom method, so its bills are counted here.
    // allBills holds the voided bills too, hence the first test; bills with a total of 0 or less
    // are not counted.
    for (const auto &[method, sum] : d.customMethodTotals) {
        int64_t count = 0;
        for (const BillPtr &bill : d.allBills)
            if (!bill->isCancelled && bill->paymentMethod == method && bill->isCustomMethod() && bill->total > 0)
                ++count;
        cards.push_back(card(method, sum, count, Accent::custom));
    }
    return cards;
}

// With 52 bills and 10 asked for, 10 rows are listed and "42 more" is offered. Asking for 90 is
// cut to 52, and the note says that all 52 are shown. A negative request counts as 0.
RecentBills recentBillsOf(const DashboardData &data, int64_t shown) {
    const auto all = int64_t(data.allBills.size());
    RecentBills r;
    r.rows = std::min(std::max<int64_t>(shown, 0), all);
    if (r.rows < all)
        r.loadMore = QStringLiteral("Load more  (%1 more)").arg(all - r.rows);
    else if (all > 10)
        r.allShownNote = QStringLiteral("All %1 bills for this day shown").arg(all);
    return r;
}

PaymentTone paymentToneOf(const QString &method) {
    if (method == QLatin1String("Cash")) return PaymentTone::cash;
    if (method == QLatin1String("UPI")) return PaymentTone::upi;
    // A split payment shares the card's tone; a method not named here falls to `other`.
    if (method == QLatin1String("Card") || method == QLatin1String("Split")) return PaymentTone::card;
    if (method == QLatin1String("Credit")) return PaymentTone::credit;
    return PaymentTone::other;
}

BillRowView billRowOf(const Bill &bill) {
    BillRowView row;
    row.number = bill.billNumber;
    row.chip = bill.orderType;
    // A table number of 0 counts as no table. Table 7 adds " T7" after the order type.
    if (bill.tableNumber && *bill.tableNumber != 0) row.chip += QStringLiteral(" T%1").arg(*bill.tableNumber);
    row.voided = bill.isCancelled;
    row.payment = bill.paymentDisplay();
    // The tone goes by the stored method, not by the display text of the line above.
    row.paymentTone = paymentToneOf(bill.paymentMethod);
    row.time = timeText(bill.dateTime);
    return row;
}

std::vector<RowMenuEntry> rowMenuOf(const Bill &bill, bool isOwner) {
    std::vector<RowMenuEntry> entries{{RowAction::view, QStringLiteral("View bill"), QStringLiteral("view")}};
    // A voided bill can only be viewed.
    if (bill.isCancelled) return entries;
    entries.push_back({RowAction::whatsapp, QStringLiteral("WhatsApp bill"), QStringLiteral("whatsapp")});
    // Only an owner may void here, and a delivery bill gets no void entry even for the owner.
    if (isOwner && bill.orderType != QLatin1String("Delivery"))
        entries.push_back({RowAction::voidBill, QStringLiteral("Void bill"), QStringLiteral("void")});
    return entries;
}

QString voidedLineOf(const Bill &bill) {
    QString line = bill.cancelReason.value_or(QString());
    // An empty name is treated like a missing one, so no dangling "by" is written.
    if (bill.cancelledBy && !bill.cancelledBy->isEmpty()) line += QStringLiteral(" · by ") + *bill.cancelledBy;
    return line;
}

// The order of the pushes is the order on the page, which is why the owner's tiles are added in
// separate steps. Staff get 6 tiles; an owner gets 10, or 11 with loyalty on.
std::vector<QuickTile> quickTilesFor(bool isOwner, const RestaurantSettings &settings) {
    std::vector<QuickTile> tiles{
        {QStringLiteral("Customer Report"), tile_paths::customerReport, TileIcon::customers},
        {QStringLiteral("Expenses"), tile_paths::expenses, TileIcon::expenses},
        {QStringLiteral("Day Book"), tile_paths::dayBook, TileIcon::dayBook},
        {QStringLiteral("Credit Book"), tile_paths::creditBook, TileIcon::creditBook},
    };
    if (isOwner) {
        tiles.push_back({QStringLiteral("AI Assistant"), tile_paths::aiAssistant, TileIcon::assistant});
        tiles.push_back({QStringLiteral("Removed & Cancelled"), tile_paths::orderAudit, TileIcon::removed});
    }
    tiles.push_back({QStringLiteral("Inventory"), tile_paths::inventory, TileIcon::inventory});
    tiles.push_back({QStringLiteral("Purchases"), tile_paths::purchases, TileIcon::purchases});
    if (isOwner) {
        // The scheme changes only the tile's label; both labels open the same path.
        if (loyaltyEnabled(settings))
            tiles.push_back(
                {isPointsScheme(settings) ? QStringLiteral("Points Members") : QStringLiteral("Stamp Members"),
                 tile_paths::members, TileIcon::members});
        tiles.push_back({QStringLiteral("Fund Transfer"), tile_paths::fundTransfer, TileIcon::fundTransfer});
        tiles.push_back({QStringLiteral("Attendance"), tile_paths::attendance, TileIcon::attendance});
    }
    return tiles;
}

std::vector<QuickTile> visibleQuickTiles(bool isOwner, const RestaurantSettings &settings,
                                         const std::function<bool(const QString &)> &hasPage) {
    std::vector<QuickTile> shown;
    // The list is a temporary made for this loop, so its tiles can be moved out instead of copied.
    for (QuickTile &tile : quickTilesFor(isOwner, settings))
        if (hasPage(tile.path)) shown.push_back(std::move(tile));
    return shown;
}

QString closedShiftMessage(const QString &billNumber, const QString &totalText) {
    // Both values go in through one arg call, which fills the places in a single pass: a percent
    // sign with a digit inside the bill number is not taken for a place.
    return QStringLiteral(
               "Bill %1 belongs to a shift that has been closed and reconciled. Voiding it removes the "
               "sale from Reports, but the shift Z-report and the End-of-Day keep it — they record what "
               "the drawer was counted against.\n\nThe two will then disagree by %2.")
        .arg(billNumber, totalText);
}

QString voidedMessage(const QString &billNumber) {
    return billNumber + QStringLiteral(" voided — removed from sales");
}

}  // namespace features::dashboard
