/*
 * Creates order documents and reads them back, as a single fetch or as live streams. Creation
 * writes a document only while it is missing, then listens for the server to fill in the order
 * number, and falls back to the order's own display number if none comes. A first write that fails
 * is tried once more. In create and fetchOrder a failure ends as a log line and an empty result,
 * while the streams pass failures on to their subscriber.
 */
#include "features/waiter/order/waiter_order_service.h"

#include "cloud/client/firestore.h"
#include "cloud/value/error.h"
#include "core/utils/async.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"
#include "core/utils/optional_text.h"
#include "features/waiter/order/order_documents.h"

#include <coroutine>
#include <memory>

namespace features::waiter {

using namespace detail;
using namespace order_bounds;
using utils::blank;
using utils::trimmed;

namespace {

const QString kCreateTag = QStringLiteral("WaiterOrderService.create");

// The wait for the server's order number: the first text number the document shows, or none
// at the bound, on a read error or on a number of another kind.
class NumberWait : public std::enable_shared_from_this<NumberWait> {
public:
    // The object must already be owned by a shared_ptr, or weak_from_this is empty and both
    // callbacks do nothing. The weak references keep the timer and the listener from prolonging
    // the wait's life.
    void start(const cloud::DocumentReference &ref) {
        std::weak_ptr<NumberWait> weak = weak_from_this();
        timer_ = Clock::instance().schedule(order_bounds::kNumberWaitMs, [weak] {
            if (auto self = weak.lock()) {
                // This timer has already fired, so its id is cleared to keep finish from
                // cancelling it.
                self->timer_ = 0;
                self->finish(std::nullopt);
            }
        });
        listener_ = ref.listen(
            [weak](const cloud::DocumentSnapshot &snap) {
                auto self = weak.lock();
                if (!self || self->done_) return;
                const QVariant value = snap.data().value(QStringLiteral("orderNumber"));
                // A missing field gives an invalid value, which becomes empty text below and keeps
                // the wait going. Snapshots with no field, then "  ", then " A7 " end with "A7"; a
                // numeric 7 ends at once with none.
                if (value.isValid() && value.typeId() != QMetaType::QString) {
                    self->finish(std::nullopt);
                    return;
                }
                const QString number = value.toString().trimmed();
                if (!number.isEmpty()) self->finish(number);
            },
            [weak](const cloud::Error &) {
                if (auto self = weak.lock()) self->finish(std::nullopt);
            });
    }

    // The raw pointer relies on the shared_ptr held in awaitServerOrderNumber's coroutine frame.
    // If finish ran before the co_await, nothing suspends; otherwise the single handle slot is
    // filled, so a wait serves one awaiter.
    struct Awaiter {
        NumberWait *wait;
        bool await_ready() const noexcept { return wait->done_; }
        void await_suspend(std::coroutine_handle<> h) { wait->waiter_ = h; }
        std::optional<QString> await_resume() const { return wait->result_; }
    };
    Awaiter result() { return Awaiter{this}; }

private:
    // The first outcome wins, be it timer, snapshot or error. The resume comes last because the
    // coroutine reads result_ as soon as it continues, and the handle leaves waiter_ first so it
    // cannot be resumed twice.
    void finish(std::optional<QString> result) {
        if (done_) return;
        done_ = true;
        result_ = std::move(result);
        if (timer_) Clock::instance().cancel(timer_);
        timer_ = 0;
        listener_.remove();
        if (auto h = std::exchange(waiter_, {})) h.resume();
    }

