/*
 * Builds two plain-text messages, a bill for the customer and a close report for the owner, each
 * as a list of lines joined by newlines at the end. Both take the region from the settings and
 * send money through one Amounts object, so symbol and decimals agree within a message. Totals are
 * printed as the bill, session or report holds them; only small sums such as tax, total with tip
 * and cash to bank are worked out here. Many lines depend on their value, so a short message means
 * absent data.
 */
#include "features/whatsapp/whatsapp_texts.h"

#include "models/bill.h"
#include "models/cash_session.h"
#include "models/day_close.h"
#include "models/restaurant_settings.h"

#include "core/billing/series_labels.h"
#include "core/region/current/current_region.h"
#include "core/utils/number_format.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>

#include <cmath>

namespace features::whatsapp {

namespace {

const QString rule = QStringLiteral("----------------");

// Values up to half of the second decimal count as zero, so a rounding residue such as 0.004 adds
// no line. Negative values fail the test too.
bool above(double value) {
    return value > 0.005;
}

// The region's symbol directly before the number: whole without decimals, else two.
class Amounts {
public:
    // Keeps only a reference, so the region must outlive this object; both builders use it within
    // their own call.
    explicit Amounts(const RegionConfig &region) : region_(region) {}
    QString operator()(double value) const { return region_.messageMoney(value); }

private:
    const RegionConfig &region_;
};

// "5 Mar, 7:45 PM", in English whatever the system's language.
QString messageTime(const DateTime &at) {
    // The time is moved to the device's zone and rebuilt from its calendar fields, without
    // seconds, so that QLocale can format it.
    const DateTime local = at.toLocal();
    const QDateTime time(QDate(local.year(), local.month(), local.day()), QTime(local.hour(), local.minute()));
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(time, QStringLiteral("d MMM, h:mm AP"));
}

QString signOff(const RestaurantSettings &settings) {
    return QStringLiteral("- %1 · Zerbano POS").arg(settings.restaurantName);
}

// Ids outside the list only get their first letter raised, so customApp becomes CustomApp. The
// match is case-sensitive, and an id of spaces gives an empty label.
QString channelLabel(const QString &channelId) {
    const QString id = channelId.trimmed();
    if (id == QLatin1String("dineIn")) return QStringLiteral("Dine-In");
    if (id == QLatin1String("takeaway")) return QStringLiteral("Takeaway");
    if (id == QLatin1String("eateasy")) return QStringLiteral("EatEasy");
    if (id == QLatin1String("instashop")) return QStringLiteral("InstaShop");
    if (id == QLatin1String("munchon")) return QStringLiteral("Munch:On");
    if (id.isEmpty()) return QString();
    return id.left(1).toUpper() + id.mid(1);
}

// The order of the tests matters: a bill wholly on credit or still pending is named unpaid before
// its split amounts are looked at. A split of 60 cash and 40 credit reaches the third test and
// reads as part paid, while one of cash and card falls through to the paid line.
QString paymentLine(const Bill &bill) {
    if (bill.paymentMethod == QLatin1String("Credit")) return QStringLiteral("ON CREDIT — UNPAID");
    if (bill.paymentMethod == QLatin1String("Pending")) return QStringLiteral("PAY AT COUNTER — UNPAID");
    if (above(bill.splitCredit)) return QStringLiteral("PART PAID — BALANCE ON CREDIT");
    return QStringLiteral("Paid: %1 ✅").arg(bill.paymentMethod);
}

// Names only the shares that hold money, so a split of 60 cash and 40 credit has two parts and no
// card. With no share above the threshold the result is an empty string.
QString splitLine(const Bill &bill, const Amounts &amount) {
    QStringList parts;
    if (above(bill.splitCash)) parts << QStringLiteral("  Cash ") + amount(bill.splitCash);
    if (above(bill.splitCard)) parts << QStringLiteral("Card ") + amount(bill.splitCard);
    if (above(bill.splitCredit)) parts << QStringLiteral("BALANCE ON CREDIT ") + amount(bill.splitCredit);
    return parts.join(QStringLiteral(" · "));
}

}  // namespace

QString buildBillText(const Bill &bill, const RestaurantSettings &settings) {
    const RegionConfig &region = region::of(settings);
    const Amounts amount(region);
    // A tax number of only spaces counts as none, which drops both the invoice title and the tax
    // id line.
    const QString taxNumber = settings.gstin.trimmed();
    QStringList lines;
    lines << QStringLiteral("🧾 ") + settings.restaurantName;
    if (!region.invoiceTitle.isEmpty() && !taxNumber.isEmpty()) lines << region.invoiceTitle;
    if (!taxNumber.isEmpty()) lines << region.taxIdLabel + QStringLiteral(": ") + taxNumber;
    if (bill.isB2b()) {
        lines << QStringLiteral("Bill To: ") + bill.buyerName.value_or(QString());
        // Dereferenced without a test of its own, so isB2b() must hold only for bills that have a
        // buyerTrn. Keep that in mind when changing either side.
        lines << QStringLiteral("Buyer TRN: ") + *bill.buyerTrn;
        if (bill.buyerAddress && !bill.buyerAddress->trimmed().isEmpty()) lines << *bill.buyerAddress;
    }
    lines << QStringLiteral("Bill: %1 · %2").arg(bill.billNumber, messageTime(bill.dateTime));
    // A dining bill without a table number gets no place line at all, and seat 0 is treated like
    // no seat.
    if (bill.orderType == QLatin1String("Dining") && bill.tableNumber) {
        QString table = QStringLiteral("Table %1").arg(*bill.tableNumber);
        if (bill.seatNumber && *bill.seatNumber != 0) table += QStringLiteral(" · Seat %1").arg(*bill.seatNumber);
        lines << table;
    } else if (bill.orderType == QLatin1String("Parcel")) {
        lines << QStringLiteral("Parcel / Takeaway");
    }
    lines << rule;
    for (const BillItem &item : bill.items) {
        QString name = item.name;
        if (item.variationName && !item.variationName->isEmpty()) name += QStringLiteral(" - ") + *item.variationName;
        // All three values go into one arg call, which substitutes in a single pass, so an item
        // name that contains %2 is printed as typed. Chained calls would replace inside the name.
        lines << QStringLiteral("%1 x%2 — %3").arg(name, QString::number(item.finalQty()), amount(item.total()));
    }
    lines << rule;
    lines << QStringLiteral("Subtotal: ") + amount(bill.subtotal);
    if (bill.discountAmount > 0) {
        QString discount = (bill.isLoyaltyRedemption() ? QStringLiteral("Reward") : QStringLiteral("Discount"));
        // For a percentage, discountValue is the rate and discountAmount the money taken off: 10
        // percent of 80 shows 10% in brackets and 8 as the amount.
        if (bill.discountType == QStringLiteral("percent"))
            discount += QStringLiteral(" (%1%)").arg(fmt::compactAmount(bill.discountValue));
        lines << discount + QStringLiteral(": -") + amount(bill.discountAmount);
    }
    // Both tax halves are shown as one figure, so cgst 2.50 and sgst 2.50 print as 5. With
    // vatInclusive the line says the tax is already inside the prices, so the customer does not
    // add it again.
    if (bill.cgst > 0 || bill.sgst > 0)
        lines << QStringLiteral("%1%2 (%3%): %4")
                     .arg(bill.vatInclusive ? QStringLiteral("Includes ") : QString(), region.taxName,
                          fmt::fixed(settings.gstPercentage, 1), amount(bill.cgst + bill.sgst));
    if (bill.zoneCharge > 0)
        lines << QStringLiteral("%1 Charge: %2")
                     .arg(bill.zoneName.value_or(QStringLiteral("Zone")), amount(bill.zoneCharge));
    if (bill.deliveryCharge > 0) lines << QStringLiteral("Delivery Charge: ") + amount(bill.deliveryCharge);
    if (bill.roundOff >= 0.005) lines << QStringLiteral("Round Off: ") + amount(bill.roundOff);
    lines << QStringLiteral("TOTAL: ") + amount(bill.total);
    // The tip is kept apart from the bill's total: a total of 100 and a tip of 10 print 100 first
    // and 110 on the combined line.
    if (bill.tipAmount > 0) {
        lines << QStringLiteral("Tip: ") + amount(bill.tipAmount);
        lines << QStringLiteral("TOTAL + TIP: ") + amount(bill.total + bill.tipAmount);
    }
    lines << paymentLine(bill);
    if (bill.paymentMethod == QLatin1String("Split")) lines << splitLine(bill, amount);
    lines << QString();
    const QString footer = settings.billFooter.trimmed();
    if (!footer.isEmpty()) lines << footer + QStringLiteral(" 🙏");
    lines << signOff(settings);
    return lines.join(QLatin1Char('\n'));
}

// The sections come in a fixed order: heading, sales, drawer, spending, shift breakup, top items.
// The last three appear only when the report has data for them, while sales and drawer are always
// there.
QString buildZReportText(const KeyedAmounts<double> &channelSales, int64_t billCount, const ZReportData &report,
                         const CashSession &session, const RestaurantSettings &settings, const ZReportExtras &extras,
                         bool isDayReport, int shiftCount) {
    const RegionConfig &region = region::of(settings);
    const Amounts amount(region);
    // Under country AE one close is called a shift, elsewhere a day; the headings derive their
    // upper and lower case forms from this word.
    const QString noun = settings.country == QLatin1String("AE") ? QStringLiteral("Shift") : QStringLiteral("Day");
    QStringList lines;
    lines << QStringLiteral("📊 ") + settings.restaurantName;
    if (isDayReport) {
        QString heading = QStringLiteral("END OF DAY");
        // Three shifts under AE give "END OF DAY · 3 shifts". A count of 0 or 1, the default
        // included, leaves the heading bare.
        if (shiftCount >= 2) heading += QStringLiteral(" · %1 %2s").arg(shiftCount).arg(noun.toLower());
        lines << heading;
    } else {
        lines << noun.toUpper() + QStringLiteral(" CLOSE");
        // Shift numbers start at 1; below that the session counts as unnumbered, and the cashier's
        // name gets its own labelled line instead of following the number.
        if (session.shiftNumber >= 1) {
            QString second = QStringLiteral("%1 #%2").arg(noun, QString::number(session.shiftNumber));
            if (!session.cashierName.isEmpty()) second += QStringLiteral(" · ") + session.cashierName;
            lines << second;
        } else if (!session.cashierName.isEmpty()) {
            lines << QStringLiteral("Cashier: ") + session.cashierName;
        }
    }
    const QString tag = counterTagOf(session.effectiveCounterId());
    if (!tag.isEmpty()) lines << QStringLiteral("Counter #") + tag;
    // A session without a closing time is still running, so its period ends in "now".
    lines << QStringLiteral("%1 → %2").arg(messageTime(session.openedAt),
                                           session.closedAt ? messageTime(*session.closedAt) : QStringLiteral("now"));
    lines << rule;
    QString sales = QStringLiteral("SALES: ") + amount(session.totalSales);
    if (billCount >= 1) sales += QStringLiteral(" (%1 bills)").arg(billCount);
    lines << sales;
    // The order here is the order printed. The labels are narrow strings, hence the conversion
    // from UTF-8 when a line is built.
    const std::pair<const char *, double> methods[] = {{"Cash: ", session.cashSales},
                                                       {"Card: ", session.cardSales},
                                                       {"UPI: ", session.upiSales},
                                                       {"Own delivery COD: ", extras.ownDeliveryCod},
                                                       {"Credit (unpaid): ", extras.creditSales}};
    for (const auto &[label, value] : methods)
        if (above(value)) lines << QString::fromUtf8(label) + amount(value);
    for (const auto &[channel, value] : channelSales.entries) {
        if (!above(value)) continue;
        QString line = channelLabel(channel) + QStringLiteral(": ") + amount(value);
        // The count is looked up by the raw channel id, not by the printed label, so the keys of
        // partnerCounts must match those of channelSales.
        const int64_t count = report.partnerCounts.value(channel);
        if (count >= 1) line += QStringLiteral(" (%1)").arg(count);
        lines << line;
    }
    for (const auto &[method, value] : session.customSales.entries)
        if (above(value)) lines << method + QStringLiteral(": ") + amount(value);
    if (above(extras.discounts)) lines << QStringLiteral("Discounts: -") + amount(extras.discounts);
    if (above(session.tips)) lines << QStringLiteral("Tips: ") + amount(session.tips);
    if (above(session.vatCollected)) lines << region.taxName + QStringLiteral(": ") + amount(session.vatCollected);
    if (extras.voidCount > 0) {
        QString voids = QStringLiteral("Voids: %1").arg(extras.voidCount);
        if (above(report.cancelledTotal)) voids += QStringLiteral(" · ") + amount(report.cancelledTotal);
        lines << voids;
    }
    // Unlike the sales lines, the float, expected and counted amounts are printed even at zero, so
    // the owner can follow how the result below came about.
    lines << rule << QStringLiteral("DRAWER");
    lines << QStringLiteral("Opening float: ") + amount(session.openingFloat);
    for (const DrawerLine &line : session.tillDrawerLines())
        lines << line.label + QStringLiteral(": ") + amount(line.amount);
    lines << QStringLiteral("Expected cash: ") + amount(session.expectedCash);
    lines << QStringLiteral("Counted: ") + amount(session.countedCash);
    // The word carries the direction, so the sign is dropped: a variance of -3.50 prints as short
    // by 3.50. Less than 0.005 either way counts as balanced.
    if (std::abs(session.variance) >= 0.005)
        lines << (session.variance > 0 ? QStringLiteral("OVER by %1 ⚠️").arg(amount(session.variance))
                                       : QStringLiteral("SHORT by %1 ⚠️").arg(amount(-session.variance)));
    else
        lines << QStringLiteral("Balanced ✅");
    // With 500 counted and 200 kept as float, 300 goes to the bank. The line is left out when no
    // float is kept or nothing remains beyond it.
    const double toBank = session.countedCash - session.closingFloat;
    if (above(session.closingFloat) && above(toBank))
        lines << QStringLiteral("Cash to bank: %1 (float kept: %2)").arg(amount(toBank), amount(session.closingFloat));
    if (report.expenseCount > 0 || report.purchaseCount > 0) {
        lines << rule << QStringLiteral("SPENDING (info)");
        if (report.expenseCount > 0) {
            QString line =
                QStringLiteral("Expenses: %1 · %2").arg(report.expenseCount).arg(amount(report.expenseTotal));
            if (above(report.expenseCash)) line += QStringLiteral(" (cash %1)").arg(amount(report.expenseCash));
            lines << line;
        }
        if (report.purchaseCount > 0) {
            QString line =
                QStringLiteral("Purchases: %1 · %2").arg(report.purchaseCount).arg(amount(report.purchaseTotal));
            if (above(report.purchaseCredit))
                line += QStringLiteral(" (on credit %1)").arg(amount(report.purchaseCredit));
            lines << line;
        }
    }
    // A breakup of a single shift would only repeat the report, so two rows are needed. The rows
    // decide this, not shiftCount, which serves the heading alone.
    if (isDayReport && report.shiftRows.size() >= 2) {
        lines << rule << noun.toUpper() + QStringLiteral(" BREAKUP");
        for (const ZShiftRow &row : report.shiftRows) {
            QString state = QStringLiteral("balanced");
            if (row.variance >= 0.005) state = QStringLiteral("over ") + amount(row.variance);
            if (row.variance <= -0.005) state = QStringLiteral("short ") + amount(-row.variance);
            // On counter 2, shift 3 starts its row with "C2·#3"; without a tag the row starts at
            // the number sign.
            const QString counter = row.counterTag.isEmpty() ? QString() : QStringLiteral("C%1·").arg(row.counterTag);
            lines << QStringLiteral("%1#%2 %3: %4 · %5")
                         .arg(counter, QString::number(row.shiftNumber), row.cashierName, amount(row.totalSales),
                              state);
        }
    }
    if (!report.topItems.empty()) {
        lines << rule << QStringLiteral("TOP ITEMS");
        // Takes the first five rows as they come. Nothing is sorted here, so the report must
        // supply them best first.
        for (std::size_t i = 0; i < report.topItems.size() && i < 5; ++i) {
            const ZItemRow &item = report.topItems[i];
            lines << QStringLiteral("%1 x%2 — %3").arg(item.name, QString::number(item.qty), amount(item.amount));
        }
    }
    lines << QString() << signOff(settings);
    return lines.join(QLatin1Char('\n'));
}

}  // namespace features::whatsapp
