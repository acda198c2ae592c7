/*
 * Shows the stock requests as cards and carries out the answers given on them. refresh() derives
 * what is visible from two inputs, the watched request list and fulfilling_, the ids whose
 * fulfilment is running; fulfil() changes that set and calls refresh() on both sides of its wait.
 * Printing and sharing read the current list at the tap and work on a copy of its pending rows.
 * Work that waits runs as a task started on the screen, with the wait wrapped in bound() or handed
 * to sharePdfOn().
 */
#include "features/inventory/inventory_requests_screen.h"

#include "core/printer/printer_providers.h"
#include "core/printer/printer_service_notifier.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/result.h"
#include "core/widgets/action_row.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/chips.h"
#include "core/widgets/icon_button.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/spinner.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/inventory/inventory_log.h"
#include "features/inventory/inventory_providers.h"
#include "features/inventory/object_names.h"
#include "features/inventory/request_actions.h"
#include "features/inventory/request_list_pdf.h"
#include "features/inventory/requests_model.h"
#include "features/inventory/widgets/stock_widgets.h"
#include "features/settings/settings_notifier.h"
#include "features/settings/settings_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace features::inventory {

namespace {

// A badge that is neither of these two, also one not known here, falls through to the warning
// tone.
QString toneOf(const QString &badge) {
    if (badge == QLatin1String("FULFILLED")) return QString();
    if (badge == QLatin1String("REJECTED")) return QStringLiteral("error");
    return QStringLiteral("warning");
}

QLabel *centred(const QString &text, const QString &name) {
    QLabel *label = styledLabel(text, AppTypography::bodyMedium());
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setProperty("tone", QStringLiteral("secondary"));
    return label;
}

// The pending requests as a shopping list; none, after saying so, when nothing is pending.
std::optional<PurchaseRows> pendingRows(QWidget *screen, state::ProviderWatcher &watcher) {
    // A list still loading or failed is taken as empty, so it ends in the same message as a list
    // with nothing pending.
    const InventoryRequests *list = watcher.read(inventoryRequestsProvider).valueOrNull();
    PurchaseRows rows = pendingPurchaseList(list ? *list : InventoryRequests());
    if (rows.isEmpty()) {
        showSnackBar(screen, {QStringLiteral("No pending requests")});
        return std::nullopt;
    }
    return rows;
}

}  // namespace

InventoryRequestsScreen::InventoryRequestsScreen(state::ProviderContainer &container, QWidget *parent)
    : settings::WatchedWidget(container, parent) {
    setObjectName(names::requestsScreen);
    settings::SettingsPage *page = settings::installPage(this, QStringLiteral("Stock Requests"));
    IconButton *print = barIconButton(names::requestsPrint, Icon::print, QStringLiteral("Print list"));
    connect(print, &IconButton::clicked, this, [this] { printList(); });
    page->addAction(print);
    IconButton *share = barIconButton(names::requestsShare, Icon::share, QStringLiteral("Share PDF"));
    connect(share, &IconButton::clicked, this, [this] { shareList(); });
    page->addAction(share);
    auto *host = new QWidget;
    body_ = new QVBoxLayout(host);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(10);
    // The states of the list, made once and shown or hidden; the cards follow them.
    spinner_ = new Spinner(28);
    body_->addWidget(spinner_, 0, Qt::AlignHCenter);
    inbox_ = Icon::label(Icon::moveToInbox, AppColors::textMuted(), 48);
    body_->addWidget(inbox_, 0, Qt::AlignHCenter);
    note_ = centred(QString(), names::requestsEmpty);
    body_->addWidget(note_);
    // The running flag is part of the row's value, so starting a fulfilment is enough to have that
    // one card built again.
    cards_ = std::make_unique<widgets::KeyedRows<QString, ShownRequest>>(
        body_, [this](const ShownRequest &shown) { return requestCardWidget(shown.first, shown.second); }, nullptr, 3);
    page->column()->addWidget(host);
    page->column()->addStretch(1);
    // Comes last, since refresh() uses the spinner, the icon, the note and cards_.
    watcher_->rebuild();
}

InventoryRequestsScreen::~InventoryRequestsScreen() = default;

void InventoryRequestsScreen::refresh() {
    const state::AsyncValue<InventoryRequests> &value = watcher_->watch(inventoryRequestsProvider);
    const InventoryRequests *list = value.valueOrNull();
    const bool loading = !list && value.isLoading();
    spinner_->setVisible(loading);
    inbox_->setVisible(list && list->empty());
    // Four cases: loading shows the spinner alone, an empty list the icon and the note, a failure
    // the note alone, a list with requests just its cards. The error text set while loading stays
    // hidden.
    note_->setVisible(!loading && (!list || list->empty()));
    note_->setText(list ? QStringLiteral("No stock requests.") : QStringLiteral("Could not load requests"));
    // A card per request, kept while the request and its fulfilment stay as they were.
    std::vector<std::pair<QString, ShownRequest>> cards;
    if (list)
        for (const InventoryRequest &request : sortedRequests(*list))
            cards.push_back({request.id, {request, fulfilling_.contains(request.id)}});
    cards_->sync(cards);
}

