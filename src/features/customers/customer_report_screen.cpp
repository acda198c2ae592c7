/*
 * Builds the customer list page and the page of a single customer. A load fills rows_, and
 * showRows redraws the list from rows_, the chosen segment and the search text, so a finished
 * load, a keystroke and a chip tap all end in the same method. The CSV export filters with the
 * same three inputs and therefore holds the rows the list shows. Tapping a card pushes the
 * customer's page, which takes its figures from the stored bills and not from the tapped row.
 */
#include "features/customers/customer_report_screen.h"

#include "core/router/navigator.h"
#include "core/router/screen_builders.h"
#include "core/state/provider_container.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/bold_label.h"
#include "core/widgets/chips.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/hand_tap.h"
#include "core/widgets/icon_button.h"
#include "core/widgets/icon_heading.h"
#include "core/widgets/page_bar.h"
#include "core/widgets/price_text.h"
#include "core/widgets/pull_to_refresh.h"
#include "core/widgets/scroll_page.h"
#include "core/widgets/text_style.h"
#include "core/widgets/toned_label.h"
#include "core/widgets/widget_task.h"
#include "features/cashier/order/address_book_provider.h"
#include "features/customers/customer_report_loader.h"
#include "features/settings/region_provider.h"
#include "features/settings/settings_toast.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace features::customers {

namespace {

// The radius of 20 px is half the fixed side of 40 px, which turns the square label into a circle.
// Change both numbers together.
QLabel *roundBadge(const QString &letter, const QColor &tint) {
    QLabel *badge = tonedLabel(letter, AppTypography::bodyLarge());
    badge->setFixedSize(40, 40);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 20px;").arg(tint.name()));
    return badge;
}

// A page with a bar and a scrolling column.
QVBoxLayout *pageColumn(QWidget *page, PageBar *bar, QScrollArea **scrollOut) {
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(bar);
    // The scroll page is handed back through `scrollOut` without being added to `outer`, so the
    // caller has to add it. The list page wraps it in the pull-to-refresh first, while the
    // customer's page adds it as it is.
    auto *scroll = new ScrollPage;
    QVBoxLayout *column = scroll->column();
    column->setSpacing(10);
    *scrollOut = scroll;
    return column;
}

}  // namespace

// The screen keeps a reference to the region's config and no copy, so that object has to outlive
// the screen and the tap closures of its cards.
CustomerReportScreen::CustomerReportScreen(state::ProviderContainer &container, QWidget *parent)
    : QWidget(parent), container_(&container), region_(*container.read(regionProvider)) {
    setObjectName(QStringLiteral("customerReport"));
    auto *bar = new PageBar(QStringLiteral("Customer Report"), QStringLiteral("customerReport"));
    download_ = new IconButton(Icon::download, QStringLiteral("Download CSV"), [this] { downloadCsv(); });
    download_->setObjectName(QStringLiteral("customerReport.download"));
    bar->addAction(download_);
    QScrollArea *scroll = nullptr;
    QVBoxLayout *column = pageColumn(this, bar, &scroll);
    progress_ = tonedLabel(QStringLiteral("Loading…"), AppTypography::bodyMedium(), QStringLiteral("muted"));
    progress_->setAlignment(Qt::AlignHCenter);
    column->addWidget(progress_);
    controls_ = new QWidget;
    auto *controls = new QVBoxLayout(controls_);
    controls->setContentsMargins(0, 0, 0, 0);
    search_ = new AppTextField(QString(), QStringLiteral("Search name or mobile"));
    search_->setObjectName(QStringLiteral("customerReport.search"));
    search_->setPrefixIcon(Icon::icon(Icon::search, AppColors::textMuted()));
    connect(search_, &AppTextField::textChanged, this, [this] { showRows(); });
    controls->addWidget(search_);
    segments_ = new ChipRow;
    segments_->setObjectName(QStringLiteral("customerReport.segments"));
    // The chips start without text because showRows writes their labels together with the counts.
    // Their positions 0, 1 and 2 stand for all, new and repeated and must match the values of
    // CustomerSegment, since the tapped index is cast straight to it.
    for (int i = 0; i < 3; ++i) segments_->addChip(QString());
    connect(segments_, &ChipRow::selected, this, [this](int index) {
        segment_ = static_cast<CustomerSegment>(index);
        showRows();
    });
    controls->addWidget(segments_);
    auto *summary = new QHBoxLayout;
    shown_ = tonedLabel(QString(), AppTypography::bodySmall(), QStringLiteral("muted"));
    total_ = tonedLabel(QString(), AppTypography::bodySmall());
    setBold(total_);
    summary->addWidget(shown_, 1);
    summary->addWidget(total_);
    controls->addLayout(summary);
    tiles_ = new QVBoxLayout;
    tiles_->setSpacing(8);
    empty_ = tonedLabel(QString(), AppTypography::bodyMedium(), QStringLiteral("muted"));
    empty_->setAlignment(Qt::AlignHCenter);
    empty_->setObjectName(QStringLiteral("customerReport.empty"));
    // The label stays in the cards' layout for good; showRows sets its text and shows or hides it.
    tiles_->addWidget(empty_);
    // A card per customer, kept while a search or a segment narrows and widens the list.
    cards_ = std::make_unique<widgets::KeyedRows<QString, CustomerRow>>(
        tiles_, [this](const CustomerRow &row) { return customerCard(row, region_); }, nullptr, 1);
    controls->addLayout(tiles_);
    column->addWidget(controls_);
    // The stretch takes the spare height, so a short list stays at the top.
    column->addStretch(1);
    pull_ = new PullToRefresh(scroll);
    pull_->watch(scroll);
    // The task ends as soon as load has started and does not wait for the rows; the progress label
    // covers the wait. The QPointer turns a late pull into a no-op once the screen is gone.
    pull_->setOnRefresh([self = QPointer<CustomerReportScreen>(this)]() -> QCoro::Task<> {
        if (self) self->load();
        co_return;
    });
    // layout() is the column that pageColumn installed on this widget. The stretch of 1 gives the
    // scrolling part the height left under the bar.
    static_cast<QVBoxLayout *>(layout())->addWidget(pull_, 1);
    // This comes last because load calls showRows at once, which already uses download_,
    // progress_, controls_ and cards_.
    load();
}

