#include "core/billing/bill_number_allocator.h"

#include "core/billing/counter_series.h"
#include "core/billing/settings_record.h"
#include "core/database/database_service.h"
#include "core/database/repositories/bill_index.h"
#include "core/database/repositories/settings_repository.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/async.h"
#include "core/utils/log.h"
#include "models/settings_rules.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <coroutine>
#include <deque>
#include <limits>
#include <stdexcept>

namespace {

struct AllocatorState {
    bool busy = false;
    std::deque<std::coroutine_handle<>> waiting;  // allocations in call order
    QHash<QString, int64_t> issuedFloors;         // series prefix -> number last allocated
    std::optional<QString> issuedFloorsPrefix;    // the bill prefix the floors belong to
    uint64_t issuedFloorsGeneration = 0;          // DatabaseService::issuedNumbersGeneration() of the floors
    bool restoreWaitSpent = false;
};

AllocatorState &allocator() {
    static AllocatorState s;
    return s;
}

// Waits until no earlier allocation is running.
struct TurnAwaiter {
    bool await_ready() const noexcept {
        if (allocator().busy) return false;
        allocator().busy = true;
        return true;
    }
    void await_suspend(std::coroutine_handle<> h) const { allocator().waiting.push_back(h); }
    void await_resume() const noexcept {}
};

// Hands the turn to the next allocation. It resumes from the event loop, so a long queue
// never nests one allocation inside another's stack.
void passTurn() {
    AllocatorState &s = allocator();
    if (s.waiting.empty()) {
        s.busy = false;
        return;
    }
    const std::coroutine_handle<> next = s.waiting.front();
    s.waiting.pop_front();
    if (QCoreApplication *app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            app, [next] { next.resume(); }, Qt::QueuedConnection);
    } else {
        next.resume();
    }
}

// True when the allocation must treat the stored records as in flux (a restore still runs).
QCoro::Task<bool> waitForRestore() {
    AllocatorState &s = allocator();
    int count = FirebaseService::restoreCount();
    if (count <= 0) {
        s.restoreWaitSpent = false;
        co_return false;
    }
    if (s.restoreWaitSpent) co_return true;
    int64_t waited = 0;
    while (count > 0 && waited < BillNumberAllocator::kRestoreWaitLimitMs) {
        co_await async::delay(BillNumberAllocator::kRestoreWaitStepMs);
        waited += BillNumberAllocator::kRestoreWaitStepMs;
        count = FirebaseService::restoreCount();
    }
    if (count > 0) s.restoreWaitSpent = true;
    co_return count > 0;
}

// The highest running number among the stored bills of `prefix`, voided ones included.
int64_t highestStoredNumber(const QString &prefix) {
    return BillIndex::of(DatabaseService::billsBox()).highestNumber(prefix);
}

void logNoWarmStart() {
    // A closed store: the first allocation reads the numbers itself.
    logLine(QStringLiteral("[BillNumber] no warm start: %1").arg(describeError(std::current_exception())));
}

// A write that lands while the index is prepared drops that build; it is prepared again, a few
// times at most, before the numbers are read.
constexpr int kPrepareAttempts = 3;

// The bill index is built off the UI thread when its file allows, this device's series with it.
QCoro::Task<> prewarmSeries() {
    QString prefix;
    try {
        const std::shared_ptr<RestaurantSettings> settings = SettingsRepository().getSettings();
        prefix = CounterSeries::active(*settings).prefixFor(settings->billPrefix);
    } catch (const std::exception &) {
        logNoWarmStart();
        co_return;
    }
    QStringList series;  // no braced list: GCC 12 cannot keep one in a coroutine frame
    series << prefix;
    for (int attempt = 0; attempt < kPrepareAttempts; ++attempt) {
        co_await BillIndex::prepare(DatabaseService::openBillsBox, series);
        const box::TypedBox<Bill> *bills = DatabaseService::openBillsBox();
        if (!bills || BillIndex::isReadyFor(*bills)) break;
    }
    try {
        highestStoredNumber(prefix);
    } catch (const std::exception &) {
        logNoWarmStart();
    }
}

QCoro::Task<MintedBillNumber> allocate() {
    AllocatorState &s = allocator();
    auto waiting = waitForRestore();
    const bool restoring = co_await waiting;
    const std::optional<QString> root = FirebaseService::restaurantDoc();

    const std::shared_ptr<RestaurantSettings> settings = SettingsRepository().getSettings();
    const CounterSeries series = CounterSeries::active(*settings);
    const int64_t last = series.readCounter(*settings);
    const QString prefix = series.prefixFor(settings->billPrefix);

    if (s.issuedFloorsGeneration != DatabaseService::issuedNumbersGeneration()) {
        s.issuedFloors.clear();
        s.issuedFloorsGeneration = DatabaseService::issuedNumbersGeneration();
    }
    if (settings->billPrefix != s.issuedFloorsPrefix) {
        s.issuedFloors.clear();
        s.issuedFloorsPrefix = settings->billPrefix;
    }
    const auto cached = s.issuedFloors.constFind(prefix);
    const int64_t floor = (!restoring && cached != s.issuedFloors.constEnd()) ? *cached : highestStoredNumber(prefix);

    const int64_t highest = std::max(last, floor);
    // A stored number at the very top of 64 bits (a broken record) must not wrap the series round.
    if (highest == std::numeric_limits<int64_t>::max())
        throw std::overflow_error("The bill numbers of " + prefix.toStdString() + " are used up");
    const int64_t next = highest + 1;
    series.writeCounter(*settings, next);
    MintedBillNumber minted{next, formatBillNumber(*settings, next, series.marker)};

    if (!restoring) {
        if (s.issuedFloors.size() >= qsizetype(BillNumberAllocator::kMaxCachedPrefixes) &&
            !s.issuedFloors.contains(prefix)) {
            s.issuedFloors.clear();
        }
        s.issuedFloors.insert(prefix, next);
    }
    auto storing = billing::detail::storeSettingsRecord(settings);
    co_await storing;
    if (!restoring && root) {
        async::fireAndForget(FirebaseService::pushBillCounter(series.counterField, root, next),
                             QStringLiteral("pushBillCounter"));
    }
    co_return minted;
}

}  // namespace

QCoro::Task<MintedBillNumber> BillNumberAllocator::getNextBillNumber() {
    co_await TurnAwaiter{};
    try {
        auto allocating = allocate();
        MintedBillNumber minted = co_await allocating;
        passTurn();
        co_return minted;
    } catch (...) {
        passTurn();
        throw;
    }
}

QCoro::Task<> BillNumberAllocator::prewarm() {
    return prewarmSeries();
}

void BillNumberAllocator::invalidateIssuedFloor() {
    DatabaseService::forgetIssuedNumbers();
}

void BillNumberAllocator::resetForTests() {
    AllocatorState &s = allocator();
    s.issuedFloors.clear();
    s.issuedFloorsPrefix.reset();
    s.restoreWaitSpent = false;
}
