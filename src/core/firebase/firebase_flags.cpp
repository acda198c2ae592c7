/*
 * Reads and writes the small flags and counters kept as keys of the restaurant's root document.
 * Writes merge single keys, so the other keys of the document stay as they are, and their failures
 * are logged instead of thrown. Live values come from listeners that map each snapshot and
 * subscribe again after an error. The day close time is also kept in memory and on the device, so
 * it can be answered without the cloud.
 */
#include "core/firebase/device_session.h"
#include "core/firebase/firebase_internal.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/async.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"
#include "models/map_read.h"

#include <QSet>
#include <QSysInfo>

#include <memory>

namespace {

constexpr int64_t kFlagWaitMs = 8'000;
constexpr int64_t kNoRootRetryMs = 2'000;
constexpr int64_t kErrorRetryMs = 5'000;

// State for the whole process, put back to empty by resetFlagState.
struct FlagState {
    // A copy of the device's value; empty means not loaded yet, or that there is none.
    std::optional<DateTime> localDayCloseAt;
    // Roots that already got this run's version stamp, so reportWinTillVersion writes once for
    // each.
    QSet<QString> winTillStampedPaths;
};

FlagState &flags() {
    static FlagState s;
    return s;
}

// Builds the error without throwing it; callers throw it so that a timeout ends in the same catch
// as a refused write.
cloud::Error timedOut(int64_t ms) {
    return cloud::Error(cloud::ErrorCode::DeadlineExceeded, QStringLiteral("no answer within %1 ms").arg(ms));
}

// Merges keys into a document and throws when no answer comes within `ms`. A timeout does not tell
// whether the write arrives later.
QCoro::Task<> mergeBounded(QString path, QVariantMap data, int64_t ms) {
    QCoro::Task<> write = firebase::detail::setDocument(std::move(path), std::move(data), true);
    const bool answered = co_await async::withTimeout(std::move(write), ms);
    if (!answered) throw timedOut(ms);
}

// A date-time key of the root document: a non-empty text that parses, in local time; anything
// else reads as none. `strict` refuses a present value that is no text.
std::optional<DateTime> localTimeOf(const QVariantMap &data, const QString &key, bool strict) {
    auto it = data.constFind(key);
    if (it == data.constEnd() || it->isNull()) return std::nullopt;
    if (it->typeId() != QMetaType::QString) {
        if (strict) throw MapReadError(QStringLiteral("\"%1\" is not a text").arg(key).toStdString());
        return std::nullopt;
    }
    // A text that does not parse reads as none even when strict: the number 42 throws there, but
    // "abc" does not.
    const std::optional<DateTime> parsed = DateTime::tryParse(it->toString());
    if (!parsed) return std::nullopt;
    return parsed->toLocal();
}

// One listener of the root document for one subscriber, mapping each snapshot to a value. When
// the cloud ends it (a refusal, a permission gone), the error is told and it listens again five
// seconds later: a flag read once at start would otherwise stay unknown for the whole run.
template <typename T>
class RootDocumentListener : public std::enable_shared_from_this<RootDocumentListener<T>> {
public:
    RootDocumentListener(QString path, std::function<T(const QVariantMap &)> map, typename state::Stream<T>::OnData onData,
                         typename state::Stream<T>::OnError onError)
        : path_(std::move(path)), map_(std::move(map)), onData_(std::move(onData)), onError_(std::move(onError)) {}

    // Runs at the start and again from each retry, looking up the store afresh. Without a store
    // the subscriber is told and no retry is set.
    void listen() {
        firebase::CloudStore *store = FirebaseService::store();
        if (!store) {
            onError_(std::make_exception_ptr(
                cloud::Error(cloud::ErrorCode::Unavailable, QStringLiteral("the cloud was not started"))));
            return;
        }
        // The listener owns document_, whose callbacks may outlive it. A strong pointer in them
        // would form a cycle, and the listener would never be freed.
        std::weak_ptr<RootDocumentListener> weak = this->weak_from_this();
        document_ = store->listenDocument(
            path_,
            [weak](const firebase::DocSnapshot &snap) {
                if (auto self = weak.lock()) self->onSnapshot(snap);
            },
            [weak](std::exception_ptr error) {
                if (auto self = weak.lock()) self->onEnded(error);
            });
    }

