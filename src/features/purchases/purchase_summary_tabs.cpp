/*
 * Shows three read-only views of the purchases: one month's figures, the amounts owed to parties,
 * and the last rate per stock item. Each tab builds its fixed widgets once in the constructor and
 * then asks the watcher to rebuild; refresh reads the providers through watch and passes the
 * results to those widgets. The monthly tab switches between spinner, failure text and figures,
 * while the other two turn their data into keyed text lists that KeptList draws. The chosen month
 * lives in a provider, so the month buttons change that state and leave the labels to refresh.
 */
#include "features/purchases/purchase_summary_tabs.h"

#include "core/region/region_config.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/app_card.h"
#include "core/widgets/icon_button.h"
#include "core/widgets/keyed_rows.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/price_text.h"
#include "core/widgets/spinner.h"
#include "core/widgets/text_style.h"
#include "core/widgets/scroll_page.h"
#include "features/credit/parties_providers.h"
#include "features/inventory/inventory_providers.h"
#include "features/purchases/object_names.h"
#include "features/purchases/purchase_tabs_model.h"
#include "features/purchases/purchases_providers.h"
#include "features/settings/settings_notifier.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace features::purchases {

namespace {

// A scrolling column inside `tab`; returns the column's layout.
QVBoxLayout *scrollingColumn(QWidget *tab) {
    auto *outer = new QVBoxLayout(tab);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new ScrollPage;
    scroll->setPageMargins(QMargins(16, 12, 16, 88));  // room for the floating button
    QVBoxLayout *column = scroll->column();
    column->setSpacing(10);
    outer->addWidget(scroll);
    return column;
}

QLabel *secondary(const QString &text, const TextStyle &style = AppTypography::bodyMedium()) {
    return wrappedLabel(text, style, QStringLiteral("secondary"));
}

QHBoxLayout *keyValue(const QString &key, QWidget *value) {
    auto *row = new QHBoxLayout;
    row->addWidget(styledLabel(key, AppTypography::bodyMedium()), 1);
    row->addWidget(value);
    return row;
}

// "<supplier>  ·  <n> bill(s)" on one line, cut with an ellipsis, and the supplier's total.
QWidget *supplierRow(const SupplierPurchases &supplier) {
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto *name = new ElidedLabel(QStringLiteral("%1  ·  %2 bill(s)").arg(supplier.supplier).arg(supplier.count));
    applyTextStyle(name, AppTypography::bodyMedium());
    line->addWidget(name, 1);
    line->addWidget(new PriceText(supplier.total, AppTypography::priceSmall()));
    return row;
}

QLabel *centredText(const QString &text) {
    QLabel *label = secondary(text);
    label->setAlignment(Qt::AlignCenter);
    // Every note made here carries the same object name, so a lookup by name must start from the
    // tab it means.
    label->setObjectName(names::message);
    return label;
}

}  // namespace

