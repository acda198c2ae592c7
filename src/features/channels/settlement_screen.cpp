/*
 * Shows one week of partner settlements and lets the owner enter what was received. The chosen
 * week lives in settlementWeekProvider: the arrows change it, and refresh() redraws the header
 * and, when needed, the cards. Tapping a card's button runs ReceivedDialog and hands its answer to
 * the repository; the card itself changes only when the watched rows do. The percent action opens
 * the charges editor in a sheet.
 */
#include "features/channels/settlement_screen.h"

#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/utils/money.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/bold_label.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/icon_button.h"
#include "core/widgets/layout_clear.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/auth/auth_providers.h"
#include "features/channels/channels_model.h"
#include "features/channels/channels_providers.h"
#include "features/channels/object_names.h"
#include "features/channels/partner_charges_editor.h"
#include "features/channels/received_dialog.h"
#include "features/settings/region_provider.h"
#include "features/settings/settings_notifier.h"
#include "features/settings/settings_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace features::channels {

namespace {

// 7 × 24 × 3600 seconds.
constexpr int64_t kWeekSeconds = 604'800;

// Paise shown where an amount is not whole: a week reconciled to the paisa reads as it was typed.
QString money(int64_t fils, const RegionConfig &region) {
    return region.moneyWithPaise(money::fromHundredths(fils));
}

QLabel *text(const QString &value, const TextStyle &style, const QString &tone = {}) {
    QLabel *label = styledLabel(value, style);
    if (!tone.isEmpty()) label->setProperty("tone", tone);
    label->setWordWrap(true);
    return label;
}


// An amount line: the label at the left (two lines at most), the amount at the right.
QWidget *amountLine(const RegionConfig &region, const QString &label, int64_t fils, bool bold = false,
                    std::optional<QColor> colour = {}, const QString &amountName = {}) {
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    QLabel *name = text(label, AppTypography::bodyMedium());
    // Caps the label at two lines: with a line spacing of 18 px that is 18 × 2 + 2 = 38 px, so a
    // long charge name cannot stretch the row.
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 2);
    QLabel *amount = styledLabel(money(fils, region), AppTypography::priceSmall());
    amount->setObjectName(amountName);
    if (bold) {
        setBold(name);
        setBold(amount);
    }
    // The colour is appended to the label's own style sheet, since setting it alone would drop the
    // text style already there.
    if (colour) amount->setStyleSheet(amount->styleSheet() + QStringLiteral("color: %1;").arg(colour->name()));
    line->addWidget(name, 1);
    line->addWidget(amount);
    return row;
}

QColor amber() { return AppColors::warning(); }

QColor toneColour(VerdictTone tone) {
    // There is no default case, so a compiler that warns about switches can point out a newly
    // added tone; until it is handled, it would show as green.
    switch (tone) {
    case VerdictTone::red:
        return AppColors::error();
    case VerdictTone::amber:
        return amber();
    case VerdictTone::green:
        break;
    }
    return AppColors::veg();
}

QWidget *emptyNote(const EmptyNote &note) {
    auto *card = new AppCard;
    card->setObjectName(names::kEmptyNote);
    // Relies on AppCard having a QVBoxLayout; the cast is unchecked, so another layout type there
    // would break every card on this screen.
    auto *inner = static_cast<QVBoxLayout *>(card->layout());
    // Only "receipt" has an icon of its own; other values get the storefront.
    const Icon::Name icon = note.icon == QLatin1String("receipt") ? Icon::receiptLong : Icon::storefront;
    auto *glyph = new IconButton(icon, note.title);
    // The button serves as a picture here, so it is disabled.
    glyph->setEnabled(false);
    inner->addWidget(glyph, 0, Qt::AlignHCenter);
    QLabel *title = text(note.title, AppTypography::bodyLarge());
    setBold(title);
    title->setAlignment(Qt::AlignHCenter);
    inner->addWidget(title);
    QLabel *body = text(note.text, AppTypography::bodySmall(), QStringLiteral("muted"));
    body->setAlignment(Qt::AlignHCenter);
    inner->addWidget(body);
    return card;
}

}  // namespace

