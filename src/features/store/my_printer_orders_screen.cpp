/*
 * Shows the restaurant's own orders by giving an OrderListView two functions, one that fetches the
 * orders and one that builds a tile for an order. The view does the waiting, the empty text and
 * the pull to refresh; this screen adds the bar and starts the first load. The tile and the status
 * chip are free functions, so other pages can use them too.
 */
#include "features/store/my_printer_orders_screen.h"

#include "features/store/founder_orders_model.h"
#include "features/store/object_names.h"
#include "features/store/store_widgets.h"
#include "features/store/order_list_view.h"
#include "features/store/store_providers.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/async.h"
#include "core/widgets/page_bar.h"
#include "core/widgets/text_style.h"

#include <QLabel>
#include <QVBoxLayout>

namespace features::store {

namespace {

// The gateway is a by-value parameter, so the coroutine's frame keeps it alive until the answer is
// in, even if the screen and its fetch function go first.
QCoro::Task<std::vector<PrinterOrder>> serverOrders(std::shared_ptr<const ShopGateway> gateway) {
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
    // The fill is the text's colour at 15 %: alpha() then gives 38 of 255, which goes into the
    // rgba() below.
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
    outlineCard(tile);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(14, 12, 14, 12);
    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    QLabel *title = styledLabel(orderTitle(order), AppTypography::headingSmall(), tile);
    title->setWordWrap(true);
    text->addWidget(title);
    text->addWidget(grey(shopMoney(order.value(QStringLiteral("amount")).toDouble()), AppTypography::bodyMedium(), tile));
    const QString tracking = trackingLine(order);
    // Without tracking no label is added, so the tile has no blank line.
    if (!tracking.isEmpty()) text->addWidget(grey(tracking, AppTypography::bodySmall(), tile));
    row->addLayout(text, 1);
    row->addWidget(statusChip(statusOf(order), tile), 0, Qt::AlignVCenter);
    return tile;
}

// Wraps the gateway in a fetch function, so both constructors share one way of building the page.
MyPrinterOrdersScreen::MyPrinterOrdersScreen(std::shared_ptr<const ShopGateway> gateway, QWidget *parent)
    : MyPrinterOrdersScreen([gateway = std::move(gateway)] { return serverOrders(gateway); }, parent) {}

MyPrinterOrdersScreen::MyPrinterOrdersScreen(Fetch fetch, QWidget *parent) : QWidget(parent) {
    setObjectName(QLatin1String(names::myOrders));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new PageBar(QStringLiteral("My Orders"), objectName(), this));
    // The screen's name is passed on, and the view derives "myOrders.loading" and "myOrders.empty"
    // from it. setObjectName() must therefore come first.
    orders_ = new OrderListView(
        objectName(), std::move(fetch),
        [](const PrinterOrder &order, QWidget *parent) {
            return orderTile(order, QLatin1String(names::orderPrefix) + order.value(QStringLiteral("id")).toString(),
                             parent);
        },
        QStringLiteral("No orders yet.\nPull down to refresh."), true, this);
    outer->addWidget(orders_, 1);
    // The view does not load by itself; without this call it would wait for a pull.
    async::fireAndForget(reload(), QStringLiteral("Store"));
}

QCoro::Task<> MyPrinterOrdersScreen::reload() {
    return orders_->reload();
}

}  // namespace features::store
