#include "features/dayclose/day_close_screen.h"

#include "core/region/current/current_region.h"
#include "core/region/region_config.h"
#include "core/router/navigator.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_typography.h"
#include "core/utils/async.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/chips.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/price_text.h"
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
#include "features/dayclose/screen_message.h"
#include "features/dayclose/shift_gate.h"
#include "features/dayclose/staff_shift_sign_in.h"
#include "features/dayclose/unbilled_kot_dialog.h"
#include "features/dayclose/widgets/figure_card.h"
#include "features/dayclose/widgets/history_page.h"
#include "features/dayclose/z_history_screen.h"
#include "features/dayclose/z_report_screen.h"
#include "features/settings/settings_notifier.h"
#include "features/whatsapp/whatsapp_link.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace features::dayclose {

namespace {

const QString kReportAddress = QStringLiteral("/settings/day-close/report");
// Below this width the history actions go under the title.
constexpr int kNarrowWidth = 620;

template <typename T>
std::vector<T> listOf(const state::AsyncValue<std::vector<T>> &value) {
    const std::vector<T> *list = value.latestOrNull();
    return list ? *list : std::vector<T>{};
}

AppTextField *amountField(const QString &label, const QString &name) {
    auto *field = new AppTextField(label, QStringLiteral("0"));
    field->setObjectName(name);
    field->setInputFilter(new QRegularExpressionValidator(QRegularExpression(kAmountPattern)));
    field->setKeyboardType(Qt::ImhFormattedNumbersOnly);
    return field;
}

QLabel *wrapped(const QString &text, const TextStyle &style, const QString &tone = {}) {
    QLabel *label = styledLabel(text, style);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (!tone.isEmpty()) label->setProperty("tone", tone);
    return label;
}

QVBoxLayout *columnOf(AppCard *card) {
    return static_cast<QVBoxLayout *>(card->layout());
}

// A card title with an amount at its right.
QHBoxLayout *titleWithAmount(const QString &title, double amount) {
    auto *line = new QHBoxLayout;
    line->addWidget(wrapped(title, AppTypography::headingSmall()), 1);
    line->addWidget(new PriceText(amount, AppTypography::priceMedium()), 0, Qt::AlignRight);
    return line;
}

}  // namespace

DayCloseScreen::DayCloseScreen(QWidget *parent) : QWidget(parent) {
    setObjectName(names::kDayClose);
    setProperty("page", true);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    keeper_ = new QWidget(this);
    keeper_->hide();

    openingFloat_ = amountField(QStringLiteral("Opening float"), names::kDayCloseOpeningFloat);
    counted_ = amountField(QStringLiteral("Counted cash"), names::kDayCloseCounted);
    closingFloat_ = amountField(QStringLiteral("Closing float"), names::kDayCloseClosingFloat);
    note_ = new AppTextField(QStringLiteral("Note (optional)"), QStringLiteral("Anything worth recording"));
    note_->setObjectName(names::kDayCloseNote);
    signIn_ = new StaffShiftSignIn([this](bool verified, const std::optional<StaffSignIn> &opener) {
        if (verified == openerVerified_ && opener == opener_) return;
        openerVerified_ = verified;
        opener_ = opener;
        scheduleRebuild();
    });
    for (QWidget *w : std::initializer_list<QWidget *>{openingFloat_, counted_, closingFloat_, note_, signIn_})
        w->setParent(keeper_);
    connect(counted_, &AppTextField::textChanged, this, [this] {
        const auto &current = watcher_->read(currentCashSessionProvider);
        const std::optional<CashSession> *session = current.latestOrNull();
        if (!isBlindMode(watcher_->read(cashUserProvider), session ? *session : std::nullopt)) revealed_ = false;
        typedChanged();
    });
    connect(closingFloat_, &AppTextField::textChanged, this, [this] { typedChanged(); });

    watcher_ = new state::ProviderWatcher(this, [this] { rebuild(); });
    using LastFloat = state::AsyncValue<std::optional<double>>;
    watcher_->listen(lastClosingFloatProvider,
                     state::Listener<LastFloat>([this](const LastFloat *, const LastFloat &value) {
                         if (const auto *amount = value.valueOrNull()) prefillFloat(*amount);
                     }),
                     true);
    using Current = state::AsyncValue<std::optional<CashSession>>;
    watcher_->listen(currentCashSessionProvider, state::Listener<Current>([this](const Current *, const Current &next) {
                         if (const auto *session = next.valueOrNull()) syncLockedCount(*session);
                     }));
    watcher_->listen(billsChangeProvider, state::Listener<int64_t>([this](const int64_t *, const int64_t &) {
                         clearCaches();
                         scheduleRebuild();
                     }));
    const auto moneyOutChanged = [this] {
        cachedTill_.reset();
        scheduleRebuild();
    };
    watcher_->listen(
        expensesChangeProvider,
        state::Listener<int64_t>([moneyOutChanged](const int64_t *, const int64_t &) { moneyOutChanged(); }));
    using Purchases = state::AsyncValue<std::vector<PurchaseBill>>;
    watcher_->listen(
        accounts::purchasesForBalanceProvider,
        state::Listener<Purchases>([moneyOutChanged](const Purchases *, const Purchases &) { moneyOutChanged(); }));
    using Movements = state::AsyncValue<std::vector<AccountMovement>>;
    watcher_->listen(
        accounts::accountMovementsProvider,
        state::Listener<Movements>([moneyOutChanged](const Movements *, const Movements &) { moneyOutChanged(); }));
    watcher_->rebuild();
}

