/*
 * Shows one party's ledger and starts the actions on it. The constructor builds the widgets once,
 * and `refresh` then fills them: it finds the party by its id among the watched parties, keeps a
 * copy, and shows either the ledger or a not-found page. Deleting and reminding work from that
 * copy and return at once when it is empty. Changes are written through the parties notifier and
 * the services provider, and the party's data is put on screen in `refresh` alone. Work that has
 * to wait runs as a task started on this widget.
 */
#include "features/parties/party_detail_screen.h"

#include "core/region/current/current_region.h"
#include "core/router/navigator.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/icon_button.h"
#include "core/widgets/page_bar.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "core/widgets/scroll_page.h"
#include "features/accounts/accounts_repository.h"
#include "features/dashboard/bill_view_sheet.h"
#include "features/parties/entry_form_sheet.h"
#include "features/parties/ledger_list_model.h"
#include "features/parties/party_list_model.h"
#include "features/parties/object_names.h"
#include "features/parties/parties_services.h"
#include "features/parties/party_form_sheet.h"
#include "features/settings/settings_notifier.h"
#include "features/whatsapp/whatsapp_link.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace features::parties {

namespace {

// "You Gave" / "You Got" at the bottom: tinted, bordered, the label over its small second line.
AppButton *actionButton(const QString &name, Icon::Name arrow, const QString &label, const QString &second,
                        const QColor &colour) {
    auto *button = AppButton::outlined(label + QLatin1Char('\n') + second);
    button->setButtonIcon(Icon::icon(arrow, colour, 20));
    // Two equal halves whatever the labels need.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    button->setObjectName(name);
    button->setColor(colour);
    button->setMinimumHeight(56);
    return button;
}

}  // namespace

PartyDetailScreen::PartyDetailScreen(QString partyId, state::ProviderContainer &container, QWidget *parent)
    : settings::WatchedWidget(container, parent), partyId_(std::move(partyId)) {
    setObjectName(names::ledger);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *bar = new PageBar(QString(), names::ledger);
    title_ = bar->title();
    // A long name takes a second line rather than being cut.
    title_->setWordWrap(true);
    // Reads `party_` when tapped, not when built, so the form opens with the party as `refresh`
    // last stored it; while the constructor runs this line, `party_` is still empty.
    edit_ = new IconButton(Icon::edit, QStringLiteral("Edit party"), [this] {
        if (party_) PartyFormSheet::open(this, watcher_->container(), *party_);
    });
    edit_->setObjectName(names::ledgerEdit);
    remove_ = new IconButton(Icon::deleteOutline, QStringLiteral("Delete party"), [this] { deleteParty(); });
    remove_->setObjectName(names::ledgerDelete);
    remove_->setColour(AppColors::error());
    bar->addAction(edit_);
    bar->addAction(remove_);
    outer->addWidget(bar);

    states_ = new QStackedWidget;
    auto *notFound = new QWidget;
    notFound->setObjectName(names::ledgerNotFound);
    auto *notFoundColumn = new QVBoxLayout(notFound);
    QLabel *notFoundText = styledLabel(QStringLiteral("Party not found"), AppTypography::bodyLarge());
    notFoundText->setProperty("tone", QStringLiteral("secondary"));
    notFoundColumn->addWidget(notFoundText, 0, Qt::AlignCenter);
    // Added first, so this page has index 0 and the ledger page added further down gets 1.
    // `refresh` switches by these numbers, so the order must stay.
    states_->addWidget(notFound);

    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(10);
    balanceCard_ = new AppCard(nullptr, 16);
    // The cast is not checked at run time: it holds only while AppCard lays its content out in a
    // QVBoxLayout. The note card below relies on the same.
    auto *cardColumn = static_cast<QVBoxLayout *>(balanceCard_->layout());
    balanceLabel_ = styledLabel(QString(), AppTypography::label());
    balanceLabel_->setObjectName(names::balanceLabel);
    balanceAmount_ = styledLabel(QString(), AppTypography::priceLarge());
    balanceAmount_->setObjectName(names::balanceAmount);
    phone_ = styledLabel(QString(), AppTypography::bodySmall());
    phone_->setObjectName(names::balancePhone);
    phone_->setProperty("tone", QStringLiteral("secondary"));
    remind_ = AppButton::primary(QStringLiteral("Remind on WhatsApp"), [this] { remind(); });
    remind_->setObjectName(names::remind);
    remind_->setColor(AppColors::whatsAppGreen());
    remind_->setFillWidth();
    cardColumn->addWidget(balanceLabel_);
    cardColumn->addWidget(balanceAmount_);
    cardColumn->addWidget(phone_);
    cardColumn->addWidget(remind_);
    column->addWidget(balanceCard_);
    noteCard_ = new AppCard(nullptr, 12);
    note_ = styledLabel(QString(), AppTypography::bodyMedium());
    note_->setObjectName(names::note);
    note_->setWordWrap(true);
    static_cast<QVBoxLayout *>(noteCard_->layout())->addWidget(note_);
    column->addWidget(noteCard_);
    column->addWidget(styledLabel(QStringLiteral("History"), AppTypography::headingSmall()));
    noEntries_ = styledLabel(QStringLiteral("No entries yet."), AppTypography::bodyMedium());
    noEntries_->setObjectName(names::noEntries);
    noEntries_->setProperty("tone", QStringLiteral("secondary"));
    noEntries_->setAlignment(Qt::AlignCenter);
    // In the history's place it takes the history's room, so the cards above keep their height.
    column->addWidget(noEntries_, 1);
    history_ = new QListView;
    history_->setObjectName(names::history);
    setUpRowList(history_);
    model_ = new LedgerListModel(history_);
    history_->setModel(model_);
    auto *delegate = new LedgerDelegate(history_);
    history_->setItemDelegate(delegate);
    connect(delegate, &LedgerDelegate::deleteRequested, this, [this](int row) { deleteEntry(model_->row(row).entry); });
    // The number is dereferenced without a check, which relies on the delegate asking for a bill
    // only on entries whose note names one. Sending `billRequested` for other rows would need a
    // check here first.
    connect(delegate, &LedgerDelegate::billRequested, this,
            [this](int row) { openBill(*billNumberOf(model_->row(row).entry.note)); });
    column->addWidget(history_, 1);

    auto *actions = new QHBoxLayout;
    actions->setContentsMargins(0, 8, 0, 12);
    actions->addWidget(actionButton(names::gave, Icon::callMade, QStringLiteral("You Gave"), QStringLiteral("(they owe you)"),
                                    AppColors::neonGreen()),
                       1);
    actions->addWidget(
        actionButton(names::got, Icon::callReceived, QStringLiteral("You Got"), QStringLiteral("(you owe them)"), AppColors::error()), 1);
    column->addLayout(actions);
    states_->addWidget(inPageColumn(page, QMargins(16, 0, 16, 0)));
    outer->addWidget(states_, 1);

    // The buttons went straight from the helper into the layout, so they are fetched again by
    // object name. `findChild` searches only descendants of this screen, so this must come after
    // `states_` has been added to the outer layout; before that the page hangs under no parent
    // here and the lookup would give null.
    connect(findChild<AppButton *>(names::gave), &AppButton::clicked, this, [this] {
        EntryFormSheet::open(this, watcher_->container(), partyId_, QStringLiteral("gave"), AppColors::neonGreen(),
                             QStringLiteral("You Gave"));
    });
    connect(findChild<AppButton *>(names::got), &AppButton::clicked, this, [this] {
        EntryFormSheet::open(this, watcher_->container(), partyId_, QStringLiteral("got"), AppColors::error(),
                             QStringLiteral("You Got"));
    });
    // Must come last: it uses the page stack, the cards, the model and the history list made
    // above.
    refresh();
}

