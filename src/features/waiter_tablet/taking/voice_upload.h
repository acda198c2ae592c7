#pragma once

// The background upload of a sent order's voice note: the file goes to cloud storage, its link
// onto the order, then the local file is deleted. A failed upload or attach is tried again a
// few times with growing pauses; the file stays until the note is attached or the last try
// failed. Owned by the application, so it outlives the review and the order screen.

#include "core/utils/result.h"
#include "features/waiter/order/waiter_order_service.h"

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace features::waiter_tablet {

struct VoiceUpload;

struct VoiceUploadSteps {
    std::function<QCoro::Task<QString>(const VoiceUpload &)> upload;  // the link; throws on failure
    std::function<QCoro::Task<utils::Result<>>(QString orderId, std::optional<int64_t> durationMs, QString url)>
        attach;
    std::function<void(const QString &path)> deleteFile;
};

inline constexpr int kVoiceUploadTries = 3;
inline constexpr int64_t kVoiceRetryPauseMs = 2'000;  // doubled after each failed try

// Done when the note was attached; otherwise the last try's failure. Each failure is logged.
QCoro::Task<utils::Result<>> uploadVoiceNote(VoiceUpload upload, VoiceUploadSteps steps);
// The same with the cloud's own steps, not awaited.
void startVoiceUpload(waiter::WaiterOrderService orders, VoiceUpload upload);

}  // namespace features::waiter_tablet
