/*
 * Shows the purchases as a stack of four pages: spinner, error, no bills yet, and the searchable
 * list. refresh takes in the bills, stock and settings; when something a card shows has changed,
 * placeCards keeps the cards that still hold and addCards builds the others in batches.
 * applyFilter then picks the page, the chips and the visible cards. Typing or choosing a chip runs
 * applyFilter alone, which hides and shows cards without making them anew. cards_ runs parallel to
 * bills_, with null where a card is not built yet.
 */
#include "features/purchases/purchase_list_tab.h"

#include "core/region/region_config.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/utils/result.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/chips.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/layout_clear.h"
#include "core/widgets/price_text.h"
#include "core/widgets/scroll_page.h"
#include "core/widgets/spinner.h"
#include "core/widgets/text_style.h"
#include "features/inventory/inventory_constants.h"
#include "features/inventory/inventory_providers.h"
#include "features/purchases/object_names.h"
#include "features/purchases/purchase_detail_sheet.h"
#include "features/purchases/purchases_log.h"
#include "features/purchases/purchases_providers.h"
#include "features/settings/settings_notifier.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace features::purchases {

namespace {

constexpr std::size_t kFirstCards = 10;  // more than a till's screen shows
// Once some card exists, each turn builds up to this many: 100 bills from an empty list come as
// 10, 40, 40 and 10.
constexpr std::size_t kCardBatch = 40;

QLabel *centred(const QString &objectName) {
    QLabel *label = styledLabel(QString(), AppTypography::bodyMedium());
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setProperty("tone", QStringLiteral("secondary"));
    return label;
}

// The tap handler holds its own copies of the bill, the stock categories and the tax word, so a
// card goes on opening the data it was made with. That is why placeCards must replace a card when
// any of them changes. The container is held by reference and has to outlive the card.
AppCard *billCard(const PurchaseBill &bill, QWidget *from, state::ProviderContainer &container,
                  const StockCategories &stock, const QString &taxWord) {
    auto *card = new AppCard(nullptr, 12);
    card->setObjectName(names::bill(bill.number));
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    // The number and its badges wrap on a phone rather than push the total off the card.
    auto *firstRow = new QWidget;
    auto *first = new FlowLayout(firstRow, 8, 4);
    first->setContentsMargins(0, 0, 0, 0);
    first->addWidget(styledLabel(bill.number, AppTypography::billNumber()));
    const bool credit = bill.paymentType == QLatin1String("Credit");
    first->addWidget(new Pill(bill.paymentType.toUpper(), credit ? QStringLiteral("warning") : QString()));
    if (bill.editedAt) first->addWidget(new Pill(QStringLiteral("EDITED"), QStringLiteral("muted")));
    texts->addWidget(firstRow);
    // One line cut with an ellipsis; the detail sheet shows it whole.
    auto *subtitle = new ElidedLabel(cardSubtitle(bill));
    applyTextStyle(subtitle, AppTypography::bodySmall());
    subtitle->setProperty("tone", QStringLiteral("secondary"));
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    row->addWidget(new PriceText(bill.grandTotal, AppTypography::priceMedium()), 0, Qt::AlignVCenter);
    // The cast is unchecked and relies on AppCard using a QVBoxLayout.
    static_cast<QVBoxLayout *>(card->layout())->addLayout(row);
    card->setOnTap(
        [from, &container, bill, stock, taxWord] { openPurchaseDetail(from, container, bill, stock, taxWord); });
    return card;
}

}  // namespace