// The screen is created only once a root navigator is found, so without one the call does nothing
// and leaves no widget without an owner.
void PartyDetailScreen::push(const QString &partyId, state::ProviderContainer &container) {
    if (Navigator *navigator = rootNavigator())
        navigator->pushScreen(QStringLiteral("/credit-book/party"), new PartyDetailScreen(partyId, container));
}

void PartyDetailScreen::refresh() {
    // Watched here, so that a change of the parties brings `refresh` back; the handlers use
    // `read`, which takes the value once.
    const credit::Parties &parties = watcher_->watch(credit::partiesProvider);
    // Cleared before the search, so a party that has since been removed leaves `party_` empty.
    // That hides the edit and delete buttons, selects the not-found page and makes the guards in
    // the handlers return.
    party_.reset();
    for (const auto &p : parties)
        if (p->id == partyId_) {
            // A copy, so the handlers do not depend on the watched list staying as it is between
            // two refreshes.
            party_ = *p;
            break;
        }
    edit_->setVisible(party_.has_value());
    remove_->setVisible(party_.has_value());
    if (!party_) {
        title_->clear();
        states_->setCurrentIndex(0);
        return;
    }
    states_->setCurrentIndex(1);
    const RegionConfig &region = region::of(*watcher_->watch(::settingsProvider));
    const auto &movements = watcher_->watch(accounts::accountMovementsProvider);
    const auto *list = movements.valueOrNull();
    title_->setText(party_->name);
    // One view of the balance supplies the colour, the label, the amount and whether a reminder
    // can be sent, so the parts of the card cannot disagree.
    const BalanceCardView card = balanceCard(*party_, region);
    balanceCard_->setColors(card.color, AppColors::surface());
    balanceLabel_->setText(card.label);
    balanceLabel_->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(card.color.name()));
    balanceAmount_->setText(card.amount);
    balanceAmount_->setStyleSheet(QStringLiteral("color: %1;").arg(card.color.name()));
    phone_->setText(party_->phone);
    phone_->setVisible(!party_->phone.isEmpty());
    remind_->setVisible(card.canRemind);
    note_->setText(party_->note);
    noteCard_->setVisible(!party_->note.isEmpty());
    // A change of the party (a new entry, another device's) keeps the place in the history.
    const int scrolled = history_->verticalScrollBar()->value();
    // `list` is null while the movements have no value. The rows are then built with an empty
    // method map, so the history appears without waiting for the accounts.
    model_->setRows(ledgerRows(*party_, list ? methodsByEntry(*list) : QHash<QString, QString>{}), region);
    // The scroll bar limits the value to its range at this moment: an old offset of 300 with a
    // maximum of 180 ends at 180.
    history_->verticalScrollBar()->setValue(scrolled);
    // Exactly one of the two is visible. Both were added with stretch 1, so whichever shows fills
    // the same room.
    noEntries_->setVisible(party_->entries.empty());
    history_->setVisible(!party_->entries.empty());
}

