// The send path: per-connection write chains, the cool-off after a failure, the pace of
// Bluetooth writes and the one attempt of a job on each kind of link.

#include "core/database/repositories/settings_repository.h"
#include "core/utils/background_worker.h"
#include "core/printer/printer_service_notifier.h"
#include "core/utils/async.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"
#include "core/utils/result.h"

#include <coroutine>
#include <map>

namespace {

// Connection key -> wall time (micros) until which the connection cools off. One map for the
// whole process: every sender shares it.
std::map<QString, int64_t> &deadUntil() {
    // Local to the function, so it is created at first use and the reference stays valid across
    // suspensions in sendData.
    static std::map<QString, int64_t> map;
    return map;
}

}  // namespace

// A job's end, awaited by the job queued after it on the same connection.
struct PrinterServiceNotifier::JobDone {
    bool done = false;
    std::vector<std::coroutine_handle<>> waiters;
    void complete() {
        // A second call does nothing, so no waiter is resumed twice.
        if (done) return;
        done = true;
        // The list is emptied before anyone is resumed, because resumed code runs inside this loop
        // and must not change the vector being walked. done is already true by then, so a late
        // waiter does not suspend at all.
        for (auto h : std::exchange(waiters, {})) h.resume();
    }
    // A plain pointer: GCC 12 may destroy a ready temporary awaiter twice.
    struct Awaiter {
        // Does not keep the job alive; whoever awaits must hold a shared_ptr to it, as
        // waitPrevious does through its parameter.
        JobDone *job;
        bool await_ready() const { return job->done; }
        void await_suspend(std::coroutine_handle<> h) { job->waiters.push_back(h); }
        void await_resume() const {}
    };
};

// The map outlives every notifier, so without this a failed send in one test would make sends with
// the same key fail fast in the next.
void PrinterServiceNotifier::resetCoolOffForTests() { deadUntil().clear(); }

