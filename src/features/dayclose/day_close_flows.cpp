/*
 * Runs the steps behind counting a till, closing a shift, printing an X report and closing the
 * day. Each flow reads its figures from the providers and the cash session service, and talks to
 * the cashier through DayCloseUi. Checks come first and end the flow with a message; the closing
 * write follows, then the report. Waits go mostly through widgets::bound, which throws WidgetGone
 * once the owner is gone, so ui is not touched after that. closeEndOfDay hands unbilled orders to
 * finishKitchenOrders, and both closes end in openReport.
 */
#include "features/dayclose/day_close_flows.h"

#include "core/printer/printer_providers.h"
#include "core/utils/result.h"
#include "core/utils/log.h"
#include "core/printer/printer_service_notifier.h"
#include "core/region/region_config.h"
#include "core/utils/async.h"
#include "core/widgets/widget_task.h"
#include "features/accounts/accounts_repository.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/dayclose/cash_session_service.h"
#include "features/dayclose/close_history.h"
#include "features/dayclose/day_close_model.h"
#include "features/dayclose/day_close_services.h"
#include "features/dayclose/end_of_day_model.h"
#include "features/dayclose/purchase_bills_provider.h"
#include "features/dayclose/shift_close_model.h"
#include "features/dayclose/unbilled_orders_model.h"
#include "features/dayclose/z_report_model.h"
#include "features/settings/settings_notifier.h"
#include "features/waiter/live/live_order_providers.h"
#include "features/whatsapp/whatsapp_phone.h"

#include <QPointer>

