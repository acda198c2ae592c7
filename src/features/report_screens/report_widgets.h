#pragma once

// The read-only views of the report sections: titles, metric and order-type cards, the bar
// charts, breakdown cards, item, station and stock tiles and the billing-counter section.

#include "core/widgets/widgets_fwd.h"
#include "features/report_screens/report_cards_model.h"

#include <QColor>
#include <QWidget>

class RegionConfig;
struct TextStyle;

namespace features::report_screens {

// A label in `style` coloured `color`, plain text.
QLabel *reportLabel(const QString &text, const TextStyle &style, const QColor &color, QWidget *parent = nullptr);
// The same wrapping onto lines.
QLabel *wrappedReportLabel(const QString &text, const TextStyle &style, const QColor &color, QWidget *parent = nullptr);
// The same on one line cut with an ellipsis, the whole text in its tooltip.
QLabel *elidedReportLabel(const QString &text, const TextStyle &style, const QColor &color);
// `style` at another size and, when given, weight.
TextStyle sized(TextStyle style, double pixelSize, int weight = 0);

// The column of an AppCard or GlowCard (they come with one), and a row appended to it.
QVBoxLayout *cardColumn(QWidget *card);
QHBoxLayout *cardRow(QWidget *card);

// Marks a card or view to fade in over 300 ms when its section is shown: after `delayMs`, or,
// left at kFadeInTurn, a little after the card before it (at most 700 ms).
inline constexpr int kFadeInTurn = -1;
QWidget *fadesIn(QWidget *widget, int delayMs = kFadeInTurn);
// Starts the fades of the marked widgets under `section`; nothing while animations are off.
void playFades(QWidget *section);

QWidget *sectionTitle(const QString &title, const QString &trailing = {});
QWidget *metricCard(const QString &label, const QString &value, const QColor &color);
QWidget *typeCard(const QString &label, double amount, int64_t count, const QColor &color, double total);
// A card with a muted bold text and an optional note, centred.
QWidget *emptyStateCard(const QString &text, const QString &note = {});
QWidget *mutedLine(const QString &text);
// Two views side by side of equal width (the right one may be null: an empty half).
QWidget *pairRow(QWidget *left, QWidget *right);

// A thin bar filled to `fill` (0 to 1).
class FillBar : public QWidget {
    Q_OBJECT
public:
    FillBar(double fill, const QColor &color, int height, QWidget *parent = nullptr);
    double fill() const { return fill_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double fill_;
    QColor color_;
};

// The hourly or daily bars, painted to the columns' own heights; "No sales data" without any.
class BarChart : public QWidget {
    Q_OBJECT
public:
    BarChart(std::vector<ChartColumn> columns, bool dailyBars, QWidget *parent = nullptr);
    const std::vector<ChartColumn> &columns() const { return columns_; }
    // The rectangle of column i's bar in this widget's pixels.
    QRectF barRect(int i) const;
    QSize sizeHint() const override { return {320, 160}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<ChartColumn> columns_;
    bool daily_;
};

QWidget *breakdownCard(const std::vector<BreakdownRow> &rows);
QWidget *vegNonVegCard(const features::reports::VegNonVeg &split);
QWidget *topItemTile(int rank, const features::reports::ItemSales &item);
QWidget *counterTile(const features::reports::CounterSales &row, double totalRevenue);
QWidget *stockTile(const features::reports::StockRow &row);
// The "tillcounter" section's content for one report.
QWidget *billingCounterSection(const features::reports::BillingCounterReport &report, const RegionConfig &region);

}  // namespace features::report_screens