    bool done_ = false;
    std::optional<QString> result_;
    Clock::TimerId timer_ = 0;
    cloud::ListenerRegistration listener_;
    std::coroutine_handle<> waiter_;
};

QCoro::Task<std::optional<QString>> awaitServerOrderNumber(cloud::DocumentReference ref) {
    auto wait = std::make_shared<NumberWait>();
    wait->start(ref);
    co_return co_await wait->result();
}

// Every round is written only while its document is missing: two devices creating in the
// same millisecond must not merge two orders into one document.
QCoro::Task<void> writeNew(cloud::DocumentReference ref, QVariantMap data) {
    auto write = ref.set(data, cloud::SetOptions::merge(), cloud::Precondition::missing());
    co_await write;
}

// Other exceptions make the pointer cast yield null, so they count as ordinary failures and let
// create go on to its fallback.
bool alreadyExists(const std::exception &e) {
    const auto *cloudError = dynamic_cast<const cloud::Error *>(&e);
    return cloudError && cloudError->code() == cloud::ErrorCode::AlreadyExists;
}

void logAlreadyExists(const QString &orderId) {
    logLine(QStringLiteral("%1: %2 already exists — not written again").arg(kCreateTag, orderId));
}

}  // namespace

WaiterOrderService::WaiterOrderService(const cloud::Firestore &client, RootPath root, DeliveryJudge judge)
    : docs_(std::make_shared<const OrderDocs>(OrderDocs{client, std::move(root), std::move(judge)})),
      day_(std::make_shared<BusinessDay>()) {}

QCoro::Task<std::optional<QString>> WaiterOrderService::create(WaiterOrder order) const {
    const Docs docs = docs_;
    const std::optional<QString> root = docs->root ? docs->root() : std::nullopt;
    if (!root) {
        logLine(kCreateTag + QStringLiteral(": ABORTED — uid is null"));
        co_return std::nullopt;
    }
    const QVariantMap data = order.toMap();
    const QString inherited = trimmed(order.orderNumber);
    const bool laterRound = !inherited.isEmpty() && !blank(order.parentOrderId);
    try {
        const auto ref = docs->client.doc(*root + QLatin1Char('/') + kCollection + QLatin1Char('/') + order.id);
        if (laterRound) {
            // The outcome of the bounded wait is not looked at, because the number is known from
            // the earlier round: an order carrying "17" and a parent id returns "17" even when
            // time runs out. A write that throws still reaches the handler.
            auto bounded = async::withTimeout(writeNew(ref, data), kLaterRoundWriteMs);
            co_await bounded;
            co_return inherited;
        }
        auto bounded = async::withTimeout(writeNew(ref, data), kFirstRoundWriteMs);
        const bool landed = co_await bounded;
        logLine(QStringLiteral("%1: windows plain-write %2 (landed=%3)")
                    .arg(kCreateTag, order.id, landed ? QStringLiteral("true") : QStringLiteral("false")));
        std::optional<QString> number;
        // Only a landed write is followed by the listening. With bounds of 3000 ms and 2500 ms, a
        // first round that meets no exception answers within about 5.5 s.
        if (landed) number = co_await awaitServerOrderNumber(ref);
        co_return number ? *number : order.displayOrderNumber();
    } catch (const std::exception &e) {
        // A document with this id is already there. The fallback carries the same precondition and
        // would be refused the same way, so it is not tried.
        if (alreadyExists(e)) {
            logAlreadyExists(order.id);
            co_return std::nullopt;
        }
        logLine(QStringLiteral("%1: TX FAILED — %2").arg(kCreateTag, utils::errorText(std::current_exception())));
    }

    // One fallback write.
    const auto ref = docs->orderRef(order.id);
    if (!ref) co_return std::nullopt;
    try {
        // A first round gets 8000 ms here too, against 3000 ms for its first attempt. Running out
        // of time is not a failure: the caller still receives the display number.
        auto bounded = async::withTimeout(writeNew(*ref, data), kLaterRoundWriteMs);
        const bool landed = co_await bounded;
        if (landed) {
            logLine(QStringLiteral("%1: fallback plain write succeeded for %2").arg(kCreateTag, order.id));
        } else {
            logLine(QStringLiteral("%1: fallback write queued (offline?) for %2 — optimistic, it lands on reconnect")
                        .arg(kCreateTag, order.id));
        }
        std::optional<QString> number;
        if (landed) number = co_await awaitServerOrderNumber(*ref);
        co_return number ? *number : order.displayOrderNumber();
    } catch (const std::exception &e) {
        if (alreadyExists(e)) {
            logAlreadyExists(order.id);
            co_return std::nullopt;
        }
        logLine(QStringLiteral("%1: fallback ALSO FAILED — %2").arg(kCreateTag, utils::errorText(std::current_exception())));
    }
    co_return std::nullopt;
}

// Picks the oldest candidate. For linked ids a, b and c, all of the same business day, with a
// created at 12:05, b billed and c created at 11:50, b is skipped and c wins.
std::optional<WaiterOrder> runningRootFor(const QStringList &linkedIds, const std::vector<WaiterOrder> &orders,
                                          const BusinessDay &day) {
    std::optional<WaiterOrder> best;
    for (const QString &id : linkedIds) {
        const auto found = std::find_if(orders.begin(), orders.end(), [&](const WaiterOrder &o) { return o.id == id; });
        if (found == orders.end()) continue;
        if (!blank(found->parentOrderId)) continue;
        if (!blank(found->billNumber)) continue;
        if (!day.contains(found->createdAt)) continue;
        if (!best || found->createdAt.isBefore(best->createdAt)) best = *found;
    }
    return best;
}

// The empty result covers a missing reference, a passed time bound, an absent document and an
// exception, including one from decoding. Only the exception is logged.
QCoro::Task<std::optional<WaiterOrder>> WaiterOrderService::fetchOrder(QString orderId) const {
    const auto ref = docs_->orderRef(orderId);
    if (!ref) co_return std::nullopt;
    try {
        auto bounded = async::withTimeout(ref->get(), kFetchMs);
        const std::optional<cloud::DocumentSnapshot> snap = co_await bounded;
        if (!snap || !snap->exists()) co_return std::nullopt;
        co_return WaiterOrder::fromMap(snap->data());
    } catch (const std::exception &e) {
        logLine(QStringLiteral("fetchOrder failed for %1: %2").arg(orderId, utils::errorText(std::current_exception())));
    }
    co_return std::nullopt;
}

state::Stream<std::optional<WaiterOrder>> WaiterOrderService::streamOrderById(QString orderId) const {
    using Value = std::optional<WaiterOrder>;
    const auto ref = docs_->orderRef(orderId);
    if (!ref) return state::Stream<Value>::value(std::nullopt);
    return state::Stream<Value>([ref = *ref](state::Stream<Value>::OnData onData, state::Stream<Value>::OnError onError) {
        auto registration = std::make_shared<cloud::ListenerRegistration>(ref.listen(
            [onData, onError](const cloud::DocumentSnapshot &snap) {
                if (!snap.exists()) {
                    onData(std::nullopt);
                    return;
                }
                Value order;
                // Only the decoding is guarded, so an exception from the subscriber's onData is
                // not reported as unreadable data. The listener stays registered after a decoding
                // error, and later snapshots are still handled.
                try {
                    order = WaiterOrder::fromMap(snap.data());
                } catch (...) {
                    onError(std::current_exception());
                    return;
                }
                onData(order);
            },
            [onError](const cloud::Error &e) { onError(std::make_exception_ptr(e)); }));
        return state::Subscription([registration] { registration->remove(); });
    });
}

state::Stream<bool> WaiterOrderService::streamOrderQueued(QString orderId) const {
    const auto ref = docs_->orderRef(orderId);
    if (!ref) return state::Stream<bool>::value(false);
    return state::Stream<bool>([ref = *ref](state::Stream<bool>::OnData onData, state::Stream<bool>::OnError onError) {
        auto registration = std::make_shared<cloud::ListenerRegistration>(
            ref.listen([onData](const cloud::DocumentSnapshot &snap) { onData(snap.metadata().hasPendingWrites); },
                       [onError](const cloud::Error &e) { onError(std::make_exception_ptr(e)); }));
        return state::Subscription([registration] { registration->remove(); });
    });
}

QCoro::Task<utils::Result<>> WaiterOrderService::attachVoice(QString orderId, std::optional<int64_t> durationMs,
                                                             QString url) const {
    const Docs docs = docs_;
    QVariantMap fields{{QStringLiteral("voiceRecordingUrl"), url}};
    if (durationMs) fields.insert(QStringLiteral("voiceRecordingDurationMs"), qlonglong(*durationMs));
    auto write = updateOrder(docs, orderId, fields, QStringLiteral("attachVoice"), true);
    co_return co_await write;
}

}  // namespace features::waiter