// Builds a partner's card from top to bottom: sales, deductions, payout, the received line, the
// outcome and the note. `row` is read only while the card is being built; `onEnter` is kept by the
// button, so whatever it captures must live as long as the card.
QWidget *settlementCard(const ChannelSettlement &row, std::function<void()> onEnter, const RegionConfig &region) {
    auto *card = new AppCard;
    card->setObjectName(names::kSettlementCard + row.channel);
    auto *inner = static_cast<QVBoxLayout *>(card->layout());
    inner->setSpacing(4);
    auto *head = new QHBoxLayout;
    auto *icon = new IconButton(Icon::storefront, row.channelLabel());
    icon->setEnabled(false);
    head->addWidget(icon);
    QLabel *label = text(row.channelLabel(), AppTypography::bodyLarge());
    setBold(label);
    head->addWidget(label, 1);
    QLabel *orders = text(QStringLiteral("%1 orders").arg(row.ordersCount), AppTypography::bodySmall(), QStringLiteral("muted"));
    orders->setObjectName(names::settlementFigure(row.channel, QStringLiteral("orders")));
    head->addWidget(orders);
    inner->addLayout(head);
    inner->addWidget(dividerLine());
    const auto figure = [&row](const QString &what) { return names::settlementFigure(row.channel, what); };
    inner->addWidget(
        amountLine(region, QStringLiteral("Gross sales"), row.grossFils, false, {}, figure(QStringLiteral("gross"))));
    // Commission and charges are stored as positive amounts and negated for display: 351000 is
    // shown as −351000 fils.
    inner->addWidget(amountLine(region, QStringLiteral("Less commission"), -row.commissionFils, false, {},
                                figure(QStringLiteral("commission"))));
    int charge = 0;
    // Charges are numbered from 0 in their object names, so a name does not depend on what the
    // owner called the charge.
    for (const auto &[name, fils] : row.chargeBreakdown.entries)
        inner->addWidget(amountLine(region, QStringLiteral("Less ") + name, -fils, false, {},
                                    figure(QStringLiteral("charge.%1").arg(charge++))));
    // Only a payout below 0 turns the line round: −1000 is shown as a debt to the partner, while 0
    // remains an expected payout.
    const bool owes = row.expectedPayoutFils < 0;
    if (owes)
        inner->addWidget(amountLine(region, QStringLiteral("You owe ") + row.channelLabel(), row.owedToPartnerFils(),
                                    true, amber(), figure(QStringLiteral("payout"))));
    else
        inner->addWidget(amountLine(region, QStringLiteral("Expected payout"), row.expectedPayoutFils, true, {},
                                    figure(QStringLiteral("payout"))));

    auto *received = new QHBoxLayout;
    AppButton *enter = nullptr;
    // Tests whether an amount was entered, not whether it is above 0, so an entered 0 takes the
    // other branch.
    if (!row.actualReceivedFils) {
        received->addWidget(text(QStringLiteral("Not received yet — tap to enter"), AppTypography::bodySmall(),
                                 QStringLiteral("muted")),
                            1);
        enter = AppButton::outlined(QStringLiteral("Enter"), onEnter);
        enter->setButtonIcon(Icon::icon(Icon::add, AppColors::neonGreen(), 18));
    } else {
        received->addWidget(text(QStringLiteral("Received"), AppTypography::bodyMedium()), 1);
        enter = AppButton::outlined(money(*row.actualReceivedFils, region), onEnter);
        enter->setButtonIcon(Icon::icon(Icon::edit, AppColors::neonGreen(), 18));
    }
    enter->setObjectName(names::kEnterReceived + row.channel);
    received->addWidget(enter);
    inner->addLayout(received);

    // A debt with an entered amount is carried over and gets neither a verdict nor a note about
    // changed sales. Without an entered amount, both branches are skipped and the card ends at the
    // received line.
    if (row.actualReceivedFils && owes) {
        inner->addWidget(dividerLine());
        inner->addWidget(
            amountLine(region, QStringLiteral("CARRIED TO NEXT WEEK"), row.owedToPartnerFils(), true, amber()));
    } else if (row.actualReceivedFils) {
        inner->addWidget(dividerLine());
        if (const int64_t drift = row.grossDriftFils(); drift != 0) {
            // The text gets the size of the change without its sign, so a rise and a fall of 12000
            // pass the same amount.
            QLabel *changed = text(driftText(money(drift < 0 ? -drift : drift, region)), AppTypography::bodySmall());
            changed->setStyleSheet(QStringLiteral("color: %1;").arg(amber().name()));
            inner->addWidget(changed);
        }
        const SettlementVerdict verdict = verdictOf(row);
        inner->addWidget(amountLine(region, verdict.label, verdict.fils, true, toneColour(verdict.tone),
                                    figure(QStringLiteral("verdict"))));
    }
    const QString note = row.note.value_or(QString()).trimmed();
    // A note of nothing but spaces takes up no line.
    if (!note.isEmpty()) inner->addWidget(text(note, AppTypography::bodySmall(), QStringLiteral("muted")));
    return card;
}

