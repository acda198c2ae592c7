#pragma once

// The shown section as a document: a title and label/value rows, a row of two empty texts being
// a separator. The print button sends it as a report ticket, the share button as a PDF page.

#include "features/cashier/order/order_edit_log.h"
#include "features/reports/category_pnl.h"
#include "features/reports/channel_report.h"
#include "features/reports/credit_book_report.h"
#include "features/reports/counter_report.h"
#include "features/reports/report_data.h"
#include "features/reports/purchase_report.h"
#include "features/reports/sales_report_inputs.h"
#include "features/reports/vat_report.h"
#include "features/reports/void_staff_report.h"

#include <QCoroTask>

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class RegionConfig;

namespace state {
class ProviderContainer;
}

namespace features::report_screens {

struct ReportDoc {
    QString title;
    QList<QPair<QString, QString>> rows;
    bool operator==(const ReportDoc &) const = default;
};

// What the documents read, taken once at the press.
struct DocFigures {
    std::shared_ptr<const features::reports::ReportData> data;
    std::vector<features::reports::MonthlySalesRow> monthly;
    std::vector<std::shared_ptr<Bill>> billHistory;
    std::vector<features::reports::CategorySalesRow> categories;
    features::reports::CounterReport stations;
    features::reports::BillingCounterReport billingCounters;
    std::vector<features::reports::StockRow> stock;
    std::vector<features::cashier::OrderEdit> edits;
    std::shared_ptr<const features::reports::VoidReportData> voids;
    std::shared_ptr<const features::reports::CashierReportData> cashiers;
    std::optional<features::reports::VatReportData> vat;
    std::shared_ptr<const features::reports::ReportPurchases> purchases;
    std::optional<features::reports::DeliveryFigures> delivery;
    std::vector<features::reports::ChannelReportRow> partners;
    std::optional<QString> openPartner;
    std::shared_ptr<const features::reports::ReportCreditBook> credit;
    QHash<QString, QString> billNumberByKitchenOrderId;
    bool counterBilling = false;
    const RegionConfig *region = nullptr;
};

// Reads what the document of section `key` needs, once; the tax report is awaited when it is
// still being computed. A failure to get a figure is thrown.
QCoro::Task<DocFigures> documentFigures(state::ProviderContainer &container, QString key);

// The document of section `key`; any key without one of its own gives the Summary Report.
ReportDoc categoryDoc(const QString &key, const DocFigures &figures);

}  // namespace features::report_screens
