/*
 * Draws the cash page and connects its buttons to the flows. rebuild() picks a body from the
 * current shift and user, syncs the page parts, and lets showNoShift() or showOpenShift() sync the
 * cards and set button states. Typing goes through typedChanged() and fillFigures() instead,
 * unless cards must appear or go. The flows run as coroutines and report back through the
 * DayCloseUi methods, which change busy_, revealed_ or the caches. The input widgets are made once
 * and move between the cards and a hidden keeper.
 */
#include "features/dayclose/day_close_screen.h"

#include "core/region/region_config.h"
#include "core/router/navigator.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/utils/async.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/chips.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/icon_button.h"
#include "core/widgets/price_text.h"
#include "core/widgets/scroll_page.h"
#include "core/widgets/spinner.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/accounts/accounts_repository.h"
#include "features/dayclose/cash_inout_dialog.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/dayclose/close_history.h"
#include "features/dayclose/day_close_history_screen.h"
#include "features/dayclose/day_close_model.h"
#include "features/dayclose/day_close_services.h"
#include "features/dayclose/end_of_day_model.h"
#include "features/dayclose/object_names.h"
#include "features/dayclose/page_navigation.h"
#include "features/dayclose/purchase_bills_provider.h"
#include "features/dayclose/screen_message.h"
#include "features/dayclose/shift_gate.h"
#include "features/dayclose/staff_shift_sign_in.h"
#include "features/dayclose/unbilled_kot_dialog.h"
#include "features/dayclose/widgets/figure_card.h"
#include "features/dayclose/widgets/history_page.h"
#include "features/dayclose/z_history_screen.h"
#include "features/dayclose/z_report_screen.h"
#include "features/settings/region_provider.h"
#include "features/settings/settings_notifier.h"
#include "features/whatsapp/whatsapp_link.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

