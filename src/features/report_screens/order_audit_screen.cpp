/*
 * Builds a page that lists the order edits of the shared report period and keeps it current
 * through a ProviderWatcher. The constructor lays out the period chips and a scrolling body, then
 * starts the watcher, whose callback is refresh(). From the watched edits, refresh() either has
 * showMessage() put up an error, loading or empty state, or clears that state and syncs the cards.
 * A chip click just writes reportPeriodProvider, and the page follows when the watcher reports the
 * change. body_ holds both list_ and message_, which take turns being visible.
 */
#include "features/report_screens/order_audit_screen.h"

#include "core/region/region_config.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/app_card.h"
#include "core/widgets/chips.h"
#include "core/widgets/page_bar.h"
#include "core/widgets/spinner.h"
#include "core/widgets/text_style.h"
#include "core/widgets/scroll_page.h"
#include "features/cashier/order/order_edit_log.h"
#include "features/report_screens/object_names.h"
#include "features/report_screens/order_audit_model.h"
#include "features/report_screens/order_audit_view.h"
#include "features/report_screens/report_widgets.h"
#include "features/reports/reports_providers.h"
#include "features/settings/settings_notifier.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace features::report_screens {

namespace rp = features::reports;

namespace {

// The order here is the order of the chips: refresh() uses an index into this list as the index of
// the chip to select, so the two must stay in step.
const std::vector<std::pair<rp::ReportPeriod, QString>> &barPeriods() {
    static const std::vector<std::pair<rp::ReportPeriod, QString>> periods{{rp::ReportPeriod::today, "Today"},
                                                                          {rp::ReportPeriod::yesterday, "Yesterday"},
                                                                          {rp::ReportPeriod::week, "Week"},
                                                                          {rp::ReportPeriod::month, "Month"}};
    return periods;
}

// These names end up in the chips' object names, not in their labels. The default covers month and
// would also catch a period that has no chip.
QString periodName(rp::ReportPeriod period) {
    switch (period) {
    case rp::ReportPeriod::today: return QStringLiteral("today");
    case rp::ReportPeriod::yesterday: return QStringLiteral("yesterday");
    case rp::ReportPeriod::week: return QStringLiteral("week");
    default: return QStringLiteral("month");
    }
}

// A centred message: the icon (muted unless coloured), the title (coloured when given) and body.
QWidget *message(Icon::Name icon, const QString &title, const QString &body, std::optional<QColor> color) {
    // It starts without a parent; adding it to body_ in showMessage() gives it one, and with that
    // an owner.
    auto *box = new QWidget;
    box->setObjectName(names::kAuditMessage);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(24, 48, 24, 24);
    column->setSpacing(8);
    QLabel *glyph = Icon::label(icon, color.value_or(AppColors::textMuted()), 44);
    column->addWidget(glyph, 0, Qt::AlignHCenter);
    QLabel *heading = reportLabel(title, AppTypography::bodyMedium(), color.value_or(AppColors::textPrimary()));
    heading->setAlignment(Qt::AlignCenter);
    heading->setObjectName(QStringLiteral("orderAudit.message.title"));
    column->addWidget(heading);
    QLabel *text = wrappedReportLabel(body, AppTypography::bodySmall(), AppColors::textSecondary());
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    column->addStretch(1);
    return box;
}

}  // namespace


OrderAuditScreen::OrderAuditScreen(state::ProviderContainer &container, QWidget *parent)
    : QWidget(parent), container_(container) {
    setObjectName(names::kOrderAudit);
    setProperty("page", true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new PageBar(QStringLiteral("Removed & Cancelled"), names::kOrderAudit));

    periods_ = new ChipRow;
    periods_->setFixedHeight(48);
    for (const auto &[period, label] : barPeriods()) {
        Chip *chip = periods_->addChip(label);
        chip->setObjectName(names::auditPeriod(periodName(period)));
        // The period is copied into the lambda, so each chip keeps its own value after the loop
        // has ended.
        connect(chip, &Chip::clicked, this, [this, p = period] {
            // Also when it is the current one: the choice is shared with the Reports screen.
            container_.notifier(rp::reportPeriodProvider).setState(p);
        });
    }
    auto *chips = new QHBoxLayout;
    chips->setContentsMargins(16, 8, 16, 8);
    chips->addWidget(periods_);
    column->addLayout(chips);

    auto *page = new ScrollPage;
    page->widget()->setProperty("page", true);
    page->setPageMargins(QMargins(16, 8, 16, 24));
    QVBoxLayout *innerColumn = page->column();
    innerColumn->setSpacing(-1);
    scroll_ = page;
    body_ = new QVBoxLayout;
    list_ = new QWidget;
    auto *listColumn = new QVBoxLayout(list_);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(8);
    // This call also sets headerCounts_ and headerValue_, which refresh() writes to without
    // checking them for null.
    listColumn->addWidget(auditHeaderCard(headerCounts_, headerValue_));
    // A card per edit, kept while the edit stays as it was.
    rows_ = std::make_unique<widgets::KeyedRows<QString, ShownEdit>>(
        listColumn,
        [](const ShownEdit &shown) {
            // The region is looked up again from the country in the row, so a card depends on
            // nothing but its ShownEdit.
            return orderAuditRow(shown.edit, shown.billNumber, RegionConfig::fromCountry(shown.country));
        },
        nullptr, 1);
    // Hidden until refresh() has edits to show; otherwise the header card would appear with empty
    // labels.
    list_->hide();
    body_->addWidget(list_);
    innerColumn->addLayout(body_);
    innerColumn->addStretch(1);
    column->addWidget(scroll_, 1);

    // This comes last because refresh() uses the chips, the header labels, list_ and rows_ created
    // above.
    watcher_ = new state::ProviderWatcher(this, [this] { refresh(); }, container_);
    watcher_->rebuild();
}