// May be called again while an earlier load is still running. Each call takes the next number from
// loads_, and only the run that still holds the latest number may write rows_ and end the loading
// state.
void CustomerReportScreen::load() {
    const int run = ++loads_;
    loading_ = true;
    showRows();
    widgets::start(this, QStringLiteral("customers"), [this, run]() -> QCoro::Task<> {
        auto loading = loadCustomerRows(container_->read(cashier::customerRepositoryProvider), &region_);
        std::vector<CustomerRow> rows = co_await widgets::bound(this, std::move(loading));
        // Drops the result of an overtaken load. For example, the first load is run 1 and a pull
        // starts run 2; if run 1 finishes later, 1 differs from loads_ = 2 and the newer rows
        // stay.
        if (run != loads_) co_return;
        rows_ = std::move(rows);
        loading_ = false;
        showRows();
    });
}

CustomerReportScreen::~CustomerReportScreen() = default;

// Brings the page in line with loading_, rows_, segment_ and the search text. It can be called at
// any time after construction. While a load runs, it drops the cards and stops early, so counts
// and totals are not worked out from rows that are about to be replaced.
void CustomerReportScreen::showRows() {
    // During a reload rows_ still holds the rows of the last load, so the export stays enabled;
    // during the first load it is empty and the button is off.
    download_->setEnabled(!rows_.empty());
    progress_->setVisible(loading_);
    controls_->setVisible(!loading_);
    if (loading_) {
        cards_->clear();
        return;
    }
    // The counts come from all loaded rows and not from the filtered ones, so the numbers on the
    // chips do not move while the user types.
    const SegmentCounts counts = segmentCounts(rows_);
    segments_->chip(0)->setText(QStringLiteral("All (%1)").arg(counts.all));
    segments_->chip(1)->setText(QStringLiteral("New (%1)").arg(counts.fresh));
    segments_->chip(2)->setText(QStringLiteral("Repeated (%1)").arg(counts.repeated));
    {
        // The handler of `selected` calls showRows. Without the blocker, a signal sent by
        // setSelectedIndex would start this method again from within itself.
        const QSignalBlocker quiet(segments_);
        segments_->setSelectedIndex(static_cast<int>(segment_));
    }
    // The count and the total describe the filtered rows only. If the filter leaves two customers
    // who spent 150 and 50, the summary says "2 shown" and a total of 200, however many rows are
    // loaded.
    const std::vector<CustomerRow> shown = visibleCustomers(rows_, segment_, search_->text());
    double total = 0;
    for (const CustomerRow &row : shown) total += row.spend;
    shown_->setText(QStringLiteral("%1 shown").arg(shown.size()));
    total_->setText(QStringLiteral("Total ") + PriceText::format(total));
    // Two cases leave the list empty: nothing was loaded, or the search and segment hide every
    // row. The text depends on rows_, the visibility on the filtered rows.
    empty_->setText(rows_.empty() ? QStringLiteral("No customers yet.\nThey are saved automatically from "
                                                   "delivery orders.")
                                  : QStringLiteral("No customer matches this filter."));
    empty_->setVisible(shown.empty());
    // The mobile number is the identity of a card, by which a row is matched to the card it
    // already has.
    cards_->sync(widgets::keyedBy(shown, &CustomerRow::mobile));
}

