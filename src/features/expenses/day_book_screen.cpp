/*
 * Shows one day's net result, its three figures and its expenses by category. The constructor lays
 * out the fixed parts and then has the watcher run the first refresh(), which reads the figures
 * through readDayBook() and writes them into the existing widgets. Category rows are the one part
 * made on demand: refresh() calls addBreakdownRow() until there are enough, and hides those a day
 * doesn't need. The colours of the net card depend on the last result shown, kept in shownProfit_,
 * so they change only when the result turns.
 */
#include "features/expenses/day_book_screen.h"

#include "core/router/navigator.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/price_text.h"
#include "core/widgets/text_style.h"
#include "features/dashboard/dashboard_providers.h"
#include "features/expenses/day_book_model.h"
#include "features/expenses/expense_category_icon.h"
#include "features/expenses/expenses_providers.h"
#include "features/expenses/object_names.h"
#include "features/expenses/widgets/expense_date_bar.h"
#include "features/inventory/inventory_providers.h"
#include "features/settings/settings_page.h"

#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace features::expenses {

namespace {

QColor tinted(QColor colour, double alpha) {
    colour.setAlphaF(alpha);
    return colour;
}

// Replaces the widget's whole style sheet, so it suits only widgets that need no other rule in it.
void tint(QWidget *widget, const QColor &colour) {
    widget->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(colour)));
}

// A figure card: the icon and the label (one line, elided) in the colour, the amount under them.
AppCard *statCard(const QString &name, const QString &label, Icon::Name icon, const QColor &colour, PriceText *amount) {
    auto *card = new AppCard(nullptr, 14);
    card->setObjectName(name);
    // The cast is unchecked: it relies on AppCard laying out its content in a QVBoxLayout, as do
    // the other casts of a card's layout here.
    auto *column = static_cast<QVBoxLayout *>(card->layout());
    auto *top = new QHBoxLayout;
    top->addWidget(Icon::label(icon, colour, 20));
    QLabel *text = styledLabel(label, AppTypography::label());
    // With the Ignored policy the text's width doesn't count towards the card's, so a long label
    // can't push its column wider than the other.
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    tint(text, colour);
    top->addWidget(text, 1);
    column->addLayout(top);
    tint(amount, colour);
    // The amount belongs to the caller's fields so that refresh() can set it; the card only places
    // it and names it after itself.
    amount->setObjectName(names::amountOf(name));
    column->addWidget(amount);
    return card;
}

}  // namespace