namespace features::dayclose {

namespace {

const QString kReportAddress = QStringLiteral("/settings/day-close/report");
// Below this width the history actions go under the title.
constexpr int kNarrowWidth = 620;

template <typename T>
std::vector<T> listOf(const state::AsyncValue<std::vector<T>> &value) {
    // A list that has no value yet, or failed without one, is treated as empty, so callers can't
    // tell "loading" from "nothing there".
    const std::vector<T> *list = value.latestOrNull();
    return list ? *list : std::vector<T>{};
}

// Runs `changed` on every change of `provider`, whatever its value.
template <typename V>
void onChange(state::ProviderWatcher &watcher, const state::ProviderOf<V> &provider, std::function<void()> changed) {
    watcher.listen(provider, state::Listener<V>([changed = std::move(changed)](const V *, const V &) { changed(); }));
}

// The validator admits digits and dots only, but that still lets "1.2.3" through, so the text has
// to be parsed again before it is used as an amount.
AppTextField *amountField(const QString &label, const QString &name) {
    auto *field = new AppTextField(label, QStringLiteral("0"));
    field->setObjectName(name);
    field->setInputFilter(new QRegularExpressionValidator(QRegularExpression(kAmountPattern)));
    field->setKeyboardType(Qt::ImhFormattedNumbersOnly);
    return field;
}

// The cast is unchecked: it holds only for a card whose layout is a QVBoxLayout.
QVBoxLayout *columnOf(AppCard *card) {
    return static_cast<QVBoxLayout *>(card->layout());
}

// An unset flag becomes an empty string rather than being left out, so the entries after it keep
// their index: "narrow" stays at position 1 of the top bar's list whether or not the page is
// blind.
QString flag(bool on, const char *name) {
    return on ? QString::fromLatin1(name) : QString();
}

// A card title with an amount at its right.
QHBoxLayout *titleWithAmount(const QString &title, double amount) {
    auto *line = new QHBoxLayout;
    line->addWidget(wrappedLabel(title, AppTypography::headingSmall()), 1);
    line->addWidget(new PriceText(amount, AppTypography::priceMedium()), 0, Qt::AlignRight);
    return line;
}

}  // namespace

// The order of construction counts. The fields and the page parts exist before the listeners that
// write to them are registered, and the first rebuild comes at the very end.
DayCloseScreen::DayCloseScreen(state::ProviderContainer &container, QWidget *parent) : QWidget(parent) {
    setObjectName(names::kDayClose);
    setProperty("page", true);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    // Hidden parent for the fields that no card holds at the moment. Qt deletes children with
    // their parent, so a field left inside a removed card would go with it, along with what was
    // typed.
    keeper_ = new QWidget(this);
    keeper_->hide();

    openingFloat_ = amountField(QStringLiteral("Opening float"), names::kDayCloseOpeningFloat);
    counted_ = amountField(QStringLiteral("Counted cash"), names::kDayCloseCounted);
    closingFloat_ = amountField(QStringLiteral("Closing float"), names::kDayCloseClosingFloat);
    note_ = new AppTextField(QStringLiteral("Note (optional)"), QStringLiteral("Anything worth recording"));
    note_->setObjectName(names::kDayCloseNote);
    signIn_ = new StaffShiftSignIn([this] { scheduleRebuild(); }, container);
    // All five start out in the keeper, so they have an owner even if the body that uses them
    // never appears.
    for (QWidget *w : std::initializer_list<QWidget *>{openingFloat_, counted_, closingFloat_, note_, signIn_})
        w->setParent(keeper_);
    // Outside blind mode, editing the count hides the revealed figures until Reconcile is pressed
    // again. revealed_ has to change before typedChanged() runs, because that compares the new
    // view with the figures on the page. In blind mode the flag is left alone, so
    // syncLockedCount() can write the stored count without clearing it.
    connect(counted_, &AppTextField::textChanged, this, [this] {
        const auto &current = watcher_->read(currentCashSessionProvider);
        const std::optional<CashSession> *session = current.latestOrNull();
        if (!isBlindMode(watcher_->read(cashUserProvider), session ? *session : std::nullopt)) revealed_ = false;
        typedChanged();
    });
    // The closing float changes amounts but not the count, so figures already revealed stay on the
    // page.
    connect(closingFloat_, &AppTextField::textChanged, this, [this] { typedChanged(); });

    auto *page = new QWidget(this);
    auto *pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(0);
    column_->addWidget(page);
    pageParts_ = std::make_unique<widgets::KeyedRows<QString, Part>>(
        pageColumn, [this](const Part &part) { return makePagePart(part); });

    watcher_ = new state::ProviderWatcher(
        this, [this] { rebuild(); }, container);
    using LastFloat = state::AsyncValue<std::optional<double>>;
    // The last closing float may arrive after the page is up; it is then offered to the start
    // card's field. Without a value the field is left alone.
    watcher_->listen(lastClosingFloatProvider,
                     state::Listener<LastFloat>([this](const LastFloat *, const LastFloat &value) {
                         if (const auto *amount = value.valueOrNull()) prefillFloat(*amount);
                     }),
                     true);
    using Current = state::AsyncValue<std::optional<CashSession>>;
    // When the current shift arrives or changes, a count already stored with it is copied into the
    // field, so the page shows the committed amount and not an older typed one.
    watcher_->listen(currentCashSessionProvider, state::Listener<Current>([this](const Current *, const Current &next) {
                         if (const auto *session = next.valueOrNull()) syncLockedCount(*session);
                     }));
    // A changed bill can alter both the sales and the till figures, so both caches are dropped
    // before the redraw.
    onChange(*watcher_, billsChangeProvider, [this] {
        clearCaches();
        scheduleRebuild();
    });
    // Expenses, purchases and account movements affect the till spend only. The cached sales stay,
    // which spares computing them again.
    const auto moneyOutChanged = [this] {
        cachedTill_.reset();
        scheduleRebuild();
    };
    onChange(*watcher_, expensesChangeProvider, moneyOutChanged);
    onChange(*watcher_, accounts::purchasesForBalanceProvider, moneyOutChanged);
    // The reports this screen makes count the purchases of the shift: their live list is kept
    // here, so a report made just after the till starts does not find it still loading.
    onChange(*watcher_, purchaseBillsProvider, moneyOutChanged);
    onChange(*watcher_, accounts::accountMovementsProvider, moneyOutChanged);
    // Builds the page for the first time. It comes last because rebuild() uses the fields,
    // pageParts_ and watcher_ set up above.
    watcher_->rebuild();
}

DayCloseScreen::~DayCloseScreen() = default;

// ---- DayCloseUi --------------------------------------------------------------------------------

void DayCloseScreen::setBusy(bool busy) {
    // The flag itself touches no button: the rebuild it asks for sets the loading and enabled
    // states in showNoShift() or showOpenShift().
    busy_ = busy;
    scheduleRebuild();
}

void DayCloseScreen::message(const QString &text) {
    showScreenMessage(this, text);
}

QCoro::Task<bool> DayCloseScreen::ask(Question question) {
    ConfirmText text;
    text.title = question.title;
    text.message = question.text;
    text.cancelLabel = question.cancel;
    text.confirmLabel = question.ok;
    text.destructive = question.destructive;
    return showConfirmDialog(this, text);
}

QCoro::Task<> DayCloseScreen::tell(QString title, QString text) {
    return showNoticeDialog(this, std::move(title), std::move(text));
}

QCoro::Task<bool> DayCloseScreen::askUnbilled(std::vector<WaiterOrder> orders) {
    return showUnbilledKotDialog(this, std::move(orders));
}

// Only empties the caches and asks for no redraw. The next openInputs() computes the figures
// again, so a caller that wants them on the page at once must also schedule a rebuild.
void DayCloseScreen::clearCaches() {
    cachedSales_.reset();
    cachedTill_.reset();
}

void DayCloseScreen::setRevealed(bool revealed) {
    revealed_ = revealed;
    scheduleRebuild();
}

void DayCloseScreen::countCleared() {
    // Emptying the field also goes through its textChanged handler, which clears revealed_ outside
    // blind mode.
    counted_->setText(QString());
    scheduleRebuild();
}

void DayCloseScreen::openReport(ZReportInputs inputs, bool replace) {
    auto *report = new ZReportScreen(std::move(inputs), watcher_->container());
    if (replace)
        replacePage(this, kReportAddress, report);
    else
        pushPage(kReportAddress, report);
}

void DayCloseScreen::openWhatsApp(QString phone, QString text) {
    // The screen does not wait for the link to open, so the flow that asked for it can go on at
    // once.
    async::fireAndForget(
        whatsapp::openWhatsApp(this, std::move(phone), std::move(text), watcher_->read(regionProvider)),
        QStringLiteral("DayClose"));
}

// ---- building ----------------------------------------------------------------------------------
//
// The page is built of parts (the top bar, a body, the body's cards), each made once and kept
// while what it shows stays the same; busy states, enabled buttons and typed figures are set in
// place. A card that holds one of the fields hands the field on to its successor, so a field
// being typed in is never made again.

void DayCloseScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Only crossing the limit of 620 leads to a rebuild: going from 700 to 640 does nothing, going
    // on to 600 rebuilds once. The flag is part of what the top bar and the "Today so far" card
    // show, so both are laid out anew.
    const bool narrow = width() < kNarrowWidth;
    if (narrow == narrow_) return;
    narrow_ = narrow;
    scheduleRebuild();
}

void DayCloseScreen::scheduleRebuild() {
    watcher_->scheduleRebuild();
}

void DayCloseScreen::run(std::function<QCoro::Task<>()> flow) {
    // A coroutine lambda reads its captures from the lambda object, not from the coroutine frame,
    // so that object must live until the flow ends. Moving the callable along passes this duty on
    // to widgets::start().
    widgets::start(this, QStringLiteral("DayClose"), std::move(flow));
}

// Used by button and text handlers to get the shift as it is at that moment. Loading and "no shift
// open" both come back empty, and the button handlers then do nothing.
std::optional<CashSession> DayCloseScreen::openSession() {
    const auto &current = watcher_->read(currentCashSessionProvider);
    const std::optional<CashSession> *session = current.latestOrNull();
    return session ? *session : std::nullopt;
}

