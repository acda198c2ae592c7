#pragma once

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>

class QVBoxLayout;
namespace state {
class ProviderContainer;
class ProviderWatcher;
}  // namespace state

namespace features::settings {

class BillingCountersModel;

// The bill settings' counter card: the owner's "Billing Counters" (off or 2..9 counters, the
// not-synced banner, this device's section) or, for a cashier or manager, "Billing Counter"
// (this device's section only). Controls: "billingCounters.count.<0|2..9>",
// "billingCounters.retry", "billingCounters.banner", "billingCounters.warning",
// "billingCounters.counter.<1..9>", "billingCounters.claim.<i>".
class BillingCountersCard : public QWidget {
    Q_OBJECT
public:
    BillingCountersCard(bool owner, state::ProviderContainer &container, QWidget *parent = nullptr);
    ~BillingCountersCard() override;
    BillingCountersModel &model() const { return *model_; }

private:
    void refresh();
    void addDeviceSection(QVBoxLayout *column, int64_t count);
    void run(std::function<QCoro::Task<>()> flow);

    bool owner_;
    state::ProviderWatcher *watcher_;
    std::shared_ptr<BillingCountersModel> model_;
    QWidget *content_ = nullptr;
};

}  // namespace features::settings