    // stopped_ is set first, so an end reported while the subscription is being cancelled starts
    // no new retry.
    void stop() {
        stopped_ = true;
        if (retry_) Clock::instance().cancel(retry_);
        retry_ = 0;
        document_.cancel();
    }

private:
    void onSnapshot(const firebase::DocSnapshot &snap) {
        std::optional<T> value;
        try {
            value = map_(snap.data);
        } catch (...) {
            // A value that cannot be mapped is told as an error, but the document subscription
            // stays, so the next good snapshot gets through.
            onError_(std::current_exception());
            return;
        }
        // Outside the try, so an exception from the subscriber's own handler is not handed back to
        // it as a mapping error.
        onData_(*value);
    }

    void onEnded(std::exception_ptr error) {
        onError_(error);
        // Checked after onError_, because the subscriber may stop the listener from inside that
        // call. A pending timer is kept, so two ends in a row lead to one retry.
        if (stopped_ || retry_) return;
        std::weak_ptr<RootDocumentListener> weak = this->weak_from_this();
        retry_ = Clock::instance().schedule(kErrorRetryMs, [weak] {
            if (auto self = weak.lock()) {
                // The timer has fired, so its id must go; otherwise the next end would take it for
                // a pending retry and never listen again.
                self->retry_ = 0;
                if (!self->stopped_) self->listen();
            }
        });
    }

    QString path_;
    std::function<T(const QVariantMap &)> map_;
    typename state::Stream<T>::OnData onData_;
    typename state::Stream<T>::OnError onError_;
    state::Subscription document_;
    // 0 means no timer is pending.
    Clock::TimerId retry_ = 0;
    bool stopped_ = false;
};

// The root document's live value for each subscriber; the fallback alone without a root.
template <typename T>
state::Stream<T> rootDocumentStream(T fallback, std::function<T(const QVariantMap &)> map) {
    // The root is taken once, when the stream is made. A later change of restaurant needs a new
    // stream.
    const std::optional<QString> root = FirebaseService::restaurantDoc();
    if (!root) return state::Stream<T>::value(std::move(fallback));
    const QString path = *root;
    return state::Stream<T>(
        [path, map](typename state::Stream<T>::OnData onData, typename state::Stream<T>::OnError onError) {
            auto listener = std::make_shared<RootDocumentListener<T>>(path, map, std::move(onData), std::move(onError));
            listener->listen();
            // This closure holds the one lasting strong pointer, so the listener lives as long as
            // the subscription that can stop it.
            return state::Subscription([listener] { listener->stop(); });
        });
}

// The live "lastDayCloseAt" of the active root: waits for a root, subscribes again after an
// error, and stops for good when its last listener leaves.
class DayCloseWatch : public std::enable_shared_from_this<DayCloseWatch> {
public:
    using Value = std::optional<DateTime>;

    ~DayCloseWatch() { stop(); }

    // Looks up root and store on every call, so a root that appears later is found by the
    // two-second retry.
    void subscribe() {
        if (stopped_) return;
        const std::optional<QString> root = FirebaseService::restaurantDoc();
        firebase::CloudStore *store = FirebaseService::store();
        if (!root || !store) {
            scheduleRetry(kNoRootRetryMs);
            return;
        }
        // Ends the former listener first, so a repeated subscribe does not deliver each snapshot
        // twice.
        document_.cancel();
        std::weak_ptr<DayCloseWatch> weak = weak_from_this();
        document_ = store->listenDocument(
            *root,
            [weak](const firebase::DocSnapshot &snap) {
                if (auto self = weak.lock()) self->onSnapshot(snap);
            },
            [weak](std::exception_ptr error) {
                if (auto self = weak.lock()) self->onError(error);
            });
    }