// Sends one job: choose the connection, refuse at once if it is cooling off, wait for the job
// ahead on the same connection, write within a time limit, then record the outcome for the next
// sender. False covers no printer, cool-off, a failed or timed-out write, and a notifier destroyed
// meanwhile.
QCoro::Task<bool> PrinterServiceNotifier::sendData(QByteArray bytes, SendOptions options) {
    std::weak_ptr<int> life = life_;
    const PrintConn *chosen = options.target ? options.target : mainConn();
    // With no main printer, the first kitchen connection serves as the fallback.
    if (!chosen && !kotConns_.empty()) chosen = &kotConns_.front().second;
    if (!chosen) co_return false;
    const PrintConn target = *chosen;  // a later reconnect does not change this job's printer

    const bool compat = SettingsRepository().getSettings()->compatPrintMode;
    const Pace pace = choosePace(bytes, options.allowBrisk, options.reliable, compat);
    const QString key = connKey(&target);

    auto &dead = deadUntil();
    if (auto it = dead.find(key); it != dead.end() && !options.probe) {
        const int64_t now = Clock::instance().nowMicros();
        // The deadline is in microseconds and the log shows whole seconds: with 2,500,000 left it
        // prints 2s. The refusal comes before the job joins the chain, so it delays nobody.
        if (now < it->second) {
            logLine(QStringLiteral("[Printer] fast-fail: %1 in cool-off (%2s left)")
                        .arg(key)
                        .arg((it->second - now) / 1'000'000));
            co_return false;
        }
        dead.erase(it);
    }

    // chains_ keeps just the last job per key. If A is writing, B waits for A and C waits for B.
    // There is no co_await between reading the tail and replacing it, so two jobs cannot end up
    // behind the same predecessor.
    auto previous = chains_.count(key) ? chains_[key] : nullptr;
    auto mine = std::make_shared<JobDone>();
    chains_[key] = mine;
    // Whatever happens below, the next job on this key gets its turn.
    struct Release {
        std::shared_ptr<JobDone> job;
        std::weak_ptr<int> life;
        PrinterServiceNotifier *self;
        QString key;
        // Runs on each way out of sendData, including early returns and exceptions. Without it,
        // the next job would sit until its chain wait expired.
        ~Release() {
            if (!life.expired()) {
                auto it = self->chains_.find(key);
                // Erases the entry only while this job is still the tail. If a later job has
                // replaced it, removing that entry would let a new job start without waiting for
                // it.
                if (it != self->chains_.end() && it->second == job) self->chains_.erase(it);
            }
            // Done even when the notifier is gone, since the waiters hang on the job and not on
            // the notifier. It comes after the map is tidied because waiters resume inside this
            // call.
            job->complete();
        }
    } release{mine, life, this, key};

    if (previous && !previous->done) {
        // Takes the shared_ptr by value, so the awaited job stays alive in this small coroutine's
        // frame even if sendData stops waiting for it.
        auto waitPrevious = [](std::shared_ptr<JobDone> job) -> QCoro::Task<> {
            co_await JobDone::Awaiter{job.get()};
        };
        auto endedStep = async::withTimeout(waitPrevious(previous), kChainWaitMs);
        const bool ended = co_await endedStep;
        if (life.expired()) co_return false;
        // The wait is bounded so that one hanging write cannot block the connection for good. This
        // job then takes over, after the old write has been aborted and its link dropped.
        if (!ended) {
            logLine(QStringLiteral("[Printer] chain wait expired on %1 — taking the slot; the previous write is stuck")
                        .arg(key));
            dropStuckLink(target, key);
        }
    }

    auto abort = std::make_shared<LinkAbort>();
    // Published under the key so that a later job which loses patience can abort this write
    // through dropStuckLink.
    runningWrites_[key] = abort;
    auto writtenStep = async::withTimeout(writeToConn(target, bytes, options.flags, pace, abort), kWriteBoundMs);
    auto written = co_await writtenStep;
    if (life.expired()) co_return false;
    // Removes only its own entry: by now dropStuckLink may have taken it out, or a newer write may
    // have stored its own.
    if (auto it = runningWrites_.find(key); it != runningWrites_.end() && it->second == abort) runningWrites_.erase(it);
    bool result = false;
    // An empty optional means the time limit passed, whereas a contained false means the write
    // ended by itself and failed. Only the timeout needs the link cut here.
    if (!written) {
        logLine(QStringLiteral("[Printer] write timed out on %1 after %2s (%3 bytes)")
                    .arg(key)
                    .arg(kWriteBoundMs / 1000)
                    .arg(bytes.size()));
        // After a timeout nobody knows how much reached the printer, so the caller is told that
        // the ticket may have been printed in whole or in part.
        if (options.flags) options.flags->uncertain = true;
        // The stuck write may still send; cut it before the next job writes.
        (*abort)();
        dropStuckLink(target, key);
    } else {
        result = *written;
    }
    // Success ends a cool-off at once, which is how a probe revives a printer. A failure starts a
    // new one, for probes and keep-alive bytes too; the factor 1000 turns milliseconds into the
    // map's microseconds.
    if (result) dead.erase(key);
    else dead[key] = Clock::instance().nowMicros() + kCoolOffMs * 1000;
    co_return result;
}

// Frees a connection whose write hangs, called when the chain wait expires or the write times out.
// It does not wait for the disconnect to finish. USB and network connections match neither branch
// below, so for them just the abort applies.
void PrinterServiceNotifier::dropStuckLink(const PrintConn &conn, const QString &key) {
    if (auto it = runningWrites_.find(key); it != runningWrites_.end()) {
        // The shared_ptr is copied before the erase, so the abort object outlives its map entry
        // and can still be called.
        auto abort = it->second;
        runningWrites_.erase(it);
        (*abort)();
    }
    if (conn.classic && links_.classic) {
        async::fireAndForget(links_.classic->disconnect(), QStringLiteral("Printer"));
    } else if (conn.isLe() && conn.device) {
        async::fireAndForget(conn.device->disconnect(), QStringLiteral("Printer"));
        // Remembers that this device was disconnected on purpose, so the next writeLe connects
        // again before writing. Each key is stored once.
        if (!droppedLe_.contains(key)) droppedLe_.append(key);
    }
}

