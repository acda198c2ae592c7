#pragma once

// The cash screen's actions as plain coroutines: the count lock, the shift close, the X report,
// the end of day and the finish of unbilled kitchen orders, each with its guards in order. They
// talk to the screen through DayCloseUi, so tests drive them without widgets. After every await
// a flow goes on only while the screen (`owner()`) still exists.

#include "core/state/provider_container.h"
#include "features/dayclose/close_history_model.h"
#include "features/dayclose/session_figures.h"
#include "models/waiter_order.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace features::dayclose {

struct Question {
    QString title;
    QString text;
    QString cancel = QStringLiteral("Cancel");
    QString ok;
    bool destructive = false;
};

class DayCloseUi {
public:
    virtual ~DayCloseUi() = default;
    virtual QObject *owner() = 0;
    virtual void setBusy(bool busy) = 0;
    virtual void message(const QString &text) = 0;
    // True only for the `ok` button; a dismissed dialog answers no.
    virtual QCoro::Task<bool> ask(Question question) = 0;
    // A dialog with one "OK" button.
    virtual QCoro::Task<> tell(QString title, QString text) = 0;
    // The unbilled kitchen orders dialog: true for "Close all <n>".
    virtual QCoro::Task<bool> askUnbilled(std::vector<WaiterOrder> orders) = 0;
    virtual void clearCaches() = 0;
    virtual void setRevealed(bool revealed) = 0;
    // After a recount was asked for: the count field emptied, the figures hidden.
    virtual void countCleared() = 0;
    // The Z report over (or, with `replace`, instead of) the cash screen.
    virtual void openReport(ZReportInputs inputs, bool replace) = 0;
    virtual void openWhatsApp(QString phone, QString text) = 0;
};

// What the count card holds when the close runs.
struct CloseForm {
    std::optional<double> typedCount;
    std::optional<double> typedClosingFloat;
    QString note;
};

inline constexpr int64_t kCloseSyncWaitMs = 20'000;
inline constexpr int64_t kFinishOrderWaitMs = 20'000;

// The till spend of a shift over the current purchases and account movements.
TillSpend tillSpendNow(state::ProviderContainer &container, const QString &sessionId);
// The purchase bills the reports count (an empty list while loading).
std::vector<PurchaseBill> purchasesNow(state::ProviderContainer &container);

QCoro::Task<> lockCount(state::ProviderContainer *container, DayCloseUi *ui, CashSession session, double count,
                        QString countText);
QCoro::Task<> closeShift(state::ProviderContainer *container, DayCloseUi *ui, CashSession session,
                         SessionSales cachedSales, CloseForm form, bool blind);
QCoro::Task<> printXReport(state::ProviderContainer *container, DayCloseUi *ui, CashSession session);
QCoro::Task<> closeEndOfDay(state::ProviderContainer *container, DayCloseUi *ui, QString note);
QCoro::Task<> finishKitchenOrders(state::ProviderContainer *container, DayCloseUi *ui, std::vector<WaiterOrder> listed);
// The day report of a day close; with `autoWhatsApp` also the owner's text when the settings ask.
void openDayReport(state::ProviderContainer &container, DayCloseUi *ui, const DayClose &day, bool autoWhatsApp);

}  // namespace features::dayclose
