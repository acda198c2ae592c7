/*
 * Shows the sales through online partners, either as an overview with a card per partner or as the
 * full report of one of them. onlinePartnersSection chooses between the two from the rows and the
 * selected channel, and builds new widgets on each call. The selection stays with the caller: a
 * tap on a card passes its channel to onSelect, the back arrow and back keys pass nullopt, and the
 * caller has to build the section again for the view to change. The text functions are separate
 * from the widgets and work from a row alone, plus the region or tax name.
 */
#include "features/report_screens/online_partners_view.h"

#include "core/printer/ticket_dates.h"
#include "core/region/region_config.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/icon_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/text_style.h"
#include "features/report_screens/object_names.h"
#include "features/report_screens/report_widgets.h"
#include "features/report_screens/reports_screen_model.h"
#include "models/order_status.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

namespace features::report_screens {

namespace rp = features::reports;

namespace {

const QColor kAmber(0xF59E0B);

QString percent(double value) {
    return QString::number(value, 'f', 1) + QLatin1Char('%');
}

QVBoxLayout *column(QWidget *holder) {
    // The layout installs itself on the holder, which must not have one yet.
    auto *c = new QVBoxLayout(holder);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(10);
    return c;
}

QWidget *overview(const std::vector<rp::ChannelReportRow> &rows, const RegionConfig &region,
                  const std::function<void(std::optional<QString>)> &onSelect) {
    auto *holder = new QWidget;
    QVBoxLayout *c = column(holder);
    c->addWidget(sectionTitle(QStringLiteral("Online Partners")));
    c->addWidget(mutedLine(QStringLiteral("Tap a partner for its full report")));
    // Summed in a pass of its own because the totals stand above the cards. Partners with sales of
    // 1000 and 500 and deductions of 250 and 100 give 1500 and 350.
    double sales = 0;
    double kept = 0;
    for (const auto &row : rows) {
        sales += row.sales;
        kept += row.totalDeducted();
    }
    c->addWidget(pairRow(metricCard(QStringLiteral("Online sales"), region.money(sales), AppColors::neonGreen()),
                         metricCard(QStringLiteral("Partners keep"), region.money(kept), kAmber)));
    for (const auto &row : rows) {
        auto *card = new AppCard;
        card->setObjectName(names::onlinePartner(row.channel));
        QVBoxLayout *inner = cardColumn(card);
        auto *top = new QHBoxLayout;
        TextStyle bold = AppTypography::bodyMedium();
        bold.weight = 700;
        top->addWidget(Icon::label(Icon::storefront, AppColors::neonGreen(), 20));
        top->addWidget(reportLabel(OrderChannel::label(row.channel), bold, AppColors::textPrimary()), 1);
        top->addWidget(reportLabel(region.money(row.sales), AppTypography::priceSmall(), AppColors::textPrimary()));
        top->addWidget(Icon::label(Icon::chevronRight, AppColors::textMuted(), 20));
        inner->addLayout(top);
        QLabel *line = wrappedReportLabel(partnerOverviewLine(row, region), AppTypography::bodySmall(), AppColors::textSecondary());
        inner->addWidget(line);
        // The tap comes long after this function has returned, so the lambda holds its own copies
        // of the channel and the callback. A reference to the row could outlive the list it points
        // into.
        const QString channel = row.channel;
        card->setOnTap([onSelect, channel] { onSelect(channel); });
        c->addWidget(card);
    }
    return holder;
}

void amountRow(QVBoxLayout *into, const QString &label, const QString &value, bool bold = false) {
    auto *line = new QHBoxLayout;
    TextStyle style = AppTypography::bodyMedium();
    if (bold) style.weight = 800;
    QLabel *l = reportLabel(label, style, bold ? AppColors::textPrimary() : AppColors::textSecondary());
    // With the Ignored policy the text's own width does not count, so a long label gives way to
    // the amount and does not widen the card.
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(l, 1);
    // The pixel size passed in is the one the style already has, so the bold row differs in weight
    // and not in size.
    line->addWidget(reportLabel(value, bold ? sized(AppTypography::priceSmall(), AppTypography::priceSmall().pixelSize, 800)
                                            : AppTypography::priceSmall(),
                                AppColors::textPrimary()));
    into->addLayout(line);
}

QWidget *detail(const rp::ChannelReportRow &row, const RegionConfig &region,
                const std::function<void(std::optional<QString>)> &onSelect) {
    const QString name = OrderChannel::label(row.channel);
    auto *holder = new QWidget;
    holder->setObjectName(names::kOnlineDetail);
    QVBoxLayout *c = column(holder);
    // Clears the selection. The arrow and both shortcuts share this, and it copies onSelect
    // because it runs after the build.
    const auto back = [onSelect] { onSelect(std::nullopt); };
    // Back keys return to the overview and keep the screen open.
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::Key_Back)}) {
        // The holder owns the shortcuts, so they go away with the detail view and the overview
        // does not react to these keys.
        auto *shortcut = new QShortcut(key, holder);
        // Works while the window is active, even when the focus is on a control outside this
        // section.
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, holder, back);
    }
    auto *head = new QHBoxLayout;
    auto *arrow = new IconButton(Icon::arrowBack, QStringLiteral("All partners"), back);
    arrow->setObjectName(names::kOnlineBack);
    head->addWidget(arrow);
    head->addWidget(sectionTitle(name + QStringLiteral(" sales")), 1);
    c->addLayout(head);

    c->addWidget(pairRow(metricCard(QStringLiteral("Sales"), region.money(row.sales), AppColors::neonGreen()),
                         metricCard(QStringLiteral("Orders"), QString::number(row.orders), AppColors::neonGreen())));
    c->addWidget(pairRow(metricCard(partnerTaxLabel(row, region.taxName), region.money(row.tax), kAmber),
                         metricCard(QStringLiteral("Average order"), region.money(row.avgOrder()), AppColors::neonGreen())));

    c->addWidget(sectionTitle(QStringLiteral("What ") + name + QStringLiteral(" keeps")));
    auto *keeps = new AppCard;
    QVBoxLayout *k = cardColumn(keeps);
    amountRow(k, QStringLiteral("Sales"), region.money(row.sales));
    // The limit is half of 0.01, which keeps a rounding remainder of a double from showing as a
    // row: 0.004 is left out and 0.01 is shown.
    if (row.discounts > 0.005) amountRow(k, QStringLiteral("Discounts given"), region.money(row.discounts));
    amountRow(k, QStringLiteral("Commission"), region.money(row.commission));
    if (row.otherCharges > 0.005) amountRow(k, QStringLiteral("Other partner charges"), region.money(row.otherCharges));
    k->addWidget(dividerLine());
    // The total comes from the row itself and is not added up from the lines above, so a hidden
    // line does not change it.
    amountRow(k, QStringLiteral("Total deducted"), region.money(row.totalDeducted()), true);
    QLabel *share = reportLabel(percent(row.deductionPercent()) + QStringLiteral(" of sales"), AppTypography::bodySmall(),
                                AppColors::textMuted());
    share->setAlignment(Qt::AlignRight);
    k->addWidget(share);
    amountRow(k, QStringLiteral("Net payout (estimate)"), region.money(row.netPayout()), true);
    c->addWidget(keeps);

    QLabel *note = wrappedReportLabel(
        QStringLiteral("An estimate over this date range, counted by BILL DATE. Settings → Online Channels → Weekly "
                       "Settlements reconciles the actual weekly payout. A shift's Z-report covers the SHIFT, so a "
                       "late-night order can sit on the next day here."),
        AppTypography::bodySmall(), AppColors::textMuted());
    c->addWidget(note);

    // Cancelled orders get a card of their own below the figures, since partnerCancelledNote says
    // they are not in any figure above.
    if (row.cancelledCount > 0) {
        auto *card = new AppCard;
        auto *line = cardRow(card);
        line->addWidget(Icon::label(Icon::cancel, AppColors::error(), 20));
        QLabel *text = wrappedReportLabel(partnerCancelledNote(row, region), AppTypography::bodyMedium(), AppColors::textPrimary());
        line->addWidget(text, 1);
        c->addWidget(card);
    }
    if (!row.topItems.empty()) {
        c->addWidget(sectionTitle(QStringLiteral("Top items on ") + name));
        auto *card = new AppCard;
        QVBoxLayout *items = cardColumn(card);
        for (const auto &item : row.topItems) {
            auto *line = new QHBoxLayout;
            QLabel *qty = reportLabel(QString::number(item.qty) + QLatin1Char('x'),
                                      sized(AppTypography::bodyMedium(), AppTypography::bodyMedium().pixelSize, 800), AppColors::neonGreen());
            // The fixed width makes the item names start at the same place whatever the number of
            // digits.
            qty->setFixedWidth(44);
            line->addWidget(qty);
            QLabel *itemName = reportLabel(item.name, AppTypography::bodyMedium(), AppColors::textPrimary());
            itemName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            line->addWidget(itemName, 1);
            line->addWidget(reportLabel(region.money(item.amount), AppTypography::priceSmall(), AppColors::textPrimary()));
            items->addLayout(line);
        }
        c->addWidget(card);
    }
    if (!row.days.empty()) {
        c->addWidget(sectionTitle(partnerDaysHeading(row.days.size())));
        auto *card = new AppCard;
        QVBoxLayout *days = cardColumn(card);
        // The first entries are taken, while the heading of a long list speaks of the last days,
        // so row.days has to arrive with the newest day first.
        for (size_t i = 0; i < row.days.size() && i < kPartnerDaysShown; ++i) {
            const auto &day = row.days[i];
            auto *line = new QHBoxLayout;
            line->addWidget(reportLabel(ticket_dates::format(day.day.toLocal(), QStringLiteral("dd MMM")),
                                        AppTypography::bodyMedium(), AppColors::textPrimary()), 1);
            line->addWidget(reportLabel(QString::number(day.orders) + QStringLiteral(" ord"), AppTypography::bodySmall(),
                                        AppColors::textSecondary()));
            line->addSpacing(12);
            line->addWidget(reportLabel(region.money(day.sales), AppTypography::priceSmall(), AppColors::textPrimary()));
            days->addLayout(line);
        }
        c->addWidget(card);
    }
    return holder;
}

}  // namespace