void DayCloseScreen::rebuild() {
    // The window's own focus (its window need not be the active one).
    QWidget *focused = window()->focusWidget();
    // A focused widget outside this screen is forgotten here, so the rebuild does not draw the
    // focus away from it.
    if (focused && !isAncestorOf(focused)) focused = nullptr;

    const auto &current = watcher_->watch(currentCashSessionProvider);
    const std::optional<AuthSession> user = watcher_->watch(cashUserProvider);
    // The value is not used here; watching it makes the page redraw when a setting changes.
    watcher_->watch(settingsProvider);
    watcher_->watch(regionProvider);
    const std::optional<CashSession> *session = current.latestOrNull();
    const std::optional<CashSession> open = session ? *session : std::nullopt;
    const bool blind = isBlindMode(user, open);
    const DayCloseBody body = dayCloseBodyFor(current, canManageCash(user));

    // This text is both the key of the body and the kind that makePagePart() compares, so the
    // spellings must match. A change of body changes the key and replaces the old body with a new
    // one.
    const QString bodyKind = body == DayCloseBody::loading        ? QStringLiteral("loading")
                             : body == DayCloseBody::error        ? QStringLiteral("error")
                             : body == DayCloseBody::notPermitted ? QStringLiteral("notPermitted")
                             : body == DayCloseBody::start        ? QStringLiteral("start")
                                                                  : QStringLiteral("open");
    // This must run before the cards are synced, because building a start or open body is what
    // creates bodyParts_.
    pageParts_->sync(
        {{QStringLiteral("top"), part(QStringLiteral("top"), {flag(blind, "blind"), flag(narrow_, "narrow")})},
         {QStringLiteral("divider"), part(QStringLiteral("divider"))},
         {bodyKind, part(bodyKind)}});
    // Cleared before the cards are filled and set again by showOpenShift(). While openShown_ is
    // false, typedChanged() returns at once, so a changed field cannot touch figures that are not
    // on the page.
    openShown_ = false;
    figuresShown_ = false;
    if (body == DayCloseBody::start) showNoShift(blind);
    // The open body is chosen only when the shift has a value, so the dereference holds.
    if (body == DayCloseBody::openShift) showOpenShift(*open, blind);
    // Comes after the cards are synced: only then is it known which fields have found a place in a
    // card.
    keepFields();

    if (focused && focused->isVisible() && !focused->hasFocus()) focused->setFocus();
    // The stored count is written on the next turn of the event loop, because setting the text can
    // ask for another rebuild while this one is still running. The session is copied for that
    // later call, and with `this` as context the timer is dropped if the screen is destroyed
    // first.
    if (open && open->countedAt) {
        const CashSession counted = *open;
        QTimer::singleShot(0, this, [this, counted] {
            if (isVisible()) syncLockedCount(counted);
        });
    }
}

void DayCloseScreen::keepFields() {
    // A field whose card went (its card is already off the page) waits in the keeper. A field on
    // the page is shown now with the cards around it, not on the next pass of the event loop, so
    // the field being typed in keeps its focus for the next key.
    for (QWidget *w : std::initializer_list<QWidget *>{openingFloat_, counted_, closingFloat_, note_, signIn_}) {
        // A field that is no longer below this screen sits in a card taken off the page, so it is
        // moved before that card is deleted.
        if (!isAncestorOf(w)) w->setParent(keeper_);
        // Before the screen itself is visible there is nothing to do, as Qt shows the children
        // together with their parent.
        if (w->parentWidget() == keeper_ || !isVisible()) continue;
        // Walks from the field up to the screen and shows each widget that is hidden merely
        // because it is new. A widget hidden by an explicit call carries the attribute and stays
        // hidden.
        for (QWidget *p = w; p && p != this; p = p->parentWidget())
            if (p->isHidden() && !p->testAttribute(Qt::WA_WState_ExplicitShowHide)) p->show();
    }
}

// The entries of `shows` have a fixed order for each kind, since makePagePart() and makeCard()
// read them back by index. The shifts and the day are not set here; showNoShift() adds them for
// the cards that need them.
DayCloseScreen::Part DayCloseScreen::part(const QString &kind, QStringList shows, FigureRows rows) {
    Part p;
    p.kind = kind;
    p.shows = std::move(shows);
    p.rows = std::move(rows);
    return p;
}

QWidget *DayCloseScreen::makePagePart(const Part &part) {
    if (part.kind == QLatin1String("top"))
        return topBar(part.shows.value(0) == QLatin1String("blind"), part.shows.value(1) == QLatin1String("narrow"));
    if (part.kind == QLatin1String("divider")) return dividerLine();
    if (part.kind == QLatin1String("start") || part.kind == QLatin1String("open")) {
        auto *inner = new QWidget;
        auto *list = new QVBoxLayout(inner);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(part.kind == QLatin1String("start") ? 12 : 10);
        list->addStretch(1);
        auto make = [this](const Part &p) { return makeCard(p); };
        // Each new start or open body gets its own set of cards, tied to the layout of that body.
        // The set of the body before it is dropped by this assignment.
        bodyParts_ = std::make_unique<widgets::KeyedRows<QString, Part>>(list, make);
        return centredBody(inner);
    }
    // The remaining bodies hold no cards, and the old set points into a layout that is going away.
    // rebuild() syncs cards only for the start and open bodies, so the empty pointer is not used.
    // The top bar and the divider return earlier and leave the cards alone.
    bodyParts_.reset();
    auto *holder = new QWidget;
    holder->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    if (part.kind == QLatin1String("loading")) {
        auto *spinner = new Spinner(32);
        spinner->setObjectName(names::kDayCloseLoading);
        layout->addWidget(spinner, 0, Qt::AlignCenter);
    } else if (part.kind == QLatin1String("error")) {
        auto *box = new QWidget;
        box->setObjectName(names::kDayCloseError);
        auto *col = new QVBoxLayout(box);
        col->setSpacing(12);
        col->addWidget(Icon::label(Icon::warning, AppColors::textMuted(), 40), 0, Qt::AlignHCenter);
        QLabel *text = wrappedLabel(kLoadErrorText, AppTypography::bodyLarge(), QStringLiteral("secondary"));
        text->setAlignment(Qt::AlignCenter);
        col->addWidget(text);
        // Dropping the provider's value makes it load again; rebuild() watches it, so the page
        // follows the new result without further calls.
        AppButton *retry = AppButton::primary(QStringLiteral("Retry"),
                                              [this] { watcher_->container().invalidate(currentCashSessionProvider); });
        retry->setObjectName(names::kDayCloseRetry);
        col->addWidget(retry, 0, Qt::AlignCenter);
        layout->addWidget(box, 0, Qt::AlignCenter);
    } else {
        QLabel *text = wrappedLabel(kNotPermittedText, AppTypography::bodyLarge(), QStringLiteral("secondary"));
        text->setObjectName(names::kDayCloseNotPermitted);
        text->setAlignment(Qt::AlignCenter);
        layout->addWidget(text);
    }
    layout->addStretch(1);
    return holder;
}

