/*
 * Keeps the dismissal of the checklist as a state backed by a device flag. The constructor starts
 * a detached read, and dismiss() writes the flag before it changes the state.
 */
#include "features/businesses/checklist_dismissed.h"

#include "features/businesses/businesses_providers.h"

#include "core/utils/async.h"

namespace features::businesses {

ChecklistDismissedNotifier::ChecklistDismissedNotifier(DeviceFlags flags)
    : StateNotifier(false), flags_(std::move(flags)) {
    // The read may finish after the notifier is destroyed, so load() is static and gets its own
    // copies of the flags and of the shared alive marker.
    async::fireAndForget(load(this, alive_, flags_), QStringLiteral("Businesses"));
}

ChecklistDismissedNotifier::~ChecklistDismissedNotifier() {
    *alive_ = false;
}

QCoro::Task<> ChecklistDismissedNotifier::load(ChecklistDismissedNotifier *self, std::shared_ptr<bool> alive,
                                               DeviceFlags flags) {
    auto reading = flags.isSet(QString::fromLatin1(kChecklistDismissed));
    const bool dismissed = co_await reading;
    // A false is not applied, so a late read can't undo a dismissal.
    if (*alive && dismissed) self->setState(true);
}

QCoro::Task<> ChecklistDismissedNotifier::dismiss() {
    // Keeps the notifier alive until the store has finished.
    auto self = shared_from_this();
    auto storing = flags_.set(QString::fromLatin1(kChecklistDismissed));
    const utils::Result<> stored = co_await storing;
    if (stored) setState(true);
}

const state::StateNotifierProvider<ChecklistDismissedNotifier> checklistDismissedProvider(
    QStringLiteral("checklistDismissed"),
    [](state::Ref &ref) { return std::make_unique<ChecklistDismissedNotifier>(ref.read(deviceFlagsProvider)); });

}  // namespace features::businesses