    // Many listeners may share the one document subscription through the emitter. The stream holds
    // the watch strongly, since the document and timer callbacks hold it weakly.
    state::Stream<Value> stream() {
        std::shared_ptr<DayCloseWatch> self = shared_from_this();
        return state::Stream<Value>([self](state::Stream<Value>::OnData onData, state::Stream<Value>::OnError onError) {
            // A stopped watch does not start again: a late listener gets an empty subscription and
            // no values.
            if (self->stopped_) return state::Subscription();
            // A listener that comes after the first snapshot still learns the current value.
            if (self->last_) onData(*self->last_);
            auto inner = std::make_shared<state::Subscription>(self->emitter_.stream().listen(onData, onError));
            // Each listener keeps the watch alive until it leaves.
            return state::Subscription([self, inner] {
                // Cancelled before the count is read, so the leaving listener is not counted. With
                // two listeners the first leaves 1 and the watch goes on; the second leaves 0 and
                // stops it.
                inner->cancel();
                if (self->emitter_.subscriberCount() == 0) self->stop();
            });
        });
    }

private:
    void onSnapshot(const firebase::DocSnapshot &snap) {
        Value value;
        try {
            value = localTimeOf(snap.data, QStringLiteral("lastDayCloseAt"), true);
        } catch (const std::exception &e) {
            logLine(QStringLiteral("[lastDayCloseAtStream] %1").arg(QString::fromUtf8(e.what())));
            // An unreadable value is logged and skipped, so listeners keep the last good one.
            return;
        }
        last_ = value;
        emitter_.add(value);
    }

    // last_ stays, so a listener that joins during the five-second wait still gets the last known
    // value.
    void onError(std::exception_ptr error) {
        emitter_.addError(error);
        scheduleRetry(kErrorRetryMs);
    }

    // Replaces a pending timer, so at most one retry waits at a time.
    void scheduleRetry(int64_t ms) {
        cancelRetry();
        std::weak_ptr<DayCloseWatch> weak = weak_from_this();
        retry_ = Clock::instance().schedule(ms, [weak] {
            if (auto self = weak.lock()) {
                self->retry_ = 0;
                self->subscribe();
            }
        });
    }

    void cancelRetry() {
        if (retry_) Clock::instance().cancel(retry_);
        retry_ = 0;
    }

    // May run twice, when the last listener leaves and again from the destructor. The second run
    // finds no timer left.
    void stop() {
        stopped_ = true;
        cancelRetry();
        document_.cancel();
    }

    state::StreamEmitter<Value> emitter_;
    // Two levels of optional: the outer one is empty until the first snapshot, the inner one when
    // the document names no day close.
    std::optional<Value> last_;
    state::Subscription document_;
    Clock::TimerId retry_ = 0;
    bool stopped_ = false;
};

}  // namespace

// After this the day close time is read from the device again, and each root may be stamped once
// more.
void firebase::detail::resetFlagState() {
    flags() = FlagState();
}

// Loads from the device on first need and keeps the value. An empty answer is not remembered as
// such, so the next call asks the device again. An unreadable value is logged and read as none.
std::optional<DateTime> FirebaseService::lastLocalDayCloseAt() {
    FlagState &s = flags();
    if (!s.localDayCloseAt) {
        if (const firebase::DeviceSession *device = FirebaseService::device()) {
            try {
                s.localDayCloseAt = device->localDayCloseAt();
            } catch (const std::exception &e) {
                logLine(QStringLiteral("lastLocalDayCloseAt: device value unreadable: %1")
                            .arg(QString::fromUtf8(e.what())));
            }
        }
    }
    return s.localDayCloseAt;
}

// Sets the copy in memory first, so a read right after this call sees the new time even without a
// device session.
void FirebaseService::setLastLocalDayCloseAt(const std::optional<DateTime> &time) {
    flags().localDayCloseAt = time;
    if (firebase::DeviceSession *device = FirebaseService::device()) device->storeLocalDayCloseAt(time);
}

