/*
 * Builds a scrolling grid of finished orders, with date chips and a search field above it. Input
 * takes a loop: a chip or a typed letter writes to a filter provider, and refresh() reads the
 * filtered list back through the watcher and lays it out. Cards live in a hash by order id, so one
 * whose order is still listed keeps its widget and fold state while it is moved or given new data.
 * The column count of the last layout is remembered, so that a resize leads to new work only when
 * that count changes.
 */
#include "features/waiter_tablet/shell/history_tab.h"

#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/background_layers.h"
#include "core/widgets/chips.h"
#include "core/widgets/keyed_rows.h"
#include "core/widgets/text_style.h"
#include "features/settings/region_provider.h"
#include "features/waiter_tablet/shell/orders_providers.h"
#include "features/waiter_tablet/shell/tables_header.h"
#include "features/waiter_tablet/shell/waiter_info_bar.h"
#include "features/waiter_tablet/taking/tablet_format.h"
#include "features/waiter_tablet/widgets/tab_parts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <memory>

namespace features::waiter_tablet {

namespace {

// One finished order; its lines fold after three. Built once; a change of the order sets its
// texts and lines in place.
class HistoryCard : public QFrame {
    Q_OBJECT
public:
    HistoryCard(const HistoryOrder &order, const RegionConfig &region) : region_(region), order_(order) {
        setObjectName(QStringLiteral("historyTab.card.") + order.orderId);
        // A bare dot in a style sheet selector would begin a class name, so dots in the object
        // name are escaped: "historyTab.card.7" is matched as "historyTab\.card\.7". Selecting by
        // name also keeps the border off the labels inside, which are QFrames too.
        setStyleSheet(QStringLiteral("QFrame#%1{background:white;border:1px solid %2;border-radius:16px;}")
                          .arg(QString(objectName()).replace(QLatin1Char('.'), QStringLiteral("\\.")),
                               AppColors::surfaceBorder().name()));
        auto *layout = new QVBoxLayout(this);
        auto *top = new QHBoxLayout;
        top->addWidget(table_);
        auto *when = new QVBoxLayout;
        when->addWidget(time_);
        when->addWidget(date_);
        top->addLayout(when, 1);
        top->addWidget(
            iconLine(Icon::check, QStringLiteral("COMPLETED"), AppTypography::label(), AppColors::neonGreen()), 0,
            Qt::AlignTop);
        layout->addLayout(top);
        layout->addWidget(dividerLine());
        auto *bottom = new QHBoxLayout;
        auto *lines = new QVBoxLayout;
        // The second callback casts each row to QLabel, which holds only while the first one
        // creates rows with styledLabel().
        lines_ = std::make_unique<widgets::KeyedRows<int, QString>>(
            lines, [](const QString &text) { return styledLabel(text, AppTypography::bodySmall()); },
            [](QWidget *row, const QString &text) { static_cast<QLabel *>(row)->setText(text); });
        more_->setFlat(true);
        more_->setMinimumHeight(44);
        QObject::connect(more_, &QPushButton::clicked, this, [this] {
            expanded_ = !expanded_;
            refresh();
        });
        lines->addWidget(more_);
        bottom->addLayout(lines, 1);
        auto *total = new QVBoxLayout;
        total->addWidget(styledLabel(QStringLiteral("Total"), AppTypography::bodySmall()));
        total->addWidget(total_);
        bottom->addLayout(total);
        layout->addLayout(bottom);
        // Has to come last: refresh() uses lines_, and more_ gets the card as its parent only once
        // the nested layouts are attached. Made visible before that, the button would open as a
        // window of its own.
        refresh();
    }

    // The same order again leaves the card (and whether it is folded out) as it is.
    void setOrder(const HistoryOrder &order) {
        if (order == order_) return;
        // expanded_ is left alone, so a card the waiter has folded out stays so when its order
        // changes.
        order_ = order;
        refresh();
    }

private:
    void refresh() {
        table_->setText(QStringLiteral("TABLE\n%1").arg(paddedTable(order_.tableNumber)));
        time_->setText(QStringLiteral("%1 • Seat %2").arg(clockTime(order_.updatedAt, false)).arg(order_.seatNumber));
        date_->setText(shortDate(order_.updatedAt));
        // With five lines a folded card shows three and the button reads "+2 more"; folded out it
        // shows all five. The min() keeps the loop in range for orders of fewer than three lines.
        const std::size_t shown = expanded_ ? order_.lines.size() : std::min<std::size_t>(3, order_.lines.size());
        std::vector<std::pair<int, QString>> lines;
        for (std::size_t i = 0; i < shown; ++i)
            lines.emplace_back(int(i),
                               QStringLiteral("%1x %2").arg(order_.lines[i].quantity).arg(order_.lines[i].displayName));
        lines_->sync(lines);
        more_->setVisible(order_.lines.size() > 3);
        // The size is made signed before 3 is taken off, so a short order gives a negative number
        // instead of wrapping round; the button is hidden in that case.
        more_->setText(expanded_ ? QStringLiteral("Show less")
                                 : QStringLiteral("+%1 more").arg(qsizetype(order_.lines.size()) - 3));
        total_->setText(wholeAmount(region_, order_.total));
    }