QWidget *CustomerReportScreen::customerCard(const CustomerRow &row, const RegionConfig &region) {
    auto *card = new AppCard(nullptr, 12);
    card->setObjectName(QStringLiteral("customerReport.row.") + row.mobile);
    auto *line = new QHBoxLayout;
    // From 2 orders on, the badge changes colour and the "Repeat" pill appears. A customer with 0
    // or 1 order gets the blue badge and no pill.
    const bool repeated = row.orders >= 2;
    line->addWidget(roundBadge(customerBadge(row), repeated ? AppColors::veg() : AppColors::blue()));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *nameLine = new QHBoxLayout;
    const QString name = row.name.trimmed();
    // A long name gives way to the badge and the amounts; the customer's page shows it whole.
    auto *nameLabel = new ElidedLabel(name.isEmpty() ? QStringLiteral("No name") : name);
    applyTextStyle(nameLabel, AppTypography::bodyLarge());
    nameLine->addWidget(nameLabel);
    if (repeated) nameLine->addWidget(new Pill(QStringLiteral("Repeat")));
    nameLine->addStretch(1);
    texts->addLayout(nameLine);
    texts->addWidget(tonedLabel(row.mobile, AppTypography::bodySmall(), QStringLiteral("secondary")));
    if (!row.address.trimmed().isEmpty()) {
        QLabel *address = tonedLabel(row.address.trimmed(), AppTypography::bodySmall(), QStringLiteral("muted"));
        address->setWordWrap(true);
        // The address wraps but is capped at two lines plus 2 px, and further lines are cut off.
        // With a line spacing of 16 px the limit is 34 px.
        address->setMaximumHeight(address->fontMetrics().lineSpacing() * 2 + 2);
        texts->addWidget(address);
    }
    line->addLayout(texts, 1);
    auto *right = new QVBoxLayout;
    QLabel *spend = tonedLabel(PriceText::format(row.spend), AppTypography::priceSmall());
    spend->setAlignment(Qt::AlignRight);
    right->addWidget(spend);
    QLabel *orders = tonedLabel(ordersText(row), AppTypography::bodySmall(), QStringLiteral("muted"));
    orders->setAlignment(Qt::AlignRight);
    right->addWidget(orders);
    line->addLayout(right);
    line->addWidget(Icon::label(Icon::chevronRight, AppColors::textSecondary(), 22));
    static_cast<QVBoxLayout *>(card->layout())->addLayout(line);
    // The closure keeps its own copy of the row, because a reload replaces the vector the row came
    // from. Of the region it keeps only the address, so the config must outlive the card.
    card->setOnTap([row, region = &region] {
        if (Navigator *navigator = rootNavigator())
            navigator->pushScreen(QStringLiteral("/customer-report/customer"), new CustomerDetailScreen(row, *region));
    });
    return card;
}

// Exports what the filter lets through at the moment of the tap. The rows are moved into the task,
// so typing or reloading while the export runs does not change them.
void CustomerReportScreen::downloadCsv() {
    std::vector<CustomerRow> shown = visibleCustomers(rows_, segment_, search_->text());
    // The button is enabled whenever any row is loaded, so a filter without matches can still get
    // here; the tap then does nothing.
    if (shown.empty()) return;
    widgets::start(this, QStringLiteral("customers"), [this, shown = std::move(shown)]() -> QCoro::Task<> {
        bool failed = false;
        try {
            co_await shareCustomersCsv(shown);
        } catch (const std::exception &) {
            failed = true;
        }
        if (failed) settings::showSnack(this, QStringLiteral("Could not export."));
    });
}