void OrderAuditScreen::refresh() {
    const rp::ReportPeriod period = watcher_->watch(rp::reportPeriodProvider);
    const rp::DateRange range = watcher_->watch(rp::reportDateRangeProvider);
    // The edits are watched for this exact date range, so a new period leads to another provider
    // entry and may pass through the loading state again.
    const auto &edits = watcher_->watch(features::cashier::orderEditsProvider({range.from, range.to}));
    const auto &settings = watcher_->watch(settingsProvider);
    // Without settings the region is looked up with an empty country; since settings are watched,
    // the amounts are redone once they arrive.
    const RegionConfig &region = RegionConfig::fromCountry(settings ? settings->country : QString());
    // Stays -1 when the shared period is not one of the chips' periods.
    int selected = -1;
    for (size_t i = 0; i < barPeriods().size(); ++i)
        if (barPeriods()[i].first == period) selected = int(i);
    for (int i = 0; i < periods_->count(); ++i) periods_->chip(i)->setChecked(false);
    // Only one of the four can show as chosen; a longer period chosen on the Reports screen shows none.
    if (selected >= 0) periods_->setSelectedIndex(selected);
    else if (auto *group = periods_->chip(0)->group()) {
        // An exclusive QButtonGroup refuses to uncheck its checked button, so exclusivity is
        // lifted while the chips are cleared and restored afterwards.
        group->setExclusive(false);
        for (int i = 0; i < periods_->count(); ++i) periods_->chip(i)->setChecked(false);
        group->setExclusive(true);
    }

    if (edits.hasError()) {
        const QString why = edits.errorText();
        // The error text is part of the key, so a different error replaces the message while the
        // same one leaves the widget alone.
        showMessage(QStringLiteral("error:") + why, [why] {
            return message(Icon::wifiOff, QStringLiteral("Could not load the audit"), why, AppColors::error());
        });
        return;
    }
    const auto *list = edits.valueOrNull();
    // No error and no value yet means the edits are still loading.
    if (!list) {
        showMessage(QStringLiteral("loading"), [] {
            auto *box = new QWidget;
            auto *column = new QVBoxLayout(box);
            column->setContentsMargins(0, 0, 0, 0);
            column->addWidget(new Spinner(32), 0, Qt::AlignHCenter);
            return box;
        });
        return;
    }
    if (list->empty()) {
        showMessage(QStringLiteral("empty"), [] {
            return message(Icon::checkCircle, QStringLiteral("Nothing removed or cancelled"),
                           QStringLiteral("No dish was taken off an order and no order was cancelled after its "
                                          "kitchen ticket went, in this period. Most days, that is the answer you want."),
                           std::nullopt);
        });
        return;
    }
    // The empty key removes any message left from an earlier state before the list is shown again.
    showMessage(QString(), nullptr);
    const auto repository = watcher_->watch(rp::reportBillRepoProvider);
    // One lookup serves the whole list, and it is reached only when there are edits.
    const QHash<QString, QString> numbers = repository->billNumberByKitchenOrderId(auditedOrderIds(*list));
    const AuditHeader header = auditHeader(*list);
    headerCounts_->setText(header.counts);
    headerValue_->setText(region.money(header.value));
    std::vector<std::pair<QString, ShownEdit>> rows;
    rows.reserve(list->size());
    for (size_t i = 0; i < list->size(); ++i) {
        const auto &edit = (*list)[i];
        // An edit without an id is keyed by its position: the third in the list becomes "#2". Such
        // a key belongs to the place and not to the edit, so it can stand for another edit after
        // the list changes.
        rows.push_back({edit.id.isEmpty() ? QStringLiteral("#%1").arg(i) : edit.id,
                        ShownEdit{edit, auditBillNumber(edit, numbers), region.country}});
    }
    rows_->sync(rows);
    list_->show();
}

void OrderAuditScreen::showMessage(const QString &key, const std::function<QWidget *()> &make) {
    // The list is hidden before the key is compared, so it is out of the way for a repeated state
    // too.
    if (!key.isEmpty()) list_->hide();
    if (key == messageKey_) return;
    messageKey_ = key;
    if (message_) {
        // deleteLater() waits for the event loop, so the old message is taken out of the layout
        // and hidden at once; otherwise it could show together with its successor.
        body_->removeWidget(message_);
        message_->hide();
        message_->deleteLater();
        message_ = nullptr;
    }
    // With no maker the job was just to remove the old message, and message_ stays null.
    if (!make) return;
    message_ = make();
    body_->addWidget(message_);
}

OrderAuditScreen::~OrderAuditScreen() = default;

}  // namespace features::report_screens
