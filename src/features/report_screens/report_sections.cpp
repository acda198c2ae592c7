/*
 * Builds the blocks of the report sections and appends them to the caller's list in display order.
 * The widgets are made without a parent, so the caller has to put them into a layout, which then
 * owns them. The functions share one set of figures, whose data and region pointers must be set
 * where a section reads them. They decide which blocks appear and what replaces an empty one,
 * while the drawing is left to the card and tile helpers. Wrapping a block in fadesIn only marks
 * it; the animation starts when playFades is later run on the finished section.
 */
#include "features/report_screens/report_sections.h"

#include "core/utils/number_format.h"
#include "core/region/region_config.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/app_card.h"
#include "core/widgets/price_text.h"
#include "core/widgets/text_style.h"
#include "features/expenses/expense_category_icon.h"
#include "features/inventory/inventory_constants.h"
#include "features/report_screens/object_names.h"
#include "features/report_screens/report_widgets.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace features::report_screens {

using features::reports::ReportData;

namespace {

// The mark goes on the card and not on the chart, so frame and bars appear together.
QWidget *chartCard(QWidget *chart) {
    auto *card = new AppCard;
    cardColumn(card)->addWidget(chart);
    return fadesIn(card);
}

}  // namespace

void addSummaryFigures(std::vector<QWidget *> &into, const SectionFigures &f) {
    const ReportData &d = *f.data;
    const QColor accent = AppColors::neonGreen();
    into.push_back(pairRow(fadesIn(metricCard(QStringLiteral("Total Sales"), PriceText::format(d.totalSales), accent)),
                           fadesIn(metricCard(QStringLiteral("Total Orders"), QString::number(d.totalOrders), AppColors::cardBlue()))));
    into.push_back(pairRow(fadesIn(metricCard(f.region->taxName + QStringLiteral(" Collected"), PriceText::format(d.totalTax),
                                              AppColors::violet())),
                           fadesIn(metricCard(QStringLiteral("Avg Order"), PriceText::format(d.avgOrderValue), AppColors::warning()))));
    // Without a discount the row is left out altogether. The null partner keeps this card at half
    // width, in line with the pairs above it.
    if (d.totalDiscount > 0)
        into.push_back(pairRow(fadesIn(metricCard(QStringLiteral("Discounts Given"),
                                                  QStringLiteral("-") + PriceText::format(d.totalDiscount), AppColors::error())),
                               nullptr));
    into.push_back(sectionTitle(QStringLiteral("Order Type")));
    // All four order types are measured against total sales, so their percentages can be compared
    // with each other.
    into.push_back(pairRow(fadesIn(typeCard(QStringLiteral("Dining"), d.diningSales, d.diningOrders, accent, d.totalSales)),
                           fadesIn(typeCard(QStringLiteral("Parcel"), d.parcelSales, d.parcelOrders, AppColors::warning(),
                                            d.totalSales))));
    into.push_back(pairRow(fadesIn(typeCard(QStringLiteral("Delivery"), d.deliverySales, d.deliveryOrders, AppColors::cardBlue(),
                                            d.totalSales)),
                           fadesIn(typeCard(QStringLiteral("Pickup"), d.pickupSales, d.pickupOrders, AppColors::violet(),
                                            d.totalSales))));
}

// The period's kind picks the chart: hours for one day, days for a longer period. If the matching
// list is empty, not even a title is added.
void addSalesTrend(std::vector<QWidget *> &into, const SectionFigures &f) {
    const ReportData &d = *f.data;
    if (d.isSingleDay && !d.hourlySales.empty()) {
        // The hour is printed as it is stored, on the 24-hour clock: 13 gives "Peak: 13:00".
        into.push_back(sectionTitle(QStringLiteral("Hourly Sales"), QStringLiteral("Peak: %1:00").arg(d.peakHour)));
        // A list of hours that all sold nothing still gets here; the model then returns no columns
        // and the chart paints its own empty text.
        into.push_back(chartCard(new BarChart(hourlyColumns(d.hourlySales, d.peakHour), false)));
    } else if (!d.isSingleDay && !d.dailySales.empty()) {
        into.push_back(sectionTitle(QStringLiteral("Daily Revenue Trend")));
        into.push_back(chartCard(new BarChart(dailyColumns(d.dailySales), true)));
    }
}