// Takes name, phone and address from the row, but counts orders and spend from the bills found
// under its phone number. Everything is read once, here, so a bill stored while the page is open
// appears only when the page is opened again.
CustomerDetailScreen::CustomerDetailScreen(CustomerRow row, const RegionConfig &region, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("customerDetail"));
    const QString name = row.name.trimmed();
    QScrollArea *scroll = nullptr;
    QVBoxLayout *column =
        pageColumn(this, new PageBar(name.isEmpty() ? QStringLiteral("Customer") : name, QStringLiteral("customerDetail")),
                   &scroll);
    static_cast<QVBoxLayout *>(layout())->addWidget(scroll, 1);
    const CustomerBills found = storedBillsOf(row.mobile, region);

    auto *contact = new AppCard;
    auto *contactColumn = static_cast<QVBoxLayout *>(contact->layout());
    contactColumn->addWidget(new IconHeading(Icon::phone, AppColors::neonGreen(), row.mobile, AppTypography::bodyLarge()));
    if (!row.address.trimmed().isEmpty()) {
        auto *address =
            new IconHeading(Icon::place, AppColors::textSecondary(), row.address.trimmed(), AppTypography::bodyMedium());
        address->label()->setProperty("tone", QStringLiteral("secondary"));
        contactColumn->addWidget(address);
    }
    column->addWidget(contact);

    auto *stats = new QHBoxLayout;
    // Adds one figure card to `stats`. The equal stretch of 1 shares the width evenly between the
    // cards.
    auto stat = [&](const QString &caption, const QString &value) {
        auto *card = new AppCard;
        auto *inner = static_cast<QVBoxLayout *>(card->layout());
        inner->addWidget(tonedLabel(caption, AppTypography::bodySmall(), QStringLiteral("muted")));
        QLabel *figure = tonedLabel(value, AppTypography::headingSmall());
        setBold(figure);
        inner->addWidget(figure);
        stats->addWidget(card, 1);
    };
    stat(QStringLiteral("Orders"), QString::number(found.bills.size()));
    stat(QStringLiteral("Total spend"), PriceText::format(found.spend));
    column->addLayout(stats);

    QLabel *heading = tonedLabel(QStringLiteral("Order history"), AppTypography::bodyLarge());
    setBold(heading);
    column->addWidget(heading);
    if (found.bills.empty())
        column->addWidget(tonedLabel(QStringLiteral("No billed orders found for this number."),
                                     AppTypography::bodyMedium(), QStringLiteral("muted")));
    // The bills appear in the order in which storedBillsOf returns them; nothing is sorted here.
    for (const std::shared_ptr<Bill> &bill : found.bills) {
        auto *card = new AppCard(nullptr, 12);
        auto *line = new QHBoxLayout;
        auto *texts = new QVBoxLayout;
        auto *top = new QHBoxLayout;
        QLabel *number = tonedLabel(QStringLiteral("#") + bill->billNumber, AppTypography::bodyLarge());
        setBold(number);
        top->addWidget(number);
        top->addWidget(new Pill(bill->orderType, QStringLiteral("muted")));
        top->addStretch(1);
        texts->addLayout(top);
        texts->addWidget(
            tonedLabel(billTimeText(bill->dateTime), AppTypography::bodySmall(), QStringLiteral("secondary")));
        texts->addWidget(tonedLabel(billLineText(*bill), AppTypography::bodySmall(), QStringLiteral("muted")));
        line->addLayout(texts, 1);
        line->addWidget(tonedLabel(PriceText::format(bill->total), AppTypography::priceSmall()));
        static_cast<QVBoxLayout *>(card->layout())->addLayout(line);
        column->addWidget(card);
    }
    column->addStretch(1);
}

// Only the list page gets a route here. The customer's page needs a row to be built from, so the
// tap on a card creates it directly.
void registerCustomersPages() {
    registerScreen(QStringLiteral("/customer-report"), [](const Location &, state::ProviderContainer &container) {
        return new CustomerReportScreen(container);
    });
}

}  // namespace features::customers
