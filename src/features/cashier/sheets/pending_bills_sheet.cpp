/*
 * Shows the fired parcels and pending bills as one live list and carries out the taps on them. The
 * watcher runs refresh, which reads the providers, builds keyed row descriptions and hands them to
 * rows_; that calls back makeRow for the widgets it needs. Each row's handlers hold a copy of
 * their parcel or bill and pass it to the billing actions. Actions that finish the visit close the
 * surrounding route and leave a message on the window, while reprinting, voiding and settling
 * leave this sheet open.
 */
#include "features/cashier/sheets/pending_bills_sheet.h"

#include "core/printer/printer_providers.h"
#include "core/printer/printer_service_notifier.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/utils/async.h"
#include "core/widgets/app_button.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/chips.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/icon_button.h"
#include "core/widgets/route.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/cashier/billing/pending_actions.h"
#include "features/cashier/object_names.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/cashier/sheets/pending_bills_model.h"
#include "features/cashier/sheets/pending_settle_sheet.h"
#include "features/settings/settings_notifier.h"
#include "features/void_confirm/void_confirm_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace features::cashier {

namespace {

// A whole-row tap target holding labels that let the clicks through.
QPushButton *rowButton(const char *name, QWidget *parent) {
    auto *row = new QPushButton(parent);
    row->setObjectName(QLatin1String(name));
    row->setProperty("variant", QStringLiteral("row"));
    row->setCursor(Qt::PointingHandCursor);
    row->setMinimumHeight(66);  // a 44 px button inside with the layout's margins
    return row;
}

// Without this the label would be the widget under the pointer and the row button would miss the
// press. Returning the label lets the call wrap a new one in place.
QLabel *passive(QLabel *label) {
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// A row's line of text that gives up its width first, cut with an ellipsis, so the badges and
// buttons beside it keep theirs on a phone.
QLabel *elidedLine(const QString &text, const TextStyle &style, QWidget *parent) {
    auto *label = new ElidedLabel(text, parent);
    applyTextStyle(label, style);
    return passive(label);
}

QLabel *caption(const char *text, QWidget *parent) {
    QLabel *label = styledLabel(QString::fromUtf8(text), AppTypography::label(), parent);
    label->setProperty("tone", QStringLiteral("muted"));
    return label;
}

}  // namespace

// Walks up from the content's parent and closes the nearest Route, then stops, so routes further
// out stay open. Null content, or content outside a route, does nothing.
void closeEnclosingRoute(QWidget *content) {
    for (QWidget *w = content ? content->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *route = qobject_cast<Route *>(w)) {
            route->close();
            return;
        }
    }
}

void showCounterMessage(QWidget *window, const QString &text, int64_t durationMs) {
    showSnackBar(window, {.text = text, .durationMs = durationMs});
}

// Holds a pointer to the container, which must outlive the sheet, since the watcher and the row
// handlers keep using it.
PendingBillsSheet::PendingBillsSheet(state::ProviderContainer &container, QWidget *parent)
    : QWidget(parent),
      container_(&container),
      watcher_(new state::ProviderWatcher(
          this, [this] { refresh(); }, container)) {
    setObjectName(QLatin1String(names::kPendingBills));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 4, 16, 16);
    column->setSpacing(10);

    auto *head = new QHBoxLayout;
    head->addWidget(Icon::label(Icon::schedule, AppColors::textPrimary(), 22, this));
    head->addWidget(styledLabel(QStringLiteral("Pending bills"), AppTypography::headingSmall(), this), 1);
    total_ = styledLabel(QString(), AppTypography::headingSmall(), this);
    total_->setObjectName(QLatin1String(names::kPendingTotal));
    total_->setProperty("tone", QStringLiteral("accent"));
    head->addWidget(total_);
    column->addLayout(head);

    empty_ = styledLabel(QString::fromUtf8(pending_texts::kEmpty), AppTypography::bodyMedium(), this);
    empty_->setObjectName(QLatin1String(names::kPendingEmpty));
    empty_->setAlignment(Qt::AlignCenter);
    column->addWidget(empty_, 1);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    listHolder_ = new QWidget(scroll);
    list_ = new QVBoxLayout(listHolder_);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(8);
    list_->addStretch(1);
    // makeRow reads listHolder_ and now_ when it is called, so a row is built against the state
    // that refresh has just set.
    rows_ = std::make_unique<widgets::KeyedRows<QString, Row>>(list_, [this](const Row &row) { return makeRow(row); });
    scroll->setWidget(listHolder_);
    column->addWidget(scroll, 1);
    // Stays last: refresh writes to the total, the empty text, the list holder and rows_, so all
    // of them must exist before the first fill.
    watcher_->rebuild();
}

PendingBillsSheet::~PendingBillsSheet() = default;

