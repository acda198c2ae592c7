/*
 * Builds the text form of the customer bill as one run of printer commands. generateNative() keeps
 * a TextBill alive while its build() adds the sections one after another to a single builder,
 * which finish() closes before the bytes are taken. Plain rows go in through the row helper, and
 * Arabic texts go in between them as small pictures. Making those pictures is asynchronous, so the
 * header and the items are coroutines, and each must be awaited before the next section is written
 * or the lines would mix.
 */
#include "core/printer/bill_text_rows.h"
#include "core/printer/bill_ticket.h"
#include "core/printer/printer_profile.h"
#include "core/printer/rtl_strip.h"
#include "core/printer/ticket_dates.h"
#include "core/printer/ticket_text.h"
#include "core/utils/optional_text.h"
#include "models/order_status.h"

namespace bill_ticket {

namespace {

using ticket_text::clean;
using ticket_text::fmtAmount;

const QString kArabicInvoiceTitle =
    QString::fromUtf8("\u0641\u0627\u062a\u0648\u0631\u0629 \u0636\u0631\u064a\u0628\u064a\u0629");

// The style calls chain from a default style and return a new value, so these constants can be
// extended at the point of use without being changed.
const PrintStyle kCentered = PrintStyle{}.centered();
const PrintStyle kBoldCentered = PrintStyle{}.centered().boldened();
const PrintStyle kBoldLeft = PrintStyle{}.boldened();

// Each line of the bill in the order it prints.
class TextBill {
public:
    TextBill(const Bill &bill, const RestaurantSettings &settings, const BillPrintOptions &options)
        : bill_(bill),
          settings_(settings),
          options_(options),
          region_(RegionConfig::fromCountry(settings.country)),
          b_(int(settings.paperWidth)),
          rows_(b_) {}

    QCoro::Task<QByteArray> build() {
        // Awaited before anything is written to the builder.
        co_await loadPrinterProfile();
        // Has to come first in the output: initialise puts the printer back to its defaults, which
        // would undo a code table or style sent earlier.
        b_.initialise();
        b_.codeTable0();
        co_await appendLogo(b_, settings_);
        co_await header();
        orderFields();
        co_await items();
        totals();
        payment();
        footer();
        // Must stay the last section, since it ends with the cut; a line added after it would land
        // on the next ticket.
        co_await finish(b_, bill_, settings_, options_);
        co_return b_.take();
    }

private:
    // Used for the totals and payment rows. The item table prints bare figures, which leaves its
    // narrow columns more room.
    QString money(double amount) const { return amountPrefix(region_) + fmtAmount(amount); }
    void two(const QString &label, const QString &value, const PrintStyle &style = {}) {
        b_.line(rows_.two(label, value), style);
    }
    // Turns one Arabic text into a picture as wide as the builder's dots allow and adds it at the
    // current place. Headings pass alignRight as false, item names as true. The text arrives by
    // reference, so callers await the call in the same expression, which keeps a temporary such as
    // a trimmed name alive.
    QCoro::Task<> arabic(const QString &text, double size, bool bold, bool alignRight) {
        auto strip = rtl_strip::strip(text, b_.dots(), size, bold);
        const QImage image = co_await std::move(strip);
        rtl_strip::emitStrip(b_, image, alignRight);
    }

