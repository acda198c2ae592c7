/*
 * Shows one seat's unpaid bill as a paper-like card. The constructor lays out the fixed labels
 * once, and refresh() fills them from the orders, the settings, the region and the zone map. The
 * constructor and setOrders() both end in the watcher's rebuild, and refresh() reads its providers
 * through that same watcher. The orders pass through aggregateLines() and preBillTotals(), whose
 * results feed the item rows, the money rows and the payment code. After construction only the
 * item rows and the payment code are created or deleted; the other rows change their text or are
 * hidden.
 */
#include "features/waiter_tablet/bills/bill_receipt_card.h"

#include "core/region/current/current_region.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/text_style.h"
#include "core/widgets/upi_qr_view.h"
#include "features/settings/region_provider.h"
#include "features/settings/settings_notifier.h"
#include "features/waiter/tables/tables_providers.h"
#include "features/waiter_tablet/bills/pre_bill.h"
#include "features/waiter_tablet/object_names.h"
#include "features/waiter_tablet/taking/order_screen_model.h"
#include "features/waiter_tablet/taking/seat_history_model.h"
#include "features/waiter_tablet/taking/tablet_format.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace features::waiter_tablet {

namespace {

// Plain text keeps Qt from reading a restaurant, dish or waiter name as rich text, so a name
// holding "<b>" shows those characters as typed. The label gets its parent when a layout of the
// card takes it.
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
    // Only the height is fixed, which leaves blank space above and below the line; the width comes
    // from the layout.
    DashedRule() { setFixedHeight(18); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        QPen pen(AppColors::textMuted(), 1, Qt::CustomDashLine);
        // Dash lengths count in pen widths, so with a pen of 1 this gives 4 on and 4 off.
        pen.setDashPattern({4, 4});
        painter.setPen(pen);
        const int y = height() / 2;
        painter.drawLine(QPoint(0, y), QPoint(width(), y));
    }
};

QWidget *dashedRule() {
    return new DashedRule;
}

using TextPair = BillReceiptCard::TextPair;

// The stretch between the two labels pushes them to opposite edges. Both start empty and are
// filled later through showPair(); rightName is set only when given, so the total's amount can be
// found by its object name.
TextPair addPair(QVBoxLayout *body, const TextStyle &style, const QString &rightName = {}) {
    auto *row = new QHBoxLayout;
    TextPair pair{text(QString(), style), text(QString(), style, Qt::AlignRight)};
    if (!rightName.isEmpty()) pair.right->setObjectName(rightName);
    row->addWidget(pair.left);
    row->addStretch(1);
    row->addWidget(pair.right);
    body->addLayout(row);
    return pair;
}

// An empty text hides its label, so passing two empty strings takes the whole row off the card
// without deleting it. A later call with text brings it back in the same place.
void showPair(const TextPair &pair, const QString &left, const QString &right) {
    pair.left->setText(left);
    pair.right->setText(right);
    pair.left->setVisible(!left.isEmpty());
    pair.right->setVisible(!right.isEmpty());
}

}  // namespace