void PendingBillsSheet::show(QWidget *from, state::ProviderContainer &container) {
    SheetOptions options;
    options.heightShare = 0.9;
    openBottomSheet(from, new PendingBillsSheet(container), options);
}

// Bills, parcels and the printer state are read through watch, so a change in one of them brings
// the list up to date without the actions having to ask for it.
void PendingBillsSheet::refresh() {
    const auto &bills = watcher_->watch(pendingBillsProvider);
    const auto &parcels = watcher_->watch(firedUnbilledParcelsProvider);
    const bool printer = watcher_->watch(printerServiceProvider).hasAnyPrinter();
    const PendingBillsView view = pendingBillsView(bills, parcels);
    total_->setText(view.total);
    empty_->setVisible(view.empty);
    // The scroll area puts the holder inside its viewport, so the second parent is the scroll area
    // itself. Hiding that, rather than the holder, leaves its space to the empty text.
    listHolder_->parentWidget()->parentWidget()->setVisible(!view.empty);

    // A row per parcel and bill, kept while it shows the same; a screenful is drawn at once and
    // the rest a turn of the event loop later, so a long list opens at once.
    now_ = DateTime::now();
    // Each key begins with the row's kind, so a parcel and a bill that happened to share an id
    // would still be two rows.
    std::vector<std::pair<QString, Row>> rows;
    // A caption is added only when its section has rows, so neither heading stands over nothing.
    if (!parcels.empty())
        rows.push_back(
            {QStringLiteral("caption.fired"),
             Row{QStringLiteral("caption"), {QString::fromUtf8(pending_texts::kFiredCaption)}, {}, {}, false}});
    for (const FiredParcel &parcel : parcels) {
        const FiredParcelRowView view = firedParcelRow(parcel, now_);
        rows.push_back(
            {QStringLiteral("parcel.") + parcel.primary.id,
             Row{QStringLiteral("parcel"),
                 {view.badge, view.names, view.detail, view.action, view.ready ? QStringLiteral("ready") : QString()},
                 parcel,
                 {},
                 false}});
    }
    if (!bills.empty())
        rows.push_back(
            {QStringLiteral("caption.bills"),
             Row{QStringLiteral("caption"), {QString::fromUtf8(pending_texts::kBillsCaption)}, {}, {}, false}});
    for (const auto &stored : bills) {
        const PendingBillRowView view = pendingBillRow(*stored, now_);
        // The bill is copied into the row, and the printer flag goes along because the reprint
        // button depends on it.
        rows.push_back({QStringLiteral("bill.") + stored->id,
                        Row{QStringLiteral("bill"), {view.number, view.detail, view.total}, {}, *stored, printer}});
    }
    // shownRows_ does not shrink here, so a later refresh keeps what was already drawn. If a turn
    // were 10 rows and the list 25, the passes would show 10, 20 and then all 25.
    shownRows_ = std::max(shownRows_, std::min(rows.size(), kRowsPerTurn));
    // Must be worked out before the resize, after which the list is never longer than shownRows_
    // and the rest would not be scheduled.
    const bool more = shownRows_ < rows.size();
    rows.resize(std::min(rows.size(), shownRows_));
    rows_->sync(rows);
    if (more) {
        // Giving `this` as the context drops the call if the sheet is destroyed first. The rebuild
        // runs the whole of refresh again, so the next part is cut from fresh data.
        QTimer::singleShot(0, this, [this] {
            shownRows_ += kRowsPerTurn;
            watcher_->rebuild();
        });
    }
}

// Captions are told by their kind and parcels by having a parcel set; what remains must carry a
// bill, as it is dereferenced unchecked.
QWidget *PendingBillsSheet::makeRow(const Row &row) {
    // The temporary byte array lives until the end of the full expression, so the pointer stays
    // valid throughout the call.
    if (row.kind == QLatin1String("caption")) return caption(row.shows.value(0).toUtf8().constData(), listHolder_);
    // now_ is the moment refresh used for the row's description, so the widget's age text agrees
    // with it.
    if (row.parcel) return parcelRow(*row.parcel, now_);
    return billRow(*row.bill, now_, row.printer);
}

QWidget *PendingBillsSheet::parcelRow(const FiredParcel &parcel, const DateTime &now) {
    const FiredParcelRowView row = firedParcelRow(parcel, now);
    QPushButton *button = rowButton(names::kPendingParcel, listHolder_);
    auto *line = new QHBoxLayout(button);
    // Ready in the accent, still cooking muted.
    const QString tone = row.ready ? QString() : QStringLiteral("muted");
    line->addWidget(passive(new Pill(row.badge, tone, button)));
    auto *texts = new QVBoxLayout;
    texts->addWidget(elidedLine(row.names, AppTypography::bodyMedium(), button));
    texts->addWidget(elidedLine(row.detail, AppTypography::bodySmall(), button));
    line->addLayout(texts, 1);
    line->addWidget(passive(new Pill(row.action, tone, button)));
    // The parcel is captured by value: the handler runs long after this call, when the list it
    // came from may have been replaced.
    connect(button, &QPushButton::clicked, this, [this, parcel] { tapParcel(parcel); });
    return button;
}

