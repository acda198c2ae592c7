#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/keyed_rows.h"
#include "core/widgets/widgets_fwd.h"
#include "features/dayclose/day_close_flows.h"
#include "features/dayclose/day_close_model.h"
#include "features/dayclose/shift_gate_model.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace features::dayclose {

class StaffShiftSignIn;

// "Cash / Day Close": where this counter's shift starts (with the closed shifts not filed yet
// and the end of day) and ends (sales, cash movements, the drawer count, the close).
class DayCloseScreen : public QWidget, public DayCloseUi {
    Q_OBJECT
public:
    explicit DayCloseScreen(state::ProviderContainer &container, QWidget *parent = nullptr);
    ~DayCloseScreen() override;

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
    // A part of the page (the top bar, a body, a card of the body) with what it shows; a part is
    // made again only when what it shows changed.
    struct Part {
        QString kind;
        QStringList shows;
        FigureRows rows;
        std::vector<CashSession> shifts;  // the shifts a today-so-far or end-of-day card adds up
        std::optional<DayClose> day;      // the day a day-closed card reprints
        bool operator==(const Part &) const = default;
    };
    static Part part(const QString &kind, QStringList shows = {}, FigureRows rows = {});

    void scheduleRebuild();
    void rebuild();
    void keepFields();
    std::optional<CashSession> openSession();
    QWidget *makePagePart(const Part &part);
    QWidget *makeCard(const Part &part);
    QWidget *topBar(bool blind, bool narrow);
    QWidget *centredBody(QWidget *inner);
    void showNoShift(bool blind);
    void showOpenShift(const CashSession &session, bool blind);
    OpenShiftInputs openInputs(const CashSession &session, bool blind);
    void typedChanged();
    void fillFigures(const OpenShiftView &view);
    QWidget *todaySoFarCard(const std::vector<CashSession> &pending, bool narrow);
    QWidget *endOfDayCard(const std::vector<CashSession> &pending);
    QWidget *dayClosedCard(const DayClose &day);
    QWidget *startCard(const QString &title, const QString &button);
    QWidget *openCard(const QString &title, const QString &subtitle);
    QWidget *cashButtons();
    QWidget *xReportButton();
    QWidget *countCard(const QString &instruction);
    QWidget *reconcileCard();
    QWidget *closingCard();
    QWidget *closeButton(const QString &label);
    QWidget *revealButton();
    void startDay();
    void reconcile(const CashSession &session, bool blind);
    void syncLockedCount(const std::optional<CashSession> &session);
    void prefillFloat(const std::optional<double> &lastClosingFloat);
    void run(std::function<QCoro::Task<>()> flow);

    state::ProviderWatcher *watcher_;
    QVBoxLayout *column_;
    std::unique_ptr<widgets::KeyedRows<QString, Part>> pageParts_;
    std::unique_ptr<widgets::KeyedRows<QString, Part>> bodyParts_;  // the cards of the body shown
    QWidget *keeper_;  // holds the fields while no card shows them
    AppTextField *openingFloat_;
    AppTextField *counted_;
    AppTextField *closingFloat_;
    AppTextField *note_;
    StaffShiftSignIn *signIn_;
    // The parts a typed figure or a busy flow updates in place.
    std::unique_ptr<widgets::KeyedRows<int, FigureRow>> reconcileRows_;
    QPointer<QLabel> varianceFigure_;
    QPointer<PriceText> cashToBank_;
    QPointer<QLabel> capLine_;
    QPointer<AppButton> reveal_;
    QPointer<AppButton> closeShift_;
    QPointer<AppButton> cashIn_;
    QPointer<AppButton> cashOut_;
    QPointer<AppButton> xReport_;
    QPointer<AppButton> start_;
    QPointer<AppButton> closeDay_;
    bool openShown_ = false;
    bool figuresShown_ = false;
    bool narrow_ = true;  // until the first resize: the form that fits any width
    bool busy_ = false;
    bool revealed_ = false;
    bool floatPrefilled_ = false;
    std::optional<SessionSales> cachedSales_;
    std::optional<TillSpend> cachedTill_;
    QString cachedSessionId_;
};

}  // namespace features::dayclose