// With 40 orders, an average of 25, a deduction of 300 at 30 % and 2 cancelled orders it reads "40
// orders · avg 25 · partner keeps 300 (30.0%) · 2 cancelled", the amounts in the region's format.
// Without cancelled orders the last part is dropped.
QString partnerOverviewLine(const rp::ChannelReportRow &row, const RegionConfig &region) {
    QString line = QString::number(row.orders) + QStringLiteral(" orders · avg ") + region.money(row.avgOrder()) +
                   QStringLiteral(" · partner keeps ") + region.money(row.totalDeducted()) + QStringLiteral(" (") +
                   percent(row.deductionPercent()) + QLatin1Char(')');
    if (row.cancelledCount >= 1) line += QStringLiteral(" · ") + QString::number(row.cancelledCount) + QStringLiteral(" cancelled");
    return line;
}

QString partnerTaxLabel(const rp::ChannelReportRow &row, const QString &taxName) {
    // The mixed case is tested first, so it wins if both flags are set. For a tax named VAT the
    // three results are "VAT in these sales", "VAT in that" and "VAT collected".
    if (row.mixedTaxInclusive) return taxName + QStringLiteral(" in these sales");
    if (row.allTaxInclusive) return taxName + QStringLiteral(" in that");
    return taxName + QStringLiteral(" collected");
}

