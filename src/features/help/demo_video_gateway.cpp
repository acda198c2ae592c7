/*
 * Supplies the live calls behind the founder page: the file dialog, the upload, and the two config
 * writes, whose plain success or failure is turned into a result carrying the text the maker sees.
 */
#include "features/help/help_providers.h"

#include "core/firebase/firebase_service.h"

#include <QApplication>
#include <QFileDialog>
#include <QStandardPaths>

namespace features::help {

namespace {

QCoro::Task<std::optional<QString>> pickVideoFile() {
    // The dialog is modal and returns only when the maker has chosen or cancelled, so this
    // coroutine never suspends. Cancelling gives an empty path, which becomes "no value" below.
    const QString path = QFileDialog::getOpenFileName(
        QApplication::activeWindow(), QStringLiteral("Choose a demo video"),
        QStandardPaths::writableLocation(QStandardPaths::MoviesLocation), QStringLiteral("MP4 video (*.mp4)"));
    if (path.isEmpty()) co_return std::nullopt;
    co_return path;
}

// The gateway logs why a write failed; the maker reads the snack's text.
QCoro::Task<utils::Result<>> recordVideo(QString key, QString title, QString url) {
    auto writing = FirebaseService::setDemoVideo(std::move(key), std::move(title), std::move(url));
    if (co_await writing) co_return utils::Result<>();
    // The first text is for the snack bar, the second names the cause. The file is already stored
    // when this step runs, and the message says so.
    co_return utils::Failure{QStringLiteral("Saved the file but config write failed."),
                             QStringLiteral("demo video config not written")};
}

QCoro::Task<utils::Result<>> forgetVideo(QString key) {
    auto removing = FirebaseService::removeDemoVideo(std::move(key));
    if (co_await removing) co_return utils::Result<>();
    co_return utils::Failure{QStringLiteral("Remove failed."), QStringLiteral("demo video not removed")};
}

}  // namespace

DemoVideoGateway serverDemoVideoGateway() {
    return {pickVideoFile, FirebaseService::uploadDemoVideo, recordVideo, forgetVideo};
}

}  // namespace features::help