// The widgets are created without a parent and get one when they are placed in a layout below. All
// of them have to be in place before rebuild() at the end, as refresh() uses each one.
DayBookScreen::DayBookScreen(state::ProviderContainer &container, QWidget *parent)
    : settings::WatchedWidget(container, parent),
      netCard_(new AppCard(nullptr, 20)),
      netIcon_(Icon::label(Icon::trendingUp, AppColors::neonGreen(), 20)),
      netLabel_(styledLabel(QString(), AppTypography::label())),
      net_(new PriceText(0, AppTypography::priceLarge())),
      sales_(new PriceText(0, AppTypography::priceMedium())),
      expenses_(new PriceText(0, AppTypography::priceMedium())),
      stockUsed_(new PriceText(0, AppTypography::priceMedium())),
      breakdown_(new QWidget),
      breakdownColumn_(new QVBoxLayout) {
    setObjectName(names::dayBook);
    settings::SettingsPage *page = settings::installPage(this, QStringLiteral("Day Book"));
    page->column()->addWidget(new ExpenseDateBar(container));

    netCard_->setObjectName(names::dayBookNet);
    // A shadow without an offset spreads evenly to all sides and so looks like a glow. Its colour
    // is set in refresh(), which fetches the effect back from the card and casts it, so the card
    // has to keep an effect of this type.
    auto *glow = new QGraphicsDropShadowEffect(netCard_);
    glow->setBlurRadius(20);
    glow->setOffset(0, 0);
    netCard_->setGraphicsEffect(glow);
    auto *netColumn = static_cast<QVBoxLayout *>(netCard_->layout());
    netLabel_->setObjectName(names::dayBookNetLabel);
    auto *netTop = new QHBoxLayout;
    netTop->setSpacing(8);
    netTop->addWidget(netIcon_);
    netTop->addWidget(netLabel_, 1);
    netColumn->addLayout(netTop);
    net_->setObjectName(names::dayBookNetAmount);
    netColumn->addWidget(net_);
    QLabel *caption = styledLabel(QStringLiteral("Sales − Expenses − Stock Used"), AppTypography::bodySmall());
    caption->setProperty("tone", QStringLiteral("secondary"));
    netColumn->addWidget(caption);
    page->column()->addWidget(netCard_);

    auto *grid = new QGridLayout;
    grid->setSpacing(12);
    grid->addWidget(statCard(names::dayBookSales, QStringLiteral("TOTAL SALES"), Icon::receiptLong, AppColors::cardBlue(), sales_), 0,
                    0);
    grid->addWidget(
        statCard(names::dayBookExpenses, QStringLiteral("TOTAL EXPENSES"), Icon::wallet, AppColors::orange(), expenses_), 0, 1);
    grid->addWidget(statCard(names::dayBookStock, QStringLiteral("STOCK USED"), Icon::inventory, AppColors::violet(), stockUsed_),
                    1, 0);
    // Equal stretch keeps the two columns the same width, whatever the amounts in them.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    page->column()->addLayout(grid);

    breakdown_->setObjectName(names::dayBookBreakdown);
    auto *breakdownColumn = new QVBoxLayout(breakdown_);
    breakdownColumn->setContentsMargins(0, 0, 0, 0);
    auto *breakdownTitle = new QHBoxLayout;
    breakdownTitle->setSpacing(8);
    breakdownTitle->addWidget(Icon::label(Icon::pieChart, AppColors::textPrimary(), 20));
    breakdownTitle->addWidget(styledLabel(QStringLiteral("Expense breakdown"), AppTypography::headingSmall()), 1);
    breakdownColumn->addLayout(breakdownTitle);
    auto *rowsCard = new AppCard;
    // Starts empty and receives the rows and dividers from addBreakdownRow().
    breakdownColumn_->setContentsMargins(0, 0, 0, 0);
    static_cast<QVBoxLayout *>(rowsCard->layout())->addLayout(breakdownColumn_);
    breakdownColumn->addWidget(rowsCard);
    page->column()->addWidget(breakdown_);

    // Captures nothing, so it doesn't depend on the screen, and it does nothing when there is no
    // navigator.
    auto *manage = AppButton::outlined(QStringLiteral("Manage expenses"), [] {
        if (Navigator *navigator = rootNavigator()) navigator->push(QStringLiteral("/expenses"));
    });
    manage->setButtonIcon(Icon::icon(Icon::wallet, AppColors::neonGreen(), 20));
    manage->setObjectName(names::dayBookManage);
    manage->setFillWidth();
    page->column()->addWidget(manage);
    // Takes the spare height, so the cards stay together at the top of a tall window.
    page->column()->addStretch(1);
    watcher_->rebuild();
}