QWidget *PendingBillsSheet::billRow(const Bill &bill, const DateTime &now, bool printer) {
    const PendingBillRowView row = pendingBillRow(bill, now);
    QPushButton *button = rowButton(names::kPendingBill, listHolder_);
    auto *line = new QHBoxLayout(button);
    line->addWidget(passive(new Pill(row.number, QString(), button)));
    auto *texts = new QVBoxLayout;
    texts->addWidget(elidedLine(row.detail, AppTypography::bodySmall(), button));
    texts->addWidget(passive(styledLabel(row.total, AppTypography::bodyMedium(), button)));
    line->addLayout(texts, 1);
    // This and the two buttons after it are not made passive, so they take their own clicks; a tap
    // elsewhere on the row goes to tapBill.
    auto *print = new IconButton(
        Icon::print, QStringLiteral("Reprint (unpaid)"), [this, bill] { reprint(bill); }, button);
    print->setObjectName(QLatin1String(names::kPendingReprint));
    print->setEnabled(printer);
    auto *bin = new IconButton(
        Icon::deleteOutline, QStringLiteral("Void — customer walked away"), [this, bill] { confirmVoid(bill); },
        button);
    bin->setObjectName(QLatin1String(names::kPendingVoid));
    bin->setColour(AppColors::error());
    AppButton *settle = AppButton::primary(
        QStringLiteral("SETTLE"), [this, bill] { openSettle(bill); }, button);
    settle->setObjectName(QLatin1String(names::kPendingSettle));
    settle->setMinimumHeight(IconButton::kTouchSide);
    // Slim sides, so a phone's row keeps the bill number, a total in dirhams and SETTLE whole.
    settle->setProperty("dense", true);
    line->addWidget(print);
    line->addWidget(bin);
    line->addWidget(settle);
    connect(button, &QPushButton::clicked, this, [this, bill] { tapBill(bill); });
    return button;
}

void PendingBillsSheet::closeWith(const QString &message) {
    // Fetched before closing, because afterwards the sheet may no longer be in that window or may
    // be gone. The QPointer turns null if the window itself is destroyed.
    QPointer<QWidget> window = this->window();
    closeEnclosingRoute(this);
    showCounterMessage(window, message);
}

void PendingBillsSheet::tapParcel(const FiredParcel &parcel) {
    const RowAnswer answer = billFiredParcel(*container_, parcel);
    // Unlike tapBill, this closes the sheet whatever the answer; the message tells the outcome.
    closeWith(answer.message);
}

void PendingBillsSheet::tapBill(const Bill &bill) {
    const RowAnswer answer = loadPendingBill(*container_, bill);
    // When the action says to stay, the message is shown for 4 seconds over the open sheet, so
    // another row can be tapped at once.
    if (!answer.closeSheet) {
        showCounterMessage(window(), answer.message, 4'000);
        return;
    }
    closeWith(answer.message);
}

void PendingBillsSheet::reprint(const Bill &bill) {
    // Asked again at the tap, since the button's enabled state dates from when its row was built.
    if (!container_->read(printerServiceProvider).hasAnyPrinter()) return;
    const std::shared_ptr<RestaurantSettings> settings = container_->read(settingsProvider);
    // Without loaded settings the bill is printed with default ones.
    auto printing =
        container_->notifier(printerServiceProvider).printBill(bill, settings ? *settings : RestaurantSettings());
    // The printing is not awaited, so the sheet stays usable meanwhile.
    async::fireAndForget(std::move(printing), QStringLiteral("Printer"));
}

void PendingBillsSheet::confirmVoid(const Bill &bill) {
    // The question and the voiding run one after the other in a task started for this sheet. The
    // closure holds its own copy of the bill, so a refresh during the question does not change
    // which bill is meant.
    widgets::start(this, QStringLiteral("pendingBills"), [this, bill]() -> QCoro::Task<> {
        auto asking = features::void_confirm::showVoidConfirm(this, *container_, QStringLiteral("VOID"),
                                                              pending_texts::voidQuestion(bill));
        const auto answer = co_await widgets::bound(this, std::move(asking));
        if (!answer) co_return;  // the bill is kept
        // Passes on the id along with who confirmed and why. The rows are not touched here; they
        // follow the pending bills provider through refresh.
        auto voiding = voidPendingBill(container_, bill.id, answer->confirmedBy, answer->reason);
        co_await widgets::bound(this, std::move(voiding));
    });
}

void PendingBillsSheet::openSettle(const Bill &bill) {
    // This sheet is not closed here, so the list is still there behind the settling step.
    PendingSettleSheet::show(this, *container_, bill);
}

}  // namespace features::cashier
