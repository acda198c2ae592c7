#pragma once

#include "core/widgets/dialogs.h"
#include "core/widgets/widgets_fwd.h"
#include "models/channel_charge.h"

class RegionConfig;

namespace features::channels {

// "<Partner> · <week>": what a partner actually paid for a week, with a note. Save answers the
// row to store (an empty amount clears the received amount); Cancel answers nothing.
class ReceivedDialog : public DialogRoute {
    Q_OBJECT
public:
    // `region`: the rules the expected payout is shown in.
    ReceivedDialog(ChannelSettlement row, QString reconciledBy, const RegionConfig &region);
    static QCoro::Task<std::optional<ChannelSettlement>> ask(QWidget *from, ChannelSettlement row, QString reconciledBy,
                                                             const RegionConfig *region);

private:
    ChannelSettlement row_;
    QString by_;
    AppTextField *amount_;
    QPlainTextEdit *note_;
};

}  // namespace features::channels
