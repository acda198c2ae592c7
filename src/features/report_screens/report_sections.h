#pragma once

// The content of the report sections that read only the screen's shared figures.

#include "core/widgets/widgets_fwd.h"
#include "features/reports/counter_report.h"
#include "features/reports/report_data.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class RegionConfig;

namespace features::report_screens {

struct SectionFigures {
    std::shared_ptr<const features::reports::ReportData> data;
    features::reports::CounterReport stations;
    std::vector<features::reports::StockRow> stock;
    bool counterBilling = false;
    const RegionConfig *region = nullptr;
    bool showAllItems = false;
};

// Appends the blocks of these sections, in order, to `into`.
void addSummaryFigures(std::vector<QWidget *> &into, const SectionFigures &figures);
void addSalesTrend(std::vector<QWidget *> &into, const SectionFigures &figures);
// The item tiles; `onToggle` flips between the top 15 and all rows.
void addItemWise(std::vector<QWidget *> &into, const SectionFigures &figures, std::function<void()> onToggle);
void addPaymentWise(std::vector<QWidget *> &into, const SectionFigures &figures);
// The card schemes block; nothing with fewer than two schemes.
void addCardSchemes(std::vector<QWidget *> &into, const KeyedAmounts<double> &brands, const RegionConfig &region);
void addProfitAndLoss(std::vector<QWidget *> &into, const SectionFigures &figures);
void addStations(std::vector<QWidget *> &into, const SectionFigures &figures);
void addStock(std::vector<QWidget *> &into, const SectionFigures &figures);

}  // namespace features::report_screens
