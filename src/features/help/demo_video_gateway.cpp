#include "features/help/help_providers.h"

#include "core/firebase/firebase_service.h"

#include <QApplication>
#include <QFileDialog>
#include <QStandardPaths>

namespace features::help {

namespace {

QCoro::Task<std::optional<QString>> pickVideoFile() {
    const QString path = QFileDialog::getOpenFileName(
        QApplication::activeWindow(), QStringLiteral("Choose a demo video"),
        QStandardPaths::writableLocation(QStandardPaths::MoviesLocation), QStringLiteral("MP4 video (*.mp4)"));
    if (path.isEmpty()) co_return std::nullopt;
    co_return path;
}

}  // namespace

DemoVideoGateway serverDemoVideoGateway() {
    return {pickVideoFile, FirebaseService::uploadDemoVideo, FirebaseService::setDemoVideo,
            FirebaseService::removeDemoVideo};
}

}  // namespace features::help
