/*
 * Sums the output tax from the bills at hand, then awaits the purchase bills for the input tax.
 * The output side is complete before the wait, so a failed read costs only the input side.
 */
#include "features/reports/vat_report.h"

#include "core/utils/async.h"
#include "core/utils/log.h"

#include <exception>

namespace features::reports {

QCoro::Task<VatReportData> vatReportOf(BillRepository::Bills live, DateTime firstDay, DateTime lastDay,
                                       PurchaseBillsDated purchases) {
    VatReportData d;
    for (const auto &bill : live) {
        const double tax = bill->cgst + bill->sgst;
        d.outputVat += tax;
        if (bill->isB2b()) d.b2bVat += tax;
    }
    if (!purchases) co_return d;
    const DateTime first = firstDay.toLocal();
    const DateTime last = lastDay.toLocal();
    const DateTime from = DateTime::local(first.year(), first.month(), first.day());
    // The end is exclusive: for a last day of 31 May it is day 32, rolled over to 1 June.
    const DateTime to = DateTime::local(last.year(), last.month(), last.day() + 1);
    try {
        auto reading = async::withTimeout(purchases(from, to), kVatInputWaitMs);
        const std::optional<std::vector<PurchaseBill>> bills = co_await std::move(reading);
        // A timeout arrives as an empty optional, not an exception; throwing sends it down the
        // same path as a failed read.
        if (!bills) throw std::runtime_error("no answer within 8 s");
        for (const PurchaseBill &bill : *bills) {
            d.inputVat += bill.vatTotal;
            d.purchaseCount += 1;
        }
    } catch (const std::exception &e) {
        logLine(QStringLiteral("vatReport input query failed: %1").arg(QString::fromUtf8(e.what())));
        d.inputVat = 0;
        d.purchaseCount = 0;
        d.inputIncomplete = true;
    }
    co_return d;
}

}  // namespace features::reports