PurchaseListTab::PurchaseListTab(state::ProviderContainer &container, QWidget *parent)
    : settings::WatchedWidget(container, parent) {
    body_ = new QStackedLayout(this);

    spinner_ = new QWidget;
    auto *spinnerBox = new QVBoxLayout(spinner_);
    spinnerBox->addWidget(new Spinner(32), 0, Qt::AlignCenter);
    body_->addWidget(spinner_);
    error_ = centred(names::message);
    body_->addWidget(error_);
    noBills_ = centred(names::message);
    noBills_->setText(QStringLiteral("No purchases yet — tap NEW PURCHASE"));
    body_->addWidget(noBills_);

    listPage_ = new QWidget;
    auto *column = new QVBoxLayout(listPage_);
    column->setContentsMargins(16, 12, 16, 0);
    column->setSpacing(10);
    search_ = new AppTextField(QString(), QStringLiteral("Search PI no / supplier / item…"));
    search_->setObjectName(names::search);
    search_->setPrefixIcon(Icon::icon(Icon::search, AppColors::textSecondary(), 20));
    clear_ = new QPushButton(QStringLiteral("Clear"));
    clear_->setObjectName(names::clearSearch);
    clear_->setFlat(true);
    clear_->setCursor(Qt::PointingHandCursor);
    clear_->setToolTip(QStringLiteral("Clear"));
    clear_->setMinimumHeight(36);
    clear_->hide();
    search_->setSuffix(clear_);
    connect(clear_, &QPushButton::clicked, this, [this] { search_->setText(QString()); });
    connect(search_, &AppTextField::textChanged, this, [this](const QString &text) {
        clear_->setVisible(!text.isEmpty());
        applyFilter();
    });
    column->addWidget(search_);
    chips_ = new ChipRow;
    chips_->setObjectName(names::categories);
    connect(chips_, &ChipRow::selected, this, [this](int index) {
        // An index outside the list, such as -1 for no selection, leaves the choice alone;
        // applyFilter then selects the chosen chip again.
        if (index >= 0 && index < shownChips_.size()) chosen_ = shownChips_[index];
        applyFilter();
    });
    column->addWidget(chips_);
    // The cards scroll on their own under the search and the chips, as wide as they are.
    auto *scroll = new ScrollPage(nullptr, page_width::kWhole);
    scroll->setPageMargins(QMargins(0, 0, 0, 88));  // room for the floating button
    cardsHost_ = scroll->columnWidget();
    QVBoxLayout *cardsOuter = scroll->column();
    cardsOuter->setSpacing(8);
    // The cards get a layout of their own, so that a position in it counts cards only and the
    // message and the stretch stay below them.
    cardColumn_ = new QVBoxLayout;
    cardColumn_->setSpacing(8);
    cardsOuter->addLayout(cardColumn_);
    message_ = centred(names::message);
    message_->hide();
    cardsOuter->addWidget(message_);
    cardsOuter->addStretch(1);
    column->addWidget(scroll, 1);
    body_->addWidget(listPage_);
    // Stays last, because refresh reaches for the pages, the search field, the chips and the card
    // column made above.
    watcher_->rebuild();
}

void PurchaseListTab::refresh() {
    const auto &bills = watcher_->watch(purchaseBillsProvider);
    const auto &items = watcher_->watch(inventory::inventoryItemsProvider);
    const QString taxWord = RegionConfig::fromCountry(watcher_->watch(settingsProvider)->country).taxName;
    StockCategories stock;
    for (const auto &item : items) stock.insert(item->id, item->category);
    // A value is looked for before an error, so the error page appears only when there is no list
    // to show.
    if (const auto *list = bills.valueOrNull()) {
        const bool cardsChanged = stock != stock_ || taxWord != taxWord_;
        // The first list counts as a change even when it is empty and so equal to the initial
        // bills_.
        const bool changed = !loaded_ || *list != bills_ || cardsChanged;
        loaded_ = true;
        if (changed) {
            // The old bills are handed on because cards_ still matches them by index, not the new
            // ones.
            std::vector<PurchaseBill> previous = std::exchange(bills_, *list);
            stock_ = std::move(stock);
            taxWord_ = taxWord;
            placeCards(previous, cardsChanged);
        }
        // Runs even when nothing changed, since the spinner or error page may be the one showing.
        applyFilter();
        return;
    }
    if (bills.hasError()) {
        purchasesLog(QStringLiteral("purchase list failed: %1").arg(utils::errorText(bills.error())));
        error_->setText(QStringLiteral("Could not load purchases"));
        body_->setCurrentWidget(error_);
        return;
    }
    // While a later load runs, the page already shown stays instead of giving way to the spinner.
    if (!loaded_) body_->setCurrentWidget(spinner_);
}

// Expects cards_ to be still parallel to previous, and leaves it parallel to bills_, with null for
// each bill that needs a new card. remakeAll drops the old cards even if their bills are equal, as
// the stock categories or the tax word inside them are out of date.
void PurchaseListTab::placeCards(const std::vector<PurchaseBill> &previous, bool remakeAll) {
    // Makes a batch still queued for the former list return without doing anything.
    ++generation_;
    // A bill that is still there as it was keeps its card, so that a bill saved on another device
    // does not make the list lose its place or the card under the finger.
    QHash<QString, const PurchaseBill *> current;
    for (const PurchaseBill &bill : bills_) current.insert(bill.id, &bill);
    QHash<QString, AppCard *> kept;
    for (std::size_t i = 0; i < cards_.size(); ++i) {
        AppCard *card = cards_[i];
        if (!card) continue;
        const PurchaseBill *now = current.value(previous[i].id);
        // The kept check lets one card through per id; a second card for the same id is dropped
        // below.
        if (!remakeAll && now && *now == previous[i] && !kept.contains(now->id)) {
            kept.insert(now->id, card);
            continue;
        }
        dropWidget(card);
    }
    cards_.assign(bills_.size(), nullptr);
    int position = 0;
    for (std::size_t i = 0; i < bills_.size(); ++i) {
        // take() hands a card out once, so a second bill with the same id gets null here and a
        // card of its own later.
        AppCard *card = kept.take(bills_[i].id);
        if (!card) continue;
        cards_[i] = card;
        // Only a card out of place is moved. With a new bill ahead of A, B and C, their cards are
        // already at 0, 1 and 2 and stay untouched; addCards then inserts the new one at 0.
        if (cardColumn_->indexOf(card) != position) {
            cardColumn_->removeWidget(card);
            cardColumn_->insertWidget(position, card);
        }
        ++position;
    }
    for (AppCard *card : std::as_const(kept)) dropWidget(card);  // a repeated id
    addCards(generation_);
}

