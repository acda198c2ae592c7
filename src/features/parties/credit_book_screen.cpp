/*
 * Builds the credit book page and keeps it in step with the parties and the settings. The
 * constructor lays out two total cards, a two-way switch and a stack with a party list and an
 * empty message, then calls refresh() once to fill them. refresh() reads the parties and the
 * region through the watcher and is the one place that writes totals, rows and the empty text. A
 * change of side goes through showSegment(), which stores the side before it refreshes. A tap on a
 * row or on the add button passes the watcher's container on to the ledger page or the form.
 */
#include "features/parties/credit_book_screen.h"

#include "core/region/current/current_region.h"
#include "core/router/screen_builders.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/action_row.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/page_bar.h"
#include "core/widgets/segmented_switch.h"
#include "core/widgets/text_style.h"
#include "core/widgets/scroll_page.h"
#include "features/parties/object_names.h"
#include "features/parties/party_detail_screen.h"
#include "features/parties/party_form_sheet.h"
#include "features/parties/party_list_model.h"
#include "features/settings/settings_notifier.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace features::parties {

namespace {

// A total: the arrow and label on one line, the amount under them, in the card's colour.
AppCard *totalCard(Icon::Name arrow, const QString &label, const QColor &colour, QLabel *&amount,
                   const QString &name) {
    auto *card = new AppCard(nullptr, 14);
    auto *head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(Icon::label(arrow, colour, 16));
    QLabel *caption = styledLabel(label, AppTypography::label());
    caption->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(cssColor(colour)));
    head->addWidget(caption, 1);
    // Handed back through `amount`, as the card starts with an empty figure and refresh() fills it
    // in later.
    amount = styledLabel(QString(), AppTypography::priceMedium());
    amount->setObjectName(name);
    amount->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(colour)));
    // The cast is unchecked: it holds only as long as AppCard's own layout is a QVBoxLayout.
    auto *column = static_cast<QVBoxLayout *>(card->layout());
    column->addLayout(head);
    column->addWidget(amount);
    return card;
}

}  // namespace

CreditBookScreen::CreditBookScreen(state::ProviderContainer &container, QWidget *parent)
    : settings::WatchedWidget(container, parent),
      segments_(new SegmentedSwitch({QStringLiteral("To Receive"), QStringLiteral("To Pay")})) {
    setObjectName(names::creditBook);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new PageBar(QStringLiteral("Credit Book"), names::creditBook));

    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(12);
    auto *totals = new QHBoxLayout;
    totals->setSpacing(12);
    totals->addWidget(totalCard(Icon::callReceived, QStringLiteral("TO RECEIVE"), AppColors::neonGreen(), toReceive_,
                                names::toReceive),
                      1);
    totals->addWidget(totalCard(Icon::callMade, QStringLiteral("TO PAY"), AppColors::error(), toPay_, names::toPay), 1);
    column->addLayout(totals);
    segments_->setObjectName(names::segment);
    // Index 0 is "To Receive" because of the label order given to the switch in the initialiser;
    // showSegment() maps the same way back, so the three have to change together.
    connect(segments_, &SegmentedSwitch::currentChanged, this,
            [this](int index) { showSegment(index == 0 ? Segment::toReceive : Segment::toPay); });
    column->addWidget(segments_);

    body_ = new QStackedWidget;
    list_ = new QListView;
    list_->setObjectName(names::list);
    setUpRowList(list_);
    // The view may then measure one row and use its size for the others, which holds only while
    // party rows share one height.
    list_->setUniformItemSizes(true);
    model_ = new PartyListModel(list_);
    list_->setModel(model_);
    // A view doesn't take ownership of its model or delegate, so both get the list as parent and
    // are deleted with it.
    list_->setItemDelegate(new PartyTileDelegate(list_));
    connect(list_, &QListView::clicked, this, [this](const QModelIndex &index) {
        // The row is turned into a party id at the moment of the tap, so the ledger doesn't depend
        // on a row number that the next refresh may give to another party.
        PartyDetailScreen::push(model_->partyId(index.row()), watcher_->container());
    });
    auto *empty = new QWidget;
    empty->setObjectName(names::empty);
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    emptyText_ = styledLabel(QString(), AppTypography::headingSmall());
    emptyText_->setAlignment(Qt::AlignCenter);
    QLabel *hint = styledLabel(QStringLiteral("Tap \"Add party\" to start."), AppTypography::bodyMedium());
    hint->setAlignment(Qt::AlignCenter);
    hint->setProperty("tone", QStringLiteral("secondary"));
    emptyColumn->addWidget(emptyText_);
    emptyColumn->addWidget(hint);
    emptyColumn->addStretch(1);
    // The order of these two calls sets the page numbers refresh() uses: 0 for the list, 1 for the
    // empty message.
    body_->addWidget(list_);
    body_->addWidget(empty);
    column->addWidget(body_, 1);

    auto *add = AppButton::primary(QStringLiteral("+  Add party"),
                                   [this] { PartyFormSheet::open(this, watcher_->container()); });
    add->setObjectName(names::addParty);
    column->addLayout(actionRow({add}));
    outer->addWidget(inPageColumn(page, QMargins(16, 0, 16, 0)), 1);
    // Has to come last: refresh() writes to the labels, the model and the stack, which are unset
    // pointers until the lines above have run.
    refresh();
}

void CreditBookScreen::showSegment(Segment segment) {
    segment_ = segment;
    // Needed for callers other than the switch itself, so that the highlighted side matches the
    // rows.
    segments_->setCurrentIndex(segment == Segment::toReceive ? 0 : 1);
    refresh();
}

void CreditBookScreen::refresh() {
    const Parties &parties = watcher_->watch(credit::partiesProvider);
    const RegionConfig &region = region::of(*watcher_->watch(::settingsProvider));
    // Computed from all parties, not from the shown side, so both cards stay filled whichever side
    // is open.
    const CreditBookTotals totals = creditBookTotals(parties);
    toReceive_->setText(region.money(totals.toReceive));
    toPay_->setText(region.money(totals.toPay));
    Parties shown = partiesIn(parties, segment_);
    // Taken before the rows are moved into the model, since a moved-from list no longer tells
    // reliably whether it was empty.
    const bool none = shown.empty();
    // A change of the parties keeps the place in the list; the other side starts at its top.
    const int scrolled = segment_ == listed_ ? list_->verticalScrollBar()->value() : 0;
    model_->setRows(std::move(shown), region);
    list_->verticalScrollBar()->setValue(scrolled);
    // Until this line listed_ names the side whose rows were in the list before. After a switch to
    // "To Pay" the two differ and the list starts at 0; at the next refresh they are equal, and a
    // position of 240 is read and set again.
    listed_ = segment_;
    emptyText_->setText(emptySegmentText(segment_));
    body_->setCurrentIndex(none ? 1 : 0);
}

void registerPartiesPages() {
    // The builder makes a new screen on each run, so the side starts at "To Receive" again.
    registerScreen(kCreditBookPath, [](const Location &, state::ProviderContainer &container) {
        return new CreditBookScreen(container);
    });
}

}  // namespace features::parties
