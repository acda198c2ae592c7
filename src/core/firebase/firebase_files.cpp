/*
 * Uploads and removes the files kept in cloud storage: logos, demo videos, product pictures and
 * voice notes. Methods check the local file first, build an object path and hand both to the
 * active storage. Image uploads through the shared helper swallow failures and remember a
 * full-storage message for later reading, while videos, product pictures and voice notes let
 * errors reach the caller. Names given from outside pass a check that keeps them inside their
 * folder.
 */
#include "cloud/value/error.h"
#include "core/firebase/firebase_internal.h"
#include "core/firebase/firebase_service.h"

#include <QFileInfo>

namespace {

const QString kDemoVideos = QStringLiteral("app_config/demo_videos/");
const QString kProductImages = QStringLiteral("app_config/products/images/");
// Must cover each extension imageKindOf can return, because deleteReceiptLogo tries just these.
const QStringList kLogoExtensions = {QStringLiteral(".jpg"), QStringLiteral(".png"), QStringLiteral(".webp")};

// The extension brings its own dot: base "b" and ".png" give "b/branding/logo.png".
QString logoPath(const QString &base, const QString &extension) {
    return base + QStringLiteral("/branding/logo") + extension;
}

// An object named from outside stays one object in its folder.
QString objectIn(const QString &folder, const QString &name, const QString &extension) {
    // A slash would open a further folder: "a/b" would land in "a". Dots within a name are
    // allowed, so "v1.2" passes.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".."))
        throw cloud::Error(cloud::ErrorCode::InvalidArgument, QStringLiteral("invalid file name \"%1\"").arg(name));
    return folder + name + extension;
}

// Uploads after a token refresh, so that a maker claim granted moments ago is part of the
// upload's identity. Failures reach the caller.
QCoro::Task<QString> uploadAsMaker(QString object, QString localPath, QString contentType) {
    // Looked up before the refresh, so a missing storage throws without a token request.
    firebase::FileStorage &storage = firebase::detail::requireFileStorage();
    auto refreshing = firebase::detail::refreshIdToken();
    co_await refreshing;
    auto uploading = storage.upload(std::move(object), std::move(localPath), std::move(contentType));
    co_return co_await uploading;
}

// The stored picture's extension and content type, by the local file's name.
struct ImageKind {
    QString extension;
    QString contentType;
};

// Goes by the name alone, without regard to case, and does not read the content: "Logo.PNG" is a
// png, while "scan.jpeg" and a name without an extension are stored as .jpg.
ImageKind imageKindOf(const QString &localPath) {
    const QString lower = localPath.toLower();
    if (lower.endsWith(QLatin1String(".png"))) return {QStringLiteral(".png"), QStringLiteral("image/png")};
    if (lower.endsWith(QLatin1String(".webp"))) return {QStringLiteral(".webp"), QStringLiteral("image/webp")};
    return {QStringLiteral(".jpg"), QStringLiteral("image/jpeg")};
}

}  // namespace

namespace firebase::detail {

// Throws Unavailable instead of returning null, so callers can use the reference directly. The
// storage stays owned elsewhere.
FileStorage &requireFileStorage() {
    FileStorage *storage = FirebaseService::fileStorage();
    if (!storage) throw cloud::Error(cloud::ErrorCode::Unavailable, QStringLiteral("no file storage"));
    return *storage;
}

// Answers none without a storage base, without a local file, or after a failure, which is logged.
// objectAt receives the base and the extension with its dot, and runs inside the try, so its
// errors are caught too.
QCoro::Task<std::optional<QString>> uploadImage(
    QString operation, QString localPath,
    std::function<QString(const QString &base, const QString &extension)> objectAt) {
    const std::optional<QString> base = FirebaseService::storageBase();
    if (!base) co_return std::nullopt;
    if (!QFileInfo(localPath).isFile()) co_return std::nullopt;
    const ImageKind kind = imageKindOf(localPath);
    try {
        // Cleared before each attempt, so a message from an earlier full storage does not outlast
        // an upload that succeeds.
        storageRefusal().clear();
        auto uploading = requireFileStorage().upload(objectAt(*base, kind.extension), localPath, kind.contentType);
        co_return co_await uploading;
    } catch (const std::exception &e) {
        noteUploadRefusal(std::current_exception());
        logFailure(operation, e);
    } catch (...) {
        logUnknownFailure(operation);
    }
    co_return std::nullopt;
}

// Any failure other than a full storage sets the text to empty.
void noteUploadRefusal(std::exception_ptr error) {
    storageRefusal() = FirebaseService::storageRefusalOf(error);
}

// One text for the whole process, handed out by reference so the upload helper can clear and set
// it.
QString &storageRefusal() {
    static QString refusal;
    return refusal;
}

}  // namespace firebase::detail

