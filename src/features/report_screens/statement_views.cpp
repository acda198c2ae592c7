/*
 * Turns figures that are already computed into cards of label and amount lines, some with a bar
 * for comparison. Each view makes its own card, fills the card's column from top to bottom and
 * keeps nothing between calls. The statement and the tax summary share statementRow() for their
 * ordinary lines and build their closing net line by hand. Amounts are formatted by the region
 * passed in. The cards are returned without a parent, so the caller must place them, after a null
 * check for the two comparison views.
 */
#include "features/report_screens/statement_views.h"

#include "core/utils/number_format.h"
#include "core/region/region_config.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_card.h"
#include "core/widgets/spinner.h"
#include "core/widgets/text_style.h"
#include "features/report_screens/report_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace features::report_screens {

namespace rp = features::reports;

namespace {

const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// `colour` counts only for a bold row, where it paints both texts; a plain row takes the secondary
// colour for its label and the primary one for its value.
void statementRow(QVBoxLayout *column, const QString &label, const QString &value, bool bold, const QColor &colour) {
    auto *line = new QHBoxLayout;
    TextStyle style = AppTypography::bodyMedium();
    if (bold) style.weight = 800;
    line->addWidget(reportLabel(label, style, bold ? colour : AppColors::textSecondary()), 1);
    line->addWidget(reportLabel(value, bold ? AppTypography::priceSmall() : style, bold ? colour : AppColors::textPrimary()));
    column->addLayout(line);
}

}  // namespace

// The month is read in local time: midnight of 1 March at five hours ahead of UTC is still
// February in UTC. Adding 11 modulo 12 turns months 1 to 12 into indexes 0 to 11, so March gives
// 14 % 12 = 2 and December 23 % 12 = 11.
QString monthLabel(const DateTime &month) {
    const DateTime m = month.toLocal();
    return QString::fromLatin1(kMonths[(m.month() + 11) % 12]) + QLatin1Char(' ') + QString::number(m.year() % 100);
}

// Costs arrive as positive amounts and are negated only for display, so a food cost of 300 is
// passed to money() as -300. Gross and net profit are taken from the statement as they are and not
// worked out again here, so a new cost line must also enter the sums where the statement is made.
QWidget *pnlStatementView(const rp::PnlStatement &p, const RegionConfig &region) {
    auto *card = new AppCard;
    card->setObjectName(QStringLiteral("reports.pnlStatement"));
    QVBoxLayout *column = cardColumn(card);
    const QColor primary = AppColors::textPrimary();
    statementRow(column, QStringLiteral("Revenue (ex-") + region.taxName + QLatin1Char(')'), region.money(p.revenue), false, primary);
    statementRow(column, QStringLiteral("− Food cost (COGS)"), region.money(-p.foodCost), false, primary);
    column->addWidget(dividerLine());
    statementRow(column, QStringLiteral("GROSS PROFIT"), region.money(p.grossProfit), true, primary);
    statementRow(column, QStringLiteral("− Labor (Salary)"), region.money(-p.labour), false, primary);
    statementRow(column, QStringLiteral("− Other expenses"), region.money(-p.otherExpenses), false, primary);
    column->addWidget(dividerLine());
    // A net of exactly zero takes the green of a profit.
    const QColor net = p.netProfit >= 0 ? AppColors::neonGreen() : AppColors::error();
    // Built by hand because statementRow() offers neither this weight, the larger price style nor
    // an object name on the value.
    auto *line = new QHBoxLayout;
    TextStyle heavy = AppTypography::bodyMedium();
    heavy.weight = 900;
    QLabel *label = reportLabel(QStringLiteral("NET PROFIT"), heavy, net);
    line->addWidget(label, 1);
    QLabel *value = reportLabel(region.money(p.netProfit), AppTypography::priceMedium(), net);
    value->setObjectName(QStringLiteral("reports.pnlStatement.net"));
    line->addWidget(value);
    column->addLayout(line);
    return card;
}