BillReceiptCard::BillReceiptCard(int64_t table, int64_t seat, std::vector<WaiterOrder> orders,
                                 state::ProviderContainer &container, QWidget *parent)
    : QFrame(parent), table_(table), seat_(seat), orders_(std::move(orders)) {
    setObjectName(QStringLiteral("billReceiptCard"));
    // The selector carries the object name because QLabel is itself a QFrame: a plain QFrame rule
    // would draw the border around each label on the card too. The name set above must stay the
    // same as the one here.
    setStyleSheet(QStringLiteral("QFrame#billReceiptCard{background:white;border:1px solid %1;border-radius:14px;"
                                 "border-top:4px solid %2;}")
                      .arg(AppColors::surfaceBorder().name(), AppColors::neonGreen().name()));
    // Built once; the settings, the zones and the seat's orders change its texts in place.
    body_ = new QVBoxLayout(this);
    body_->setContentsMargins(18, 14, 18, 14);
    body_->setSpacing(4);
    body_->addWidget(Icon::label(Icon::restaurant, AppColors::neonGreen(), 28), 0, Qt::AlignHCenter);
    name_ = text(QString(), AppTypography::headingSmall(), Qt::AlignCenter);
    name_->setWordWrap(true);
    body_->addWidget(name_);
    address_ = text(QString(), AppTypography::bodySmall(), Qt::AlignCenter);
    body_->addWidget(address_);
    phone_ = text(QString(), AppTypography::bodySmall(), Qt::AlignCenter);
    body_->addWidget(phone_);
    body_->addWidget(dashedRule());
    const TextStyle &small = AppTypography::bodySmall();
    // The loop variable is a reference, so the new labels land in heads_ itself; refresh() later
    // addresses the three rows by index.
    for (TextPair &pair : heads_) pair = addPair(body_, small);
    body_->addWidget(dashedRule());
    lines_ = new QGridLayout;
    lines_->setHorizontalSpacing(8);
    const QStringList heads{QStringLiteral("ITEM"), QStringLiteral("QTY"), QStringLiteral("PRICE"), QStringLiteral("TOTAL")};
    for (int c = 0; c < heads.size(); ++c)
        lines_->addWidget(text(heads.at(c), AppTypography::label(), c == 0 ? Qt::AlignLeft : Qt::AlignRight), 0, c);
    // The item column takes the spare width, so the three number columns stay narrow at the right
    // edge.
    lines_->setColumnStretch(0, 1);
    body_->addLayout(lines_);
    body_->addWidget(dashedRule());
    subtotal_ = addPair(body_, small);
    cgst_ = addPair(body_, small);
    sgst_ = addPair(body_, small);
    zoneCharge_ = addPair(body_, small);
    roundOff_ = addPair(body_, small);
    body_->addWidget(dividerLine());
    total_ = addPair(body_, AppTypography::headingSmall(), names::kSeatBillTotal);
    // This rule is kept in a field, unlike the other dashed ones, because it is hidden together
    // with the payment code.
    upiRule_ = dashedRule();
    body_->addWidget(upiRule_);
    // An empty layout holds the place of the payment code, so a code made later still lands
    // between its rule and the footer.
    upiHost_ = new QVBoxLayout;
    body_->addLayout(upiHost_);
    body_->addWidget(dashedRule());
    body_->addWidget(Icon::label(Icon::star, AppColors::textSecondary(), 16), 0, Qt::AlignHCenter);
    for (const QString &line : {QStringLiteral("Thank You for Visiting!"),
                                QStringLiteral("We hope to serve you again soon"), QStringLiteral("POWERED BY"),
                                QStringLiteral("ZERBANO POS")})
        body_->addWidget(text(line, small, Qt::AlignCenter));
    // This comes last because refresh() writes into the labels made above. It also reads through
    // watcher_, so the field has to be assigned before the first rebuild.
    watcher_ = new state::ProviderWatcher(this, [this] { refresh(); }, container);
    watcher_->rebuild();
}

// The new values are stored before the rebuild, since refresh() reads them from the fields. The
// rebuild also matters when the table changes, because the zone map is watched only from table 1
// up.
void BillReceiptCard::setOrders(int64_t table, int64_t seat, std::vector<WaiterOrder> orders) {
    table_ = table;
    seat_ = seat;
    orders_ = std::move(orders);
    watcher_->rebuild();
}

// Fits the number of label rows to the number of lines, then rewrites all the texts. Going from
// five lines to three deletes the last two rows and reuses the first three, so an update that
// keeps the count creates no widgets.
void BillReceiptCard::showLines(const std::vector<BillReceiptLine> &lines, const RegionConfig &money) {
    while (lineCells_.size() > lines.size()) {
        // Deleting a label also takes it out of the grid. Rows go from the end, so those left stay
        // numbered without a gap.
        for (QLabel *cell : lineCells_.back()) delete cell;
        lineCells_.pop_back();
    }
    while (lineCells_.size() < lines.size()) {
        // Grid row 0 holds the headings, so the first line goes to row 1: with two rows present
        // the next one is row 3.
        const int r = int(lineCells_.size()) + 1;
        std::array<QLabel *, 4> cells{};
        for (int c = 0; c < 4; ++c) {
            cells[std::size_t(c)] = text(QString(), AppTypography::bodySmall(), c == 0 ? Qt::AlignLeft : Qt::AlignRight);
            lines_->addWidget(cells[std::size_t(c)], r, c);
        }
        // Only the name wraps; a long dish name with add-ons grows downwards instead of widening
        // the card.
        cells[0]->setWordWrap(true);
        lineCells_.push_back(cells);
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const BillReceiptLine &line = lines[i];
        lineCells_[i][0]->setText(line.displayName);
        lineCells_[i][1]->setText(QStringLiteral("%1").arg(line.quantity));
        lineCells_[i][2]->setText(money.money(line.unitPrice));
        // The unit price already includes the add-ons, so 3 of an item at 120 with a 30 add-on
        // show 150 and 450.
        lineCells_[i][3]->setText(money.money(line.unitPrice * double(line.quantity)));
    }
}

