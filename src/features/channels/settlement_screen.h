#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/settings/watched_widget.h"
#include "models/channel_charge.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class RegionConfig;

namespace features::channels {

// "Online Settlements": the chosen week's partner rows (gross, deductions, expected payout, what
// arrived and the verdict), the totals, the received-amount dialog and the charges sheet.
class SettlementScreen : public settings::WatchedWidget {
    Q_OBJECT
public:
    explicit SettlementScreen(state::ProviderContainer &container, QWidget *parent = nullptr);

private:
    void refresh() override;
    void moveWeek(int days);
    void enterReceived(const ChannelSettlement &row);
    void showCommissionSheet();

    QLabel *weekId_;
    QLabel *weekRange_;
    IconButton *next_;
    QVBoxLayout *cards_;
    std::optional<std::pair<std::vector<ChannelSettlement>, QString>> shownCards_;  // the rows, or the empty week's note
};

// One partner row of a week, as a card, its amounts in the region's money.
QWidget *settlementCard(const ChannelSettlement &row, std::function<void()> onEnter, const RegionConfig &region);

}  // namespace features::channels
