#include "features/report_screens/report_exports.h"

#include "core/printer/background_worker.h"
#include "core/printer/ticket_dates.h"
#include "core/region/region_config.h"
#include "features/report_screens/report_screens_log.h"
#include "features/report_screens/reports_screen_model.h"
#include "features/reports/report_csv.h"
#include "features/reports/reports_providers.h"
#include "features/settings/settings_notifier.h"
#include "platform/share_sheet.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace features::report_screens {

namespace rp = features::reports;

DeliveryFiguresSource &deliveryFiguresSource() {
    static DeliveryFiguresSource source;
    return source;
}

bool exportsAvailable() {
    return bool(deliveryFiguresSource());
}

bool salesPdfAvailable() {
    return false;
}

bool customRangeAvailable() {
    return false;
}

rp::SalesReportInputs salesReportInputs(state::ProviderContainer &container) {
    rp::SalesReportInputs in;
    in.data = container.read(rp::reportDataProvider);
    in.stations = container.read(rp::counterReportProvider);
    in.stock = container.read(rp::stockReportProvider);
    const ReportPeriod period = container.read(rp::reportPeriodProvider);
    const auto settings = container.read(settingsProvider);
    const RegionConfig &region = RegionConfig::fromCountry(settings->country);
    const bool counters = counterBillingOn(*settings);
    if (counters) in.billingCounters = container.read(rp::billingCounterReportProvider);
    in.stationLabel = counters ? QStringLiteral("Kitchen Station") : QStringLiteral("Counter");
    if (const auto &source = deliveryFiguresSource()) in.delivery = source(container);
    in.periodText = exportPeriodText(periodLabel(period, container.read(rp::reportCustomRangeProvider)), in.data->from,
                                     in.data->to);
    in.restaurantName = settings->restaurantName;
    in.address = settings->address;
    in.taxWord = region.taxName;
    in.upiEnabled = region.upiEnabled;
    return in;
}

QString salesReportPath(const DateTime &now, const QString &extension) {
    return QDir::temp().filePath(QStringLiteral("sales_report_") + ticket_dates::format(now, QStringLiteral("yyyyMMdd_HHmm")) +
                                 QLatin1Char('.') + extension);
}

QCoro::Task<> shareReportCsv(state::ProviderContainer &container) {
    const rp::SalesReportInputs in = salesReportInputs(container);
    const auto repository = container.read(rp::reportBillRepoProvider);
    std::vector<rp::CsvBillRow> bills;
    for (const auto &bill : repository->getByDateRange(in.data->from, in.data->to)) bills.push_back(rp::csvBillRowOf(*bill));
    std::vector<QStringList> lines = rp::csvSummaryLines(in);
    const QString text = co_await offMain([lines = std::move(lines), bills = std::move(bills)]() mutable {
        return rp::csvText(std::move(lines), std::move(bills));
    });
    const QString path = salesReportPath(DateTime::now(), QStringLiteral("csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error(file.errorString().toStdString());
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size()) throw std::runtime_error(file.errorString().toStdString());
    file.close();
    reportsLog(QStringLiteral("sales CSV written: %1 bytes").arg(bytes.size()));
    co_await platform::shareSheet().shareFile(path, QString(), QStringLiteral("Sales Report - ") + in.periodText);
}

QCoro::Task<> shareReportPdf(state::ProviderContainer &) {
    throw std::runtime_error("the sales PDF is not available on this build");
    co_return;
}

QCoro::Task<std::optional<rp::DateRange>> pickReportRange(QWidget *, QDate, const DateTime &,
                                                          std::optional<rp::DateRange>) {
    co_return std::nullopt;
}

}  // namespace features::report_screens