// Builds the card for a kind named by showNoShift() or showOpenShift(). Whatever matches no branch
// ends up as the reveal button at the bottom, so a new kind needs a branch of its own above that.
QWidget *DayCloseScreen::makeCard(const Part &part) {
    const QString &kind = part.kind;
    if (kind == QLatin1String("today"))
        return todaySoFarCard(part.shifts, part.shows.value(0) == QLatin1String("narrow"));
    if (kind == QLatin1String("eod")) return endOfDayCard(part.shifts);
    // The day is present for this kind because showNoShift() sets it just before adding the card.
    if (kind == QLatin1String("dayClosed")) return dayClosedCard(*part.day);
    if (kind == QLatin1String("start")) return startCard(part.shows.value(0), part.shows.value(1));
    if (kind == QLatin1String("openCard")) return openCard(part.shows.value(0), part.shows.value(1));
    // Matches salesTitle, movementsTitle and countTitle, which differ only in their text. A new
    // kind ending in "Title" would land here as well.
    if (kind.endsWith(QLatin1String("Title"))) return sectionTitle(part.shows.value(0));
    if (kind == QLatin1String("sales")) {
        AppCard *sales = figureCard(part.rows);
        sales->setObjectName(names::kDayCloseSales);
        return sales;
    }
    if (kind == QLatin1String("salesHidden")) {
        auto *hidden = new AppCard;
        hidden->setObjectName(names::kDayCloseHidden);
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(Icon::label(Icon::visibilityOff, AppColors::textSecondary(), 20), 0, Qt::AlignTop);
        row->addWidget(wrappedLabel(kFiguresHiddenText, AppTypography::bodyMedium(), QStringLiteral("secondary")), 1);
        columnOf(hidden)->addLayout(row);
        return hidden;
    }
    if (kind == QLatin1String("movements")) return figureCard(part.rows);
    if (kind == QLatin1String("cash")) return cashButtons();
    if (kind == QLatin1String("drawerLocked")) {
        auto *locked = new QWidget;
        locked->setObjectName(names::kDayCloseDrawerLocked);
        auto *row = new QHBoxLayout(locked);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(Icon::label(Icon::lock, AppColors::textSecondary(), 16, locked), 0, Qt::AlignTop);
        row->addWidget(wrappedLabel(kDrawerLockedText, AppTypography::bodySmall(), QStringLiteral("secondary")), 1);
        return locked;
    }
    if (kind == QLatin1String("xReport")) return xReportButton();
    if (kind == QLatin1String("count")) return countCard(part.shows.value(0));
    if (kind == QLatin1String("reconcile")) return reconcileCard();
    if (kind == QLatin1String("closing")) return closingCard();
    if (kind == QLatin1String("close")) return closeButton(part.shows.value(0));
    return revealButton();
}

QWidget *DayCloseScreen::topBar(bool blind, bool narrow) {
    auto *bar = new QWidget;
    auto *column = new QVBoxLayout(bar);
    column->setContentsMargins(12, 10, 16, 10);
    auto *row = new QHBoxLayout;
    auto *back = new IconButton(Icon::arrowBack, QStringLiteral("Back"), [] {
        if (Navigator *navigator = rootNavigator()) navigator->pop();
    });
    back->setObjectName(names::kDayClose + QStringLiteral(".back"));
    row->addWidget(back);
    row->addSpacing(8);
    QLabel *title = styledLabel(dayCloseTitle(*watcher_->read(regionProvider)), AppTypography::headingMedium());
    // With the Ignored policy the title's own width sets no minimum, so a long title cannot push
    // the page wider than the screen.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(title, 1);
    column->addLayout(row);
    // In blind mode neither history button is made, so the bar offers no way to past figures. The
    // flag is part of the top bar's part, so the bar is made anew when the mode changes.
    if (!blind) {
        // Beside the title on a wide page; on a phone side by side under it, sharing the width.
        auto *actions = new QWidget;
        auto *flow = new QHBoxLayout(actions);
        flow->setContentsMargins(0, 0, 0, 0);
        AppButton *days = AppButton::outlined(QStringLiteral("End-of-Day history"), [this] {
            pushPage(QStringLiteral("/settings/day-close/history"), new DayCloseHistoryScreen(watcher_->container()));
        });
        days->setObjectName(names::kDayCloseEodHistory);
        AppButton *shifts = AppButton::outlined(QStringLiteral("Shift report history"), [this] {
            pushPage(QStringLiteral("/settings/day-close/shifts"), new ZHistoryScreen(watcher_->container()));
        });
        shifts->setObjectName(names::kDayCloseShiftHistory);
        // On a narrow page the equal stretch gives both buttons half the row each; on a wide one
        // they keep their natural width beside the title.
        for (AppButton *button : {days, shifts}) {
            if (narrow) button->setProperty("dense", true);
            flow->addWidget(button, narrow ? 1 : 0);
        }
        if (narrow)
            column->addWidget(actions);
        else
            row->addWidget(actions);
    }
    return bar;
}

QWidget *DayCloseScreen::centredBody(QWidget *inner) {
    // The day close keeps a column narrower than a page's.
    auto *scroll = new ScrollPage(nullptr, 620);
    scroll->widget()->setProperty("page", true);
    scroll->setPageMargins(QMargins(16, 16, 16, 24));
    scroll->column()->addWidget(inner);
    return scroll;
}

// ---- no open shift -----------------------------------------------------------------------------

void DayCloseScreen::showNoShift(bool blind) {
    const RegionConfig &region = *watcher_->read(regionProvider);
    // While either list is still loading it counts as empty, so the page can first show the start
    // card alone. The providers are watched, and their results bring the other cards in later.
    const NoShiftView view =
        noShiftViewOf(listOf(watcher_->watch(todaysDayClosesProvider)), listOf(watcher_->watch(todaysShiftsProvider)),
                      watcher_->watch(activeCounterProvider), blind, region);
    std::vector<std::pair<QString, Part>> cards;
    if (view.showTodaySoFar) {
        Part today = part(QStringLiteral("today"), {flag(narrow_, "narrow")});
        today.shifts = view.pending;
        cards.push_back({today.kind, today});
        // Worked out here so that the part carries its line, variance and rows, and a change in
        // them counts as new content. endOfDayCard() works the same figures out again from the
        // shifts when it builds the card.
        const EndOfDayCard eod = endOfDayCardOf(view.pending, DateTime::now(), region);
        Part close = part(QStringLiteral("eod"), {eod.line, eod.varianceText}, eod.rows);
        close.shifts = view.pending;
        cards.push_back({close.kind, close});
    } else if (view.showDayClosed) {
        const DayClosedCard shown =
            dayClosedCardOf(*view.lastDayClose, liveSalesForSessions(view.lastDayClose->shiftIds), region);
        // The "total" row is not displayed: makeCard() uses just the day for this kind. It puts
        // the live total into the part, so a changed total can be told apart from the one on the
        // page.
        Part day = part(QStringLiteral("dayClosed"), {shown.line, shown.drift},
                        {FigureRow::money(QStringLiteral("total"), shown.totalSales)});
        day.day = view.lastDayClose;
        cards.push_back({day.kind, day});
    }
    // The start card is added in every case, so a new shift can be opened even after the day was
    // closed.
    cards.push_back({QStringLiteral("start"), part(QStringLiteral("start"), {view.startTitle, view.startButton})});
    bodyParts_->sync(cards);
    // The end-of-day button exists only when its card does, hence the null check. Setting the
    // states here keeps the cards themselves in place when busy_ changes.
    for (AppButton *button : {closeDay_.data(), start_.data()}) {
        if (!button) continue;
        button->setLoading(busy_);
        // Starting also needs a signed-in staff member. The sign-in widget schedules a rebuild
        // through the callback given in the constructor, which brings this state up to date.
        button->setEnabled(!busy_ && (button != start_ || signIn_->signedIn()));
    }
}

