#pragma once

#include "core/utils/result.h"
#include "features/help/demo_videos.h"

#include <QCoroTask>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace features::help {

// One card of the founder page.
struct FounderDemoRow {
    QString key;
    QString label;
    bool set = false;   // the map holds a video for the key
    bool busy = false;  // its upload or removal is running: a spinner instead of the buttons
    QString status() const { return set ? QStringLiteral("Video set") : QStringLiteral("No video"); }
    // "Preview" and "Remove" only for a set key; "Upload" becomes "Replace" once set.
    QString uploadLabel() const { return set ? QStringLiteral("Replace") : QStringLiteral("Upload"); }
    bool operator==(const FounderDemoRow &) const = default;
};

std::vector<FounderDemoRow> founderDemoRows(const DemoVideoMap &map, const std::optional<QString> &busyKey);

// "<label> — how to", the title recorded with an uploaded video.
QString uploadedVideoTitle(const QString &label);
// The reason of "Upload failed: <reason>": a cloud error's code, else the error's text.
QString uploadFailureReason(std::exception_ptr error);

// The founder page's calls to the cloud (tests give their own).
struct DemoVideoGateway {
    // The path of the video file the maker picked, or none when cancelled.
    std::function<QCoro::Task<std::optional<QString>>()> pickVideo;
    // The stored file's download link, none when the file is gone; a failed upload throws.
    std::function<QCoro::Task<std::optional<QString>>(QString key, QString path)> upload;
    // Records the uploaded file as the key's video, and forgets it; a failure carries the snack's text.
    std::function<QCoro::Task<utils::Result<>>(QString key, QString title, QString url)> setVideo;
    std::function<QCoro::Task<utils::Result<>>(QString key)> removeVideo;
};

// What one upload or removal ends with: the snack bar's text.
QCoro::Task<QString> uploadDemoVideo(const DemoVideoGateway &gateway, QString key, QString label, QString path,
                                     std::function<QCoro::Task<>()> refresh);
QCoro::Task<QString> removeDemoVideo(const DemoVideoGateway &gateway, QString key, QString label,
                                     std::function<QCoro::Task<>()> refresh);

}  // namespace features::help