void PartyDetailScreen::deleteEntry(const PartyEntry &entry) {
    if (!party_) return;
    const RegionConfig &region = region::of(*watcher_->read(::settingsProvider));
    const ConfirmText question{.title = QStringLiteral("Delete this entry?"),
                               .message = deleteEntryText(entry, region),
                               .confirmLabel = QStringLiteral("Delete"),
                               .destructive = true};
    // The task takes its own copies of the question and the entry's id. `entry` is a reference,
    // and neither it nor the locals can be relied on once the task waits for the dialog and this
    // function has returned.
    widgets::start(this, QStringLiteral("CreditBook"), [this, question, entryId = entry.id]() -> QCoro::Task<> {
        if (!co_await widgets::bound(this, showConfirmDialog(this, question))) co_return;
        // The entry goes first and its postings after it: if the removal throws, the task ends
        // here and the postings stay with the entry they belong to.
        co_await widgets::bound(this, watcher_->notifier(credit::partiesProvider).removeEntry(partyId_, entryId));
        // Its postings go too, so the accounts and the drawer stop counting it.
        co_await widgets::bound(this, watcher_->read(partiesServicesProvider).deleteMovementsFor(entryId));
    });
}

void PartyDetailScreen::deleteParty() {
    if (!party_) return;
    const ConfirmText question{
        .title = QStringLiteral("Delete party?"),
        .message = QStringLiteral("This removes “") + party_->name + QStringLiteral("” and their full ledger."),
        .confirmLabel = QStringLiteral("Delete"),
        .destructive = true};
    widgets::start(this, QStringLiteral("CreditBook"), [this, question]() -> QCoro::Task<> {
        if (!co_await widgets::bound(this, showConfirmDialog(this, question))) co_return;
        co_await widgets::bound(this, watcher_->notifier(credit::partiesProvider).removeParty(partyId_));
        // Only reached once the removal has finished. The route may have left its stack during the
        // wait, for example because the user went back, so it is closed only while it still has
        // one.
        if (Route *route = Route::of(this); route && route->stack()) route->close();
    });
}

void PartyDetailScreen::remind() {
    if (!party_) return;
    const RegionConfig &region = region::of(*watcher_->read(::settingsProvider));
    const QString text = reminderText(*party_, watcher_->read(::settingsProvider)->restaurantName, region);
    // Phone and text are copied, so the message stays as it was at the tap even if a refresh
    // replaces `party_` meanwhile. The region goes in as an address, so the configuration it
    // points to must live until the task ends.
    widgets::start(this, QStringLiteral("CreditBook"),
                   [this, phone = party_->phone, text, region = &region]() -> QCoro::Task<> {
                       co_await widgets::bound(this, whatsapp::openWhatsApp(this, phone, text, region));
                   });
}

void PartyDetailScreen::openBill(const QString &number) {
    // Looked up at the moment of the tap, so a bill that has reached the device since the ledger
    // was drawn is found. Without one, the message names the number and no sheet opens.
    const std::optional<Bill> bill = watcher_->read(partiesServicesProvider).billByNumber(number);
    if (!bill) {
        showSnackBar(this, SnackBarMessage{.text = QStringLiteral("Bill ") + number +
                                                   QStringLiteral(" is not on this device yet — pull to refresh on "
                                                                  "the dashboard.")});
        return;
    }
    // The bill is copied into the task, since the local optional is gone by the time the sheet is
    // waited for.
    widgets::start(this, QStringLiteral("CreditBook"), [this, bill = *bill]() -> QCoro::Task<> {
        co_await widgets::bound(this, dashboard::showBillViewSheet(this, watcher_->container(), bill));
    });
}

}  // namespace features::parties