MonthlyReportTab::MonthlyReportTab(state::ProviderContainer &container, QWidget *parent)
    : settings::WatchedWidget(container, parent) {
    QVBoxLayout *column = scrollingColumn(this);
    auto *switcher = new QHBoxLayout;
    previous_ = new IconButton(Icon::chevronLeft, QStringLiteral("Previous month"));
    previous_->setObjectName(names::previousMonth);
    next_ = new IconButton(Icon::chevronRight, QStringLiteral("Next month"));
    next_->setObjectName(names::nextMonth);
    title_ = styledLabel(QString(), AppTypography::headingSmall());
    title_->setObjectName(names::monthTitle);
    title_->setAlignment(Qt::AlignCenter);
    switcher->addWidget(previous_);
    switcher->addWidget(title_, 1);
    switcher->addWidget(next_);
    column->addLayout(switcher);
    const auto step = [this](int by) {
        // The month is read from the notifier at the moment of the click, so quick clicks each
        // step on from the latest one. Nothing here stops at the current month; refresh does that
        // by disabling the next button.
        auto &month = watcher_->notifier(purchaseReportMonthProvider);
        month.setState(shiftMonth(month.state(), by));
    };
    connect(previous_, &IconButton::clicked, this, [step] { step(-1); });
    connect(next_, &IconButton::clicked, this, [step] { step(1); });

    auto *holder = new QWidget;
    // One of three pages shows at a time. The month switcher stays outside the stack, so the user
    // can leave a month that is loading or has failed.
    state_ = new QStackedLayout(holder);
    spinner_ = new QWidget;
    (new QVBoxLayout(spinner_))->addWidget(new Spinner(28), 0, Qt::AlignCenter);
    state_->addWidget(spinner_);
    failed_ = centredText(QStringLiteral("Could not load report"));
    state_->addWidget(failed_);
    figures_ = new QWidget;
    figureRows_ = new QVBoxLayout(figures_);
    figureRows_->setContentsMargins(0, 0, 0, 0);
    figureRows_->setSpacing(10);
    auto *card = new AppCard;
    // The cast is unchecked, so it relies on AppCard having a QVBoxLayout as its layout.
    auto *rows = static_cast<QVBoxLayout *>(card->layout());
    rows->setSpacing(8);
    billCount_ = styledLabel(QString(), AppTypography::bodyMedium());
    rows->addLayout(keyValue(QStringLiteral("Purchases"), billCount_));
    totalPurchased_ = new PriceText(0, AppTypography::priceSmall());
    rows->addLayout(keyValue(QStringLiteral("Total purchased"), totalPurchased_));
    inputTaxLabel_ = styledLabel(QString(), AppTypography::bodyMedium());
    inputTax_ = new PriceText(0, AppTypography::priceSmall());
    // Built by hand instead of through keyValue, because refresh rewrites the label with the tax
    // name of the region and needs a pointer to it.
    auto *inputRow = new QHBoxLayout;
    inputRow->addWidget(inputTaxLabel_, 1);
    inputRow->addWidget(inputTax_);
    rows->addLayout(inputRow);
    rows->addWidget(dividerLine());
    paidCash_ = new PriceText(0, AppTypography::priceSmall());
    rows->addLayout(keyValue(QStringLiteral("Paid cash"), paidCash_));
    onCredit_ = new PriceText(0, AppTypography::priceSmall());
    rows->addLayout(keyValue(QStringLiteral("On credit"), onCredit_));
    figureRows_->addWidget(card);
    bySupplier_ = secondary(QStringLiteral("BY SUPPLIER"), AppTypography::label());
    figureRows_->addWidget(bySupplier_);
    // A row per supplier, kept while its figures stay.
    suppliers_ = std::make_unique<widgets::KeyedRows<QString, SupplierPurchases>>(
        figureRows_, [](const SupplierPurchases &supplier) { return supplierRow(supplier); }, nullptr, 2);
    noPurchases_ = secondary(QString());
    figureRows_->addWidget(noPurchases_);
    state_->addWidget(figures_);
    column->addWidget(holder);
    column->addStretch(1);
    // Comes last because refresh writes to the widgets made above.
    watcher_->rebuild();
}

void MonthlyReportTab::refresh() {
    // All three providers are watched before the early returns, so a change of month or country is
    // still followed while the spinner or the failure text shows.
    const DateTime month = watcher_->watch(purchaseReportMonthProvider);
    const auto &figures = watcher_->watch(purchasePeriodProvider);
    const QString taxWord = RegionConfig::fromCountry(watcher_->watch(settingsProvider)->country).taxName;
    title_->setText(monthTitle(month));
    // Set before the state of the figures is looked at, so title and button fit the chosen month
    // even while it loads. The button is off only when that month is the current one.
    next_->setEnabled(canShowNextMonth(month, DateTime::now()));
    // The error is tested before the value, so a failed load shows the message even if a value
    // were still held.
    if (figures.hasError()) {
        state_->setCurrentWidget(failed_);
        return;
    }
    const PurchasePeriodData *data = figures.valueOrNull();
    // Neither an error nor a value means the figures are still loading.
    if (!data) {
        state_->setCurrentWidget(spinner_);
        return;
    }
    billCount_->setText(QStringLiteral("%1 bill(s)").arg(data->billCount));
    totalPurchased_->setAmount(data->totalPurchased);
    inputTaxLabel_->setText(QStringLiteral("Input %1").arg(taxWord));
    inputTax_->setAmount(data->inputTax);
    paidCash_->setAmount(data->paidCash);
    onCredit_->setAmount(data->onCredit);
    bySupplier_->setVisible(!data->bySupplier.empty());
    std::vector<std::pair<QString, SupplierPurchases>> suppliers;
    // Rows are keyed by supplier name alone, which relies on bySupplier listing each name once.
    // The two list tabs add a position to their keys instead.
    for (const SupplierPurchases &supplier : data->bySupplier) suppliers.push_back({supplier.supplier, supplier});
    suppliers_->sync(suppliers);
    // Both tests are needed: a month with bills but no supplier rows must not claim to have no
    // purchases.
    noPurchases_->setVisible(data->bySupplier.empty() && data->billCount == 0);
    noPurchases_->setText(QStringLiteral("No purchases in ") + monthTitle(month));
    state_->setCurrentWidget(figures_);
}