// The heading is added before the state is looked at, so it stands over the spinner, the failure
// line and the figures alike. Loading is tested first, then a missing value, and value() is read
// only after both.
QWidget *vatSummaryView(const state::AsyncValue<rp::VatReportData> &vat, const RegionConfig &region) {
    auto *card = new AppCard;
    card->setObjectName(QStringLiteral("reports.vat"));
    QVBoxLayout *column = cardColumn(card);
    const QString tax = region.taxName;
    TextStyle heading = AppTypography::bodyMedium();
    heading.weight = 800;
    column->addWidget(reportLabel(tax + QStringLiteral(" SUMMARY (FILING)"), heading, AppColors::cardBlue()));
    if (vat.isLoading()) {
        column->addWidget(new Spinner(20), 0, Qt::AlignHCenter);
        return card;
    }
    if (!vat.hasValue()) {
        column->addWidget(reportLabel(QStringLiteral("Could not load input ") + tax, AppTypography::bodySmall(), AppColors::textMuted()));
        return card;
    }
    const rp::VatReportData &v = vat.value();
    const QColor primary = AppColors::textPrimary();
    statementRow(column, QStringLiteral("Output ") + tax + QStringLiteral(" (on sales)"), region.money(v.outputVat), false, primary);
    // This is a share of the output tax in the line above, not a further amount, hence the smaller
    // muted text. It is left out when there is none.
    if (v.b2bVat > 0) {
        auto *line = new QHBoxLayout;
        line->addWidget(reportLabel(QStringLiteral("   of which B2B (TRN bills)"), AppTypography::bodySmall(), AppColors::textMuted()), 1);
        line->addWidget(reportLabel(region.money(v.b2bVat), AppTypography::bodySmall(), AppColors::textMuted()));
        column->addLayout(line);
    }
    // Only a count of exactly one drops the plural: "(1 purchase)", but "(0 purchases)" and "(2
    // purchases)".
    statementRow(column,
                 QStringLiteral("Input ") + tax + QStringLiteral(" (%1 purchase%2)").arg(v.purchaseCount).arg(v.purchaseCount == 1 ? "" : "s"),
                 region.money(v.inputVat), false, primary);
    column->addWidget(dividerLine());
    // The wording carries the direction, so the amount is shown without its sign: a net of -50
    // reads RECLAIMABLE with 50. Zero counts as payable.
    const bool payable = v.netPayable() >= 0;
    const QColor tone = payable ? AppColors::warning() : AppColors::neonGreen();
    auto *line = new QHBoxLayout;
    TextStyle heavy = AppTypography::bodyMedium();
    heavy.weight = 900;
    line->addWidget(reportLabel(QStringLiteral("NET ") + tax + (payable ? QStringLiteral(" PAYABLE") : QStringLiteral(" RECLAIMABLE")),
                                heavy, tone),
                    1);
    QLabel *net = reportLabel(region.money(std::abs(v.netPayable())), AppTypography::priceMedium(), tone);
    net->setObjectName(QStringLiteral("reports.vat.net"));
    line->addWidget(net);
    column->addLayout(line);
    // The figures above stay on the card even when the input is incomplete, so this line is what
    // tells the reader not to rely on the net.
    if (v.inputIncomplete) {
        QLabel *warning = wrappedReportLabel(QStringLiteral("Input ") + tax + QStringLiteral(" could not be loaded — net is incomplete"),
                                      AppTypography::bodySmall(), AppColors::error());
        warning->setObjectName(QStringLiteral("reports.vat.incomplete"));
        column->addWidget(warning);
    }
    QLabel *note = wrappedReportLabel(QStringLiteral("Output from billed sales · input from recorded purchases. Use for the filing period totals."),
                               AppTypography::bodySmall(), AppColors::textMuted());
    column->addWidget(note);
    return card;
}

QWidget *categorySalesView(const std::vector<rp::CategorySalesRow> &rows, const RegionConfig &region) {
    if (rows.empty()) return nullptr;
    auto *card = new AppCard;
    QVBoxLayout *column = cardColumn(card);
    // The first row sets the full length of the bars, so the rows must come with the highest
    // revenue first. With revenues of 800 and 200 the bars are filled to 1 and 0.25; a first row
    // of zero or less gives empty bars instead of a division by zero.
    const double best = rows.front().revenue;
    for (const auto &row : rows) {
        auto *line = new QHBoxLayout;
        QLabel *name = reportLabel(row.name + QStringLiteral("  ×") + QString::number(row.qty), AppTypography::bodyMedium(),
                                   AppColors::textPrimary());
        // An ignored width hint keeps a long name from widening the card or pushing the amount
        // out; the name takes whatever space is left.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->addWidget(name, 1);
        line->addWidget(reportLabel(region.money(row.revenue), AppTypography::priceSmall(), AppColors::textPrimary()));
        column->addLayout(line);
        column->addWidget(new FillBar(best > 0 ? row.revenue / best : 0, AppColors::neonGreen(), 4));
    }
    return card;
}

QWidget *monthlyCompareView(const std::vector<rp::MonthlySalesRow> &rows, const RegionConfig &region) {
    // The rows are not taken to be in order of sales, so the best month is searched for. Starting
    // from zero makes an empty list and a list without sales end alike, and the return below also
    // guards the division by `best`.
    double best = 0;
    for (const auto &row : rows) best = std::max(best, row.sales);
    if (!(best > 0)) return nullptr;
    auto *card = new AppCard;
    QVBoxLayout *column = cardColumn(card);
    for (const auto &row : rows) {
        auto *line = new QHBoxLayout;
        QLabel *month = reportLabel(monthLabel(row.month), AppTypography::bodyMedium(), AppColors::textPrimary());
        // The fixed widths here and on the figures leave the same space for the bar in each row,
        // so the bars of different months can be compared by length.
        month->setFixedWidth(64);
        line->addWidget(month);
        line->addWidget(new FillBar(row.sales / best, AppColors::cardBlue(), 10), 1);
        auto *figures = new QVBoxLayout;
        figures->setSpacing(0);
        QLabel *sales = reportLabel(region.money(row.sales), AppTypography::priceSmall(), AppColors::textPrimary());
        sales->setAlignment(Qt::AlignRight);
        figures->addWidget(sales);
        QLabel *orders = reportLabel(fmt::counted(row.orders, QStringLiteral("order"), QStringLiteral("orders")), AppTypography::bodySmall(),
                                     AppColors::textMuted());
        orders->setAlignment(Qt::AlignRight);
        figures->addWidget(orders);
        // A layout has no fixed width of its own, so the figures go into a widget that can be
        // given one.
        auto *holder = new QWidget;
        holder->setFixedWidth(120);
        holder->setLayout(figures);
        line->addWidget(holder);
        column->addLayout(line);
    }
    return card;
}

}  // namespace features::report_screens