    QCoro::Task<> header() {
        if (!region_.invoiceTitle.isEmpty() && !settings_.gstin.trimmed().isEmpty() && !options_.preBill) {
            b_.line(region_.invoiceTitle, kBoldCentered);
            if (region_.country == QLatin1String("AE")) co_await arabic(kArabicInvoiceTitle, 20, true, false);
        }
        // The fallback is checked after cleaning, so a name of which nothing remains also prints
        // as Restaurant.
        const QString name = clean(settings_.restaurantName);
        // The calls here that use a double-width style pass true as the third argument, and the
        // others leave it false; keep the two together.
        rows_.emitLines(name.isEmpty() ? QStringLiteral("Restaurant") : name, kBoldCentered.doubleWidth(), true);
        if (!settings_.restaurantNameAr.trimmed().isEmpty())
            co_await arabic(settings_.restaurantNameAr.trimmed(), 18, true, false);
        if (!settings_.address.isEmpty()) rows_.emitLines(clean(settings_.address), kCentered);
        if (!settings_.phone.isEmpty()) rows_.emitLines(QStringLiteral("Mobile: ") + settings_.phone, kCentered);
        if (!settings_.gstin.isEmpty())
            rows_.emitLines(region_.taxIdLabel + QStringLiteral(": ") + settings_.gstin, kCentered);
        b_.rule();
        if (options_.reprint && !options_.preBill) {
            rows_.emitLines(QStringLiteral("*** REPRINT ***"), kBoldCentered.doubleWidth(), true);
            b_.line(QStringLiteral("(Duplicate of an issued bill)"), kCentered);
            b_.rule();
        }
        // This banner is both double width and double height, larger than the reprint one, and the
        // two exclude each other.
        if (options_.preBill) {
            rows_.emitLines(QStringLiteral("PRE BILL"), kBoldCentered.doubleWidth().doubleHeight(), true);
            b_.line(QStringLiteral("(Not a tax invoice)"), kCentered);
            b_.rule();
        }
        if (bill_.isB2b()) {
            b_.line(QStringLiteral("BILL TO:"), kBoldLeft);
            rows_.emitLines(clean(bill_.buyerName.value_or(QString())));
            rows_.emitLines(QStringLiteral("TRN: ") + bill_.buyerTrn.value_or(QString()));
            // Reading the address directly is valid only because a non-empty trimmed text implies
            // that there is one.
            if (!utils::trimmed(bill_.buyerAddress).isEmpty()) rows_.emitLines(clean(*bill_.buyerAddress));
            b_.rule();
        }
    }

    void orderFields() {
        // The date opens this block, while in the drawn form it closes it.
        two(QStringLiteral("Date:"), ticket_dates::billText(bill_.dateTime));
        const QString number = bill_.billNumber.trimmed().isEmpty() ? QStringLiteral("PRE-BILL") : bill_.billNumber;
        two(options_.preBill ? QStringLiteral("Pre-Bill:") : QStringLiteral("Invoice:"), number);
        const QString staff = utils::trimmed(bill_.staffName);
        if (!staff.isEmpty() && staff != QLatin1String("web_customer"))
            rows_.emitRow(QStringLiteral("Staff:"), clean(staff));
        two(QStringLiteral("Order Type:"), orderTypeText(bill_));
        if (const QString table = tableText(bill_); !table.isEmpty()) two(QStringLiteral("Table:"), table);
        if (const QString order = utils::trimmed(bill_.orderId); !order.isEmpty())
            rows_.emitRow(QStringLiteral("Order:"), order);
        const QString ref = utils::trimmed(bill_.aggregatorRef);
        const QString channel = bill_.channel.value_or(QString());
        if (!ref.isEmpty() && !channel.isEmpty()) rows_.emitRow(OrderChannel::label(channel) + QLatin1Char(':'), ref);
        if (options_.parcelToken && !options_.parcelToken->isEmpty()) {
            const QString customer = utils::trimmed(options_.parcelCustomerName);
            // Printed only together with a token, in bold like the token itself.
            if (!customer.isEmpty()) two(QStringLiteral("Customer:"), clean(customer), kBoldLeft);
            two(QStringLiteral("Token:"), QLatin1Char('#') + *options_.parcelToken, kBoldLeft);
        }
        b_.rule();
    }