MonthlyReportTab::~MonthlyReportTab() = default;

// A scrolling list of parts kept per key with the texts they show, or a centred note when there
// are none.
class KeptList {
public:
    using Make = std::function<QWidget *(const QStringList &shows)>;

    KeptList(QWidget *tab, const QString &emptyText, Make make) : rows_(scrollingColumn(tab)) {
        // The column starts as stretch, note, stretch. show relies on this first stretch being
        // item 0 of the layout, so nothing may be added ahead of it.
        rows_->addStretch(0);  // the note's upper half while the list is empty
        empty_ = centredText(emptyText);
        rows_->addWidget(empty_);
        rows_->addStretch(1);
        parts_ = std::make_unique<widgets::KeyedRows<QString, QStringList>>(rows_, std::move(make), nullptr, 2);
    }

    void show(const std::vector<std::pair<QString, QStringList>> &parts) {
        const bool none = parts.empty();
        empty_->setVisible(none);
        // With 1 above and 1 below, the note sits in the middle. With 0 above, the parts start at
        // the top and the lower stretch takes the spare height.
        rows_->setStretch(0, none ? 1 : 0);
        // The text list is both what a part is kept by and what it is made from, so anything a
        // part shows must be in that list, or a change to it would not reach the screen.
        parts_->sync(parts);
    }

private:
    QVBoxLayout *rows_;
    QLabel *empty_;
    std::unique_ptr<widgets::KeyedRows<QString, QStringList>> parts_;
};

namespace {

QString amountKey(double keyedValue) {
    return QString::number(keyedValue, 'g', 17);
}

QWidget *dueTotal(double totalToPay) {
    auto *total = new AppCard;
    total->setColors(AppColors::error(), AppColors::background());
    auto *totalValue = new PriceText(totalToPay, AppTypography::priceMedium());
    totalValue->setObjectName(names::totalToPay);
    totalValue->setProperty("tone", QStringLiteral("error"));
    static_cast<QVBoxLayout *>(total->layout())->addLayout(keyValue(QStringLiteral("Total to pay"), totalValue));
    return total;
}

QWidget *dueCard(const QString &name, const QString &phone, double owedAmount) {
    auto *card = new AppCard(nullptr, 12);
    auto *row = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->addWidget(styledLabel(name, AppTypography::bodyLarge()));
    // An empty phone adds no label, so the card does not keep a blank second line.
    if (!phone.isEmpty()) texts->addWidget(secondary(phone, AppTypography::bodySmall()));
    row->addLayout(texts, 1);
    auto *owed = new PriceText(owedAmount, AppTypography::priceSmall());
    owed->setProperty("tone", QStringLiteral("error"));
    row->addWidget(owed);
    static_cast<QVBoxLayout *>(card->layout())->addLayout(row);
    return card;
}

QWidget *rateCard(const QString &name, const QString &detail, double rateAmount, const QString &perUnit) {
    auto *card = new AppCard(nullptr, 12);
    auto *row = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->addWidget(styledLabel(name, AppTypography::bodyLarge()));
    texts->addWidget(secondary(detail, AppTypography::bodySmall()));
    row->addLayout(texts, 1);
    auto *money = new QVBoxLayout;
    money->addWidget(new PriceText(rateAmount, AppTypography::priceSmall()), 0, Qt::AlignRight);
    money->addWidget(secondary(perUnit, AppTypography::bodySmall()), 0, Qt::AlignRight);
    row->addLayout(money);
    static_cast<QVBoxLayout *>(card->layout())->addLayout(row);
    return card;
}

}  // namespace