// Recomputes everything the card shows and is the callback given to the watcher. Nothing is
// carried over from the last run except the label rows and shownCode_, so it can run any number of
// times.
void BillReceiptCard::refresh() {
    const auto &stored = watcher_->watch(settingsProvider);
    // The default settings stand in until stored ones exist. They are a local of their own because
    // the reference below must stay valid to the end of the method.
    const RestaurantSettings fallback;
    const RestaurantSettings &settings = stored ? *stored : fallback;
    std::optional<Zone> zone;
    // A table below 1 has no zone, and a table missing from the map leaves the zone empty; either
    // way no zone charge is added.
    if (table_ >= 1) {
        const auto &zones = watcher_->watch(waiter::tableNumberToZoneProvider);
        if (zones.contains(table_)) zone = zones.value(table_);
    }
    // Amounts are formatted by the watched region, while the tax layout follows the region worked
    // out from the settings in hand.
    const RegionConfig &money = *watcher_->watch(regionProvider);
    const RegionConfig &rules = region::of(settings);
    const QString name = restaurantTitle(settings.restaurantName);
    name_->setText(name);
    address_->setText(settings.address);
    address_->setVisible(!settings.address.trimmed().isEmpty());
    phone_->setText(settings.phone);
    phone_->setVisible(!settings.phone.trimmed().isEmpty());
    // The number is only a preview and is worked out afresh on each run. It goes into the heading
    // and into the payment code, so both carry the same one.
    const QString number = previewSequentialBillNumber(settings);
    const DateTime today = DateTime::now();
    showPair(heads_[0], QStringLiteral("Bill No: ") + number,
             QStringLiteral("Date: %1/%2/%3").arg(today.day()).arg(today.month()).arg(today.year()));
    showPair(heads_[1], QStringLiteral("Table: T-") + paddedTable(table_), QStringLiteral("Seat: Seat %1").arg(seat_));
    const QString orderLabel = receiptOrderLabel(orders_);
    showPair(heads_[2], QStringLiteral("Waiter: ") + receiptWaiterName(orders_),
             orderLabel.isEmpty() ? QString() : QStringLiteral("Order: ") + orderLabel);
    const std::vector<BillReceiptLine> lines = aggregateLines(orders_);
    showLines(lines, money);

    const PreBillTotals totals = preBillTotals(lines, table_, zone, settings);
    const double rate = settings.gstPercentage;
    showPair(subtotal_, QStringLiteral("Subtotal"), money.money(totals.subtotal));
    // A split tax shows half the rate on each row: 5 percent reads as 2.5 and 2.5. Otherwise the
    // first row carries the single tax under the region's own name, and the second is emptied,
    // which hides it.
    if (rules.splitTax) {
        showPair(cgst_, QStringLiteral("CGST (%1%)").arg(rateText(rate / 2)), money.money(totals.cgst));
        showPair(sgst_, QStringLiteral("SGST (%1%)").arg(rateText(rate / 2)), money.money(totals.sgst));
    } else {
        showPair(cgst_,
                 QStringLiteral("%1%2 (%3%)")
                     .arg(totals.vatInclusive ? QStringLiteral("Incl. ") : QString(), rules.taxName, rateText(rate)),
                 money.money(totals.cgst));
        showPair(sgst_, QString(), QString());
    }
    // The limit of 0.005 is half of the smallest amount shown with two decimals, so a charge of
    // 0.004 gets no row. The zone is tested as well because its name is part of the label.
    const bool charged = totals.zoneCharge >= 0.005 && zone;
    showPair(zoneCharge_, charged ? zone->name + QStringLiteral(" Charge") : QString(),
             charged ? money.money(totals.zoneCharge) : QString());
    const bool rounded = totals.roundOff >= 0.005;
    showPair(roundOff_, rounded ? QStringLiteral("Round Off") : QString(),
             rounded ? money.moneyWithDecimals(totals.roundOff) : QString());
    showPair(total_, QStringLiteral("TOTAL"), money.money(totals.total));

    // The code is drawn again only for another payee, amount or bill number.
    const bool upi = money.upiEnabled && !settings.upiId.trimmed().isEmpty() && totals.total > 0;
    const std::optional<std::tuple<QString, QString, double, QString>> code =
        upi ? std::optional(std::tuple(settings.upiId.trimmed(), name, totals.total, number)) : std::nullopt;
    upiRule_->setVisible(upi);
    // Comparing the optionals covers each case: a first code, a changed one, and one no longer
    // wanted. The old view is deleted and its pointer cleared first, so at most one code is in the
    // layout and the pointer never dangles.
    if (code != shownCode_) {
        shownCode_ = code;
        delete upiCode_;
        upiCode_ = nullptr;
        if (code) {
            upiCode_ = new UpiQrView(std::get<0>(*code), std::get<1>(*code), std::get<2>(*code), std::get<3>(*code), 160);
            upiHost_->addWidget(upiCode_, 0, Qt::AlignHCenter);
        }
    }
}

}  // namespace features::waiter_tablet

#include "bill_receipt_card.moc"
