/*
 * Gathers the sales report's inputs from the providers and turns them into a CSV or PDF file for
 * the share sheet. Both exports take these inputs before they first suspend, so the figures stay
 * those of one moment even if the period changes while the file is made. The CSV path copies bills
 * on the UI thread in slices and leaves the heavier text work to a worker, while the PDF is
 * rendered in one call on the calling thread. The range picker at the end translates between the
 * report's DateTime ranges and the calendar dates of the shared picker.
 */
#include "features/report_screens/report_exports.h"

#include "core/pdf/pdf_files.h"
#include "core/utils/background_worker.h"
#include "core/utils/next_turn.h"
#include "core/widgets/date_range_picker.h"
#include "features/delivery/delivery_providers.h"
#include "core/region/region_config.h"
#include "features/report_screens/report_screens_log.h"
#include "features/report_screens/sales_report_pdf.h"
#include "features/report_screens/reports_screen_model.h"
#include "features/reports/report_csv.h"
#include "features/reports/reports_providers.h"
#include "features/settings/settings_notifier.h"
#include "platform/share_sheet.h"


#include <stdexcept>

namespace features::report_screens {

namespace rp = features::reports;

namespace {

// Bills copied for the CSV between two turns of the event loop: a few milliseconds' work.
constexpr std::size_t kCsvBillsPerTurn = 4'000;

}  // namespace

// The braces fill the struct by position, so their order must follow its fields; the loop then
// adds one entry per delivery person.
rp::DeliveryFigures deliveryFiguresOf(state::ProviderContainer &container) {
    const features::delivery::DeliveryReport &report = container.read(features::delivery::reportDeliveryProvider);
    rp::DeliveryFigures f{report.ordersCount,          report.ordersValue,         report.collected.collected,
                          report.collected.cash,       report.collected.card,      report.collected.deliveryCharges,
                          {}};
    for (const auto &boy : report.perBoy)
        f.perBoy.push_back({boy.name, boy.summary.count, boy.summary.collected, boy.summary.cash, boy.summary.card});
    return f;
}

// The returned function keeps a reference to the region, not a copy, so the region must outlive
// every use of it.
PdfMoney salesPdfMoney(const RegionConfig &region) {
    return [&region](double amount) { return region.reportMoney(amount); };
}

// The data must be read before the period text is made, because that text takes its first and last
// day from it.
rp::SalesReportInputs salesReportInputs(state::ProviderContainer &container) {
    rp::SalesReportInputs in;
    in.data = container.read(rp::reportDataProvider);
    in.stations = container.read(rp::counterReportProvider);
    in.stock = container.read(rp::stockReportProvider);
    const ReportPeriod period = container.read(rp::reportPeriodProvider);
    const auto settings = container.read(settingsProvider);
    const RegionConfig &region = RegionConfig::fromCountry(settings->country);
    const bool counters = counterBillingOn(*settings);
    // With counter billing off, the till report is not read and the field keeps its default.
    if (counters) in.billingCounters = container.read(rp::billingCounterReportProvider);
    // Once tills are the billing counters, the stations need another name, or "Counter" would mean
    // two things in one export.
    in.stationLabel = counters ? QStringLiteral("Kitchen Station") : QStringLiteral("Counter");
    in.delivery = deliveryFiguresOf(container);
    in.periodText = exportPeriodText(periodLabel(period, container.read(rp::reportCustomRangeProvider)), in.data->from,
                                     in.data->to);
    in.restaurantName = settings->restaurantName;
    in.address = settings->address;
    in.taxWord = region.taxName;
    in.upiEnabled = region.upiEnabled;
    return in;
}

// The extension comes without its dot, which is added here.
QString salesReportFileName(const DateTime &now, const QString &extension) {
    return QStringLiteral("sales_report_") + pdf::fileStamp(now) + QLatin1Char('.') + extension;
}

// The container is used only before the first suspension; afterwards the coroutine works from its
// own locals.
QCoro::Task<> shareReportCsv(state::ProviderContainer &container) {
    const rp::SalesReportInputs in = salesReportInputs(container);
    const auto repository = container.read(rp::reportBillRepoProvider);
    // The bills are those of the tap; they are copied as plain values a slice at a time, so the
    // interface paints between slices however long the period.
    const BillRepository::Bills chosen = repository->getByDateRange(in.data->from, in.data->to);
    std::vector<rp::CsvBillRow> bills;
    bills.reserve(chosen.size());
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        bills.push_back(rp::csvBillRowOf(*chosen[i]));
        // With 10,000 bills this yields after the 4,000th and the 8,000th; a period below 4,000
        // bills is copied without a pause.
        if ((i + 1) % kCsvBillsPerTurn == 0) co_await async::nextTurn();
    }
    std::vector<QStringList> lines = rp::csvSummaryLines(in);
    const QString fileName = salesReportFileName(DateTime::now(), QStringLiteral("csv"));
    // The bill lines are sorted, formatted, joined, encoded and written off the UI thread, from
    // plain values only.
    auto writing = offMain([lines = std::move(lines), bills = std::move(bills), fileName]() mutable {
        // The lambda is mutable so that both vectors can be moved on, which also means it can
        // produce the text only once.
        return pdf::writeTemporary(rp::csvText(std::move(lines), std::move(bills)).toUtf8(), fileName);
    });
    const QString path = co_await std::move(writing);
    co_await platform::shareSheet().shareFile(path, QString(), QStringLiteral("Sales Report - ") + in.periodText,
                                              QStringLiteral("text/csv"));
}

// One time stamp serves both the document and its file name, so the two agree even if rendering
// runs past a minute.
QCoro::Task<> shareReportPdf(state::ProviderContainer &container) {
    const rp::SalesReportInputs in = salesReportInputs(container);
    const PdfMoney money = salesPdfMoney(RegionConfig::fromCountry(container.read(settingsProvider)->country));
    const DateTime now = DateTime::now();
    const QByteArray bytes = renderSalesReportPdf(in, now, money);
    co_await pdf::sharePdf(bytes, salesReportFileName(now, QStringLiteral("pdf")), QString(),
                           QStringLiteral("Sales Report - ") + in.periodText);
}

QCoro::Task<std::optional<rp::DateRange>> pickReportRange(QWidget *from, QDate first, const DateTime &last,
                                                          std::optional<rp::DateRange> initial) {
    // The time is made local before its date is taken: 20:00 UTC on the 3rd is already the 4th in
    // India, and the picker must show that day.
    const auto dateOf = [](const DateTime &t) {
        const DateTime local = t.toLocal();
        return QDate(local.year(), local.month(), local.day());
    };
    std::optional<::DateRange> shown;
    if (initial) shown = ::DateRange{dateOf(initial->from), dateOf(initial->to)};
    const auto picked = co_await pickDateRange(from, DateRangeLimits{first, dateOf(last), 0}, shown);
    if (!picked) co_return std::nullopt;
    // Both ends are built from the date alone, so the range's end names the last day and carries
    // no closing time of day.
    co_return rp::DateRange{DateTime::local(picked->first.year(), picked->first.month(), picked->first.day()),
                            DateTime::local(picked->last.year(), picked->last.month(), picked->last.day())};
}

}  // namespace features::report_screens
