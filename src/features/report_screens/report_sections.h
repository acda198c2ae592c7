#pragma once

// The content of the report sections that read only the screen's shared figures, and the hooks
// through which the section views of other parts of the reports fill theirs.

#include "features/reports/counter_report.h"
#include "features/reports/report_data.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QWidget;
class RegionConfig;

namespace state {
class ProviderWatcher;
}

namespace features::report_screens {

struct SectionFigures {
    std::shared_ptr<const features::reports::ReportData> data;
    features::reports::CounterReport stations;
    std::vector<features::reports::StockRow> stock;
    bool counterBilling = false;
    const RegionConfig *region = nullptr;
    bool showAllItems = false;
};

// The views a section fills from its own providers, by name ("credit", "online"); a view
// not registered is left out. Each builds its view against the screen's watcher, so what it
// watches is followed only while its section is shown.
using SectionView = std::function<QWidget *(state::ProviderWatcher &watcher)>;
std::map<QString, SectionView> &sectionViews();
// The view registered under `name`, or null.
QWidget *sectionView(const QString &name, state::ProviderWatcher &watcher);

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