// Tries the kinds of link in a fixed order: USB, classic, then LE for whatever is not wifi, and
// network last. Only classic and network get the flags, and just the network write gets the abort.
QCoro::Task<bool> PrinterServiceNotifier::writeToConn(PrintConn conn, QByteArray bytes,
                                                      std::shared_ptr<WriteFlags> flags, Pace pace,
                                                      std::shared_ptr<LinkAbort> abort) {
    if (conn.usb) {
        logLine(QStringLiteral("[Printer] USB RAW → %1 (%2b)").arg(conn.printerName).arg(bytes.size()));
        // An exception becomes false here, so sendData goes on to record the cool-off instead of
        // being left halfway.
        try {
            auto okStep = printRawOffMain(conn.printerName, bytes);
            const bool ok = co_await okStep;
            logLine(QStringLiteral("[Printer] USB RAW done (%1)").arg(ok ? "true" : "false"));
            co_return ok;
        } catch (const std::exception &e) {
            logLine(QStringLiteral("[Printer] USB send failed (%1): %2").arg(conn.printerName, utils::errorText(e)));
            co_return false;
        }
    }
    if (conn.classic) {
        auto classicStep = writeClassic(conn, bytes, flags, pace);
        co_return co_await classicStep;
    }
    if (!conn.wifi) {
        auto leStep = writeLe(conn, bytes, pace);
        co_return co_await leStep;
    }
    auto step = writeNetwork(conn, bytes, flags, abort);
    co_return co_await step;
}

QCoro::Task<bool> PrinterServiceNotifier::printRawOffMain(QString printerName, QByteArray bytes) {
    auto queue = links_.systemQueue;
    if (!queue) throw PrinterLinkError("no printer queue on this system");
    // The closure holds copies of the queue, name and bytes and not this, so the work off the main
    // thread does not touch the notifier.
    auto step = offMain([queue, printerName, bytes] { return queue->printRaw(printerName, bytes); });
    co_return co_await step;
}

// Writes in paced chunks and, after a failure, reconnects once and carries on from the last
// accepted byte. With 1000 bytes and chunks of 400, a failure in the third chunk leaves sent at
// 800, so the second attempt writes the last 200 and does not print the start twice.
QCoro::Task<bool> PrinterServiceNotifier::writeClassic(PrintConn conn, QByteArray bytes,
                                                       std::shared_ptr<WriteFlags> flags, Pace pace) {
    auto link = links_.classic;
    if (!link) co_return false;
    const PaceRule rule = paceRule(pace);
    qsizetype sent = 0;
    // Captures locals by reference, so it may only run while this coroutine's frame exists; both
    // calls are awaited right here.
    auto writeFrom = [&](qsizetype from) -> QCoro::Task<bool> {
        for (qsizetype p = from; p < bytes.size(); p += rule.classicChunk) {
            const qsizetype end = std::min<qsizetype>(p + rule.classicChunk, bytes.size());
            auto writing = link->write(bytes.mid(p, end - p));
            if (!co_await writing) co_return false;
            // Moved on only after the link accepted the chunk, so a refused chunk is sent again as
            // a whole.
            sent = end;
            // Pauses between chunks but not after the last one.
            if (rule.classicPauseMs > 0 && end < bytes.size()) co_await async::delay(rule.classicPauseMs);
        }
        co_return true;
    };
    try {
        auto first = writeFrom(0);
        // A false result and an exception both lead to the reconnect below; just full success
        // returns here.
        if (co_await first) co_return true;
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[Printer] Classic write failed, will reconnect: %1").arg(utils::errorText(e)));
    }
    try {
        auto reconnecting = link->connect(conn.address);
        if (!co_await reconnecting) {
            logLine(QStringLiteral("[Printer] Classic reconnect failed (%1)").arg(conn.address));
            co_return false;
        }
        if (sent > 0) {
            logLine(QStringLiteral("[Printer] Classic resuming at byte %1 of %2 — the printer already has the rest")
                        .arg(sent)
                        .arg(bytes.size()));
            // The ticket was split across two connections, so its outcome is marked uncertain. If
            // nothing had been accepted, the whole ticket is simply written afresh and no flag is
            // set.
            if (flags) flags->uncertain = true;
        }
        auto step = writeFrom(sent);
        co_return co_await step;
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[Printer] Classic send failed (%1): %2").arg(conn.address, utils::errorText(e)));
        co_return false;
    }
}

