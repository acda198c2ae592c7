#include "features/waiter_tablet/bills/bill_receipt_card.h"

#include "core/region/current/current_region.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/utils/number_format.h"
#include "core/widgets/layout_clear.h"
#include "core/widgets/text_style.h"
#include "core/widgets/upi_qr_view.h"
#include "features/settings/settings_notifier.h"
#include "features/waiter/tables/tables_providers.h"
#include "features/waiter_tablet/bills/pre_bill.h"
#include "features/waiter_tablet/history/seat_history_model.h"
#include "features/waiter_tablet/object_names.h"
#include "features/waiter_tablet/order/order_screen_model.h"
#include "features/waiter_tablet/tablet_format.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace features::waiter_tablet {

namespace {

QLabel *text(const QString &value, const TextStyle &style, Qt::Alignment align = Qt::AlignLeft) {
    QLabel *label = styledLabel(value, style);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(align);
    return label;
}

// A receipt's dashed rule across the card's width, however wide the card is.
class DashedRule final : public QWidget {
    Q_OBJECT
public:
    DashedRule() { setFixedHeight(18); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        QPen pen(AppColors::textMuted(), 1, Qt::CustomDashLine);
        pen.setDashPattern({4, 4});
        painter.setPen(pen);
        const int y = height() / 2;
        painter.drawLine(QPoint(0, y), QPoint(width(), y));
    }
};

QWidget *dashedRule() {
    return new DashedRule;
}

QHBoxLayout *pair(const QString &left, const QString &right = {}) {
    auto *row = new QHBoxLayout;
    row->addWidget(text(left, AppTypography::bodySmall()));
    row->addStretch(1);
    if (!right.isEmpty()) row->addWidget(text(right, AppTypography::bodySmall()));
    return row;
}

QHBoxLayout *amountRow(const QString &label, const QString &amount, const TextStyle &style, const QString &name = {}) {
    auto *row = new QHBoxLayout;
    row->addWidget(text(label, style));
    row->addStretch(1);
    QLabel *value = text(amount, style);
    if (!name.isEmpty()) value->setObjectName(name);
    row->addWidget(value);
    return row;
}

}  // namespace

BillReceiptCard::BillReceiptCard(int64_t table, int64_t seat, std::vector<WaiterOrder> orders,
                                 state::ProviderContainer &container, QWidget *parent)
    : QFrame(parent), table_(table), seat_(seat), orders_(std::move(orders)) {
    setObjectName(QStringLiteral("billReceiptCard"));
    setStyleSheet(QStringLiteral("QFrame#billReceiptCard{background:white;border:1px solid %1;border-radius:14px;"
                                 "border-top:4px solid %2;}")
                      .arg(AppColors::surfaceBorder().name(), AppColors::neonGreen().name()));
    body_ = new QVBoxLayout(this);
    body_->setContentsMargins(18, 14, 18, 14);
    body_->setSpacing(4);
    watcher_ = new state::ProviderWatcher(this, [this] { refresh(); }, container);
    watcher_->rebuild();
}

void BillReceiptCard::setOrders(int64_t table, int64_t seat, std::vector<WaiterOrder> orders) {
    table_ = table;
    seat_ = seat;
    orders_ = std::move(orders);
    watcher_->rebuild();
}

