#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/settings/watched_widget.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace features::settings {

class BillingCountersModel;

// The bill settings' counter card: the owner's "Billing Counters" (off or 2..9 counters, the
// not-synced banner, this device's section) or, for a cashier or manager, "Billing Counter"
// (this device's section only). Controls: "billingCounters.count.<0|2..9>",
// "billingCounters.retry", "billingCounters.banner", "billingCounters.warning",
// "billingCounters.counter.<1..9>", "billingCounters.claim.<i>".
class BillingCountersCard : public WatchedWidget {
    Q_OBJECT
public:
    BillingCountersCard(bool owner, state::ProviderContainer &container, QWidget *parent = nullptr);
    ~BillingCountersCard() override;
    BillingCountersModel &model() const { return *model_; }

private:
    // This device's section, made when it is first shown; its chips, warning, spinner and claim
    // lines follow the count and the claims in place.
    struct DeviceSection {
        QWidget *box = nullptr;
        QVBoxLayout *warningSlot = nullptr;
        AppCard *warning = nullptr;
        QLabel *warningText = nullptr;
        FlowLayout *chips = nullptr;
        std::vector<Chip *> counterChips;
        QVBoxLayout *spinnerSlot = nullptr;
        QWidget *spinner = nullptr;
        QVBoxLayout *claims = nullptr;
        std::vector<QLabel *> claimLabels;
    };

    void refresh() override;
    void buildOwnerRows(QVBoxLayout *column);
    void showBanner(int64_t count, bool busy);
    void buildDeviceSection();
    void showDeviceSection(int64_t count);
    void run(std::function<QCoro::Task<>()> flow);

    bool owner_;
    std::shared_ptr<BillingCountersModel> model_;
    QLabel *help_ = nullptr;
    std::vector<Chip *> countChips_;  // owner: "Off", then 2..9
    QVBoxLayout *bannerSlot_ = nullptr;
    AppCard *banner_ = nullptr;
    QLabel *bannerText_ = nullptr;
    AppButton *retry_ = nullptr;
    QWidget *divider_ = nullptr;
    QVBoxLayout *deviceSlot_ = nullptr;
    DeviceSection device_;
};

}  // namespace features::settings
