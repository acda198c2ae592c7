#pragma once

// Everything the whole-report exports (the sales report PDF and CSV) read, taken once at the
// tap from the report providers.

#include "features/reports/counter_report.h"
#include "features/reports/report_data.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace features::reports {

struct DeliveryHandlerFigures {
    QString name;
    int64_t orders = 0;
    double collected = 0;
    double cash = 0;
    double card = 0;
};

// The delivery desk's figures of the period.
struct DeliveryFigures {
    int64_t ordersCount = 0;
    double ordersValue = 0;
    double collected = 0;
    double cash = 0;
    double card = 0;
    double deliveryCharges = 0;
    std::vector<DeliveryHandlerFigures> perBoy;
};

struct SalesReportInputs {
    std::optional<BillingCounterReport> billingCounters;  // none with counter billing off
    CounterReport stations;
    QString stationLabel;  // "Kitchen Station" or "Counter"
    std::shared_ptr<const ReportData> data;
    DeliveryFigures delivery;
    QString periodText;
    QString restaurantName;
    QString address;
    std::vector<StockRow> stock;
    QString taxWord;    // "GST" or "VAT"
    bool upiEnabled = false;
};

}  // namespace features::reports
