#pragma once

#include "models/cash_session.h"
#include "models/day_close.h"
#include "models/keyed_amounts.h"
#include "models/restaurant_settings.h"

#include <QByteArray>
#include <QCoroTask>

// What a shift, day or X report prints; the figures arrive computed by the cash screens.
struct ZReportRequest {
    CashSession session;
    RestaurantSettings settings;
    KeyedAmounts<double> partnerSettlements;  // by partner channel id
    int64_t billCount = 0;
    ZReportData data;
    double codSales = 0;
    double creditSales = 0;
    double discounts = 0;
    int64_t voidCount = 0;
    bool isDayReport = false;
    bool isXReport = false;
    int64_t shiftCount = 0;

    bool isShiftReport() const { return !isDayReport && !isXReport; }
};

namespace z_report {

// The partners in the order every report lists them.
const QStringList &partnerOrder();
// "Rs.1235", "AED -3.50": the region's prefix, the minus after it, the region's decimals.
QString money(double amount, const QString &country, const QString &currencyCode, int decimalDigits);
// Label cut and filled so that one space stays before the value.
QString two(const QString &label, const QString &value, int cols);

QCoro::Task<QByteArray> generate(ZReportRequest request);

}  // namespace z_report