// Sets up the fixed parts, the week bar and an empty column for the cards; what they display is
// filled in by refresh().
SettlementScreen::SettlementScreen(state::ProviderContainer &container, QWidget *parent)
    : settings::WatchedWidget(container, parent) {
    setObjectName(names::kSettlement);
    settings::SettingsPage *page = settings::installPage(this, QStringLiteral("Online Settlements"));
    auto *commission = new IconButton(Icon::percent, QStringLiteral("Commission %"), [this] { showCommissionSheet(); });
    commission->setObjectName(names::kCommissionAction);
    page->addAction(commission);
    QVBoxLayout *column = page->column();

    auto *week = new AppCard;
    auto *weekRow = new QHBoxLayout;
    auto *previous = new IconButton(Icon::chevronLeft, QStringLiteral("Previous week"), [this] { moveWeek(-7); });
    previous->setObjectName(names::kPreviousWeek);
    next_ = new IconButton(Icon::chevronRight, QStringLiteral("Next week"), [this] { moveWeek(7); });
    next_->setObjectName(names::kNextWeek);
    auto *middle = new QVBoxLayout;
    weekId_ = styledLabel(QString(), AppTypography::bodyLarge());
    weekId_->setObjectName(names::kWeekId);
    weekId_->setProperty("tone", QStringLiteral("accent"));
    setBold(weekId_);
    weekId_->setAlignment(Qt::AlignHCenter);
    weekRange_ = styledLabel(QString(), AppTypography::bodySmall());
    weekRange_->setAlignment(Qt::AlignHCenter);
    middle->addWidget(weekId_);
    middle->addWidget(weekRange_);
    weekRow->addWidget(previous);
    weekRow->addLayout(middle, 1);
    weekRow->addWidget(next_);
    static_cast<QVBoxLayout *>(week->layout())->addLayout(weekRow);
    column->addWidget(week);

    cards_ = new QVBoxLayout;
    cards_->setSpacing(12);
    column->addLayout(cards_);
    // The stretch below the cards keeps them at the top when there are few.
    column->addStretch(1);
    // Has to stay last: refresh() writes to weekId_, weekRange_, next_ and cards_, which must all
    // exist by then.
    watcher_->rebuild();
}

