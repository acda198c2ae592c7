#pragma once

#include "models/keyed_amounts.h"

#include <QString>

#include <cstdint>

struct Bill;
struct CashSession;
struct RestaurantSettings;
struct ZReportData;

namespace features::whatsapp {

// The text of one bill for its customer, in the region of `settings`.
QString buildBillText(const Bill &bill, const RestaurantSettings &settings);

// The figures of a close report beside its session and report data.
struct ZReportExtras {
    int64_t voidCount = 0;
    double ownDeliveryCod = 0;  // own riders' cash on delivery
    double creditSales = 0;     // sales left on credit (unpaid)
    double discounts = 0;
};

// The text of a shift or day close for the owner. `session` is the closed shift, or the day
// close seen as one session; `channelSales` is in the order to print.
QString buildZReportText(const KeyedAmounts<double> &channelSales, int64_t billCount, const ZReportData &report,
                         const CashSession &session, const RestaurantSettings &settings, const ZReportExtras &extras,
                         bool isDayReport = false, int shiftCount = 0);

}  // namespace features::whatsapp
