#pragma once

#include "core/widgets/dialogs.h"
#include "core/widgets/widgets_fwd.h"
#include "models/channel_charge.h"

#include <QCoroTask>

#include <optional>

namespace widgets {
class ChipWrap;
}

namespace features::channels {

// "Add charge" / "Edit charge": one further charge of a partner, its name, how it is charged
// and its value. Save answers the charge (checked by checkCharge); Cancel answers nothing.
class ChargeDialog : public DialogRoute {
    Q_OBJECT
public:
    ChargeDialog(QString channel, const std::optional<ChannelCharge> &existing, QString currencyCode);

    static QCoro::Task<std::optional<ChannelCharge>> ask(QWidget *from, QString channel,
                                                         std::optional<ChannelCharge> existing, QString currencyCode);

private:
    void chooseBasis(ChargeBasis basis);
    void submit();
    void showBasis();

    QString channel_;
    QString currencyCode_;
    ChargeBasis basis_;
    AppTextField *name_;
    widgets::ChipWrap *bases_;
    AppTextField *value_;
    QLabel *suffix_;
    QLabel *error_;
    QLabel *help_;
};

}  // namespace features::channels