// Watches its four providers before anything can return early, so a change in any of them leads
// here again. The header is set on every run, while the cards are rebuilt only when their content
// differs.
void SettlementScreen::refresh() {
    const DateTime chosen = watcher_->watch(settlementWeekProvider);
    const std::vector<ChannelSettlement> &rows = watcher_->watch(settlementWeekRowsProvider);
    const std::shared_ptr<RestaurantSettings> stored = watcher_->watch(settingsProvider);
    const RegionConfig &region = *watcher_->watch(regionProvider);
    const SettlementWeek week = settlementWeekOf(chosen);
    weekId_->setText(week.weekId);
    weekRange_->setText(weekRangeText(week));
    // The next week opens up only after the shown one has ended, so the owner cannot step from the
    // current week into the future.
    next_->setEnabled(!week.end.isAfter(DateTime::now()));

    // The cards are made again only when the week's rows (or the empty week's note) change.
    const EmptyNote note = emptyWeekNote(stored ? *stored : RestaurantSettings{});
    // The region's money is in the key too: a change of country shows the cards again.
    const QString noteShown = region.country + (rows.empty() ? note.icon + note.title + note.text : QString());
    // Rebuilding for nothing would replace the buttons while the owner uses them. With rows
    // present, a change in the settings alone does not alter the key, because the empty note is
    // left out of it.
    if (shownCards_ && shownCards_->first == rows && shownCards_->second == noteShown) return;
    shownCards_ = std::pair{rows, noteShown};
    // The old cards must go first, since everything below only adds to the layout.
    clearLayout(cards_);
    if (rows.empty()) {
        cards_->addWidget(emptyNote(note));
        return;
    }
    // The callback keeps its own copy of the row, because the list it comes from may have been
    // replaced by the time of the tap.
    for (const ChannelSettlement &row : rows)
        cards_->addWidget(settlementCard(
            row, [this, row] { enterReceived(row); }, region));
    const SettlementTotals totals = settlementTotals(rows);
    auto *card = new AppCard;
    card->setObjectName(names::kTotals);
    auto *inner = static_cast<QVBoxLayout *>(card->layout());
    inner->addWidget(amountLine(region, QStringLiteral("Total expected"), totals.expectedFils, true, {},
                                names::settlementTotal(QStringLiteral("expected"))));
    inner->addWidget(amountLine(region, QStringLiteral("Total received"), totals.receivedFils, false, {},
                                names::settlementTotal(QStringLiteral("received"))));
    inner->addWidget(dividerLine());
    // The colour follows anyShort and not the sign of the sum: one short partner turns the line
    // red even if the others paid more than enough.
    inner->addWidget(amountLine(region, QStringLiteral("Shortfall / excess"), totals.differenceFils, true,
                                totals.anyShort ? AppColors::error() : AppColors::veg(),
                                names::settlementTotal(QStringLiteral("difference"))));
    cards_->addWidget(card);
}

void SettlementScreen::moveWeek(int days) {
    const DateTime chosen = watcher_->read(settlementWeekProvider);
    // Whole weeks only: −7 / 7 is −1 and moves back 604800 seconds, while a step smaller than 7
    // would divide to 0 and move nothing. Setting the state is enough, as refresh() watches it.
    watcher_->notifier(settlementWeekProvider).setState(chosen.addSeconds(int64_t(days / 7) * kWeekSeconds));
}

// Row, name and region are read before the task starts and copied into it, because the card that
// was tapped may be replaced while the dialog is open. Without a session the name is empty.
void SettlementScreen::enterReceived(const ChannelSettlement &row) {
    const std::optional<AuthSession> &session = watcher_->read(authProvider);
    const QString by = session ? session->name : QString();
    const RegionConfig *region = watcher_->read(regionProvider);
    widgets::start(this, QStringLiteral("channels"), [this, row, by, region]() -> QCoro::Task<> {
        const std::optional<ChannelSettlement> stored =
            co_await widgets::bound(this, ReceivedDialog::ask(this, row, by, region));
        // Cancel ends here and leaves the saved settlement as it was.
        if (!stored) co_return;
        // The result of save() is not used: without an active root nothing is written and the
        // screen stays as it is.
        watcher_->read(settlementRepositoryProvider).save(*stored);
    });
}

void SettlementScreen::showCommissionSheet() {
    const std::shared_ptr<RestaurantSettings> stored = watcher_->read(settingsProvider);
    const QStringList partners = chargesSheetPartners(stored ? *stored : RestaurantSettings{});
    // With no partner to edit, no sheet is opened.
    if (partners.isEmpty()) return;
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    QPointer<QScrollArea> holder(scroll);
    // The callback looks up the route only when SAVE runs it, since the scroll area is not in a
    // sheet yet at this point. The QPointer turns null once the area is deleted, so a late call
    // does nothing.
    auto *editor = new PartnerChargesEditor(
        partners,
        [holder] {
            if (holder)
                if (Route *route = Route::of(holder)) route->close();
        },
        watcher_->container());
    // The scroll area takes ownership of the editor, so the two are deleted together when the
    // sheet goes away.
    scroll->setWidget(editor);
    openBottomSheet(this, scroll, SheetOptions{.heightShare = 0.85});
}

}  // namespace features::channels