QString partnerDaysHeading(size_t days) {
    if (days <= kPartnerDaysShown) return QStringLiteral("Day by day");
    // The 31 is written into the text while the test uses kPartnerDaysShown, so the two have to
    // change together. A count of 45 reads "Last 31 days of 45".
    return QStringLiteral("Last 31 days of ") + QString::number(days);
}

QString partnerCancelledNote(const rp::ChannelReportRow &row, const RegionConfig &region) {
    return countOf(row.cancelledCount, QStringLiteral("cancelled order")) + QStringLiteral(" worth ") +
           region.money(row.cancelledAmount) + QStringLiteral(" — not in any figure above.");
}

// Returns a pointer into rows, valid only while that vector lives and is not changed. Null means
// either that nothing is selected or that the selected partner has no row, as can happen when the
// period changes. If a channel occurs twice, the first row is taken.
const rp::ChannelReportRow *openPartner(const std::vector<rp::ChannelReportRow> &rows, const std::optional<QString> &selected) {
    if (!selected) return nullptr;
    for (const auto &row : rows)
        if (row.channel == *selected) return &row;
    return nullptr;
}

QWidget *onlinePartnersSection(const std::vector<rp::ChannelReportRow> &rows, const std::optional<QString> &selected,
                               const RegionConfig &region, std::function<void(std::optional<QString>)> onSelect) {
    // Tested before the selection, so a period without rows shows the empty card even while a
    // partner is still selected.
    if (rows.empty()) {
        auto *holder = new QWidget;
        QVBoxLayout *c = column(holder);
        c->addWidget(sectionTitle(QStringLiteral("Online Partners")));
        c->addWidget(emptyStateCard(QStringLiteral("No online partner orders in this period.")));
        return holder;
    }
    // A selected channel that is not among the rows falls through to the overview. onSelect is not
    // called for this, so the caller's selection stays and the detail returns once the partner has
    // a row again.
    if (const rp::ChannelReportRow *row = openPartner(rows, selected)) return detail(*row, region, onSelect);
    return overview(rows, region, onSelect);
}

}  // namespace features::report_screens