// onToggle must hold a callable, since the button invokes it without a check. The function doesn't
// rebuild the list itself; showAllItems in the figures decides which state is drawn.
void addItemWise(std::vector<QWidget *> &into, const SectionFigures &f, std::function<void()> onToggle) {
    const ReportData &d = *f.data;
    into.push_back(sectionTitle(QStringLiteral("Veg vs Non-Veg")));
    into.push_back(fadesIn(vegNonVegCard(d.vegNonVeg)));
    const int rows = int(d.allItems.size());
    into.push_back(sectionTitle(QStringLiteral("Top Selling Items"), fmt::counted(rows, QStringLiteral("item"), QStringLiteral("items"))));
    // No item rows can mean two things: with sales above zero the bills carry no item details,
    // otherwise nothing was sold. Both cases end here, before the tiles and the button.
    if (rows == 0) {
        if (d.totalSales > 0)
            into.push_back(emptyStateCard(
                QStringLiteral("Item details unavailable"),
                QStringLiteral("These bills were created before the cloud item sync update. Go to Settings → Clear bill "
                               "history to reset, or simply create new bills going forward.")));
        else
            into.push_back(emptyStateCard(QStringLiteral("No sales data")));
        return;
    }
    // One call yields both the number of tiles and the button's words, so they can't disagree.
    // Tile delays grow by 30 ms a rank: the first starts at 110 ms, the 17th at 590, and from the
    // 18th on the limit of 600 applies.
    const ItemListView view = itemListView(rows, f.showAllItems);
    // The tiles one after another, never later than 600 ms.
    for (int i = 0; i < view.shown; ++i)
        into.push_back(fadesIn(topItemTile(i + 1, d.allItems[size_t(i)]), std::min(600, 80 + 30 * (i + 1))));
    if (!view.button.isEmpty()) {
        auto *button = new QPushButton(view.button);
        button->setIcon(Icon::icon(f.showAllItems ? Icon::expandLess : Icon::expandMore, AppColors::neonGreen(), 20));
        button->setLayoutDirection(Qt::RightToLeft);  // the arrow after the words
        button->setObjectName(names::kItemsToggle);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(44);
        button->setStyleSheet(QStringLiteral("color: %1; font-weight: 700; border: none;").arg(cssColor(AppColors::neonGreen())));
        // The button is also the connection's context, so the connection ends with it; the lambda
        // holds its own copy of onToggle, which may thus outlive this call.
        QObject::connect(button, &QPushButton::clicked, button, [onToggle] { onToggle(); });
        into.push_back(button);
    }
}

// The region's UPI flag goes along because it decides whether the UPI row stays when nothing was
// paid that way.
void addPaymentWise(std::vector<QWidget *> &into, const SectionFigures &f) {
    into.push_back(sectionTitle(QStringLiteral("Payment Methods")));
    into.push_back(fadesIn(breakdownCard(paymentRows(f.data->paymentBreakdown, f.data->totalSales, f.region->upiEnabled))));
}

void addCardSchemes(std::vector<QWidget *> &into, const KeyedAmounts<double> &brands, const RegionConfig &region) {
    // A single scheme's line would only repeat the total below it.
    if (brands.entries.size() < 2) return;
    // The sort works on a copy, as the caller's amounts are const; being stable, it leaves schemes
    // with equal amounts in their given order.
    auto entries = brands.entries;
    std::stable_sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    auto *card = new GlowCard;
    auto *column = cardColumn(card);
    column->addWidget(reportLabel(QStringLiteral("CARDS BY SCHEME"), AppTypography::label(), AppColors::textMuted()));
    TextStyle bold = AppTypography::bodyMedium();
    bold.weight = 700;
    for (const auto &[name, amount] : entries) {
        auto *line = new QHBoxLayout;
        line->addWidget(reportLabel(name, bold, AppColors::textPrimary()), 1);
        line->addWidget(reportLabel(region.money(amount), bold, AppColors::textPrimary()));
        column->addLayout(line);
    }
    column->addWidget(dividerLine());
    TextStyle heaviest = bold;
    heaviest.weight = 900;
    auto *total = new QHBoxLayout;
    // The total is summed from the schemes themselves and not taken from the report data, so it
    // belongs to the lines above it.
    total->addWidget(reportLabel(QStringLiteral("Card total (with tips)"), heaviest, AppColors::textPrimary()), 1);
    total->addWidget(reportLabel(region.money(brands.sum()), heaviest, AppColors::textPrimary()));
    column->addLayout(total);
    // This card carries no fade mark, so playFades leaves it alone and it is visible at once.
    into.push_back(card);
}

