#pragma once

#include "features/dayclose/day_close_flows.h"
#include "features/dayclose/day_close_model.h"
#include "features/dayclose/shift_gate_model.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class AppButton;
class AppTextField;
class PriceText;
class QLabel;
class QScrollArea;
class QVBoxLayout;
namespace state {
class ProviderWatcher;
}

namespace features::dayclose {

class StaffShiftSignIn;

// "Cash / Day Close": where this counter's shift starts (with the closed shifts not filed yet
// and the end of day) and ends (sales, cash movements, the drawer count, the close).
class DayCloseScreen : public QWidget, public DayCloseUi {
    Q_OBJECT
public:
    explicit DayCloseScreen(QWidget *parent = nullptr);

    // DayCloseUi
    QObject *owner() override { return this; }
    void setBusy(bool busy) override;
    void message(const QString &text) override;
    QCoro::Task<bool> ask(Question question) override;
    QCoro::Task<> tell(QString title, QString text) override;
    QCoro::Task<bool> askUnbilled(std::vector<WaiterOrder> orders) override;
    void clearCaches() override;
    void setRevealed(bool revealed) override;
    void countCleared() override;
    void openReport(ZReportInputs inputs, bool replace) override;
    void openWhatsApp(QString phone, QString text) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void scheduleRebuild();
    void rebuild();
    QWidget *topBar(bool blind);
    QWidget *centredBody(QWidget *inner);
    QWidget *noShiftBody(bool blind);
    QWidget *openShiftBody(const CashSession &session, bool blind);
    OpenShiftInputs openInputs(const CashSession &session, bool blind);
    void typedChanged();
    void fillFigures(const OpenShiftView &view);
    QWidget *todaySoFarCard(const std::vector<CashSession> &pending);
    QWidget *endOfDayCard(const std::vector<CashSession> &pending);
    QWidget *dayClosedCard(const DayClose &day);
    QWidget *startCard(const QString &title, const QString &button);
    void startDay();
    void reconcile(const CashSession &session, bool blind);
    void syncLockedCount(const std::optional<CashSession> &session);
    void prefillFloat(const std::optional<double> &lastClosingFloat);
    void run(std::function<QCoro::Task<>()> flow);

    state::ProviderWatcher *watcher_;
    QVBoxLayout *column_;
    QScrollArea *scroll_ = nullptr;
    QWidget *page_ = nullptr;
    QWidget *keeper_;  // holds the fields while no body shows them
    AppTextField *openingFloat_;
    AppTextField *counted_;
    AppTextField *closingFloat_;
    AppTextField *note_;
    StaffShiftSignIn *signIn_;
    // The open shift's parts a typed figure updates in place.
    QPointer<QWidget> reconcileRows_;
    QPointer<QLabel> varianceFigure_;
    QPointer<PriceText> cashToBank_;
    QPointer<QLabel> capLine_;
    QPointer<AppButton> reveal_;
    bool openShown_ = false;
    bool figuresShown_ = false;
    bool narrow_ = true;  // until the first resize: the form that fits any width
    bool busy_ = false;
    bool revealed_ = false;
    bool floatPrefilled_ = false;
    bool openerVerified_ = false;
    std::optional<StaffSignIn> opener_;
    std::optional<SessionSales> cachedSales_;
    std::optional<TillSpend> cachedTill_;
    QString cachedSessionId_;
};

}  // namespace features::dayclose