QWidget *DayCloseScreen::todaySoFarCard(const std::vector<CashSession> &pending, bool narrow) {
    const RegionConfig &region = *watcher_->read(regionProvider);
    const TodaySoFar today = todaySoFarOf(pending, region);
    auto *card = new AppCard;
    card->setObjectName(names::kDayCloseTodaySoFar);
    QVBoxLayout *col = columnOf(card);
    auto *head = new QHBoxLayout;
    head->addWidget(styledLabel(QStringLiteral("Today so far"), AppTypography::headingSmall()), 1);
    head->addWidget(wrappedLabel(today.closedText, AppTypography::bodySmall(), QStringLiteral("secondary")));
    col->addLayout(head);
    // On a phone the large figure takes a line of its own under its label.
    auto *net = new QBoxLayout(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    net->addWidget(styledLabel(QStringLiteral("Net sales"), AppTypography::bodyMedium()), 1);
    net->addWidget(new PriceText(today.netSales, AppTypography::priceLarge()), 0,
                   narrow ? Qt::AlignRight : Qt::Alignment());
    col->addLayout(net);
    for (std::size_t i = 0; i < today.rows.size(); ++i) {
        const TodayRow &r = today.rows[i];
        auto *row = new AppCard(nullptr, 10);
        row->setObjectName(names::todaySoFarRow(int(i)));
        auto *line = new QHBoxLayout;
        auto *chip = new Pill(r.chip, QStringLiteral("muted"));
        line->addWidget(chip);
        auto *when = new ElidedLabel(r.line);
        applyTextStyle(when, AppTypography::bodySmall());
        when->setProperty("tone", QStringLiteral("secondary"));
        line->addWidget(when, 1);
        line->addWidget(new PriceText(r.totalSales, AppTypography::priceSmall()));
        line->addWidget(Icon::label(Icon::receiptLong, AppColors::textSecondary(), 18));
        columnOf(row)->addLayout(line);
        // todaySoFarOf() makes one row for each pending shift in the same order, so the index
        // picks the right shift. It is copied because the tap can come long after this function
        // has returned.
        const CashSession shift = pending[i];
        row->setOnTap([this, shift] {
            // The purchases are read at the tap and not when the card is made, so the report uses
            // the list as it stands then.
            pushPage(kReportAddress,
                     new ZReportScreen(shiftReport(shift, purchasesNow(watcher_->container())), watcher_->container()));
        });
        col->addWidget(row);
    }
    return card;
}

QWidget *DayCloseScreen::endOfDayCard(const std::vector<CashSession> &pending) {
    const RegionConfig &region = *watcher_->read(regionProvider);
    const EndOfDayCard eod = endOfDayCardOf(pending, DateTime::now(), region);
    auto *card = new GlowCard;
    card->setObjectName(names::kDayCloseEndOfDay);
    auto *col = static_cast<QVBoxLayout *>(card->layout());
    col->setSpacing(8);
    col->addWidget(styledLabel(QStringLiteral("End of Day"), AppTypography::headingSmall()));
    col->addWidget(wrappedLabel(eod.line, AppTypography::bodySmall(), QStringLiteral("secondary")));
    addFigureRows(col, eod.rows);
    col->addWidget(dividerLine());
    auto *variance = new QHBoxLayout;
    variance->addWidget(styledLabel(QStringLiteral("Total variance"), AppTypography::label()), 1);
    QLabel *value = styledLabel(eod.varianceText, AppTypography::label());
    paintVariance(value, eod.tone);
    variance->addWidget(value);
    col->addLayout(variance);
    AppButton *close = AppButton::primary(QStringLiteral("Close Day & Print End-of-Day"), [this] {
        // The note is copied at the click, so the flow files the text as it was then even if the
        // field changes while a dialog is open.
        const QString note = note_->text();
        run([this, note]() -> QCoro::Task<> {
            auto closing = closeEndOfDay(&watcher_->container(), this, note);
            co_await std::move(closing);
        });
    });
    close->setObjectName(names::kDayCloseEndOfDayButton);
    close->setFillWidth();
    // Remembered so that showNoShift() can set its loading state without making the card again.
    closeDay_ = close;
    col->addWidget(close);
    return card;
}

QWidget *DayCloseScreen::dayClosedCard(const DayClose &day) {
    const RegionConfig &region = *watcher_->read(regionProvider);
    // Sales computed now are set beside the filed day. When that yields a drift text the warning
    // box below is added; when it is empty the card shows no box.
    const DayClosedCard view = dayClosedCardOf(day, liveSalesForSessions(day.shiftIds), region);
    auto *card = new AppCard;
    card->setObjectName(names::kDayCloseDayClosed);
    card->setColors(tinted(AppColors::neonGreen(), 0x66), tinted(AppColors::neonGreen(), 0x14));
    QVBoxLayout *col = columnOf(card);
    col->addLayout(titleWithAmount(QStringLiteral("Day closed"), view.totalSales));
    col->addWidget(wrappedLabel(view.line, AppTypography::bodySmall(), QStringLiteral("secondary")));
    if (!view.drift.isEmpty()) {
        auto *box = new AppCard(nullptr, 10);
        box->setObjectName(names::kDayCloseDrift);
        box->setColors(AppColors::warning(), tinted(AppColors::warning(), 0x22));
        auto *driftRow = new QHBoxLayout;
        driftRow->setSpacing(6);
        driftRow->addWidget(Icon::label(Icon::info, AppColors::warning(), 18), 0, Qt::AlignTop);
        driftRow->addWidget(wrappedLabel(view.drift, AppTypography::bodySmall(), QStringLiteral("warning")), 1);
        columnOf(box)->addLayout(driftRow);
        col->addWidget(box);
    }
    // Passes false for the automatic WhatsApp text, so printing the report again does not send the
    // owner another message.
    AppButton *reprint = AppButton::outlined(QStringLiteral("Reprint End-of-Day report"),
                                             [this, day] { openDayReport(watcher_->container(), this, day, false); });
    reprint->setObjectName(names::kDayCloseReprint);
    reprint->setFillWidth();
    col->addWidget(reprint);
    return card;
}

QWidget *DayCloseScreen::startCard(const QString &title, const QString &button) {
    auto *card = new AppCard;
    QVBoxLayout *col = columnOf(card);
    col->setSpacing(12);
    auto *headingRow = new QHBoxLayout;
    headingRow->setSpacing(8);
    headingRow->addWidget(Icon::label(Icon::timer, AppColors::neonGreen(), 22), 0, Qt::AlignTop);
    QLabel *heading = wrappedLabel(title, AppTypography::headingSmall());
    heading->setObjectName(names::kDayCloseStartTitle);
    headingRow->addWidget(heading, 1);
    col->addLayout(headingRow);
    col->addWidget(wrappedLabel(startExplainer(*watcher_->read(regionProvider)), AppTypography::bodyMedium(),
                                QStringLiteral("secondary")));
    // Adding these widgets to the layout takes them out of the keeper, or out of the start card
    // this one replaces, with their contents intact.
    col->addWidget(signIn_);
    col->addWidget(openingFloat_);
    AppButton *start = AppButton::primary(button, [this] { startDay(); });
    start->setObjectName(names::kDayCloseStart);
    start->setFillWidth();
    start_ = start;
    col->addWidget(start);
    return card;
}

void DayCloseScreen::startDay() {
    // The guard and setBusy(true) below both run before the first wait, so a second press cannot
    // start another shift. An unreadable amount returns before busy is set, which leaves the
    // button usable.
    if (busy_) return;
    const std::optional<double> amount = parseOpeningFloat(openingFloat_->text());
    if (!amount) {
        message(kInvalidFloatText);
        return;
    }
    setBusy(true);
    run([this, amount = *amount]() -> QCoro::Task<> {
        auto starting = startShift(&watcher_->container(), signIn_->staff(), amount);
        // An empty result means no shift was started. The typed float then stays in the field for
        // another try.
        const std::optional<CashSession> shift = co_await widgets::bound(this, std::move(starting));
        // Released before the result is looked at, so both the failed and the successful way out
        // leave the page usable.
        setBusy(false);
        const RegionConfig &region = *watcher_->read(regionProvider);
        if (!shift) {
            message(dayNotStartedText(region));
            co_return;
        }
        openingFloat_->setText(QString());
        // With the field emptied and the flag cleared, the next closing float can be filled in
        // again for the following shift.
        floatPrefilled_ = false;
        // Uses the amount that was sent to startShift(), as the field has just been emptied.
        message(dayStartedText(region, shift->shiftNumber, PriceText::format(amount)));
    });
}

void DayCloseScreen::prefillFloat(const std::optional<double> &lastClosingFloat) {
    // floatPrefill() decides from the amount, the flag and the present text, and returns nothing
    // when the field is to be left as it is. The flag is set only after a text was really put in.
    const std::optional<QString> text = floatPrefill(lastClosingFloat, floatPrefilled_, openingFloat_->text());
    if (!text) return;
    openingFloat_->setText(*text);
    floatPrefilled_ = true;
}

// ---- the open shift ----------------------------------------------------------------------------

OpenShiftInputs DayCloseScreen::openInputs(const CashSession &session, bool blind) {
    // The caches belong to one shift. Without this check, the next shift on the same screen would
    // show the sales and till spend of the one before.
    if (session.sessionId != cachedSessionId_) {
        cachedSessionId_ = session.sessionId;
        clearCaches();
    }
    // Each key typed in a field comes through here, so sales and till spend are computed once and
    // kept until clearCaches() or a change of expenses, purchases or movements drops them.
    if (!cachedSales_) cachedSales_ = computeSessionSales(session.sessionId);
    if (!cachedTill_) cachedTill_ = tillSpendNow(watcher_->container(), session.sessionId);
    OpenShiftInputs in;
    in.session = session;
    in.sales = *cachedSales_;
    in.till = *cachedTill_;
    in.blind = blind;
    in.revealed = revealed_;
    in.typedCount = typedAmount(counted_->text());
    in.typedClosingFloat = typedAmount(closingFloat_->text());
    in.busy = busy_;
    return in;
}

void DayCloseScreen::typedChanged() {
    // A typed figure changes only figures: they are updated in place so the field being typed in
    // stays where it is. Only a change of what the page holds (figures shown or hidden) redraws.
    if (!openShown_) return;
    const std::optional<CashSession> session = openSession();
    // The shift has gone while the page still shows it, so a rebuild picks the right body instead
    // of filling in figures.
    if (!session) {
        scheduleRebuild();
        return;
    }
    const bool blind = isBlindMode(watcher_->read(cashUserProvider), session);
    const OpenShiftView v = openShiftViewOf(openInputs(*session, blind), *watcher_->read(regionProvider));
    // Example: with figures revealed outside blind mode, a new digit in the count clears
    // revealed_. The view then says hidden while the page still shows the cards, so they have to
    // be swapped for the reveal button.
    if (v.showFigures != figuresShown_) {
        scheduleRebuild();
        return;
    }
    // With figures on the page, they are refreshed in place. With figures hidden, the only thing a
    // typed count changes is whether the reveal button can be pressed.
    if (v.showFigures)
        fillFigures(v);
    else if (reveal_)
        reveal_->setEnabled(v.reconcileEnabled);
}

// Writes the current view into the reconcile and closing cards without making them again. Each
// target is checked first, since these widgets exist only while their cards do.
void DayCloseScreen::fillFigures(const OpenShiftView &v) {
    const RegionConfig &region = *watcher_->read(regionProvider);
    if (reconcileRows_) {
        std::vector<std::pair<int, FigureRow>> rows;
        // Rows are keyed by their position. When a first cash-in appears it takes index 2 after
        // the float and the cash sales, and what stood there moves on to index 3.
        for (const FigureRow &row : v.reconcile) rows.push_back({int(rows.size()), row});
        reconcileRows_->sync(rows);
    }
    if (varianceFigure_) {
        const FigureRow figure = varianceRow(QStringLiteral("Variance"), v.variance, region, true);
        // A narrow card breaks the large figure between its words, never inside the amount
        // ("Over by" / "AED 5,422.50", not "Over by AED" / "5,422.50").
        const QString amount = region.money(std::abs(v.variance));
        QString text = figure.text;
        // Looks for the amount exactly as region.money() writes it without a sign. If the row's
        // text held it in another form, nothing would be replaced and the text would stay as it
        // was.
        varianceFigure_->setText(text.replace(amount, QString(amount).replace(QLatin1Char(' '), QChar::Nbsp)));
        if (figure.tone) paintVariance(varianceFigure_, *figure.tone);
    }
    if (cashToBank_) cashToBank_->setAmount(v.closing.cashToBank);
    if (capLine_) {
        capLine_->setText(v.closing.capLine);
        // Hidden when empty, so the card keeps no blank line for it.
        capLine_->setVisible(!v.closing.capLine.isEmpty());
    }
}

void DayCloseScreen::showOpenShift(const CashSession &session, bool blind) {
    const OpenShiftView v = openShiftViewOf(openInputs(session, blind), *watcher_->read(regionProvider));
    // Both flags record what the page now holds; typedChanged() relies on them to choose between
    // filling in and redrawing.
    openShown_ = true;
    figuresShown_ = v.showFigures;

    std::vector<std::pair<QString, Part>> cards;
    // The kind serves as the key too, so each kind can appear only once on the page.
    auto add = [&cards, this](const QString &kind, QStringList shows = {}, FigureRows rows = {}) {
        cards.push_back({kind, part(kind, std::move(shows), std::move(rows))});
    };
    add(QStringLiteral("openCard"), {v.openTitle, v.openSubtitle});
    add(QStringLiteral("salesTitle"), {QStringLiteral("Sales this session")});
    if (v.showSales)
        add(QStringLiteral("sales"), {}, v.sales);
    else
        add(QStringLiteral("salesHidden"));
    add(QStringLiteral("movementsTitle"), {QStringLiteral("Cash movements")});
    add(QStringLiteral("movements"), {},
        {FigureRow::money(QStringLiteral("Paid In"), v.paidIn),
         FigureRow::money(QStringLiteral("Paid Out"), v.paidOut)});
    // The two kinds have different keys, so once the count is stored the Cash In and Cash Out
    // buttons are replaced by the locked notice.
    add(v.drawerLocked ? QStringLiteral("drawerLocked") : QStringLiteral("cash"));
    if (v.showXReport) add(QStringLiteral("xReport"));
    add(QStringLiteral("countTitle"), {QStringLiteral("Count the drawer")});
    // The instruction changes when the count locks, which makes a new count card. The count and
    // note fields move over to it with their text.
    add(QStringLiteral("count"), {v.countInstruction});
    if (v.showFigures) {
        add(QStringLiteral("reconcile"));
        add(QStringLiteral("closing"));
        add(QStringLiteral("close"), {v.closeLabel});
    } else {
        add(QStringLiteral("reveal"));
    }
    bodyParts_->sync(cards);

    // Set on the field and not on the card, because the same field outlives the cards and must
    // become editable again for the next shift.
    counted_->setReadOnly(v.locked);
    for (AppButton *button : {cashIn_.data(), cashOut_.data(), xReport_.data()})
        if (button) button->setEnabled(!busy_);
    if (v.showFigures) {
        // Has to follow the sync: new reconcile and closing cards start with a blank variance, a
        // zero bank amount and no rows.
        fillFigures(v);
        if (closeShift_) {
            closeShift_->setLoading(busy_);
            closeShift_->setEnabled(!busy_);
        }
    } else {
        // The reconcile card is off the page, so its row set is dropped too; otherwise
        // fillFigures() could sync rows into a layout that has been deleted.
        reconcileRows_.reset();
        if (reveal_) {
            reveal_->setLoading(busy_);
            // reconcileEnabled already takes busy_ into account and also needs a count that
            // parses.
            reveal_->setEnabled(v.reconcileEnabled);
        }
    }
}

QWidget *DayCloseScreen::openCard(const QString &title, const QString &subtitle) {
    auto *open = new AppCard;
    open->setObjectName(names::kDayCloseOpenCard);
    open->setColors(tinted(AppColors::neonGreen(), 0x66), tinted(AppColors::neonGreen(), 0x14));
    auto *openRow = new QHBoxLayout;
    openRow->addWidget(Icon::label(Icon::pointOfSale, AppColors::textPrimary(), 32), 0, Qt::AlignTop);
    auto *openTexts = new QVBoxLayout;
    openTexts->addWidget(styledLabel(title, AppTypography::headingSmall()));
    openTexts->addWidget(wrappedLabel(subtitle, AppTypography::bodySmall(), QStringLiteral("secondary")));
    openRow->addLayout(openTexts, 1);
    columnOf(open)->addLayout(openRow);
    return open;
}

QWidget *DayCloseScreen::cashButtons() {
    auto *box = new QWidget;
    auto *pair = new QHBoxLayout(box);
    pair->setContentsMargins(0, 0, 0, 0);
    pair->setSpacing(10);  // the body's spacing, as when the pair stood in it
    // Each handler looks up the shift when pressed instead of keeping the one from when the card
    // was made, because the card is kept across rebuilds. The third argument chooses the
    // direction: true for cash in, false for cash out.
    AppButton *in = AppButton::outlined(QStringLiteral("Cash In"), [this] {
        if (const std::optional<CashSession> open = openSession())
            openCashInOutDialog(this, watcher_->container(), true, open->sessionId);
    });
    in->setObjectName(names::kDayCloseCashIn);
    AppButton *out = AppButton::outlined(QStringLiteral("Cash Out"), [this] {
        if (const std::optional<CashSession> open = openSession())
            openCashInOutDialog(this, watcher_->container(), false, open->sessionId);
    });
    out->setObjectName(names::kDayCloseCashOut);
    for (AppButton *b : {in, out}) {
        b->setFillWidth();
        pair->addWidget(b, 1);
    }
    cashIn_ = in;
    cashOut_ = out;
    return box;
}

QWidget *DayCloseScreen::xReportButton() {
    AppButton *x = AppButton::outlined(QStringLiteral("Print X-Report (mid-shift)"), [this] {
        const std::optional<CashSession> session = openSession();
        if (!session) return;
        // The shift is copied into the flow, so the report stays with that shift even if the
        // provider moves on while it runs.
        run([this, session = *session]() -> QCoro::Task<> {
            auto printing = printXReport(&watcher_->container(), this, session);
            co_await std::move(printing);
        });
    });
    x->setObjectName(names::kDayCloseXReport);
    x->setFillWidth();
    xReport_ = x;
    return x;
}

QWidget *DayCloseScreen::countCard(const QString &instruction) {
    auto *count = new AppCard;
    QLabel *hint = wrappedLabel(instruction, AppTypography::bodyMedium(), QStringLiteral("secondary"));
    hint->setObjectName(names::kDayCloseCountHint);
    columnOf(count)->addWidget(hint);
    // Adding the fields here moves them from the previous card or the keeper, so the count and the
    // note typed so far survive a change of instruction.
    columnOf(count)->addWidget(counted_);
    columnOf(count)->addWidget(note_);
    return count;
}

QWidget *DayCloseScreen::reconcileCard() {
    auto *reconcile = new GlowCard;
    reconcile->setObjectName(names::kDayCloseReconcileCard);
    auto *col = static_cast<QVBoxLayout *>(reconcile->layout());
    col->setSpacing(6);
    // The variance first and large, in its colour: the one figure the count is about.
    col->addWidget(styledLabel(QStringLiteral("Variance"), AppTypography::label()));
    // Starts empty; the text and colour come from fillFigures() straight after the cards are
    // synced.
    varianceFigure_ = styledLabel(QString(), AppTypography::headingLarge());
    varianceFigure_->setObjectName(names::kDayCloseVariance);
    // Plain text keeps the label from reading any part of the amount as markup.
    varianceFigure_->setTextFormat(Qt::PlainText);
    varianceFigure_->setWordWrap(true);
    col->addWidget(varianceFigure_);
    col->addWidget(dividerLine());
    auto *rows = new QWidget;
    auto *column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // Replaces the row set of an earlier reconcile card, so later syncs go into the layout of this
    // one.
    reconcileRows_ = std::make_unique<widgets::KeyedRows<int, FigureRow>>(
        column, [](const FigureRow &row) { return figureRowWidget(row); });
    col->addWidget(rows);
    return reconcile;
}

QWidget *DayCloseScreen::closingCard() {
    auto *closing = new AppCard;
    QVBoxLayout *cc = columnOf(closing);
    cc->addWidget(wrappedLabel(QStringLiteral("Cash left in the drawer for the next shift."),
                               AppTypography::bodyMedium(), QStringLiteral("secondary")));
    cc->addWidget(closingFloat_);
    auto *bank = new QHBoxLayout;
    bank->addWidget(styledLabel(QStringLiteral("Cash to bank"), AppTypography::label()), 1);
    // The zero is a placeholder until fillFigures() sets the amount from the typed or default
    // closing float.
    cashToBank_ = new PriceText(0, AppTypography::priceMedium());
    cashToBank_->setObjectName(names::kDayCloseCashToBank);
    bank->addWidget(cashToBank_);
    cc->addLayout(bank);
    capLine_ = wrappedLabel(QString(), AppTypography::bodySmall(), QStringLiteral("error"));
    capLine_->setObjectName(names::kDayCloseCapLine);
    cc->addWidget(capLine_);
    return closing;
}

QWidget *DayCloseScreen::closeButton(const QString &label) {
    AppButton *close = AppButton::primary(label, [this] {
        const std::optional<CashSession> session = openSession();
        if (!session) return;
        const bool blind = isBlindMode(watcher_->read(cashUserProvider), session);
        // Hands over the sales the page was showing. After the caches were dropped and before the
        // next rebuild there are none, so they are computed on the spot.
        const SessionSales cached = cachedSales_ ? *cachedSales_ : computeSessionSales(session->sessionId);
        // The fields are read once at the click. Changes made while the flow waits on a dialog or
        // the network do not alter the form it closes with.
        const CloseForm form{typedAmount(counted_->text()), typedAmount(closingFloat_->text()), note_->text()};
        run([this, session = *session, cached, form, blind]() -> QCoro::Task<> {
            auto closing = closeShift(&watcher_->container(), this, session, cached, form, blind);
            co_await std::move(closing);
        });
    });
    close->setObjectName(names::kDayCloseCloseShift);
    close->setFillWidth();
    closeShift_ = close;
    return close;
}

QWidget *DayCloseScreen::revealButton() {
    AppButton *reveal = AppButton::primary(QStringLiteral("Reconcile & Reveal"), [this] {
        const std::optional<CashSession> session = openSession();
        // The blind mode is judged at the press, since the user or the shift may have changed
        // after the button was made.
        if (session) reconcile(*session, isBlindMode(watcher_->read(cashUserProvider), session));
    });
    reveal->setObjectName(names::kDayCloseReconcile);
    reveal->setFillWidth();
    reveal_ = reveal;
    return reveal;
}

// Outside blind mode this only reveals the figures, and the count can still be edited. In blind
// mode it starts lockCount(), which asks before the count is made final.
void DayCloseScreen::reconcile(const CashSession &session, bool blind) {
    const std::optional<double> count = typedAmount(counted_->text());
    if (!count || busy_) return;
    // An empty closing float is filled with the opening float, the same default closingFloatOf()
    // would use, so the amount counted on is also visible in the field. A float already typed is
    // kept.
    if (closingFloat_->text().trimmed().isEmpty()) closingFloat_->setText(fieldAmountText(session.openingFloat));
    if (!blind) {
        setRevealed(true);
        return;
    }
    // The count goes along twice: as the number to store and as formatted text for the question.
    const QString countText = PriceText::format(*count);
    run([this, session, count = *count, countText]() -> QCoro::Task<> {
        auto locking = lockCount(&watcher_->container(), this, session, count, countText);
        co_await std::move(locking);
    });
}

void DayCloseScreen::syncLockedCount(const std::optional<CashSession> &session) {
    if (!session || !session->countedAt) return;
    // Outside blind mode a stored count does not overwrite the field, so the user's own typing
    // stays.
    if (!isBlindMode(watcher_->read(cashUserProvider), session)) return;
    const QString count = fieldAmountText(session->countedCash);
    // The comparison ends a possible circle: rebuild() schedules this call, and a changed text can
    // lead to another rebuild. Once the field holds the stored count, nothing more is written.
    if (counted_->text() != count) counted_->setText(count);
    // Only an empty closing float is filled in, so an amount the user has typed is kept each time
    // this runs.
    if (closingFloat_->text().trimmed().isEmpty()) closingFloat_->setText(fieldAmountText(session->openingFloat));
}

}  // namespace features::dayclose