void addProfitAndLoss(std::vector<QWidget *> &into, const SectionFigures &f) {
    const ReportData &d = *f.data;
    into.push_back(sectionTitle(QStringLiteral("Profit & Loss")));
    into.push_back(
        pairRow(fadesIn(metricCard(QStringLiteral("Total Expenses"), PriceText::format(d.totalExpenses), AppColors::warning())),
                fadesIn(metricCard(QStringLiteral("Stock Used"), PriceText::format(d.stockUsedCost), AppColors::cardBlue()))));
    // Sales of 10,000 with expenses of 4,000 and stock used of 7,500 give -1,500, which is shown
    // as a "Net Loss" of 1,500: the sign moves into the label. A net of exactly zero counts as
    // profit.
    const double net = d.totalSales - d.totalExpenses - d.stockUsedCost;
    QWidget *result = net >= 0 ? metricCard(QStringLiteral("Net Profit"), PriceText::format(net), AppColors::neonGreen())
                               : metricCard(QStringLiteral("Net Loss"), PriceText::format(-net), AppColors::error());
    into.push_back(fadesIn(result));
    // Each breakdown is measured against its own total, expenses here and stock cost below, so the
    // bars of the two cards are not on one scale.
    if (!d.expensesByCategory.empty()) {
        into.push_back(sectionTitle(QStringLiteral("Expenses by Category")));
        into.push_back(fadesIn(
            breakdownCard(categoryRows(d.expensesByCategory, d.totalExpenses, &features::expenses::expenseCategoryIcon))));
    }
    if (!d.stockUsedByCategory.empty()) {
        into.push_back(sectionTitle(QStringLiteral("Stock Used by Category")));
        into.push_back(fadesIn(
            breakdownCard(categoryRows(d.stockUsedByCategory, d.stockUsedCost, &features::inventory::inventoryCategoryIcon))));
    }
}

// The wording follows counter billing as in the exports: stations are "Kitchen Station" when tills
// do the billing, otherwise "Counter".
void addStations(std::vector<QWidget *> &into, const SectionFigures &f) {
    into.push_back(sectionTitle(QStringLiteral("Sales by ") + (f.counterBilling ? QStringLiteral("Kitchen Station")
                                                                                 : QStringLiteral("Counter")),
                                QStringLiteral("item value")));
    if (f.stations.rows.empty()) {
        into.push_back(emptyStateCard(f.counterBilling ? QStringLiteral("No kitchen station sales")
                                                       : QStringLiteral("No counter sales")));
        return;
    }
    // Row i starts at 80 + 30 × i ms, so the first tile waits 80 ms and the tenth 350. Every tile
    // gets the same total revenue, which makes their bars comparable.
    for (size_t i = 0; i < f.stations.rows.size(); ++i)
        into.push_back(fadesIn(counterTile(f.stations.rows[i], f.stations.totalRevenue), 80 + 30 * int(i)));
}

// The title and the legend line are added before the empty check, so they also stand above the
// empty card, with a count of 0.
void addStock(std::vector<QWidget *> &into, const SectionFigures &f) {
    into.push_back(sectionTitle(QStringLiteral("Stock Tracking"), QStringLiteral("%1 tracked items").arg(f.stock.size())));
    into.push_back(mutedLine(QStringLiteral("Left = current stock · Sold = this period")));
    if (f.stock.empty()) {
        into.push_back(emptyStateCard(QStringLiteral("No stock-tracked items"),
                                      QStringLiteral("Set a stock count on a menu item (Menu → edit item → Stock) to "
                                                     "track it here.")));
        return;
    }
    for (size_t i = 0; i < f.stock.size(); ++i) into.push_back(fadesIn(stockTile(f.stock[i]), 80 + 30 * int(i)));
}

}  // namespace features::report_screens
