#pragma once

#include "features/businesses/device_flags.h"

#include "core/state/providers.h"
#include "core/state/state_notifier.h"

#include <QCoroTask>

#include <memory>

namespace features::businesses {

// Whether the set-up checklist was dismissed on this device: false at first, then the stored
// flag once read.
class ChecklistDismissedNotifier final : public state::StateNotifier<bool> {
public:
    // Starts reading the stored flag.
    explicit ChecklistDismissedNotifier(DeviceFlags flags);
    ~ChecklistDismissedNotifier() override;
    // Stores the flag, then hides the card; a flag not stored leaves the card.
    QCoro::Task<> dismiss();

private:
    static QCoro::Task<> load(ChecklistDismissedNotifier *self, std::shared_ptr<bool> alive, DeviceFlags flags);

    DeviceFlags flags_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

extern const state::StateNotifierProvider<ChecklistDismissedNotifier> checklistDismissedProvider;

}  // namespace features::businesses