QString FirebaseService::lastStorageRefusal() {
    return firebase::detail::storageRefusal();
}

// The error is thrown again to learn its type, the one way to look into an exception_ptr.
// ResourceExhausted gives its message; null and other errors give an empty text.
QString FirebaseService::storageRefusalOf(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const cloud::Error &e) {
        if (e.code() == cloud::ErrorCode::ResourceExhausted) return e.message();
    } catch (...) {
        return {};  // any other failure is no refusal of a full storage
    }
    return {};
}

QCoro::Task<std::optional<QString>> FirebaseService::uploadReceiptLogo(QString localPath) {
    auto uploading = firebase::detail::uploadImage(QStringLiteral("uploadReceiptLogo"), std::move(localPath), logoPath);
    co_return co_await uploading;
}

// Removes the logo under each possible extension, since the stored one is not known here.
QCoro::Task<> FirebaseService::deleteReceiptLogo() {
    const std::optional<QString> base = storageBase();
    if (!base) co_return;
    for (const QString &extension : kLogoExtensions) {
        // The try sits inside the loop, so a missing .jpg does not stop the .png and .webp from
        // being removed.
        try {
            auto removing = firebase::detail::requireFileStorage().remove(logoPath(*base, extension));
            co_await removing;
        } catch (...) {
            // Only one of the three usually exists.
            continue;
        }
    }
}

// A missing local file answers none, but a bad key or a failed upload throws.
QCoro::Task<std::optional<QString>> FirebaseService::uploadDemoVideo(QString key, QString localPath) {
    if (!QFileInfo(localPath).isFile()) co_return std::nullopt;
    auto uploading =
        uploadAsMaker(objectIn(kDemoVideos, key, QStringLiteral(".mp4")), localPath, QStringLiteral("video/mp4"));
    co_return co_await uploading;
}

// Fails in the same way as uploadDemoVideo. The object is named .jpg and sent as image/jpeg
// whatever the local name says.
QCoro::Task<std::optional<QString>> FirebaseService::uploadProductImage(QString name, QString localPath) {
    if (!QFileInfo(localPath).isFile()) co_return std::nullopt;
    auto uploading =
        uploadAsMaker(objectIn(kProductImages, name, QStringLiteral(".jpg")), localPath, QStringLiteral("image/jpeg"));
    co_return co_await uploading;
}

// Unlike the picture uploads, a missing file throws here too, so the caller learns that the note
// was not sent.
QCoro::Task<QString> FirebaseService::uploadVoiceOrder(QString restaurantUid, QString orderId, QString localPath,
                                                       int64_t tableNumber, int64_t seatNumber) {
    if (restaurantUid.isEmpty() || restaurantUid.contains(QLatin1Char('/')))
        throw cloud::Error(cloud::ErrorCode::InvalidArgument, QStringLiteral("no restaurant for the voice note"));
    if (!QFileInfo(localPath).isFile())
        throw cloud::Error(cloud::ErrorCode::NotFound, QStringLiteral("voice note file missing: %1").arg(localPath));
    // Restaurant "r1" and order "o7" give "restaurants/r1/voice_orders/o7.m4a". The order id
    // passes the same name check as the others.
    const QString object = objectIn(QStringLiteral("restaurants/%1/voice_orders/").arg(restaurantUid), orderId,
                                    QStringLiteral(".m4a"));
    // Storage metadata holds texts, so the numbers are written as decimal text.
    const QMap<QString, QString> metadata{{QStringLiteral("orderId"), orderId},
                                          {QStringLiteral("tableNumber"), QString::number(tableNumber)},
                                          {QStringLiteral("seatNumber"), QString::number(seatNumber)}};
    auto uploading = firebase::detail::requireFileStorage().upload(object, std::move(localPath),
                                                                   QStringLiteral("audio/mp4"), metadata);
    co_return co_await uploading;
}
