#pragma once

// The two sheets that check a four-digit code of a delivery: the pickup PIN (the rider claims a
// ready order with the PIN printed on its kitchen ticket) and the customer's delivery code at the
// door (an override after a warning). The server judges both; the rider's phone never holds them.

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "models/waiter_order.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class PinBoxes;

namespace features::delivery {
class IconLine;
}

namespace features::rider {

// The error under the PIN field for a claim's answer; none for "ok".
std::optional<QString> pinClaimError(const QString &answer);

class PickupPinSheet : public QWidget {
    Q_OBJECT
public:
    PickupPinSheet(WaiterOrder order, state::ProviderContainer &container);

private:
    void submit();
    void setBusy(bool busy);

    WaiterOrder order_;
    state::ProviderContainer &container_;
    QLineEdit *pin_;
    delivery::IconLine *error_;
    AppButton *take_;
    bool busy_ = false;
};

// Asks the server about the code typed at the door (none: delivering without it): "ok",
// "wrong", "locked" or anything else for a failure.
using DoorCodeCheck = std::function<QCoro::Task<QString>(std::optional<QString> code)>;

// The line under the code boxes for the server's answer; none for "ok".
std::optional<QString> doorCodeError(const QString &answer);

class OtpSheet : public QWidget {
    Q_OBJECT
public:
    explicit OtpSheet(DoorCodeCheck check);

private:
    void verify();
    void ask(std::optional<QString> code);
    void setWrong(bool wrong);
    void shake();

    DoorCodeCheck check_;
    bool checking_ = false;
    PinBoxes *boxes_;
    QLabel *wrong_;
    AppButton *verify_;
    bool wrongShown_ = false;
};

// True after a successful claim; false otherwise.
QCoro::Task<bool> showPickupPinSheet(QWidget *from, state::ProviderContainer &container, WaiterOrder order);
// True when the code matched or the rider delivered without it; none when dismissed.
QCoro::Task<std::optional<bool>> showOtpVerifySheet(QWidget *from, DoorCodeCheck check);

}  // namespace features::rider
