/*
 * Shows the stored kitchen settings as switches and runs the clearing of old orders. The
 * constructor builds the rows once; refresh() then brings them in line with the watched settings
 * and session. A flipped switch goes through switchTo() to the settings notifier, and a toast
 * tells how the saving went. clearStaleOrders() works in two passes over the same call, a dry run
 * that only counts and, after a confirmation, the real one. That flow is tied to the window and
 * not to the page, so it guards each object it holds across a wait.
 */
#include "features/settings/kot_settings_screen.h"

#include "core/region/region_config.h"
#include "core/router/navigator.h"
#include "core/router/route_session.h"
#include "core/router/screen_builders.h"
#include "core/state/provider_watcher.h"
#include "core/widgets/app_card.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/help/demo_help_button.h"
#include "features/settings/kitchen_orders_call.h"
#include "features/settings/kot_settings_model.h"
#include "features/settings/settings_notifier.h"
#include "features/settings/settings_page.h"
#include "features/settings/settings_routes.h"
#include "features/settings/settings_toast.h"
#include "features/settings/stale_orders_dialog.h"
#include "features/settings/widgets/settings_switch.h"
#include "features/settings/widgets/settings_toggle_row.h"

#include <QPointer>
#include <QVBoxLayout>

namespace features::settings {

namespace {

// The flow's snack bars go to the host of the window taken at its start, so they show even
// when the page closed meanwhile.
void flowSnack(const QPointer<QWidget> &window, const QString &text, int64_t durationMs, bool error = false) {
    showSnackBar(window, {.text = text,
                          .durationMs = durationMs,
                          .tone = error ? SnackBarMessage::Tone::error : SnackBarMessage::Tone::normal});
}

// The pointer is null when the dialog was destroyed during the wait, for instance along with its
// window.
void closeProgress(const QPointer<ProgressDialog> &progress) {
    if (progress) progress->close();
}

}  // namespace

KotSettingsScreen::KotSettingsScreen(state::ProviderContainer &container, QWidget *parent)
    : WatchedWidget(container, parent) {
    setObjectName(QStringLiteral("kotSettings"));
    auto *page = installPage(this, QStringLiteral("Kitchen KOT"));
    page->addAction(new help::DemoHelpButton(QStringLiteral("kot"), watcher_->container()));

    auto *card = new AppCard;
    // The cast is unchecked and relies on AppCard having a QVBoxLayout as its layout.
    auto *column = static_cast<QVBoxLayout *>(card->layout());
    column->setSpacing(8);
    // Rows land in this column in the order of the calls, so moving an add() below moves the row
    // on the page. The key given to add() is what comes back to switchTo().
    const ToggleRows toggles(column, QStringLiteral("kotSettings"), this,
                             [this](const QString &key, bool on) { switchTo(key, on); });
    autoPrint_ =
        toggles.add(QStringLiteral("autoPrint"), QStringLiteral("Auto-print KOT"),
                    QStringLiteral("SHOP-WIDE. Every new order (waiter / cashier / customer) auto-prints a KOT on "
                                   "whichever device holds the kitchen printer. Off = nothing prints by itself "
                                   "anywhere. To stop just ONE till printing, use \"Auto-print KOT from this "
                                   "device\" in Printer settings."));
    splitKot_ =
        toggles.add(QStringLiteral("splitKot"), QStringLiteral("Counter-wise KOT"),
                    QStringLiteral("Prints a separate KOT slip per counter. Set each category's counter in Menu "
                                   "(long-press a category). Off = one combined KOT."));
    kitchenDisplay_ =
        toggles.add(QStringLiteral("kitchenDisplay"), QStringLiteral("Kitchen Display"),
                    QStringLiteral("Show placed orders on the kitchen screen. Off = the kitchen screen stays "
                                   "empty (KOT printing is unaffected)."));

    // The divider and the row share one wrapper widget, so refresh() can hide both with a single
    // call and leave no stray line behind for users who may not clear.
    clearStale_ = new QWidget;
    auto *clearColumn = new QVBoxLayout(clearStale_);
    clearColumn->setContentsMargins(0, 0, 0, 0);
    clearColumn->addWidget(dividerLine());
    auto *clearRow = new SettingsNavRow(
        Icon::cleaningServices, QStringLiteral("Clear old kitchen orders"),
        QStringLiteral("Close out orders older than 24 hours that nobody marked done, so the board and the tables "
                       "start fresh."));
    clearRow->setObjectName(QStringLiteral("kotSettings.clearStale"));
    connect(clearRow, &QPushButton::clicked, this, [this] { clearStaleOrders(); });
    clearColumn->addWidget(clearRow);
    column->addWidget(clearStale_);

    parcelPreBill_ =
        toggles.add(QStringLiteral("parcelPreBill"), QStringLiteral("Pre-bill with parcel KOT"),
                    QStringLiteral("Sending a parcel KOT also prints the customer a slip with the items, the "
                                   "total and the Order #. Off = KOT only; the order still parks in Pending "
                                   "and still settles by its number. The PRE-BILL button is unaffected."));
    // The counter printers' page comes with the printer settings; the row shows once it exists.
    if (hasScreen(kCounterPrintersPath)) {
        // The check runs once, while the page is built; a page that is already open does not gain
        // the row later.
        column->addWidget(dividerLine());
        auto *printers = new SettingsNavRow(Icon::print, QStringLiteral("Counter Printers"));
        printers->setObjectName(QStringLiteral("kotSettings.counterPrinters"));
        connect(printers, &QPushButton::clicked, this, [] {
            // Without a root navigator the click does nothing.
            if (Navigator *navigator = rootNavigator()) navigator->push(kCounterPrintersPath);
        });
        column->addWidget(printers);
    }
    page->column()->addWidget(card);
    page->column()->addStretch(1);
    // Must stay last: refresh() uses the row pointers and clearStale_ without a null check, and
    // they have no value until the lines above have set them.
    watcher_->rebuild();
}

// Both providers are read with watch(), not read(), so that a change in either brings the page up
// to date. The switch positions come from the stored settings and not from the last click.
void KotSettingsScreen::refresh() {
    const RestaurantSettings &s = *watcher_->watch(settingsProvider);
    const std::optional<AuthSession> session = watcher_->watch(routeSessionProvider);
    autoPrint_->setOn(s.autoPrintKot);
    autoPrint_->setIcon(s.autoPrintKot ? Icon::print : Icon::printDisabled, s.autoPrintKot);
    splitKot_->setOn(s.splitKotByStation);
    splitKot_->setIcon(s.splitKotByStation ? Icon::fileCopy : Icon::receipt, s.splitKotByStation);
    kitchenDisplay_->setOn(s.kitchenDisplayEnabled);
    kitchenDisplay_->setIcon(s.kitchenDisplayEnabled ? Icon::desktopWindows : Icon::block, s.kitchenDisplayEnabled);
    parcelPreBill_->setOn(s.parcelPreBill);
    parcelPreBill_->setIcon(s.parcelPreBill ? Icon::receipt : Icon::description, s.parcelPreBill);
    // Without a session the row is hidden too; only the role "admin" sees it.
    clearStale_->setVisible(session && session->role == QLatin1String("admin"));
}

// The key picks the setting to store. "kitchenDisplay" has a setter of its own, while the others
// share setSwitch(), which takes a pointer to the member to change. The last branch is a fallback:
// any key that is not named lands on parcelPreBill, so a new switch needs its own case here and in
// kotSwitchToast().
void KotSettingsScreen::switchTo(const QString &key, bool on) {
    widgets::start(this, QStringLiteral("Settings"), [this, key, on]() -> QCoro::Task<> {
        SettingsNotifier &notifier = watcher_->notifier(settingsProvider);
        auto storing =
            key == QLatin1String("kitchenDisplay")
                ? notifier.setKitchenDisplayEnabled(on)
                : notifier.setSwitch(key == QLatin1String("autoPrint")  ? &RestaurantSettings::autoPrintKot
                                     : key == QLatin1String("splitKot") ? &RestaurantSettings::splitKotByStation
                                                                        : &RestaurantSettings::parcelPreBill,
                                     on);
        // The wait is bound to this page because the toast after it uses the page again.
        const utils::Result<> saved = co_await widgets::bound(this, std::move(storing));
        showToast(this, saved ? kotSwitchToast(key, on) : saved.message(), saved.ok());
    });
}

// Everything that comes from watcher_ is fetched before the first wait, since the page and its
// watcher may be gone afterwards. From then on the coroutine works with its captures and reaches
// the page only through a QPointer.
void KotSettingsScreen::clearStaleOrders() {
    const QPointer<QWidget> window(this->window());
    const QPointer<KotSettingsScreen> page(this);
    const StaleKitchenOrdersCall call = watcher_->read(staleKitchenOrdersCallProvider);
    const RegionConfig &region = RegionConfig::fromCountry(watcher_->read(settingsProvider)->country);
    // Started on the window: the flow goes on when the page closes, only the question needs the page.
    widgets::start(window.data(), QStringLiteral("Settings"), [window, page, call, &region]() -> QCoro::Task<> {
        const QPointer<ProgressDialog> checking(ProgressDialog::open(window, QStringLiteral("Checking…")));
        // Passing false asks for the counts only; true, further down, does the closing.
        auto dryRun = call.clear(false);
        const utils::Result<QVariantMap> preview = co_await std::move(dryRun);
        closeProgress(checking);
        if (!preview) {
            flowSnack(window, preview.message(), 8'000, true);
            co_return;
        }
        const StaleOrderCounts counts = StaleOrderCounts::fromResult(preview.value());
        // Nothing to close ends the flow before any question is asked. The text stays for 8
        // seconds, twice as long as the final result, as it may list several reasons.
        if (counts.orders == 0) {
            flowSnack(window, nothingToClearText(counts), 8'000);
            co_return;
        }
        // The question needs a page the user is looking at. If it was closed or hidden during the
        // dry run, the flow ends silently, with no order closed.
        if (!page || !page->isVisible()) co_return;
        const StaleClearConfirmation question = staleClearConfirmation(counts, region);
        auto asking = StaleOrdersDialog::ask(page, question);
        const bool confirmed = co_await std::move(asking);
        // Page and window are tested again because either may have been destroyed while the
        // question was open. This is the last point at which the flow can stop without changing
        // anything.
        if (!confirmed || !page || !window) co_return;
        const QPointer<ProgressDialog> closing(ProgressDialog::open(window, closingOrdersText(counts.orders)));
        // From here the page is no longer consulted: leaving it neither stops the clearing nor
        // hides its result.
        auto applying = call.clear(true);
        const utils::Result<QVariantMap> done = co_await std::move(applying);
        closeProgress(closing);
        if (!done) {
            flowSnack(window, done.message(), 4'000);
            co_return;
        }
        // The second answer is counted afresh and compared with the dry run, since orders may have
        // changed between the two calls. With 5 announced and 3 closed, the user is told to tap
        // again.
        flowSnack(window, clearedOrdersText(StaleOrderCounts::fromResult(done.value()).orders, counts.orders), 4'000);
    });
}

}  // namespace features::settings
