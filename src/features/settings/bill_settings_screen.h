#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/settings/watched_widget.h"
#include "features/settings/widgets/followed_text.h"

#include <QWidget>

namespace features::settings {

class BillingCountersCard;
class SettingsSwitch;

// "Bill Settings": the bill prefix and footer (stored by "billSettings.save"), the last bill
// number, the Quick Bill and Fast Add switches ("billSettings.quickBill", "billSettings.fastAdd",
// stored at once) and, by role, the billing counter card.
class BillSettingsScreen : public WatchedWidget {
    Q_OBJECT
public:
    explicit BillSettingsScreen(state::ProviderContainer &container, QWidget *parent = nullptr);

private:
    void refresh() override;
    void save();
    void setSwitch(bool quickBill, bool on);

    AppButton *save_;
    AppTextField *prefix_;
    AppTextField *footer_;
    FollowedText prefixShown_;
    FollowedText footerShown_;
    QLabel *lastBill_;
    SettingsSwitch *quickBill_;
    SettingsSwitch *fastAdd_;
    QVBoxLayout *counters_;
    BillingCountersCard *counterCard_ = nullptr;
    int counterKind_ = -1;
    bool saving_ = false;
};

}  // namespace features::settings