// Builds one card from the texts of requestCard(). The button handlers capture a copy of the
// request, because the list it came from is replaced when the provider delivers a new one.
QWidget *InventoryRequestsScreen::requestCardWidget(const InventoryRequest &request, bool running) {
    const RequestCard texts = requestCard(request);
    auto *card = new AppCard(nullptr, 14);
    card->setObjectName(names::requestCard(request.id));
    auto *column = static_cast<QVBoxLayout *>(card->layout());
    auto *top = new QHBoxLayout;
    QLabel *title = styledLabel(texts.title, AppTypography::bodyLarge());
    title->setStyleSheet(QStringLiteral("font-weight: 700;"));
    title->setWordWrap(true);
    top->addWidget(title, 1);
    top->addWidget(new Pill(texts.badge, toneOf(texts.badge)));
    column->addLayout(top);
    QLabel *by = styledLabel(texts.byLine, AppTypography::bodySmall());
    by->setProperty("tone", QStringLiteral("secondary"));
    column->addWidget(by);
    if (!request.note.isEmpty()) {
        QLabel *note = styledLabel(request.note, AppTypography::bodySmall());
        note->setWordWrap(true);
        column->addWidget(note);
    }
    // While a fulfilment runs both buttons are disabled, so the same request cannot be rejected
    // from its card halfway.
    if (texts.answerable) {
        AppButton *rejectButton = AppButton::outlined(QStringLiteral("Reject"), [this, request] { reject(request); });
        rejectButton->setObjectName(names::requestCard(request.id) + QStringLiteral(".reject"));
        rejectButton->setColor(AppColors::error());
        rejectButton->setEnabled(!running);
        AppButton *fulfilButton = AppButton::primary(QStringLiteral("Fulfil"), [this, request] { fulfil(request); });
        fulfilButton->setObjectName(names::requestCard(request.id) + QStringLiteral(".fulfil"));
        fulfilButton->setLoading(running);
        fulfilButton->setEnabled(!running);
        column->addLayout(actionRow({rejectButton, fulfilButton}));
    }
    return card;
}

// Marks the request as running, waits for fulfilRequest(), then clears the mark and tells the
// outcome. The mark lives in fulfilling_ rather than in the button, so it survives a card being
// rebuilt by a list update during the wait.
void InventoryRequestsScreen::fulfil(const InventoryRequest &request) {
    // A second tap while the first is running ends here, before the request could be fulfilled
    // twice.
    if (fulfilling_.contains(request.id)) return;
    fulfilling_.insert(request.id);
    refresh();
    widgets::start(this, QStringLiteral("Inventory"), [this, request]() -> QCoro::Task<> {
        // Stays failed if fulfilRequest() throws, so the message below has an outcome to tell in
        // that case too.
        Answered outcome = Answered::failed;
        try {
            auto fulfilling = widgets::bound(this, fulfilRequest(watcher_->container(), request));
            outcome = co_await fulfilling;
        } catch (const widgets::WidgetGone &) {
            // The screen no longer exists: the lines after the try use its members, so the
            // exception has to leave the coroutine.
            throw;
        } catch (const std::exception &e) {
            inventoryLog(QStringLiteral("fulfil of %1 failed: %2").arg(request.id, QString::fromUtf8(e.what())));
        }
        // Reached after success and failure alike; without it the card would stay loading and
        // later taps on it would be ignored.
        fulfilling_.remove(request.id);
        refresh();
        showSnackBar(this, {answeredMessage(outcome, true)});
    });
}

void InventoryRequestsScreen::reject(const InventoryRequest &request) {
    widgets::start(this, QStringLiteral("Inventory"), [this, request]() -> QCoro::Task<> {
        const Answered outcome = co_await widgets::bound(this, rejectRequest(watcher_->container(), request));
        const QString message = answeredMessage(outcome, false);
        if (!message.isEmpty()) showSnackBar(this, {message});
    });
}

// The pending list is checked before the printer, so with neither the user reads about the missing
// requests.
void InventoryRequestsScreen::printList() {
    const std::optional<PurchaseRows> rows = pendingRows(this, *watcher_);
    if (!rows) return;
    if (!watcher_->read(printerServiceProvider).hasAnyPrinter()) {
        showSnackBar(this, {QStringLiteral("Printer not connected")});
        return;
    }
    widgets::start(this, QStringLiteral("Inventory"), [this, rows = *rows]() -> QCoro::Task<> {
        // A copy, so the ticket keeps the same settings if they change during the wait.
        const RestaurantSettings settings = *watcher_->read(settingsProvider);
        const utils::Result<> printed =
            co_await widgets::bound(this, watcher_->notifier(printerServiceProvider).printStockRequest(rows, settings));
        if (printed) co_return;
        // The printer state is read again here, after the attempt, for its error message; the
        // fixed text stands in when it has none.
        const std::optional<QString> error = watcher_->read(printerServiceProvider).errorMessage;
        showSnackBar(this, {error.value_or(QStringLiteral("Print failed"))});
    });
}

void InventoryRequestsScreen::shareList() {
    const std::optional<PurchaseRows> rows = pendingRows(this, *watcher_);
    if (!rows) return;
    widgets::start(this, QStringLiteral("Inventory"), [this, rows = *rows]() -> QCoro::Task<> {
        // The PDF is made from the rows captured at the tap; a request arriving later is not in
        // it.
        auto sharing = sharePdfOn(
            this, shareRequestsPdf(pendingListTitle(DateTime::now()), rows, *watcher_->read(settingsProvider)),
            QStringLiteral("requests"));
        co_await sharing;
    });
}

}  // namespace features::inventory