// ---- DayCloseUi --------------------------------------------------------------------------------

void DayCloseScreen::setBusy(bool busy) {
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

void DayCloseScreen::clearCaches() {
    cachedSales_.reset();
    cachedTill_.reset();
}

void DayCloseScreen::setRevealed(bool revealed) {
    revealed_ = revealed;
    scheduleRebuild();
}

void DayCloseScreen::countCleared() {
    counted_->setText(QString());
    scheduleRebuild();
}

void DayCloseScreen::openReport(ZReportInputs inputs, bool replace) {
    auto *report = new ZReportScreen(std::move(inputs));
    if (replace)
        replacePage(this, kReportAddress, report);
    else
        pushPage(kReportAddress, report);
}

void DayCloseScreen::openWhatsApp(QString phone, QString text) {
    async::fireAndForget(whatsapp::openWhatsApp(this, std::move(phone), std::move(text)), QStringLiteral("DayClose"));
}

// ---- building ----------------------------------------------------------------------------------

void DayCloseScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const bool narrow = width() < kNarrowWidth;
    if (narrow == narrow_) return;
    narrow_ = narrow;
    scheduleRebuild();
}

void DayCloseScreen::scheduleRebuild() {
    watcher_->scheduleRebuild();
}

void DayCloseScreen::run(std::function<QCoro::Task<>()> flow) {
    widgets::start(this, QStringLiteral("DayClose"), std::move(flow));
}