    const RegionConfig &region_;
    HistoryOrder order_;
    bool expanded_ = false;
    // The labels and the button start without a parent; the constructor's layouts hand them to the
    // card, which then owns them.
    QLabel *table_ = styledLabel(QString(), AppTypography::label());
    QLabel *time_ = styledLabel(QString(), AppTypography::bodyMedium());
    QLabel *date_ = styledLabel(QString(), AppTypography::bodySmall());
    std::unique_ptr<widgets::KeyedRows<int, QString>> lines_;  // by place in the order
    QPushButton *more_ = new QPushButton;
    QLabel *total_ = styledLabel(QString(), AppTypography::headingSmall());
};

}  // namespace

HistoryTab::HistoryTab(state::ProviderContainer &container, QWidget *parent) : ShellTab(parent) {
    setObjectName(QStringLiteral("historyTab"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(new TablesHeader(container, this));
    page->addWidget(new WaiterInfoBar(container, this));
    // The chip index is cast straight to HistoryDateFilter, and refresh() casts it back, so the
    // labels must stay in the order of the enum's values.
    chips_ = addTabChips(page, this,
                         {QStringLiteral("Today"), QStringLiteral("Yesterday"), QStringLiteral("Last 7 Days"),
                          QStringLiteral("This Month")},
                         QStringLiteral("historyTab.date"), [this](int index) {
                             watcher_->notifier(historyDateFilterProvider).setState(HistoryDateFilter(index));
                         });
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("historyTab.search"));
    search_->setPlaceholderText(QStringLiteral("Search Table # or Item..."));
    search_->addAction(Icon::icon(Icon::search, AppColors::textSecondary(), 18), QLineEdit::LeadingPosition);
    search_->setMinimumHeight(44);
    // The field starts empty each time the tab is built, while the stored text still filters.
    connect(search_, &QLineEdit::textEdited, this,
            [this](const QString &text) { watcher_->notifier(historySearchProvider).setState(text); });
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(16, 0, 16, 4);
    searchRow->addWidget(search_);
    page->addLayout(searchRow);
    body_ = new QStackedWidget(this);
    scroll_ = new QScrollArea(body_);
    grid_ = cardGrid(scroll_, this);
    grid_->setContentsMargins(16, 4, 16, 120);
    grid_->setSpacing(12);
    // Page 0 is the list and page 1 the empty notice; refresh() picks between them by these
    // numbers.
    body_->addWidget(scroll_);
    body_->addWidget(emptyState(QStringLiteral("historyTab.empty"), Icon::history, QStringLiteral("No Order History"),
                                QStringLiteral("Your completed orders will appear here"), body_));
    page->addWidget(body_, 1);
    // Created after the other widgets because its callback uses chips_, body_, scroll_ and grid_.
    // The chip and search handlers look watcher_ up when they run, so they can be connected
    // earlier.
    watcher_ = new state::ProviderWatcher(this, [this] { refresh(); }, container);
    watcher_->rebuild();
}

void HistoryTab::refresh() {
    {
        // Setting the chip from the stored filter must not signal back into the handler that
        // writes that filter. The inner scope ends the block right after.
        const QSignalBlocker block(chips_);
        chips_->setSelectedIndex(int(watcher_->watch(historyDateFilterProvider)));
    }
    const std::vector<HistoryOrder> &orders = watcher_->watch(filteredHistoryProvider);
    const RegionConfig &region = *watcher_->watch(regionProvider);
    body_->setCurrentIndex(orders.empty() ? 1 : 0);
    // A card per order, kept across refreshes and widths: the grid only places them again.
    while (grid_->count() > 0) delete grid_->takeAt(0);
    // A grid never gives up rows, so the stretch set by an earlier, longer or shorter list would
    // otherwise remain and push the cards apart.
    for (int row = 0; row < grid_->rowCount(); ++row) grid_->setRowStretch(row, 0);
    const int width = scroll_->viewport()->width();
    const int columns = cardColumns(width);
    columns_ = columns;
    // take() moves each reused card out of cards_, so after the loop only cards whose order has
    // left the list remain there. This counts on an order id appearing once in the list. The cast
    // is sound because nothing but HistoryCard objects is put into the hash.
    QHash<QString, QFrame *> kept;
    for (std::size_t i = 0; i < orders.size(); ++i) {
        auto *card = static_cast<HistoryCard *>(cards_.take(orders[i].orderId));
        if (card)
            card->setOrder(orders[i]);
        else
            card = new HistoryCard(orders[i], region);
        kept.insert(orders[i].orderId, card);
        // Even rows where several stand side by side; a card alone in its row takes its height.
        card->setMinimumHeight(columns > 1 ? 220 : 0);
        card->setMaximumHeight(columns > 1 ? 220 : QWIDGETSIZE_MAX);
        // Fills row by row: with three columns, the order at index 4 lands in row 1, column 1.
        grid_->addWidget(card, int(i) / columns, int(i) % columns);
    }
    for (QFrame *gone : std::as_const(cards_)) {
        // deleteLater() waits for the event loop, so the card is hidden first; already out of the
        // grid, it would otherwise stay painted at its old place until then.
        gone->hide();
        gone->deleteLater();
    }
    cards_ = kept;
    // An empty row below the last card soaks up the spare height and keeps the cards at the top.
    // Seven orders in three columns fill rows 0 to 2, and row 3 gets the stretch.
    grid_->setRowStretch(int(orders.size()) / columns + 1, 1);
}

void HistoryTab::listResized(int width) {
    // Card sizes within a column count are left to the grid, so a width that gives the same number
    // of columns needs no new placement.
    if (cardColumns(width) != columns_) watcher_->rebuild();
}

}  // namespace features::waiter_tablet

#include "history_tab.moc"
