/*
 * Looks for a newer version on the desktop form and opens a dialog when there is an offer.
 * checkOnce records the screen and, on its first call, plans the periodic tick and awaits check(),
 * which fetches and parses the manifest, derives the offer and opens the dialog. Each tick reruns
 * check() with the screen recorded last. They share the RunState behind run(), which has no lock,
 * so they belong on one thread.
 */
#include "core/update/windows_update_checker.h"

#include "core/update/update_dialog.h"
#include "core/update/update_manifest.h"

#include "core/router/app_form.h"
#include "core/utils/async.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QWidget>

namespace {

struct RunState {
    bool checked = false;
    QPointer<UpdateDialog> dialog;  // the one dialog of the run while it is open
    QPointer<QWidget> screen;
    Clock::TimerId timer = 0;
};

RunState &run() {
    static RunState state;
    return state;
}

QNetworkAccessManager &network() {
    static QNetworkAccessManager *manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

// Holds a QPointer because the reply can be destroyed during the wait; a reply that is still there
// is released here whatever its outcome.
QCoro::Task<std::optional<QByteArray>> bodyOf(QPointer<QNetworkReply> reply) {
    co_await reply.data();
    if (!reply) co_return std::nullopt;
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError ||
        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        co_return std::nullopt;
    co_return reply->readAll();
}

// The body of a 200 answer within the time-out; none for any other outcome.
QCoro::Task<std::optional<QByteArray>> fetch(QString url) {
    QPointer<QNetworkReply> reply = network().get(QNetworkRequest(QUrl(url)));
    auto body = co_await async::withTimeout(bodyOf(reply), WindowsUpdateChecker::kFetchTimeoutMs);
    // The outer optional is empty on a time-out, the inner one on a failed request. After a
    // time-out bodyOf is still waiting; abort() finishes the reply, which lets bodyOf wake and
    // release it.
    if (!body) {
        if (reply) reply->abort();
        co_return std::nullopt;
    }
    co_return *body;
}

QCoro::Task<> check(QPointer<QWidget> screen) {
    try {
        if (WindowsUpdateChecker::dialogOpen()) co_return;
        const QString url = WindowsUpdateChecker::manifestUrl();
        if (url.isEmpty()) co_return;
        const auto body = co_await fetch(url);
        if (!body) co_return;
        const auto manifest = parseUpdateManifest(*body);
        if (!manifest) co_return;
        const QString running = QCoreApplication::applicationVersion();
        const auto offer = updateOfferFor(*manifest, running);
        // Asked again because the fetch suspended this coroutine: the screen may be gone or a
        // dialog opened meanwhile.
        if (!offer || !screen || WindowsUpdateChecker::dialogOpen()) co_return;
        run().dialog = UpdateDialog::open(screen, *offer, running);
    } catch (...) {
        // Silent by design: the next tick tries again.
        logLine(QStringLiteral("[Update] check failed: %1").arg(describeError(std::current_exception())));
    }
}

void planTick() {
    run().timer = Clock::instance().schedule(WindowsUpdateChecker::kPeriodMs, [] {
        // Plans the next tick first, so the period goes on without a screen or after a failed
        // check.
        planTick();
        if (run().screen) async::fireAndForget(check(run().screen), QStringLiteral("Update"));
    });
}

}  // namespace

QCoro::Task<> WindowsUpdateChecker::checkOnce(QWidget *screen) {
    if (appForm() != AppForm::desktop) co_return;
    run().screen = screen;
    if (run().checked) co_return;
    // Set before the wait, so frames drawn during the fetch do not start a second check.
    run().checked = true;
    if (!run().timer) planTick();
    co_await check(screen);
}

QString WindowsUpdateChecker::manifestUrl() {
    QString folder = qEnvironmentVariable("ZERBANO_UPDATE_URL").trimmed();
    if (folder.isEmpty()) return QString();
    while (folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    // The milliseconds in t make the address change over time, so a cache does not answer with an
    // old manifest.
    return QStringLiteral("%1/windows_version.json?t=%2").arg(folder).arg(Clock::instance().nowMicros() / 1000);
}

bool WindowsUpdateChecker::dialogOpen() {
    return run().dialog && !run().dialog->isFinished();
}

void WindowsUpdateChecker::resetForTest() {
    // Cancelled before the state is replaced, since the id is lost with it and the tick would go
    // on.
    if (run().timer) Clock::instance().cancel(run().timer);
    run() = RunState{};
}