// Marks the close locally before the cloud is tried, so the mark stays even when the answer is
// false. False means no root, a failed write or no answer within eight seconds.
QCoro::Task<bool> FirebaseService::markDayClosed(DateTime closedAt) {
    const std::optional<DateTime> known = lastLocalDayCloseAt();
    // The local mark moves just forward: with 23:00 known, a close at 22:30 does not replace it,
    // while 23:10 does.
    if (!known || closedAt.microsecondsSinceEpoch() > known->microsecondsSinceEpoch()) setLastLocalDayCloseAt(closedAt);

    const std::optional<QString> root = restaurantDoc();
    if (!root) co_return false;
    try {
        QVariantMap data;
        data.insert(QStringLiteral("lastDayCloseAt"), closedAt.toIso8601String());
        co_await mergeBounded(*root, std::move(data), kFlagWaitMs);
        co_return true;
    } catch (const std::exception &e) {
        firebase::detail::logFailure(QStringLiteral("markDayClosed"), e);
    }
    co_return false;
}

// The watch must be owned by a shared_ptr before subscribe, which takes a weak pointer to itself.
// After the return the stream keeps it alive.
state::Stream<std::optional<DateTime>> FirebaseService::lastDayCloseAtStream() {
    auto watch = std::make_shared<DayCloseWatch>();
    watch->subscribe();
    return watch->stream();
}

// A missing or null flag leaves the default state. A flag that is no boolean, or a start time that
// is no text, throws, which the listener passes to the subscriber as an error.
state::Stream<KitchenDisplayState> FirebaseService::kitchenDisplayEnabledStream() {
    return rootDocumentStream<KitchenDisplayState>(KitchenDisplayState{}, [](const QVariantMap &data) {
        KitchenDisplayState state;
        auto on = data.constFind(QStringLiteral("kitchenDisplayEnabled"));
        if (on != data.constEnd() && !on->isNull()) {
            if (on->typeId() != QMetaType::Bool) throw MapReadError("\"kitchenDisplayEnabled\" is not a boolean");
            state.on = on->toBool();
        }
        state.since = localTimeOf(data, QStringLiteral("kitchenDisplayEnabledAt"), true);
        return state;
    });
}

// More lenient than the other flags: an empty text or a value of another kind reads as no period
// and raises no error.
state::Stream<std::optional<QString>> FirebaseService::activeMealPeriodStream() {
    return rootDocumentStream<std::optional<QString>>(std::nullopt, [](const QVariantMap &data) {
        const QVariant v = data.value(QStringLiteral("activeMealPeriod"));
        if (v.typeId() != QMetaType::QString || v.toString().isEmpty()) return std::optional<QString>();
        return std::optional<QString>(v.toString());
    });
}

// An absent or null id reads as an empty text; another kind reaches the subscriber as an error.
state::Stream<QString> FirebaseService::kotPrinterDeviceIdStream() {
    return rootDocumentStream<QString>(QString(), [](const QVariantMap &data) {
        auto it = data.constFind(QStringLiteral("kotPrinterDeviceId"));
        if (it == data.constEnd() || it->isNull()) return QString();
        if (it->typeId() != QMetaType::QString) throw MapReadError("\"kotPrinterDeviceId\" is not a text");
        return it->toString();
    });
}

QCoro::Task<> FirebaseService::setActiveMealPeriod(std::optional<QString> period) {
    const std::optional<QString> root = restaurantDoc();
    if (!root) co_return;
    try {
        QVariantMap data;
        // Clearing writes an explicit null, because a merge would leave the old period in place if
        // the key were missing.
        data.insert(QStringLiteral("activeMealPeriod"), period ? QVariant(*period) : QVariant::fromValue(nullptr));
        co_await firebase::detail::setDocument(*root, std::move(data), true);
    } catch (const std::exception &e) {
        firebase::detail::logFailure(QStringLiteral("setActiveMealPeriod"), e);
    }
}