    // Each item prints its main row first, then the Arabic name, the variation, the add-ons and
    // the combo components. The order matters, because the indented rows belong to the item
    // directly above them.
    QCoro::Task<> items() {
        b_.line(
            rows_.four(QStringLiteral("ITEM"), QStringLiteral("QTY"), QStringLiteral("RATE"), QStringLiteral("AMOUNT")),
            kBoldLeft);
        for (const BillItem &item : bill_.items) {
            const QString qty = QString::number(item.finalQty());
            const QString rate = fmtAmount(item.price + item.addOnsUnitTotal());
            const QString amount = fmtAmount(item.total());
            // The bare name goes here because the variation gets a row of its own below.
            const QString name = clean(item.name);
            // Each figure must be shorter than its column, so that a blank remains between
            // neighbours. A quantity of 999 can stay in the table, while 1000 has four characters
            // and moves the item to the second layout: the name on its own lines, then quantity x
            // rate on the left and the amount on the right.
            if (qty.size() < 4 && rate.size() < rows_.rateWidth() && amount.size() < rows_.amountWidth()) {
                b_.line(rows_.four(name, qty, rate, amount));
            } else {
                rows_.emitLines(name);
                two(QStringLiteral("  ") + qty + QStringLiteral(" x ") + rate, amount);
            }
            if (const std::optional<QString> ar = item.displayNameAr()) co_await arabic(*ar, 22, false, true);
            if (!utils::trimmed(item.variationName).isEmpty())
                rows_.emitLines(clean(*item.variationName), {}, false, QStringLiteral("  - "));
            for (const AddOn &addOn : item.addOns) {
                // The price is part of the label, so it wraps with a long add-on name instead of
                // needing a column.
                const QString price = addOn.price > 0 ? QStringLiteral("  ") + fmtAmount(addOn.price) : QString();
                rows_.emitLines(clean(addOn.name) + price, {}, false, QStringLiteral("  + "));
            }
            for (const QString &component : item.comboComponents)
                rows_.emitLines(clean(component), {}, false, QStringLiteral("  - "));
        }
        b_.rule();
    }

    void totals() {
        two(QStringLiteral("Item Total"), money(bill_.subtotal));
        // The minus sign goes in front of the currency prefix, not between prefix and figure.
        if (bill_.discountAmount > 0) two(discountLabel(bill_), QLatin1Char('-') + money(bill_.discountAmount));
        if (!bill_.vatInclusive)
            for (const auto &[label, amount] : taxRows(bill_, settings_, region_)) two(label, money(amount));
        if (bill_.zoneCharge > 0) {
            const QString zone = bill_.zoneName.value_or(QString());
            two((zone.isEmpty() ? QStringLiteral("Zone") : zone) + QStringLiteral(" Charge"), money(bill_.zoneCharge));
        }
        if (bill_.deliveryCharge > 0) two(QStringLiteral("Delivery Charge"), money(bill_.deliveryCharge));
        // Anything under 0.005 counts as no rounding and gets no row.
        if (bill_.roundOff >= 0.005) two(QStringLiteral("Round Off"), money(bill_.roundOff));
        b_.rule();
        // Double height leaves the character width as it is, so the two-column layout still fits
        // the line. Double width would not.
        const PrintStyle grand = kBoldLeft.doubleHeight();
        two(QStringLiteral("GRAND TOTAL"), money(bill_.total), grand);
        if (bill_.tipAmount > 0) {
            two(QStringLiteral("Tip"), money(bill_.tipAmount));
            two(QStringLiteral("TOTAL + TIP"), money(bill_.totalWithTip()), grand);
        }
        b_.rule();
        const double tax = bill_.cgst + bill_.sgst;
        // For VAT-inclusive bills this row prints even when the tax is zero, while the next one
        // needs a real amount: a total of 210 with tax halves of 5 and 5 gives 200.
        if (bill_.vatInclusive) two(includesTaxLabel(settings_, region_), money(tax));
        if (tax > 0.005) two(QStringLiteral("Total (excl %1)").arg(region_.taxName), money(bill_.total - tax));
    }