void DayBookScreen::refresh() {
    const DateTime day = watcher_->watch(expenseDateProvider);
    const auto &expenses = watcher_->watch(expensesProvider);
    // The value isn't used. It is watched so that a change in the stock items has the stock used
    // read again.
    watcher_->watch(inventory::inventoryItemsProvider);
    auto &container = watcher_->container();
    const DayBookFigures figures = readDayBook(day, container.read(dashboard::dashboardBillRepoProvider), expenses,
                                               container.read(inventory::inventoryRepositoryProvider));
    const bool profit = figures.isProfit();
    // shownProfit_ starts empty, and an empty optional differs from both true and false, so the
    // first refresh always sets the colours. A net of exactly 0 counts as profit.
    if (shownProfit_ != profit) {  // style sheets are costly: set again only when the colour turns
        shownProfit_ = profit;
        const QColor colour = profit ? AppColors::neonGreen() : AppColors::error();
        netLabel_->setText(profit ? QStringLiteral("NET PROFIT") : QStringLiteral("NET LOSS"));
        netIcon_->setText(Icon::glyph(profit ? Icon::trendingUp : Icon::trendingDown));
        // Setting a style sheet replaces the old one, so the icon's own rules from Icon::css()
        // have to be given again along with the colour.
        netIcon_->setStyleSheet(
            QStringLiteral("QLabel { %1 color: %2; background: transparent; }").arg(Icon::css(20), cssColor(colour)));
        tint(netLabel_, colour);
        tint(net_, colour);
        // Border and soft glow in the net's colour.
        static_cast<AppCard *>(netCard_)->setColors(colour, QColor(colour.red(), colour.green(), colour.blue(), 18));
        auto *glow = static_cast<QGraphicsDropShadowEffect *>(netCard_->graphicsEffect());
        glow->setColor(QColor(colour.red(), colour.green(), colour.blue(), 60));
    }
    // The label and the colour tell the direction, so the amount goes without a sign: sales of
    // 1000 less 900 expenses and 300 stock is -200, shown as NET LOSS with 200.
    net_->setAmount(std::abs(figures.net()));
    sales_->setAmount(figures.sales);
    expenses_->setAmount(figures.expenses);
    stockUsed_->setAmount(figures.stockUsed);

    // A day without expenses hides the whole section, title included.
    breakdown_->setVisible(!figures.breakdown.empty());
    // The category rows are kept and filled in place; a day with more categories adds rows.
    while (breakdownRows_.size() < figures.breakdown.size()) addBreakdownRow();
    // Goes over all the rows ever made, not just the day's categories. With five rows and three
    // categories, the last two are hidden together with the dividers above them, so no line is
    // left hanging under the third.
    for (std::size_t i = 0; i < breakdownRows_.size(); ++i) {
        BreakdownRow &row = breakdownRows_[i];
        const bool shown = i < figures.breakdown.size();
        row.widget->setVisible(shown);
        if (row.divider) row.divider->setVisible(shown);
        if (!shown) continue;
        const auto &[category, amount] = figures.breakdown[i];
        row.icon->setText(Icon::glyph(expenseCategoryIcon(category)));
        row.name->setText(category);
        // The bar runs from 0 to 1000, so the share is shown in tenths of a percent: 250 of 1000
        // gives 250, and a third gives 333 as the fraction is cut off.
        row.bar->setValue(int(breakdownShare(amount, figures.expenses) * 1000));
        row.amount->setAmount(amount);
    }
    // One column of amounts, so every bar's track is as long and the shares compare by eye.
    int widest = 0;
    // Only the rows in use are measured, as a hidden one may still hold a wide amount from another
    // day. The loop above has made at least as many rows as there are categories, so the index is
    // in range.
    for (std::size_t i = 0; i < figures.breakdown.size(); ++i)
        widest = std::max(widest, breakdownRows_[i].amount->sizeHint().width());
    for (BreakdownRow &row : breakdownRows_) row.amount->setMinimumWidth(widest);
}

// Appends one row with empty values; refresh() fills it straight afterwards. Rows are never
// removed, so their number is the most categories shown on any day so far.
void DayBookScreen::addBreakdownRow() {
    BreakdownRow row;
    // The first row has no line above it and its divider stays null, which is why refresh() tests
    // the pointer.
    if (!breakdownRows_.empty()) {
        row.divider = dividerLine();
        breakdownColumn_->addWidget(row.divider);
    }
    row.widget = new QWidget;
    // Numbered by the count before the row is added, so the first is 0 and the name matches the
    // row's index.
    row.widget->setObjectName(names::dayBookBreakdownRow(int(breakdownRows_.size())));
    auto *line = new QHBoxLayout(row.widget);
    line->setContentsMargins(0, 0, 0, 0);
    row.icon = Icon::label(Icon::category, AppColors::orange(), 22);
    line->addWidget(row.icon);
    auto *middle = new QVBoxLayout;
    middle->setSpacing(4);
    row.name = styledLabel(QString(), AppTypography::headingSmall());
    middle->addWidget(row.name);
    row.bar = new QProgressBar;
    row.bar->setTextVisible(false);
    // The upper end has to match the factor refresh() multiplies the share by.
    row.bar->setRange(0, 1000);
    row.bar->setFixedHeight(5);
    row.bar->setStyleSheet(
        QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 4px; }"
                       "QProgressBar::chunk { background: %2; border-radius: 4px; }")
            .arg(cssColor(tinted(AppColors::orange(), 0.16)), cssColor(AppColors::orange())));
    middle->addWidget(row.bar);
    line->addLayout(middle, 1);
    row.amount = new PriceText(0, AppTypography::priceSmall());
    row.amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(row.amount);
    breakdownColumn_->addWidget(row.widget);
    // The struct holds plain pointers, so copying it is cheap and frees nothing; the widgets
    // belong to the card they were laid out in.
    breakdownRows_.push_back(row);
}

}  // namespace features::expenses
