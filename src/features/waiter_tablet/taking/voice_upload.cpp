/*
 * Carries a voice note through upload, attach and deletion of the local file, with the retries in
 * one loop. uploadVoiceNote knows the three steps only as functions in VoiceUploadSteps, and
 * startVoiceUpload fills them with the Firebase upload, the order service and QFile. The link from
 * a successful upload is kept between tries, so a failed attach repeats only the attach.
 */
#include "features/waiter_tablet/taking/voice_upload.h"

#include "core/firebase/firebase_service.h"
#include "core/utils/async.h"
#include "core/utils/log.h"
#include "features/waiter/order/waiter_order_service.h"
#include "features/waiter_tablet/taking/cart_confirm.h"

#include <QFile>

namespace features::waiter_tablet {

namespace {
utils::Failure notSent(QString cause) {
    return {QStringLiteral("The voice note could not be sent."), std::move(cause)};
}
}  // namespace

QCoro::Task<utils::Result<>> uploadVoiceNote(VoiceUpload upload, VoiceUploadSteps steps) {
    std::optional<QString> link;
    int64_t pause = kVoiceRetryPauseMs;
    // Starts as a failure because the loop runs until `attached` holds a success.
    utils::Result<> attached = notSent(QStringLiteral("not tried"));
    for (int attempt = 1; attempt <= kVoiceUploadTries && !attached; ++attempt) {
        // The wait sits at the top of a new try, so none follows the last one. With 3 tries the
        // pauses are 2'000 ms and then 4'000 ms. It could not stand in the catch block, where
        // co_await is not allowed.
        if (attempt > 1) {
            co_await async::delay(pause);
            pause *= 2;
        }
        if (!link) {
            try {
                auto uploading = steps.upload(upload);
                link = co_await uploading;
            } catch (...) {
                // A non-empty answer is the refusal's text, which becomes the failure's message
                // and ends the loop at once.
                const QString full = FirebaseService::storageRefusalOf(std::current_exception());
                if (!full.isEmpty()) {
                    // Trying again does not free the restaurant's storage.
                    attached = utils::Failure{full, QStringLiteral("the restaurant's storage is full")};
                    logLine(QStringLiteral("[Waiter] Voice upload refused for %1: %2").arg(upload.orderId, full));
                    break;
                }
                attached = notSent(utils::currentCause());
                logLine(QStringLiteral("[Waiter] Voice upload failed for %1 (try %2 of %3): %4")
                            .arg(upload.orderId)
                            .arg(attempt)
                            .arg(kVoiceUploadTries)
                            .arg(attached.failure().cause));
                // Skips the attach, as there is no link yet, and moves on to the next try if one
                // is left.
                continue;
            }
        }
        auto attaching = steps.attach(upload.orderId, upload.durationMs, *link);
        attached = co_await attaching;
        if (!attached) {
            logLine(QStringLiteral("[Waiter] Voice attach failed for %1 (try %2 of %3)")
                        .arg(upload.orderId)
                        .arg(attempt)
                        .arg(kVoiceUploadTries));
        }
    }
    // Runs after the loop for a success, a refusal or the last failed try alike. Doing it earlier
    // would leave a retry without a file to upload.
    steps.deleteFile(upload.path);
    co_return attached;
}

// Returns to the caller while the upload goes on. The upload and the steps are moved into the
// coroutine's own parameters and the service is captured by value, so nothing refers to this
// function's locals. The result goes to no caller; failures show up in the log.
void startVoiceUpload(waiter::WaiterOrderService orders, VoiceUpload upload) {
    VoiceUploadSteps steps;
    steps.upload = [](const VoiceUpload &u) {
        return FirebaseService::uploadVoiceOrder(u.restaurantUid, u.orderId, u.path, u.table, u.seat);
    };
    steps.attach = [orders](QString orderId, std::optional<int64_t> durationMs, QString url) {
        return orders.attachVoice(std::move(orderId), durationMs, std::move(url));
    };
    steps.deleteFile = [](const QString &path) {
        if (QFile::exists(path)) QFile::remove(path);
    };
    async::fireAndForget(uploadVoiceNote(std::move(upload), std::move(steps)), QStringLiteral("Waiter"));
}

}  // namespace features::waiter_tablet
