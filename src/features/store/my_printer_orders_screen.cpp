#include "features/store/my_printer_orders_screen.h"

#include "features/store/object_names.h"

#include "features/store/store_providers.h"

#include "core/state/provider_container.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/async.h"
#include "core/widgets/page_bar.h"
#include "core/widgets/pull_to_refresh.h"
#include "core/widgets/spinner.h"
#include "core/widgets/text_style.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace features::store {

namespace {

QCoro::Task<std::vector<PrinterOrder>> serverOrders() {
    const auto gateway = state::ProviderContainer::instance().read(shopGatewayProvider);
    auto listing = gateway->myOrders();
    co_return co_await listing;
}

QLabel *grey(const QString &text, const TextStyle &style, QWidget *parent) {
    QLabel *label = styledLabel(text, style, parent);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(AppColors::textSecondary())));
    return label;
}

}  // namespace

QWidget *statusChip(const QString &status, QWidget *parent) {
    const StatusStyle style = statusStyle(status);
    QLabel *chip = styledLabel(style.label, AppTypography::label(), parent);
    QColor fill = style.color;
    fill.setAlphaF(0.15);
    chip->setStyleSheet(QStringLiteral("color: %1; background: rgba(%2,%3,%4,%5); border-radius: 8px; padding: 4px "
                                       "10px; font-weight: 700;")
                            .arg(cssColor(style.color))
                            .arg(fill.red())
                            .arg(fill.green())
                            .arg(fill.blue())
                            .arg(fill.alpha()));
    return chip;
}

QWidget *orderTile(const PrinterOrder &order, const QString &name, QWidget *parent) {
    auto *tile = new QFrame(parent);
    tile->setObjectName(name);
    tile->setStyleSheet(QStringLiteral("#%1 { border: 1px solid %2; border-radius: 12px; }")
                            .arg(name, cssColor(AppColors::surfaceBorder())));
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(14, 12, 14, 12);
    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    QLabel *title = styledLabel(orderTitle(order), AppTypography::headingSmall(), tile);
    title->setWordWrap(true);
    text->addWidget(title);
    text->addWidget(grey(shopMoney(order.value(QStringLiteral("amount")).toDouble()), AppTypography::bodyMedium(), tile));
    const QString tracking = trackingLine(order);
    if (!tracking.isEmpty()) text->addWidget(grey(tracking, AppTypography::bodySmall(), tile));
    row->addLayout(text, 1);
    const QVariant status = order.value(QStringLiteral("status"));
    row->addWidget(statusChip(status.isValid() ? status.toString() : QStringLiteral("pending"), tile), 0,
                   Qt::AlignVCenter);
    return tile;
}

MyPrinterOrdersScreen::MyPrinterOrdersScreen(QWidget *parent) : MyPrinterOrdersScreen(serverOrders, parent) {}

MyPrinterOrdersScreen::MyPrinterOrdersScreen(Fetch fetch, QWidget *parent)
    : QWidget(parent), fetch_(std::move(fetch)), states_(new QStackedWidget), list_(new QVBoxLayout) {
    setObjectName(QLatin1String(names::myOrders));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new PageBar(QStringLiteral("My Orders"), objectName(), this));

    auto *loading = new QWidget;
    loading->setObjectName(QLatin1String(names::myOrdersLoading));
    auto *loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(new Spinner(28), 0, Qt::AlignCenter);
    states_->addWidget(loading);
    auto *empty = new QWidget;
    empty->setObjectName(QLatin1String(names::myOrdersEmpty));
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addSpacing(80);
    QLabel *none = grey(QStringLiteral("No orders yet.\nPull down to refresh."), AppTypography::bodyLarge(), empty);
    none->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(none, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    states_->addWidget(empty);
    auto *listHolder = new QWidget;
    auto *listColumn = new QVBoxLayout(listHolder);
    listColumn->setContentsMargins(16, 12, 16, 16);
    list_->setSpacing(8);
    listColumn->addLayout(list_);
    listColumn->addStretch(1);
    states_->addWidget(listHolder);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(states_);
    auto *pull = new PullToRefresh(scroll, this);
    pull->watch(scroll);
    pull->setOnRefresh([this] { return reload(); });
    outer->addWidget(pull, 1);
    async::fireAndForget(reload(), QStringLiteral("Store"));
}

QCoro::Task<> MyPrinterOrdersScreen::reload() {
    QPointer<MyPrinterOrdersScreen> self(this);
    const int generation = ++generation_;
    states_->setCurrentIndex(0);
    auto fetching = fetch_();
    const std::vector<PrinterOrder> orders = co_await fetching;
    // Only the latest request is shown; the screen may be closed meanwhile.
    if (!self || generation != generation_) co_return;
    showOrders(orders);
}

void MyPrinterOrdersScreen::showOrders(const std::vector<PrinterOrder> &orders) {
    while (QLayoutItem *item = list_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (orders.empty()) {
        states_->setCurrentIndex(1);
        return;
    }
    for (const PrinterOrder &order : orders)
        list_->addWidget(orderTile(order, QLatin1String(names::orderPrefix) + order.value(QStringLiteral("id")).toString(),
                                   list_->parentWidget()));
    states_->setCurrentIndex(2);
}

}  // namespace features::store
