/*
 * Finds the receipt logo in three steps: the link remembered in memory, the copy on disk, then a
 * download. get() accepts the disk copy only when logo.src holds exactly the requested link, and a
 * download replaces both files before the link is remembered. Helpers report trouble by throwing;
 * get() catches it, logs it and returns none, so a receipt prints without its logo. Failures are
 * not remembered, so the next call tries again.
 */
#include "core/printer/logo_cache.h"

#include "core/utils/async.h"
#include "core/utils/log.h"

#include <QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QStandardPaths>
#include <QUrl>

#include <stdexcept>

namespace {

struct Remembered {
    QString link;
    QString file;
};

Remembered &remembered() {
    static Remembered r;
    return r;
}

QNetworkAccessManager &network() {
    static QNetworkAccessManager *nam = new QNetworkAccessManager();  // lives for the process
    return *nam;
}

QString binPath() {
    return LogoCache::folder() + QStringLiteral("/logo.bin");
}
QString srcPath() {
    return LogoCache::folder() + QStringLiteral("/logo.src");
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    // A short write or a failed flush counts as an error too, so a full disk does not pass for a
    // stored logo.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
        throw std::runtime_error(QStringLiteral("cannot write %1: %2").arg(path, f.errorString()).toStdString());
}

struct Download {
    int status = 0;
    QByteArray body;
};

// Hands the reply out through `replyOut` so that get() can abort the transfer on a timeout. The
// QPointer turns null when the reply is deleted.
QCoro::Task<Download> download(QUrl url, QPointer<QNetworkReply> *replyOut) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = network().get(request);
    *replyOut = reply;
    bool tooLarge = false;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, &tooLarge](qint64 got, qint64 total) {
        // The announced total stops a large file early. It is -1 when the server gives no length,
        // so the bytes received are checked as well.
        if (got > LogoCache::kMaxDownloadBytes || total > LogoCache::kMaxDownloadBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    co_await qCoro(reply).waitForFinished();
    // Deletion waits for the event loop, so the reply can still be read below as long as nothing
    // is awaited in between.
    reply->deleteLater();
    if (tooLarge) throw std::runtime_error("logo larger than 5 MB");
    Download d;
    d.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An HTTP error such as 404 also sets error(), but it has a status and is returned to get().
    // Only a failure without any status throws.
    if (reply->error() != QNetworkReply::NoError && d.status == 0)
        throw std::runtime_error(reply->errorString().toStdString());
    d.body = reply->readAll();
    co_return d;
}

}  // namespace

QString LogoCache::folder() {
    const QString local = qEnvironmentVariable("LOCALAPPDATA");
    if (!local.isEmpty()) return QDir(local).filePath(QStringLiteral("Zerbano/branding"));
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(QStringLiteral("branding"));
}

QCoro::Task<std::optional<QString>> LogoCache::get(std::optional<QString> rawLink) {
    const QString link = rawLink.value_or(QString()).trimmed();
    if (link.isEmpty()) co_return std::nullopt;
    Remembered &mem = remembered();
    if (link == mem.link && !mem.file.isEmpty()) {
        // The file may have been deleted since; then the memory is dropped and the disk and
        // network are tried.
        if (QFileInfo::exists(mem.file)) co_return mem.file;
        mem.file.clear();
    }
    try {
        const QString bin = binPath();
        if (QFileInfo::exists(bin) && QFileInfo::exists(srcPath())) {
            QFile src(srcPath());
            if (src.open(QIODevice::ReadOnly) && QString::fromUtf8(src.readAll()) == link) {
                mem = {link, bin};
                co_return bin;
            }
        }
        const QUrl url(link);
        const QString scheme = url.scheme().toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            throw std::runtime_error("not an http or https link");

        QPointer<QNetworkReply> reply;
        auto fetch = async::withTimeout(download(url, &reply), kFetchTimeoutMs);
        const std::optional<Download> got = co_await std::move(fetch);
        if (!got) {
            if (reply) reply->abort();
            throw std::runtime_error("timed out after 4 s");
        }
        // An error page or an empty body leaves the files of the earlier logo untouched.
        if (got->status != 200 || got->body.isEmpty()) co_return std::nullopt;
        if (!QDir().mkpath(folder())) throw std::runtime_error("cannot create the logo folder");
        writeFile(bin, got->body);
        // Written after the image, so a new link is recorded only once its bytes are stored.
        writeFile(srcPath(), link.toUtf8());
        mem = {link, bin};
        co_return bin;
    } catch (const std::exception &e) {
        logLine(QStringLiteral("LogoCache: fetch failed (%1) \u2014 printing without logo")
                    .arg(QString::fromUtf8(e.what())));
    }
    co_return std::nullopt;
}

QCoro::Task<> LogoCache::clear() {
    remembered() = {};
    QDir(folder()).removeRecursively();
    co_return;
}