namespace features::dayclose {

namespace {

template <typename T>
std::vector<T> listOr(const state::AsyncValue<std::vector<T>> &value) {
    // A provider that has loaded nothing yet gives an empty list here. Where that difference
    // matters, the caller checks latestOrNull itself. The list is copied, so it stays valid across
    // waits.
    const std::vector<T> *list = value.latestOrNull();
    return list ? *list : std::vector<T>{};
}

const RegionConfig &regionOf(state::ProviderContainer &container) {
    return RegionConfig::fromCountry(container.read(settingsProvider)->country);
}

std::optional<DateTime> businessDayStartNow(state::ProviderContainer &container) {
    const std::optional<DateTime> *start = container.read(businessDayStartProvider).latestOrNull();
    // Two kinds of absence become one: no value loaded yet, and a loaded value that holds no
    // start.
    return start ? *start : std::nullopt;
}

std::shared_ptr<const DayCloseServices> servicesOf(state::ProviderContainer &container) {
    return container.read(dayCloseServicesProvider);
}

// Opens the owner's chat with the report text when the settings ask for it and a number is set.
void sendToOwner(DayCloseUi *ui, const RestaurantSettings &settings, bool wanted, const ZReportInputs &in) {
    // Both switches must be on: the one for this kind of report, passed as wanted, and the general
    // waTillAutoOpen.
    if (!wanted || !settings.waTillAutoOpen) return;
    // The normalized number serves just as a test that the number is usable; the chat is opened
    // with the number as it is in the settings.
    if (whatsapp::normalizeWhatsAppPhone(settings.ownerWhatsapp, RegionConfig::fromCountry(settings.country)).isEmpty())
        return;
    ui->openWhatsApp(settings.ownerWhatsapp, zReportText(in, settings));
}

// Clears a locked count after a recount was chosen; the shift stays open.
QCoro::Task<> offerRecount(CashSessionService shifts, DayCloseUi *ui, QString sessionId, QString text) {
    // The service and both strings are taken by value, so they live in the coroutine across its
    // waits.
    Question question{kRecountTitle, text, QStringLiteral("Cancel"), QStringLiteral("Recount")};
    auto asking = ui->ask(question);
    const bool recount = co_await widgets::bound(ui->owner(), std::move(asking));
    if (!recount) co_return;
    auto clearing = shifts.clearCountedCash(sessionId);
    const utils::Result<> cleared = co_await widgets::bound(ui->owner(), std::move(clearing));
    if (!cleared) logLine(QStringLiteral("[DayClose] count not cleared: %1").arg(cleared.failure().cause));
    // The expected figure is hidden again before the new count, as it was before the first one was
    // locked.
    ui->setRevealed(false);
    ui->countCleared();
}

}  // namespace

TillSpend tillSpendNow(state::ProviderContainer &container, const QString &sessionId) {
    // Works from the purchases and account movements loaded so far; a list not loaded yet counts
    // as empty.
    return tillSpendForSession(sessionId, listOr(container.read(accounts::purchasesForBalanceProvider)),
                               listOr(container.read(accounts::accountMovementsProvider)));
}

std::vector<PurchaseBill> purchasesNow(state::ProviderContainer &container) {
    return listOr(container.read(purchaseBillsProvider));
}

// Asks for confirmation, then records the count together with the till spend of that moment. The
// spend is kept so that closeShift can tell whether money left the till after the count. The
// session and the text come by value because the flow outlives the call that starts it.
QCoro::Task<> lockCount(state::ProviderContainer *container, DayCloseUi *ui, CashSession session, double count,
                        QString countText) {
    Question question{QStringLiteral("Lock the count?"), lockQuestion(countText), QStringLiteral("Cancel"),
                      QStringLiteral("Lock & reveal")};
    auto asking = ui->ask(question);
    if (!co_await widgets::bound(ui->owner(), std::move(asking))) co_return;
    ui->setBusy(true);
    // Read after the cashier has confirmed, so spending entered while the question stood open is
    // included.
    const TillSpend till = tillSpendNow(*container, session.sessionId);
    auto recording =
        container->read(cashSessionServiceProvider).recordCountedCash(session.sessionId, count, till.spend);
    const utils::Result<> locked = co_await widgets::bound(ui->owner(), std::move(recording));
    ui->setBusy(false);
    // Revealing waits for a successful write: a cashier who saw the figure with no count locked
    // could still change the count to fit it.
    if (locked)
        ui->setRevealed(true);
    else
        ui->message(locked.message());
}

// Closes one shift: sync, check the bills, settle which count applies, check the till, write,
// report. An early return before closeSession leaves the shift open, and the cashier has to start
// the close again. A recount is such a return too, since the old count no longer holds.
QCoro::Task<> closeShift(state::ProviderContainer *container, DayCloseUi *ui, CashSession session,
                         SessionSales cachedSales, CloseForm form, bool blind) {
    const RegionConfig &region = regionOf(*container);
    const std::shared_ptr<const DayCloseServices> services = servicesOf(*container);
    ui->setBusy(true);
    try {
        // The wait is bounded by kCloseSyncWaitMs, so a slow connection cannot hold up the close
        // for good.
        auto syncing = async::withTimeout(services->syncFromCloud(closeBillsSince(session.openedAt, DateTime::now())),
                                          kCloseSyncWaitMs);
        co_await widgets::bound(ui->owner(), std::move(syncing));
    } catch (const widgets::WidgetGone &) {
        // Must be caught ahead of the catch-all, which would swallow it and let the flow go on
        // with a ui whose owner is gone.
        throw;
    } catch (...) {
        // The close goes on with the bills already on the device.
        logLine(QStringLiteral("[DayClose] bills not synced before the close: %1").arg(utils::currentCause()));
    }
    ui->setBusy(false);
    // The sync may have brought in bills, so cached figures are dropped before the sales are
    // computed. This happens after a failed sync as well.
    ui->clearCaches();

    const SessionSales sales = computeSessionSales(session.sessionId);
    // Open pay-later bills stop the close outright; there is no question to get past them.
    if (sales.pendingCount >= 1) {
        ui->message(payLaterOpenText(sales.pendingCount));
        co_return;
    }
    // The question is put when neither the fresh figures nor those the screen had show a bill. If
    // one of them has bills, the close goes on without it.
    if (sales.billCount == 0 && cachedSales.billCount == 0) {
        Question question{kNoBillsTitle, kNoBillsText, QStringLiteral("Cancel"), QStringLiteral("Close with zero")};
        auto asking = ui->ask(question);
        if (!co_await widgets::bound(ui->owner(), std::move(asking))) co_return;
    }
    const BillTally unassigned = unassignedBillsToday(businessDayStartNow(*container));
    // Just a note here; the same tally stops closeEndOfDay.
    if (unassigned.count > 0) ui->message(unassignedNoteText(unassigned, region));
    if (session.countedAt) {
        // Bills made after the locked count may have changed the cash in the drawer, so the count
        // is offered for redoing and this close ends whatever the answer.
        const BillTally later = billsAfterCount(session.sessionId, *session.countedAt);
        if (later.count > 0) {
            auto recount = offerRecount(container->read(cashSessionServiceProvider), ui, session.sessionId,
                                        billsAfterCountText(later, region));
            co_await std::move(recount);
            co_return;
        }
    }
    // A locked count wins in a blind close: with 5000 locked and 4800 typed, 5000 is used. If the
    // close is not blind, or nothing was locked, the typed count applies.
    const std::optional<double> count =
        blind && session.countedAt ? std::optional<double>(session.countedCash) : form.typedCount;
    // An empty drawer is a valid count, so 0 passes; a missing or negative one does not.
    if (!count || *count < 0) {
        ui->message(kEnterCountText);
        co_return;
    }
    const std::optional<AuthSession> user = container->read(cashUserProvider);
    const TillSpend till = tillSpendNow(*container, session.sessionId);
    // Spending that moved after the count makes the expected cash differ from what was counted
    // against. With 200 at the count and 350 now, the text reports a change of 150.
    if (tillChangedSinceCount(session, till.spend)) {
        auto recount = offerRecount(container->read(cashSessionServiceProvider), ui, session.sessionId,
                                    tillChangedText(till.spend - session.tillSpendAtCount, region));
        co_await std::move(recount);
        co_return;
    }
    // The values are matched by position, so their order has to follow the members of the struct
    // closedCopy takes. The one copy is both written and reported, which keeps the saved shift and
    // its report in step.
    const CashSession closed = closedCopy(
        session, {sales, till, *count, form.typedClosingFloat, closedByOf(user), form.note, DateTime::now()});

    ui->setBusy(true);
    auto closing = container->read(cashSessionServiceProvider).closeSession(closed);
    const utils::Result<> done = co_await widgets::bound(ui->owner(), std::move(closing));
    ui->setBusy(false);
    // A failed write ends here, so no report is sent or opened for a shift that was not saved.
    if (!done) {
        ui->message(done.message());
        co_return;
    }
    // The closed copy carries the fresh sales figures the report shows.
    const ZReportInputs inputs = shiftReportInputs(
        closed, computeZReportData(QStringList{session.sessionId}, purchasesNow(*container), {closed}));
    const std::shared_ptr<RestaurantSettings> settings = container->read(settingsProvider);
    // The owner's chat is opened before the report; sendToOwner does nothing when the settings do
    // not ask for it.
    sendToOwner(ui, *settings, settings->waShiftCloseReport, inputs);
    ui->openReport(inputs, true);
}

// Prints the shift's figures so far without closing it: the sales and till spend go into a copy,
// and no call to the cash session service is made.
QCoro::Task<> printXReport(state::ProviderContainer *container, DayCloseUi *ui, CashSession session) {
    const SessionSales sales = computeSessionSales(session.sessionId);
    const TillSpend till = tillSpendNow(*container, session.sessionId);
    const CashSession copy = xReportCopy(session, sales, till);
    ZReportRequest request;
    request.session = copy;
    request.settings = *container->read(settingsProvider);
    request.partnerSettlements = sales.aggregatorSales;
    request.billCount = sales.billCount;
    // The copy is passed as the session, so the computed data and the printed figures come from
    // the same state.
    request.data = computeZReportData(QStringList{session.sessionId}, purchasesNow(*container), {copy});
    request.codSales = sales.codSales;
    request.creditSales = sales.creditSales;
    request.discounts = sales.discounts;
    request.voidCount = sales.voidCount;
    request.isXReport = true;
    auto printing = container->notifier(printerServiceProvider).printZReport(std::move(request));
    const utils::Result<> printed = co_await widgets::bound(ui->owner(), std::move(printing));
    ui->message(printed ? kXReportSentText : kPrintFailedText);
}

void openDayReport(state::ProviderContainer &container, DayCloseUi *ui, const DayClose &day, bool autoWhatsApp) {
    std::vector<CashSession> shifts;
    // Today's shifts may include ones this day close does not cover; only those listed in its
    // shiftIds go into the report.
    for (const CashSession &s : listOr(container.read(todaysShiftsProvider)))
        if (day.shiftIds.contains(s.sessionId)) shifts.push_back(s);
    const ZReportInputs inputs = dayReport(day.withTillFrom(shifts), shifts, purchasesNow(container));
    if (autoWhatsApp) {
        const std::shared_ptr<RestaurantSettings> settings = container.read(settingsProvider);
        sendToOwner(ui, *settings, settings->waDayCloseReport, inputs);
    }
    ui->openReport(inputs, false);
}

// Closes the business day in three stages. First come the checks, each ending the flow with its
// own message; then closeDay and the mark; last, if no day came back, a search for the reason so
// the cashier is told what to do.
QCoro::Task<> closeEndOfDay(state::ProviderContainer *container, DayCloseUi *ui, QString note) {
    const RegionConfig &region = regionOf(*container);
    const std::shared_ptr<const DayCloseServices> services = servicesOf(*container);
    const auto pendingBills = services->pendingBills();
    if (!pendingBills.empty()) {
        ui->message(pendingBillsText(pendingBills, region));
        co_return;
    }
    // No value means the orders are still loading. Going on would take the unbilled list as empty
    // when it is merely unknown.
    if (!container->read(waiter::activeOrdersStreamProvider).latestOrNull()) {
        ui->message(kOrdersLoadingText);
        co_return;
    }
    const std::vector<WaiterOrder> unbilled = container->read(unbilledKitchenOrdersProvider);
    if (!unbilled.empty()) {
        auto asking = ui->askUnbilled(unbilled);
        if (co_await widgets::bound(ui->owner(), std::move(asking))) {
            auto finishing = finishKitchenOrders(container, ui, unbilled);
            co_await std::move(finishing);
        }
        // The flow ends whether or not the orders were finished, so End of Day has to be started
        // again and runs its checks on the new state.
        co_return;
    }
    const auto closedSeats = listOr(container->read(waiter::closedAwaitingBillProvider));
    // A note that does not stop the close, unlike the unbilled orders above.
    if (!closedSeats.empty()) ui->message(closedSeatsNoteText(int64_t(closedSeats.size())));
    const BillTally unassigned = unassignedBillsToday(businessDayStartNow(*container));
    // Bills that belong to no shift would be missing from a day built out of shifts, so the day
    // stays open until they are dealt with.
    if (unassigned.count >= 1) {
        ui->message(noShiftBillsText(unassigned, region));
        co_return;
    }
    const std::vector<CashSession> pending =
        pendingShifts(listOr(container->read(todaysDayClosesProvider)), listOr(container->read(todaysShiftsProvider)));
    if (!pending.empty()) {
        const int days = daysSinceFirst(pending, DateTime::now());
        // Pending shifts from today alone need no question; it is put when the first of them lies
        // at least a day back.
        if (days > 0) {
            Question question{kMultiDayTitle, multiDayText(pending, days), QStringLiteral("Cancel"),
                              multiDayButton(int64_t(pending.size()))};
            auto asking = ui->ask(question);
            if (!co_await widgets::bound(ui->owner(), std::move(asking))) co_return;
        }
    }
    const QString closedBy = closedByOf(container->read(cashUserProvider));
    // Read once before the waits, so closeDay and the later search for stuck locks work with the
    // same number of counters.
    const int64_t counters = container->read(settingsProvider)->billingCounters;

    ui->setBusy(true);
    auto closing = container->read(cashSessionServiceProvider).closeDay(counters, closedBy, note.trimmed());
    const std::optional<DayClose> day = co_await widgets::bound(ui->owner(), std::move(closing));
    bool marked = true;
    if (day) {
        auto marking = services->markDayClosed(day->closedAt);
        const utils::Result<> mark = co_await widgets::bound(ui->owner(), std::move(marking));
        marked = mark.ok();
        // Runs after the mark attempt even if that failed, because the day itself is already
        // closed by then.
        services->dayClosed(*container);
    }
    ui->setBusy(false);

    if (day) {
        // A failed mark is reported, but the report still opens, since the close itself went
        // through.
        if (!marked) ui->message(kMarkFailedText);
        openDayReport(*container, ui, *day, true);
        co_return;
    }
    // No day was closed from here on. With fewer than two counters no other counter can be the
    // cause, so the general text is enough.
    if (counters < 2) {
        ui->message(kDayNotClosedText);
        co_return;
    }
    // The likeliest causes are tried in turn: a counter with an open shift, then nothing left to
    // close, then a lock that was left behind.
    auto asking = container->read(cashSessionServiceProvider).openCounters();
    const QStringList open = co_await widgets::bound(ui->owner(), std::move(asking));
    if (!open.isEmpty()) {
        auto telling = ui->tell(kOpenCounterTitle, openCountersText(open));
        // Awaited without widgets::bound, as ui is not used after it.
        co_await std::move(telling);
        co_return;
    }
    if (pending.empty()) {
        ui->message(kNothingToCloseText);
        co_return;
    }
    auto looking = container->read(cashSessionServiceProvider).stuckCounterLocks(counters);
    const QStringList stuck = co_await widgets::bound(ui->owner(), std::move(looking));
    if (stuck.isEmpty()) {
        ui->message(kDayNotClosedText);
        co_return;
    }
    auto telling = ui->tell(stuckLocksTitle(stuck), stuckLocksText(stuck));
    co_await std::move(telling);
}

// Finishes the listed kitchen orders after a confirmation and reports how many went through. The
// plan is made from the given list and the orders live now, so it reflects changes since the list
// was shown. Orders left with riders alone give a message and no question.
QCoro::Task<> finishKitchenOrders(state::ProviderContainer *container, DayCloseUi *ui,
                                  std::vector<WaiterOrder> listed) {
    const RegionConfig &region = regionOf(*container);
    const std::shared_ptr<const DayCloseServices> services = servicesOf(*container);
    const FinishPlan plan = finishPlanOf(listed, listOr(container->read(waiter::activeOrdersStreamProvider)));
    if (plan.toClose.empty()) {
        ui->message(ridersOutText(int64_t(plan.withRider.size())));
        co_return;
    }
    Question question{kFinishTitle, finishQuestion(plan, region), QStringLiteral("Cancel"),
                      QStringLiteral("Close them"), true};
    auto asking = ui->ask(question);
    if (!co_await widgets::bound(ui->owner(), std::move(asking))) co_return;

    ui->setBusy(true);
    // The writes below are awaited directly, without widgets::bound, so no WidgetGone is thrown;
    // this pointer tells afterwards whether the owner still exists.
    const QPointer<QObject> alive(ui->owner());
    const std::vector<WaiterOrder> all = plan.all();
    // Every write starts before the first is awaited.
    std::vector<QCoro::Task<std::optional<utils::Result<>>>> writes;
    // The writes wait side by side, so their time limits overlap instead of adding up.
    for (const WaiterOrder &order : all)
        writes.push_back(async::withTimeout(services->finishOrder(order.id), kFinishOrderWaitMs));
    int64_t ok = 0;
    for (auto &write : writes) {
        try {
            const std::optional<utils::Result<>> done = co_await std::move(write);
            // Counts an order when its write finished in time and succeeded. Of five orders with
            // one timeout and one failure, the message gets 3 of 5.
            if (done && *done) ++ok;
        } catch (...) {
            // That order stays as it was; the count says so.
            logLine(QStringLiteral("[DayClose] order not finished: %1").arg(utils::currentCause()));
        }
    }
    // Checked before the first use of ui after the waits. Leaving the screen does not cut the loop
    // short, so each write is still awaited and its exception logged.
    if (!alive) co_return;
    ui->setBusy(false);
    ui->message(finishedText(ok, int64_t(all.size())));
}

}  // namespace features::dayclose