SupplierDueTab::SupplierDueTab(state::ProviderContainer &container, QWidget *parent)
    : settings::WatchedWidget(container, parent) {
    // The first text picks the kind of part and the others are its arguments, in the order refresh
    // writes them: kind, name, phone and amount for "due". Any other kind becomes the note.
    // value() answers an empty string for a position that does not exist, so the one-text note is
    // fine here.
    list_ = std::make_unique<KeptList>(this, QStringLiteral("No supplier dues 🎉"), [](const QStringList &shows) -> QWidget * {
        if (shows.value(0) == QLatin1String("total")) return dueTotal(shows.value(1).toDouble());
        if (shows.value(0) == QLatin1String("due")) return dueCard(shows.value(1), shows.value(2), shows.value(3).toDouble());
        return secondary(QStringLiteral("Record payments to suppliers in Credit Book — the due here clears automatically."),
                         AppTypography::bodySmall());
    });
    watcher_->rebuild();
}

// The header only declares KeptList, and the unique_ptr needs the complete class to delete it. The
// destructor therefore has to be defined here, below the class.
SupplierDueTab::~SupplierDueTab() = default;

void SupplierDueTab::refresh() {
    const SupplierDues dues = supplierDues(watcher_->watch(credit::partiesProvider));
    std::vector<std::pair<QString, QStringList>> parts;
    // The total and the note appear only together with at least one due; otherwise the list stays
    // empty and KeptList shows its own text.
    if (!dues.rows.empty()) {
        parts.push_back({QStringLiteral("total"), {QStringLiteral("total"), amountKey(dues.totalToPay)}});
        int index = 0;
        // The position in the key keeps two parties of the same name apart, as in "due.0.Dairy"
        // and "due.1.Dairy". A party that moves in the order gets a new key. The "due." start
        // keeps these keys clear of "total" and "note".
        for (const SupplierDue &due : dues.rows)
            parts.push_back({QStringLiteral("due.%1.").arg(index++) + due.name,
                             {QStringLiteral("due"), due.name, due.phone, amountKey(due.owed)}});
        parts.push_back({QStringLiteral("note"), {QStringLiteral("note")}});
    }
    list_->show(parts);
}

ItemRatesTab::ItemRatesTab(state::ProviderContainer &container, QWidget *parent)
    : settings::WatchedWidget(container, parent) {
    list_ = std::make_unique<KeptList>(this, QStringLiteral("Rates appear after your first purchase"),
                                       [](const QStringList &shows) {
                                           // The positions match the list refresh builds: name,
                                           // detail, rate, unit text. There is no kind text
                                           // because this tab has one sort of part.
                                           return rateCard(shows.value(0), shows.value(1), shows.value(2).toDouble(),
                                                           shows.value(3));
                                       });
    watcher_->rebuild();
}

// Defined here for the same reason as in SupplierDueTab: KeptList must be complete.
ItemRatesTab::~ItemRatesTab() = default;

void ItemRatesTab::refresh() {
    const PurchaseItemRates &rates = watcher_->watch(purchaseItemRatesProvider);
    const auto &items = watcher_->watch(inventory::inventoryItemsProvider);
    std::vector<std::pair<QString, QStringList>> parts;
    // The list also stays empty when there are rates but none belongs to a present stock item;
    // both cases show the empty text.
    if (!rates.isEmpty()) {
        int index = 0;
        // Cards follow the order of the stock items, and the position keeps items of the same name
        // apart, as in "0.Rice" and "3.Rice".
        for (const ItemRateRow &rate : itemRateRows(items, rates))
            parts.push_back({QStringLiteral("%1.").arg(index++) + rate.name,
                             {rate.name, rate.detail, amountKey(rate.rate), rate.perUnit}});
    }
    list_->show(parts);
}

}  // namespace features::purchases