    void payment() {
        const QString method = bill_.paymentMethod;
        const QString status =
            unpaidStatus(bill_).value_or(QStringLiteral("PAID BY ") + bill_.paymentDisplay().toUpper());
        // The spaces at both ends are printed reversed too, which gives the status a dark edge on
        // each side.
        b_.line(QLatin1Char(' ') + status + QLatin1Char(' '), kBoldCentered.reversed());
        if (method == QLatin1String("Split")) {
            // Unlike the drawn form, cash and card get a row each, and only when there is an
            // amount to show.
            if (bill_.splitCash > 0.005) two(QStringLiteral("Cash"), money(bill_.splitCash));
            if (bill_.splitCard > 0.005) two(QStringLiteral("Card"), money(bill_.splitCard));
            if (bill_.splitCredit > 0.005)
                two(QStringLiteral("BALANCE ON CREDIT"), money(bill_.splitCredit), kBoldLeft);
        } else if (!method.trimmed().isEmpty() && method != QLatin1String("Credit") &&
                   method != QLatin1String("Pending")) {
            // Shows what was paid including the tip, so a bill of 200 with a tip of 20 reads 220
            // here.
            two(clean(bill_.paymentDisplay()), money(bill_.totalWithTip()));
        }
        const QString phone = bill_.customerPhone.value_or(QString());
        // The customer's phone serves as the account name, and only when part of the bill is on
        // credit.
        if (bill_.creditPortion() > 0.005 && !phone.isEmpty()) b_.line(QStringLiteral("Account: ") + phone, kCentered);
        b_.rule();
    }

    void footer() {
        const QString name = utils::trimmed(bill_.customerName), phone = utils::trimmed(bill_.customerPhone),
                      address = utils::trimmed(bill_.deliveryAddress);
        // The order type alone is not enough: with no name, phone or address the whole block is
        // dropped, heading and rule included.
        if (bill_.orderType == QLatin1String("Delivery") &&
            (!name.isEmpty() || !phone.isEmpty() || !address.isEmpty())) {
            b_.line(bill_.isPickup ? QStringLiteral("PICKUP CUSTOMER") : QStringLiteral("DELIVER TO"), kBoldLeft);
            if (!name.isEmpty()) rows_.field(QStringLiteral("Name"), name);
            if (!phone.isEmpty()) rows_.field(QStringLiteral("Mobile"), phone);
            if (!address.isEmpty() && !bill_.isPickup) rows_.field(QStringLiteral("Address"), address);
            b_.rule();
        }
        if (!options_.loyaltyLines.isEmpty()) {
            // Taking the first line is valid only inside the check for an empty list; the loop
            // then starts at the second.
            rows_.emitLines(options_.loyaltyLines.first(), kBoldCentered);
            for (qsizetype i = 1; i < options_.loyaltyLines.size(); ++i)
                rows_.emitLines(options_.loyaltyLines[i], kCentered);
            b_.rule();
        }
        if (!settings_.billFooter.isEmpty()) rows_.emitLines(clean(settings_.billFooter), kCentered);
        b_.line(kProductWebAddress, kCentered);
        b_.rule();
        b_.line(QStringLiteral("Powered by Zerbano POS"), kCentered);
    }

    const Bill &bill_;
    const RestaurantSettings &settings_;
    const BillPrintOptions &options_;
    const RegionConfig &region_;
    // The row helper is built from the builder and writes into it, so the builder has to be
    // declared first and destroyed last.
    EscPosBuilder b_;
    BillTextRows rows_;
};

}  // namespace

// Parameters and ticket both live in this coroutine's frame. The ticket refers to the parameters,
// and build() runs on the ticket, so the await has to finish before either goes out of scope.
QCoro::Task<QByteArray> generateNative(Bill bill, RestaurantSettings settings, BillPrintOptions options) {
    TextBill ticket(bill, settings, options);
    auto building = ticket.build();
    co_return co_await std::move(building);
}

}  // namespace bill_ticket