// Fills the gaps in cards_ from the top until the budget is spent, then queues itself for the
// rest. Cards kept from before may already stand further down, and new ones go in ahead of them.
// The timer is tied to this tab, so a queued batch does not run after the tab is destroyed.
void PurchaseListTab::addCards(int generation) {
    if (generation != generation_) return;  // the list changed since: its own cards are coming
    const bool first = std::none_of(cards_.begin(), cards_.end(), [](AppCard *card) { return card != nullptr; });
    std::size_t budget = first ? kFirstCards : kCardBatch;
    bool missing = false;
    int position = 0;
    for (std::size_t i = 0; i < cards_.size(); ++i) {
        if (!cards_[i]) {
            // Stopping at the first gap that cannot be filled means the cards before it are all
            // there, so position equals the bill's index at each insert.
            if (budget == 0) {
                missing = true;
                break;
            }
            --budget;
            cards_[i] = billCard(bills_[i], this, watcher_->container(), stock_, taxWord_);
            cardColumn_->insertWidget(position, cards_[i]);
        }
        ++position;
    }
    // The new cards have to go through the search and the chip in force, or bills that do not
    // match would appear.
    if (loaded_) applyFilter();
    // The first screenful is drawn at once; the cards below it follow a batch per turn of the loop.
    if (missing) QTimer::singleShot(0, this, [this, generation] { addCards(generation); });
}

// Works from bills_ and not from the cards, so the chips and the message are right while cards are
// still being built. Cards without a widget yet are skipped and get their state when addCards
// calls this again.
void PurchaseListTab::applyFilter() {
    const BillsView view = billsView(bills_, stock_, search_->text(), chosen_);
    if (view.noBills) {
        body_->setCurrentWidget(noBills_);
        return;
    }
    body_->setCurrentWidget(listPage_);
    // Storing the result makes a fallback to "All" last, even if the lost category comes back
    // later.
    chosen_ = view.chosen;
    if (view.chips != shownChips_) {
        shownChips_ = view.chips;
        // Changing the chips could emit selected, whose handler calls this method again in the
        // middle of the rebuild.
        const QSignalBlocker quiet(chips_);
        while (chips_->count() > 0) delete chips_->chip(chips_->count() - 1);
        for (const QString &chip : shownChips_) {
            Chip *added = chips_->addChip(chip);
            added->setObjectName(names::categories + QLatin1Char('.') + chip);
            if (chip != kAllCategories)
                added->setIcon(Icon::icon(inventory::inventoryCategoryIcon(chip), AppColors::textSecondary(), 18));
        }
    }
    chips_->setVisible(!shownChips_.isEmpty());
    if (!shownChips_.isEmpty()) {
        const QSignalBlocker quiet(chips_);
        chips_->setSelectedIndex(int(shownChips_.indexOf(chosen_)));
    }
    std::vector<bool> visible(cards_.size(), false);
    for (int index : view.shown)
        if (std::size_t(index) < visible.size()) visible[index] = true;
    // Shown or hidden while their column is hidden, the cards change state without a show event
    // and a layout pass each; the column then shows the ones left visible in one pass.
    std::size_t changes = 0;
    // A card counts when its state is wrong: hidden but wanted, or shown but unwanted. A search
    // that cuts 50 shown cards to 3 gives 47 changes and hides the column meanwhile; with 8 or
    // fewer the cards are switched in place.
    for (std::size_t i = 0; i < cards_.size(); ++i)
        changes += cards_[i] && cards_[i]->isHidden() == visible[i] ? 1 : 0;
    const bool quiet = changes > 8 && cardsHost_->isVisible();
    if (quiet) cardsHost_->hide();
    for (std::size_t i = 0; i < cards_.size(); ++i)
        if (cards_[i]) cards_[i]->setVisible(visible[i]);
    if (quiet) cardsHost_->show();
    message_->setText(view.message);
    message_->setVisible(!view.message.isEmpty());
}

}  // namespace features::purchases
