#pragma once

#include "core/device/counter_claim.h"
#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/settings/watched_widget.h"

#include <QStringList>
#include <QWidget>

#include <vector>

namespace features::dayclose {

// Shown in place of the cashier screen while this device must pick its billing counter. It goes
// when the device's counter becomes known or the pick is skipped.
class CounterPickGate : public settings::WatchedWidget {
    Q_OBJECT
public:
    explicit CounterPickGate(state::ProviderContainer &container, QWidget *parent = nullptr);

private:
    void refresh() override;
    void pick(const QString &counterId);
    void continueAsCounterOne();
    void setBusy(bool busy);

    bool busy_ = false;
    std::vector<CounterClaim> claims_;
    QString deviceId_;
    QLabel *explainer_;
    QWidget *chips_;
    FlowLayout *chipFlow_;
    QStringList shownChips_;  // each counter's id and label
    Spinner *spinner_;
    AppButton *continue_;
};

}  // namespace features::dayclose
