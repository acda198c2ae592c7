/*
 * Runs the cycle of asking for orders and showing the answer. reload() shows the spinner, waits
 * for the fetch function and passes the orders to showOrders(), which updates the tiles and picks
 * the page. The constructor asks for nothing, so the owner has to call reload() for the first
 * load; a pull calls it later.
 */
#include "features/store/order_list_view.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/pull_to_refresh.h"
#include "core/widgets/spinner.h"
#include "core/widgets/text_style.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace features::store {

OrderListView::OrderListView(const QString &name, Fetch fetch, Tile tile, const QString &emptyText, bool emptyAtTop,
                             QWidget *parent)
    : QWidget(parent),
      fetch_(std::move(fetch)),
      tile_(std::move(tile)),
      states_(new QStackedWidget),
      listHolder_(new QWidget),
      list_(new QVBoxLayout) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto *loading = new QWidget;
    loading->setObjectName(name + QStringLiteral(".loading"));
    auto *loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(new Spinner(28), 0, Qt::AlignCenter);
    // The pages are switched by number, so they must be added in this order: 0 loading, 1 empty, 2
    // list.
    states_->addWidget(loading);

    auto *empty = new QWidget;
    empty->setObjectName(name + QStringLiteral(".empty"));
    auto *emptyColumn = new QVBoxLayout(empty);
    if (emptyAtTop)
        emptyColumn->addSpacing(80);
    else
        emptyColumn->addStretch(1);
    QLabel *none = styledLabel(emptyText, AppTypography::bodyLarge(), empty);
    none->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(AppColors::textSecondary())));
    none->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(none, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(emptyAtTop ? 1 : 2);
    states_->addWidget(empty);

    auto *listColumn = new QVBoxLayout(listHolder_);
    listColumn->setContentsMargins(16, 12, 16, 16);
    list_->setSpacing(8);
    listColumn->addLayout(list_);
    listColumn->addStretch(1);
    states_->addWidget(listHolder_);
    // A tile per order, kept while a new answer brings the order as it was.
    tiles_ = std::make_unique<widgets::KeyedRows<QString, PrinterOrder>>(
        list_, [this](const PrinterOrder &order) { return tile_(order, listHolder_); });

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The whole stack scrolls, not just the list, which lets the empty text be pulled too.
    scroll->setWidget(states_);
    auto *pull = new PullToRefresh(scroll, this);
    pull->watch(scroll);
    pull->setOnRefresh([this] { return reload(); });
    outer->addWidget(pull, 1);
}

QCoro::Task<> OrderListView::reload() {
    QPointer<OrderListView> self(this);
    // With two requests under way the first holds 1 and the second 2. Since generation_ is then 2,
    // the first answer is dropped whenever it arrives.
    const int generation = ++generation_;
    states_->setCurrentIndex(0);
    auto fetching = fetch_();
    const std::vector<PrinterOrder> orders = co_await fetching;
    // Only the latest request is shown; the page may be closed meanwhile.
    if (!self || generation != generation_) co_return;
    showOrders(orders);
}

OrderListView::~OrderListView() = default;

// The tiles stay in place behind the spinner during a reload, so an unchanged order can keep its
// tile here. An empty answer goes through sync as well, which clears out old tiles.
void OrderListView::showOrders(const std::vector<PrinterOrder> &orders) {
    tiles_->sync(widgets::keyedBy(orders, [](const PrinterOrder &order) { return order.value(QStringLiteral("id")).toString(); }));
    states_->setCurrentIndex(orders.empty() ? 1 : 2);
}

}  // namespace features::store