void BillReceiptCard::refresh() {
    const auto &stored = watcher_->watch(settingsProvider);
    const RestaurantSettings fallback;
    const RestaurantSettings &settings = stored ? *stored : fallback;
    std::optional<Zone> zone;
    if (table_ >= 1) {
        const auto &zones = watcher_->watch(waiter::tableNumberToZoneProvider);
        if (zones.contains(table_)) zone = zones.value(table_);
    }
    clearLayout(body_);
    const RegionConfig &money = region::current();
    const RegionConfig &rules = region::of(settings);
    const QString name = restaurantTitle(settings.restaurantName);
    body_->addWidget(Icon::label(Icon::restaurant, AppColors::neonGreen(), 28), 0, Qt::AlignHCenter);
    QLabel *header = text(name, AppTypography::headingSmall(), Qt::AlignCenter);
    header->setWordWrap(true);
    body_->addWidget(header);
    if (!settings.address.trimmed().isEmpty())
        body_->addWidget(text(settings.address, AppTypography::bodySmall(), Qt::AlignCenter));
    if (!settings.phone.trimmed().isEmpty())
        body_->addWidget(text(settings.phone, AppTypography::bodySmall(), Qt::AlignCenter));
    body_->addWidget(dashedRule());
    const QString number = previewSequentialBillNumber(settings);
    const DateTime today = DateTime::now();
    body_->addLayout(pair(QStringLiteral("Bill No: ") + number,
                          QStringLiteral("Date: %1/%2/%3").arg(today.day()).arg(today.month()).arg(today.year())));
    body_->addLayout(pair(QStringLiteral("Table: T-") + paddedTable(table_), QStringLiteral("Seat: Seat %1").arg(seat_)));
    const QString orderLabel = receiptOrderLabel(orders_);
    body_->addLayout(pair(QStringLiteral("Waiter: ") + receiptWaiterName(orders_),
                          orderLabel.isEmpty() ? QString() : QStringLiteral("Order: ") + orderLabel));
    body_->addWidget(dashedRule());
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    const QStringList heads{QStringLiteral("ITEM"), QStringLiteral("QTY"), QStringLiteral("PRICE"), QStringLiteral("TOTAL")};
    for (int c = 0; c < heads.size(); ++c)
        grid->addWidget(text(heads.at(c), AppTypography::label(), c == 0 ? Qt::AlignLeft : Qt::AlignRight), 0, c);
    const std::vector<BillReceiptLine> lines = aggregateLines(orders_);
    int r = 1;
    for (const BillReceiptLine &line : lines) {
        QLabel *item = text(line.displayName, AppTypography::bodySmall());
        item->setWordWrap(true);
        grid->addWidget(item, r, 0);
        grid->addWidget(text(QStringLiteral("%1").arg(line.quantity), AppTypography::bodySmall(), Qt::AlignRight), r, 1);
        grid->addWidget(text(money.money(line.unitPrice), AppTypography::bodySmall(), Qt::AlignRight), r, 2);
        grid->addWidget(text(money.money(line.unitPrice * double(line.quantity)), AppTypography::bodySmall(),
                             Qt::AlignRight),
                        r, 3);
        ++r;
    }
    grid->setColumnStretch(0, 1);
    body_->addLayout(grid);
    body_->addWidget(dashedRule());
    const PreBillTotals totals = preBillTotals(lines, table_, zone, settings);
    const double rate = settings.gstPercentage;
    body_->addLayout(amountRow(QStringLiteral("Subtotal"), money.money(totals.subtotal), AppTypography::bodySmall()));
    if (rules.splitTax) {
        body_->addLayout(amountRow(QStringLiteral("CGST (%1%)").arg(rateText(rate / 2)), money.money(totals.cgst),
                                   AppTypography::bodySmall()));
        body_->addLayout(amountRow(QStringLiteral("SGST (%1%)").arg(rateText(rate / 2)), money.money(totals.sgst),
                                   AppTypography::bodySmall()));
    } else {
        body_->addLayout(amountRow(QStringLiteral("%1%2 (%3%)")
                                       .arg(totals.vatInclusive ? QStringLiteral("Incl. ") : QString(), rules.taxName,
                                            rateText(rate)),
                                   money.money(totals.cgst), AppTypography::bodySmall()));
    }
    if (totals.zoneCharge >= 0.005 && zone)
        body_->addLayout(amountRow(zone->name + QStringLiteral(" Charge"), money.money(totals.zoneCharge),
                                   AppTypography::bodySmall()));
    if (totals.roundOff >= 0.005)
        body_->addLayout(amountRow(QStringLiteral("Round Off"), money.currencySymbol + fmt::fixed(totals.roundOff, 2),
                                   AppTypography::bodySmall()));
    body_->addWidget(dividerLine());
    body_->addLayout(amountRow(QStringLiteral("TOTAL"), money.money(totals.total), AppTypography::headingSmall(),
                               names::kSeatBillTotal));
    if (money.upiEnabled && !settings.upiId.trimmed().isEmpty() && totals.total > 0) {
        body_->addWidget(dashedRule());
        body_->addWidget(new UpiQrView(settings.upiId.trimmed(), name, totals.total, number, 160), 0, Qt::AlignHCenter);
    }
    body_->addWidget(dashedRule());
    body_->addWidget(Icon::label(Icon::star, AppColors::textSecondary(), 16), 0, Qt::AlignHCenter);
    for (const QString &line : {QStringLiteral("Thank You for Visiting!"),
                                QStringLiteral("We hope to serve you again soon"), QStringLiteral("POWERED BY"),
                                QStringLiteral("ZERBANO POS")})
        body_->addWidget(text(line, AppTypography::bodySmall(), Qt::AlignCenter));
}

}  // namespace features::waiter_tablet

#include "bill_receipt_card.moc"