QCoro::Task<bool> PrinterServiceNotifier::writeLe(PrintConn conn, QByteArray bytes, Pace pace) {
    if (conn.characteristic.isEmpty() || !conn.device) co_return false;
    const PaceRule rule = paceRule(pace);
    // Three bytes of the MTU go to the protocol header, and 20 is the least used. An mtu of 23 or
    // lower gives 20, and 185 gives 182 unless leChunkCap is smaller.
    const int chunk = std::min(std::max(conn.mtu - 3, 20), rule.leChunkCap);
    try {
        const QString key = connKey(&conn);
        if (droppedLe_.contains(key)) {
            {
                auto step = conn.device->connect();
                co_await step;
            }
            // Cleared only after connect() has returned. If it throws, the key stays listed and
            // the next job tries to connect again.
            droppedLe_.removeAll(key);
        }
        for (qsizetype p = 0; p < bytes.size(); p += chunk) {
            const QByteArray piece = bytes.mid(p, chunk);
            bool firstFailed = false;
            try {
                {
                    auto step = conn.device->write(conn.characteristic, piece, false);
                    co_await step;
                }
            } catch (const std::exception &) {
                // C++ does not allow co_await inside a catch handler, so the failure is noted here
                // and the retry runs after it.
                firstFailed = true;
            }
            if (firstFailed) {
                // Sends the same piece once more, with the last argument now true. If this throws
                // as well, the outer handler ends the job with false.
                auto retry = conn.device->write(conn.characteristic, piece, true);
                co_await retry;
            }
            // Also applied after the last piece, so the job queued behind this one starts no
            // sooner than the pause allows.
            if (rule.lePauseMs > 0) co_await async::delay(rule.lePauseMs);
        }
        co_return true;
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[Printer] BLE write failed: %1").arg(utils::errorText(e)));
        co_return false;
    }
}

QCoro::Task<bool> PrinterServiceNotifier::writeNetwork(PrintConn conn, QByteArray bytes,
                                                       std::shared_ptr<WriteFlags> flags,
                                                       std::shared_ptr<LinkAbort> abort) {
    auto link = links_.network;
    if (!link) co_return false;
    try {
        {
            auto step = link->send(conn.address, conn.port, bytes, flags, abort);
            co_await step;
        }
        // Success means that send() finished without throwing; any std::exception from it becomes
        // false.
        co_return true;
    } catch (const std::exception &e) {
        const QString text = utils::errorText(e);
        // Matches the beginning of the link's error text and only adds a clearer log line. The
        // result is the same either way.
        if (text.startsWith(QLatin1String("printer stopped draining"))) {
            logLine(QStringLiteral("[Printer] WiFi flush stalled (%1) — the printer stopped accepting bytes")
                        .arg(conn.address));
        }
        logLine(QStringLiteral("[Printer] WiFi send failed (%1:%2): %3").arg(conn.address).arg(conn.port).arg(text));
        co_return false;
    }
}

// Sets a one-shot timer that sets itself again after each firing, for as long as keep-alive is on.
void PrinterServiceNotifier::scheduleKeepAlive() {
    std::weak_ptr<int> life = life_;
    keepAliveTimer_ = Clock::instance().schedule(kKeepAliveMs, [this, life] {
        // life is tested first, because keepAliveOn_ is a member and must not be read once the
        // notifier is gone.
        if (life.expired() || !keepAliveOn_) return;
        // This timer has fired, so its id is forgotten and stopSppKeepAlive will not cancel a
        // spent one.
        keepAliveTimer_ = 0;
        if (sppConn_) {
            // Goes through sendData like a ticket, so the single zero byte waits its turn and
            // cannot land in the middle of a job on the same connection.
            async::fireAndForget(sendData(QByteArray(1, '\0')), QStringLiteral("Printer"));
        }
        // Tested again, since the send starts in between and the state may have changed. The next
        // round does not wait for this byte to be written.
        if (!life.expired() && keepAliveOn_) scheduleKeepAlive();
    });
}

void PrinterServiceNotifier::startSppKeepAlive() {
    // Cancels a running timer first, so a second start does not leave two of them ticking.
    stopSppKeepAlive();
    keepAliveOn_ = true;
    scheduleKeepAlive();
}

void PrinterServiceNotifier::stopSppKeepAlive() {
    // Switched off before the cancel, so a callback that still runs finds it off and does not set
    // a new timer.
    keepAliveOn_ = false;
    if (keepAliveTimer_) Clock::instance().cancel(keepAliveTimer_);
    keepAliveTimer_ = 0;
}
