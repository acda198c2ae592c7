/*
 * Holds the founder page's logic without widgets: the rows to show, and the upload and removal
 * flows, which end in a text for the snack bar. An upload sends the file, records its link under
 * the screen key and then refreshes the map; a step that fails ends the flow with its own message.
 * A removal forgets the key and refreshes. The cloud calls and the refresh are passed in, so the
 * flows do not depend on where they lead.
 */
#include "features/help/founder_demo_model.h"

#include "cloud/value/error.h"
#include "core/utils/result.h"
#include "features/help/help_log.h"

namespace features::help {

std::vector<FounderDemoRow> founderDemoRows(const DemoVideoMap &map, const std::optional<QString> &busyKey) {
    std::vector<FounderDemoRow> rows;
    // Rows follow the fixed key list, not the map: a map entry under an unknown key gets no row,
    // and a key without a video still gets one.
    for (const DemoScreenKey &k : demoScreenKeys())
        rows.push_back(FounderDemoRow{k.key, k.label, videoOf(map, k.key) != nullptr, busyKey && *busyKey == k.key});
    return rows;
}

QString uploadedVideoTitle(const QString &label) {
    return label + QStringLiteral(" — how to");
}

QString uploadFailureReason(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const cloud::Error &e) {
        // A cloud error is told by its code's name. Other errors go to the log with their cause,
        // and the maker sees one fixed text.
        return cloud::errorCodeName(e.code());
    } catch (...) {
        helpLog(QStringLiteral("demo video upload failed: %1").arg(utils::currentCause()));
        return QStringLiteral("the file could not be sent");
    }
}

QCoro::Task<QString> uploadDemoVideo(const DemoVideoGateway &gateway, QString key, QString label, QString path,
                                     std::function<QCoro::Task<>()> refresh) {
    // The parameter is a reference and may not outlive the first wait, so the coroutine keeps its
    // own copy of the calls.
    const DemoVideoGateway calls = gateway;
    std::exception_ptr failure;
    try {
        auto uploading = calls.upload(key, path);
        const std::optional<QString> url = co_await uploading;
        if (!url) co_return QStringLiteral("Could not read the selected file.");
        auto recording = calls.setVideo(key, uploadedVideoTitle(label), *url);
        const utils::Result<> recorded = co_await recording;
        // The map is refreshed only after the record is written, since before that the cloud still
        // has the old entry.
        if (!recorded) co_return recorded.message();
        auto refreshing = refresh();
        co_await refreshing;
        co_return label + QStringLiteral(" demo uploaded ✓");
    } catch (...) {
        // Catches what the upload, the recording or the refresh throws, so each of them ends as
        // "Upload failed: ..." with a reason.
        failure = std::current_exception();
    }
    co_return QStringLiteral("Upload failed: ") + uploadFailureReason(failure);
}

QCoro::Task<QString> removeDemoVideo(const DemoVideoGateway &gateway, QString key, QString label,
                                     std::function<QCoro::Task<>()> refresh) {
    const DemoVideoGateway calls = gateway;
    auto removing = calls.removeVideo(key);
    const utils::Result<> removed = co_await removing;
    // A refused removal returns the gateway's text and skips the refresh, as nothing changed in
    // the cloud.
    if (!removed) co_return removed.message();
    auto refreshing = refresh();
    co_await refreshing;
    co_return label + QStringLiteral(" demo removed");
}

}  // namespace features::help