void DayCloseScreen::rebuild() {
    // The fields keep their text and focus across the rebuild; the list keeps its place.
    // The window's own focus (its window need not be the active one).
    QWidget *focused = window()->focusWidget();
    if (focused && !isAncestorOf(focused)) focused = nullptr;
    const int scrolled = scroll_ ? scroll_->verticalScrollBar()->value() : 0;
    for (QWidget *w : std::initializer_list<QWidget *>{openingFloat_, counted_, closingFloat_, note_, signIn_})
        w->setParent(keeper_);
    if (page_) {
        page_->hide();
        page_->deleteLater();
    }
    scroll_ = nullptr;
    openShown_ = false;
    figuresShown_ = false;

    const auto &current = watcher_->watch(currentCashSessionProvider);
    const std::optional<AuthSession> user = watcher_->watch(cashUserProvider);
    watcher_->watch(settingsProvider);
    const std::optional<CashSession> *session = current.latestOrNull();
    const std::optional<CashSession> open = session ? *session : std::nullopt;
    const bool blind = isBlindMode(user, open);

    page_ = new QWidget(this);
    auto *layout = new QVBoxLayout(page_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(topBar(blind));
    layout->addWidget(dividerLine());

    switch (dayCloseBodyFor(current, canManageCash(user))) {
        case DayCloseBody::loading: {
            auto *spinner = new Spinner(32);
            spinner->setObjectName(names::kDayCloseLoading);
            layout->addStretch(1);
            layout->addWidget(spinner, 0, Qt::AlignCenter);
            layout->addStretch(1);
            break;
        }
        case DayCloseBody::error: {
            auto *box = new QWidget;
            box->setObjectName(names::kDayCloseError);
            auto *col = new QVBoxLayout(box);
            col->setSpacing(12);
            QLabel *icon = styledLabel(QStringLiteral("⚠"), AppTypography::headingLarge());
            icon->setAlignment(Qt::AlignCenter);
            icon->setProperty("tone", QStringLiteral("muted"));
            col->addWidget(icon);
            QLabel *text = wrapped(kLoadErrorText, AppTypography::bodyLarge(), QStringLiteral("secondary"));
            text->setAlignment(Qt::AlignCenter);
            col->addWidget(text);
            AppButton *retry = AppButton::primary(
                QStringLiteral("Retry"), [this] { watcher_->container().invalidate(currentCashSessionProvider); });
            retry->setObjectName(names::kDayCloseRetry);
            col->addWidget(retry, 0, Qt::AlignCenter);
            layout->addStretch(1);
            layout->addWidget(box, 0, Qt::AlignCenter);
            layout->addStretch(1);
            break;
        }
        case DayCloseBody::notPermitted: {
            QLabel *text = wrapped(kNotPermittedText, AppTypography::bodyLarge(), QStringLiteral("secondary"));
            text->setObjectName(names::kDayCloseNotPermitted);
            text->setAlignment(Qt::AlignCenter);
            layout->addStretch(1);
            layout->addWidget(text);
            layout->addStretch(1);
            break;
        }
        case DayCloseBody::start:
            layout->addWidget(centredBody(noShiftBody(blind)), 1);
            break;
        case DayCloseBody::openShift:
            layout->addWidget(centredBody(openShiftBody(*open, blind)), 1);
            break;
    }
    column_->addWidget(page_);
    // Shown now, not on the next pass of the event loop, so the field being typed in gets its
    // focus back before the next key arrives.
    if (isVisible()) page_->show();

    if (scroll_) {
        QPointer<QScrollArea> scroll(scroll_);
        QTimer::singleShot(0, this, [scroll, scrolled] {
            if (scroll) scroll->verticalScrollBar()->setValue(scrolled);
        });
    }
    if (focused && focused->isVisible()) focused->setFocus();
    if (open && open->countedAt) {
        const CashSession counted = *open;
        QTimer::singleShot(0, this, [this, counted] {
            if (isVisible()) syncLockedCount(counted);
        });
    }
}

QWidget *DayCloseScreen::topBar(bool blind) {
    auto *bar = new QWidget;
    auto *column = new QVBoxLayout(bar);
    column->setContentsMargins(12, 10, 16, 10);
    auto *row = new QHBoxLayout;
    AppButton *back = AppButton::outlined(QStringLiteral("←"), [] {
        if (Navigator *navigator = rootNavigator()) navigator->pop();
    });
    back->setObjectName(names::kDayClose + QStringLiteral(".back"));
    row->addWidget(back);
    row->addSpacing(8);
    QLabel *title = styledLabel(dayCloseTitle(region::current()), AppTypography::headingMedium());
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(title, 1);
    column->addLayout(row);
    if (!blind) {
        // Beside the title on a wide page; on a phone they wrap under it.
        auto *actions = new QWidget;
        QLayout *flow = narrow_ ? static_cast<QLayout *>(new FlowLayout(actions)) : new QHBoxLayout(actions);
        flow->setContentsMargins(0, 0, 0, 0);
        AppButton *days = AppButton::outlined(QStringLiteral("End-of-Day history"), [] {
            pushPage(QStringLiteral("/settings/day-close/history"), new DayCloseHistoryScreen);
        });
        days->setObjectName(names::kDayCloseEodHistory);
        AppButton *shifts = AppButton::outlined(QStringLiteral("Shift report history"), [] {
            pushPage(QStringLiteral("/settings/day-close/shifts"), new ZHistoryScreen);
        });
        shifts->setObjectName(names::kDayCloseShiftHistory);
        flow->addWidget(days);
        flow->addWidget(shifts);
        if (narrow_)
            column->addWidget(actions);
        else
            row->addWidget(actions);
    }
    return bar;
}

QWidget *DayCloseScreen::centredBody(QWidget *inner) {
    scroll_ = new QScrollArea;
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *holder = new QWidget;
    holder->setProperty("page", true);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(16, 16, 16, 24);
    inner->setMaximumWidth(620);
    row->addWidget(inner);
    scroll_->setWidget(holder);
    return scroll_;
}

// ---- no open shift -----------------------------------------------------------------------------

QWidget *DayCloseScreen::noShiftBody(bool blind) {
    const RegionConfig &region = region::current();
    const NoShiftView view =
        noShiftViewOf(listOf(watcher_->watch(todaysDayClosesProvider)), listOf(watcher_->watch(todaysShiftsProvider)),
                      watcher_->watch(activeCounterProvider), blind, region);
    auto *body = new QWidget;
    auto *list = new QVBoxLayout(body);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(12);
    if (view.showTodaySoFar) {
        list->addWidget(todaySoFarCard(view.pending));
        list->addWidget(endOfDayCard(view.pending));
    } else if (view.showDayClosed) {
        list->addWidget(dayClosedCard(*view.lastDayClose));
    }
    list->addWidget(startCard(view.startTitle, view.startButton));
    list->addStretch(1);
    return body;
}

QWidget *DayCloseScreen::todaySoFarCard(const std::vector<CashSession> &pending) {
    const RegionConfig &region = region::current();
    const TodaySoFar today = todaySoFarOf(pending, region);
    auto *card = new AppCard;
    card->setObjectName(names::kDayCloseTodaySoFar);
    QVBoxLayout *col = columnOf(card);
    auto *head = new QHBoxLayout;
    head->addWidget(styledLabel(QStringLiteral("Today so far"), AppTypography::headingSmall()), 1);
    head->addWidget(wrapped(today.closedText, AppTypography::bodySmall(), QStringLiteral("secondary")));
    col->addLayout(head);
    auto *net = new QHBoxLayout;
    net->addWidget(styledLabel(QStringLiteral("Net sales"), AppTypography::bodyMedium()), 1);
    net->addWidget(new PriceText(today.netSales, AppTypography::priceLarge()));
    col->addLayout(net);
    const std::vector<PurchaseBill> purchases = purchasesNow(watcher_->container());
    for (std::size_t i = 0; i < today.rows.size(); ++i) {
        const TodayRow &r = today.rows[i];
        auto *row = new AppCard(nullptr, 10);
        row->setObjectName(names::todaySoFarRow(int(i)));
        auto *line = new QHBoxLayout;
        auto *chip = new Pill(r.chip, QStringLiteral("muted"));
        line->addWidget(chip);
        QLabel *when = wrapped(r.line, AppTypography::bodySmall(), QStringLiteral("secondary"));
        when->setWordWrap(false);
        when->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->addWidget(when, 1);
        line->addWidget(new PriceText(r.totalSales, AppTypography::priceSmall()));
        line->addWidget(styledLabel(QStringLiteral("⎙"), AppTypography::bodyMedium()));
        columnOf(row)->addLayout(line);
        const CashSession shift = pending[i];
        row->setOnTap(
            [shift, purchases] { pushPage(kReportAddress, new ZReportScreen(shiftReport(shift, purchases))); });
        col->addWidget(row);
    }
    return card;
}

QWidget *DayCloseScreen::endOfDayCard(const std::vector<CashSession> &pending) {
    const RegionConfig &region = region::current();
    const EndOfDayCard eod = endOfDayCardOf(pending, DateTime::now(), region);
    auto *card = new GlowCard;
    card->setObjectName(names::kDayCloseEndOfDay);
    auto *col = static_cast<QVBoxLayout *>(card->layout());
    col->setSpacing(8);
    col->addWidget(styledLabel(QStringLiteral("End of Day"), AppTypography::headingSmall()));
    col->addWidget(wrapped(eod.line, AppTypography::bodySmall(), QStringLiteral("secondary")));
    addFigureRows(col, eod.rows);
    col->addWidget(dividerLine());
    auto *variance = new QHBoxLayout;
    variance->addWidget(styledLabel(QStringLiteral("Total variance"), AppTypography::label()), 1);
    QLabel *value = styledLabel(eod.varianceText, AppTypography::label());
    paintVariance(value, eod.tone);
    variance->addWidget(value);
    col->addLayout(variance);
    AppButton *close = AppButton::primary(QStringLiteral("Close Day & Print End-of-Day"), [this] {
        const QString note = note_->text();
        run([this, note]() -> QCoro::Task<> {
            auto closing = closeEndOfDay(&watcher_->container(), this, note);
            co_await std::move(closing);
        });
    });
    close->setObjectName(names::kDayCloseEndOfDayButton);
    close->setFillWidth();
    close->setLoading(busy_);
    close->setEnabled(!busy_);
    col->addWidget(close);
    return card;
}

QWidget *DayCloseScreen::dayClosedCard(const DayClose &day) {
    const RegionConfig &region = region::current();
    const DayClosedCard view = dayClosedCardOf(day, liveSalesForSessions(day.shiftIds), region);
    auto *card = new AppCard;
    card->setObjectName(names::kDayCloseDayClosed);
    card->setColors(QColor::fromRgba(0x662E7D32), QColor::fromRgba(0x142E7D32));
    QVBoxLayout *col = columnOf(card);
    col->addLayout(titleWithAmount(QStringLiteral("Day closed"), view.totalSales));
    col->addWidget(wrapped(view.line, AppTypography::bodySmall(), QStringLiteral("secondary")));
    if (!view.drift.isEmpty()) {
        auto *box = new AppCard(nullptr, 10);
        box->setObjectName(names::kDayCloseDrift);
        box->setColors(QColor::fromRgba(0xFFC77C00), QColor::fromRgba(0x22C77C00));
        columnOf(box)->addWidget(
            wrapped(QStringLiteral("ⓘ  ") + view.drift, AppTypography::bodySmall(), QStringLiteral("warning")));
        col->addWidget(box);
    }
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
    QLabel *heading = wrapped(QStringLiteral("⏲  ") + title, AppTypography::headingSmall());
    heading->setObjectName(names::kDayCloseStartTitle);
    col->addWidget(heading);
    col->addWidget(
        wrapped(startExplainer(region::current()), AppTypography::bodyMedium(), QStringLiteral("secondary")));
    col->addWidget(signIn_);
    col->addWidget(openingFloat_);
    AppButton *start = AppButton::primary(button, [this] { startDay(); });
    start->setObjectName(names::kDayCloseStart);
    start->setFillWidth();
    start->setLoading(busy_);
    start->setEnabled(!busy_ && openerVerified_);
    col->addWidget(start);
    return card;
}

void DayCloseScreen::startDay() {
    if (busy_) return;
    const std::optional<double> amount = parseOpeningFloat(openingFloat_->text());
    if (!amount) {
        message(kInvalidFloatText);
        return;
    }
    setBusy(true);
    run([this, amount = *amount]() -> QCoro::Task<> {
        auto starting = startShift(&watcher_->container(), opener_, amount);
        const std::optional<CashSession> shift = co_await widgets::bound(this, std::move(starting));
        setBusy(false);
        const RegionConfig &region = region::current();
        if (!shift) {
            message(dayNotStartedText(region));
            co_return;
        }
        openingFloat_->setText(QString());
        floatPrefilled_ = false;
        message(dayStartedText(region, shift->shiftNumber, PriceText::format(amount)));
    });
}

void DayCloseScreen::prefillFloat(const std::optional<double> &lastClosingFloat) {
    const std::optional<QString> text = floatPrefill(lastClosingFloat, floatPrefilled_, openingFloat_->text());
    if (!text) return;
    openingFloat_->setText(*text);
    floatPrefilled_ = true;
}

// ---- the open shift ----------------------------------------------------------------------------

OpenShiftInputs DayCloseScreen::openInputs(const CashSession &session, bool blind) {
    if (session.sessionId != cachedSessionId_) {
        cachedSessionId_ = session.sessionId;
        clearCaches();
    }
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
    // stays where it is. Only a change of what the page holds (figures shown or hidden) rebuilds.
    if (!openShown_) return;
    const auto &current = watcher_->read(currentCashSessionProvider);
    const std::optional<CashSession> *session = current.latestOrNull();
    if (!session || !*session) {
        scheduleRebuild();
        return;
    }
    const bool blind = isBlindMode(watcher_->read(cashUserProvider), *session);
    const OpenShiftView v = openShiftViewOf(openInputs(**session, blind), region::current());
    if (v.showFigures != figuresShown_) {
        scheduleRebuild();
        return;
    }
    if (v.showFigures)
        fillFigures(v);
    else if (reveal_)
        reveal_->setEnabled(v.reconcileEnabled);
}

void DayCloseScreen::fillFigures(const OpenShiftView &v) {
    const RegionConfig &region = region::current();
    if (reconcileRows_) {
        qDeleteAll(reconcileRows_->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
        delete reconcileRows_->layout();
        auto *rows = new QVBoxLayout(reconcileRows_);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(6);
        addFigureRows(rows, v.reconcile);
    }
    if (varianceFigure_) {
        const FigureRow figure = varianceRow(QStringLiteral("Variance"), v.variance, region, true);
        varianceFigure_->setText(figure.text);
        if (figure.tone) paintVariance(varianceFigure_, *figure.tone);
    }
    if (cashToBank_) cashToBank_->setAmount(v.closing.cashToBank);
    if (capLine_) {
        capLine_->setText(v.closing.capLine);
        capLine_->setVisible(!v.closing.capLine.isEmpty());
    }
}

QWidget *DayCloseScreen::openShiftBody(const CashSession &session, bool blind) {
    const RegionConfig &region = region::current();
    const OpenShiftView v = openShiftViewOf(openInputs(session, blind), region);
    openShown_ = true;
    figuresShown_ = v.showFigures;

    auto *body = new QWidget;
    auto *list = new QVBoxLayout(body);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(10);

    auto *open = new AppCard;
    open->setObjectName(names::kDayCloseOpenCard);
    open->setColors(QColor::fromRgba(0x662E7D32), QColor::fromRgba(0x142E7D32));
    auto *openRow = new QHBoxLayout;
    openRow->addWidget(styledLabel(QStringLiteral("⌂"), AppTypography::headingLarge()));
    auto *openTexts = new QVBoxLayout;
    openTexts->addWidget(styledLabel(v.openTitle, AppTypography::headingSmall()));
    openTexts->addWidget(wrapped(v.openSubtitle, AppTypography::bodySmall(), QStringLiteral("secondary")));
    openRow->addLayout(openTexts, 1);
    columnOf(open)->addLayout(openRow);
    list->addWidget(open);

    list->addWidget(sectionTitle(QStringLiteral("Sales this session")));
    if (v.showSales) {
        AppCard *sales = figureCard(v.sales);
        sales->setObjectName(names::kDayCloseSales);
        list->addWidget(sales);
    } else {
        auto *hidden = new AppCard;
        hidden->setObjectName(names::kDayCloseHidden);
        columnOf(hidden)->addWidget(wrapped(QStringLiteral("◌  ") + kFiguresHiddenText, AppTypography::bodyMedium(),
                                            QStringLiteral("secondary")));
        list->addWidget(hidden);
    }

    list->addWidget(sectionTitle(QStringLiteral("Cash movements")));
    list->addWidget(figureCard({FigureRow::money(QStringLiteral("Paid In"), v.paidIn),
                                FigureRow::money(QStringLiteral("Paid Out"), v.paidOut)}));
    if (!v.drawerLocked) {
        auto *pair = new QHBoxLayout;
        const QString id = session.sessionId;
        AppButton *in =
            AppButton::outlined(QStringLiteral("Cash In"), [this, id] { openCashInOutDialog(this, true, id); });
        in->setObjectName(names::kDayCloseCashIn);
        AppButton *out =
            AppButton::outlined(QStringLiteral("Cash Out"), [this, id] { openCashInOutDialog(this, false, id); });
        out->setObjectName(names::kDayCloseCashOut);
        for (AppButton *b : {in, out}) {
            b->setEnabled(!busy_);
            b->setFillWidth();
            pair->addWidget(b, 1);
        }
        list->addLayout(pair);
    } else {
        QLabel *locked =
            wrapped(QStringLiteral("🔒  ") + kDrawerLockedText, AppTypography::bodySmall(), QStringLiteral("secondary"));
        locked->setObjectName(names::kDayCloseDrawerLocked);
        list->addWidget(locked);
    }
    if (v.showXReport) {
        AppButton *x = AppButton::outlined(QStringLiteral("Print X-Report (mid-shift)"), [this, session] {
            run([this, session]() -> QCoro::Task<> {
                auto printing = printXReport(&watcher_->container(), this, session);
                co_await std::move(printing);
            });
        });
        x->setObjectName(names::kDayCloseXReport);
        x->setFillWidth();
        x->setEnabled(!busy_);
        list->addWidget(x);
    }

    list->addWidget(sectionTitle(QStringLiteral("Count the drawer")));
    auto *count = new AppCard;
    QLabel *hint = wrapped(v.countInstruction, AppTypography::bodyMedium(), QStringLiteral("secondary"));
    hint->setObjectName(names::kDayCloseCountHint);
    columnOf(count)->addWidget(hint);
    counted_->setReadOnly(v.locked);
    columnOf(count)->addWidget(counted_);
    columnOf(count)->addWidget(note_);
    list->addWidget(count);

    if (v.showFigures) {
        auto *reconcile = new GlowCard;
        reconcile->setObjectName(names::kDayCloseReconcileCard);
        auto *col = static_cast<QVBoxLayout *>(reconcile->layout());
        col->setSpacing(6);
        // The variance first and large, in its colour: the one figure the count is about.
        col->addWidget(styledLabel(QStringLiteral("Variance"), AppTypography::label()));
        varianceFigure_ = styledLabel(QString(), AppTypography::headingLarge());
        varianceFigure_->setObjectName(names::kDayCloseVariance);
        varianceFigure_->setTextFormat(Qt::PlainText);
        varianceFigure_->setWordWrap(true);
        col->addWidget(varianceFigure_);
        col->addWidget(dividerLine());
        reconcileRows_ = new QWidget;
        col->addWidget(reconcileRows_);
        list->addWidget(reconcile);

        auto *closing = new AppCard;
        QVBoxLayout *cc = columnOf(closing);
        cc->addWidget(wrapped(QStringLiteral("Cash left in the drawer for the next shift."),
                              AppTypography::bodyMedium(), QStringLiteral("secondary")));
        cc->addWidget(closingFloat_);
        auto *bank = new QHBoxLayout;
        bank->addWidget(styledLabel(QStringLiteral("Cash to bank"), AppTypography::label()), 1);
        cashToBank_ = new PriceText(v.closing.cashToBank, AppTypography::priceMedium());
        cashToBank_->setObjectName(names::kDayCloseCashToBank);
        bank->addWidget(cashToBank_);
        cc->addLayout(bank);
        capLine_ = wrapped(v.closing.capLine, AppTypography::bodySmall(), QStringLiteral("error"));
        capLine_->setObjectName(names::kDayCloseCapLine);
        cc->addWidget(capLine_);
        list->addWidget(closing);
        fillFigures(v);

        AppButton *close = AppButton::primary(v.closeLabel, [this, session, blind] {
            const SessionSales cached = cachedSales_ ? *cachedSales_ : computeSessionSales(session.sessionId);
            const CloseForm form{typedAmount(counted_->text()), typedAmount(closingFloat_->text()), note_->text()};
            run([this, session, cached, form, blind]() -> QCoro::Task<> {
                auto closing = closeShift(&watcher_->container(), this, session, cached, form, blind);
                co_await std::move(closing);
            });
        });
        close->setObjectName(names::kDayCloseCloseShift);
        close->setFillWidth();
        close->setLoading(busy_);
        close->setEnabled(!busy_);
        list->addWidget(close);
    } else {
        AppButton *reveal = AppButton::primary(QStringLiteral("Reconcile & Reveal"),
                                               [this, session, blind] { reconcile(session, blind); });
        reveal->setObjectName(names::kDayCloseReconcile);
        reveal_ = reveal;
        reveal->setFillWidth();
        reveal->setLoading(busy_);
        reveal->setEnabled(v.reconcileEnabled);
        list->addWidget(reveal);
    }
    list->addStretch(1);
    return body;
}

void DayCloseScreen::reconcile(const CashSession &session, bool blind) {
    const std::optional<double> count = typedAmount(counted_->text());
    if (!count || busy_) return;
    if (closingFloat_->text().trimmed().isEmpty()) closingFloat_->setText(fieldAmountText(session.openingFloat));
    if (!blind) {
        setRevealed(true);
        return;
    }
    const QString countText = PriceText::format(*count);
    run([this, session, count = *count, countText]() -> QCoro::Task<> {
        auto locking = lockCount(&watcher_->container(), this, session, count, countText);
        co_await std::move(locking);
    });
}

void DayCloseScreen::syncLockedCount(const std::optional<CashSession> &session) {
    if (!session || !session->countedAt) return;
    if (!isBlindMode(watcher_->read(cashUserProvider), session)) return;
    const QString count = fieldAmountText(session->countedCash);
    if (counted_->text() != count) counted_->setText(count);
    if (closingFloat_->text().trimmed().isEmpty()) closingFloat_->setText(fieldAmountText(session->openingFloat));
}

}  // namespace features::dayclose