// The named document goes before the active root. The caller is not told of a failure, and the
// wait has no limit of its own here.
QCoro::Task<> FirebaseService::pushBillCounter(QString field, std::optional<QString> targetDoc, qint64 lastNumber) {
    const std::optional<QString> doc = targetDoc ? targetDoc : restaurantDoc();
    if (!doc) co_return;
    try {
        QVariantMap data;
        data.insert(field, lastNumber);
        co_await firebase::detail::setDocument(*doc, std::move(data), true);
    } catch (const std::exception &e) {
        firebase::detail::logFailure(QStringLiteral("pushBillCounter"), e);
    }
}

// Unlike pushBillCounter, this waits at most eight seconds and tells whether the write was
// answered.
QCoro::Task<bool> FirebaseService::pushBillingCounters(qint64 counters, std::optional<QString> targetDoc) {
    const std::optional<QString> doc = targetDoc ? targetDoc : restaurantDoc();
    if (!doc) co_return false;
    try {
        QVariantMap data;
        data.insert(QStringLiteral("billingCounters"), counters);
        co_await mergeBounded(*doc, std::move(data), kFlagWaitMs);
        co_return true;
    } catch (const std::exception &e) {
        firebase::detail::logFailure(QStringLiteral("pushBillingCounters"), e);
    }
    co_return false;
}

// Answers true with a count when the server's copy was read. No document, a timeout, an error and
// a copy from the cache answer the default reading, so an unknown count is not mistaken for 0.
QCoro::Task<BillingCountersReading> FirebaseService::readBillingCounters(std::optional<QString> targetDoc) {
    const std::optional<QString> doc = targetDoc ? targetDoc : restaurantDoc();
    if (!doc) co_return BillingCountersReading{};
    try {
        const std::optional<firebase::DocSnapshot> snap =
            co_await async::withTimeout(firebase::detail::requireStore().get(*doc), kFlagWaitMs);
        // Thrown into the catch below, so a timeout is logged like any other failure.
        if (!snap) throw timedOut(kFlagWaitMs);
        // Only the server's own copy tells that the other tills see the count.
        if (snap->fromCache || snap->hasPendingWrites) co_return BillingCountersReading{};
        const QVariant v = snap->data.value(QStringLiteral("billingCounters"));
        // Stays 0 when the key is missing or null, which is a valid reading: {true, 0}.
        qint64 value = 0;
        if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
            value = v.toLongLong();
        } else if (v.typeId() == QMetaType::Double) {
            // Numbers may arrive as doubles; the fraction is cut off, so 12.0 gives 12.
            value = qint64(v.toDouble());
        } else if (!v.isNull() && v.isValid()) {
            throw MapReadError("\"billingCounters\" is not a number");
        }
        co_return BillingCountersReading{true, value};
    } catch (const std::exception &e) {
        firebase::detail::logFailure(QStringLiteral("readBillingCounters"), e);
    }
    co_return BillingCountersReading{};
}

QCoro::Task<> FirebaseService::reportWinTillVersion() {
    const std::optional<QString> root = restaurantDoc();
    if (!root) co_return;
    QSet<QString> &stamped = flags().winTillStampedPaths;
    if (stamped.contains(*root)) co_return;
    // Marked before the write is awaited, so a second call in the meantime does not write again.
    // The mark also stays after a failed write.
    stamped.insert(*root);
    try {
        QVariantMap data;
        data.insert(QStringLiteral("winTillVersion"), QString::fromLatin1(kTillVersion));
        data.insert(QStringLiteral("winTillSeenAt"), DateTime::now().toIso8601String());
        data.insert(QStringLiteral("winTillName"), QSysInfo::machineHostName());
        co_await firebase::detail::setDocument(*root, std::move(data), true);
    } catch (const std::exception &e) {
        firebase::detail::logFailure(QStringLiteral("reportWinTillVersion"), e);
    }
}
