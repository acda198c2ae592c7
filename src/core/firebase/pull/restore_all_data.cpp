#include "cloud/client/firestore.h"
#include "cloud/value/error.h"
#include "core/database/database_service.h"
#include "core/device/counter_identity.h"
#include "core/firebase/device_session.h"
#include "core/firebase/firebase_internal.h"
#include "core/firebase/firebase_service.h"
#include "core/firebase/pull/pull_reads.h"
#include "core/firebase/pull/record_kinds.h"
#include "core/firebase/pull/root_settings.h"
#include "core/utils/async.h"
#include "core/utils/log.h"

#include <functional>
#include <memory>
#include <type_traits>

namespace {

using namespace firebase;
using namespace firebase::pull;

const QString kOperation = QStringLiteral("restoreAllData");
// Dated records older than this are not fetched.
constexpr int64_t kWindowSeconds = 200LL * 24 * 60 * 60;

// The signed-in account or the active business is no longer the one the restore started for.
struct ScopeLost {};

// The restore guard, raised for the life of one run and lowered once whichever way it ends.
struct GuardHold {
    GuardHold() { FirebaseService::beginRestoreGuard(); }
    ~GuardHold() { FirebaseService::endRestoreGuard(); }
    GuardHold(const GuardHold &) = delete;
    GuardHold &operator=(const GuardHold &) = delete;
};

// One record kind's part of a run: it finds the kind's local records with queued writes
// before anything is emptied, puts them back right after the wipe, and refills the box.
class KindPull {
public:
    virtual ~KindPull() = default;
    virtual QCoro::Task<> findQueued(QString root) = 0;
    virtual QCoro::Task<> putBackQueued() = 0;
    // `checkScope` throws ScopeLost when the run must stop before writing.
    virtual QCoro::Task<> refill(QString root, QString windowStart, std::function<void()> checkScope) = 0;
};

// The healed counter's series is the device's to seed.
QCoro::Task<> seedHealedCounter(QString counterId) {
    firebase::DeviceSession *device = FirebaseService::device();
    if (!device) co_return;
    auto seeding = device->seedHealedCounter(std::move(counterId));
    co_await seeding;
}

void forgetIssuedFloor() {
    DatabaseService::forgetIssuedNumbers();
}

template <typename T>
class KindPullOf final : public KindPull {
public:
    explicit KindPullOf(RecordKind<T> kind) : kind_(std::move(kind)) {}

    QCoro::Task<> findQueued(QString root) override {
        auto finding = queuedLocal(std::move(root), kind_.collection, kind_.box());
        queued_ = co_await finding;
    }
    QCoro::Task<> putBackQueued() override {
        // A failure later in the run must not leave a sale only in the cloud queue.
        auto putting = kind_.box().putAll(keyed(queued_.records));
        co_await putting;
    }
    QCoro::Task<> refill(QString root, QString windowStart, std::function<void()> checkScope) override {
        std::vector<DocFilter> filters;
        if (!kind_.dateKey.isEmpty()) filters.push_back(DocFilter{kind_.dateKey, cloud::Op::Greater, windowStart});
        std::vector<DocSnapshot> docs;
        try {
            auto fetching = fetchFromServer(std::move(root), kind_.collection, std::move(filters));
            docs = co_await fetching;
        } catch (const cloud::Error &e) {
            if (e.code() != cloud::ErrorCode::PermissionDenied) throw;
            // A kind this account's role may not read (a cashier and the salaries, a rider and the
            // books) stays as the wipe left it; the kinds after it, the bills among them, still come.
            logLine(QStringLiteral("restoreAllData: %1 not readable by this account, left out").arg(kind_.collection));
            co_return;
        }
        KeyedRecords<T> records = readRecords<T>(docs, kind_.read, queued_.ids, Unreadable::Skip, kOperation);
        checkScope();
        // The next bill number is worked out again over the bills stored now.
        constexpr bool kBills = std::is_same_v<T, Bill>;
        if constexpr (kBills) forgetIssuedFloor();
        auto putting = kind_.box().putAll(std::move(records));
        co_await putting;
        if constexpr (kBills) forgetIssuedFloor();
    }

private:
    RecordKind<T> kind_;
    QueuedLocal<T> queued_;
};

// Every kind the restore fills, in the order it fills them.
std::vector<std::unique_ptr<KindPull>> kindPulls() {
    std::vector<std::unique_ptr<KindPull>> kinds;
    kinds.push_back(std::make_unique<KindPullOf<Category>>(categoryKind()));
    kinds.push_back(std::make_unique<KindPullOf<MenuItem>>(menuItemKind()));
    kinds.push_back(std::make_unique<KindPullOf<Expense>>(expenseKind()));
    kinds.push_back(std::make_unique<KindPullOf<Party>>(partyKind()));
    kinds.push_back(std::make_unique<KindPullOf<InventoryItem>>(inventoryItemKind()));
    kinds.push_back(std::make_unique<KindPullOf<StockMovement>>(stockMovementKind()));
    kinds.push_back(std::make_unique<KindPullOf<AttendanceRecord>>(attendanceKind()));
    kinds.push_back(std::make_unique<KindPullOf<SalaryPayment>>(salaryPaymentKind()));
    kinds.push_back(std::make_unique<KindPullOf<Bill>>(billKind()));
    return kinds;
}

std::optional<QString> accountUid() {
    return detail::requireStore().currentUserId();
}

// One run of the restore for one owner and business.
class Restore {
public:
    Restore(RestoreOptions options, QString uid, QString business)
        : options_(std::move(options)), uid_(std::move(uid)), business_(std::move(business)) {}

    QCoro::Task<bool> run();

private:
    // Throws ScopeLost unless the account and the business are still the restore's.
    void checkScope() const;
    // The settings record of a root with a restaurant name, built before anything is emptied.
    QCoro::Task<RestaurantSettings> buildSettings(QVariantMap root) const;
    QCoro::Task<> storeSettings(std::optional<RestaurantSettings> built) const;

    RestoreOptions options_;
    QString uid_;
    QString business_;
    QString root_;
    QString windowStart_;
    std::optional<RestaurantSettings> device_;  // the device record when the run began
    bool ownerChanged_ = false;
};

void Restore::checkScope() const {
    const std::optional<QString> owner = options_.overrideUid ? FirebaseService::safeRestaurantUid() : accountUid();
    if (owner != uid_) throw ScopeLost();
    if (FirebaseService::activeBusinessId().value_or(QString()).trimmed() != business_.trimmed()) throw ScopeLost();
}

QCoro::Task<RestaurantSettings> Restore::buildSettings(QVariantMap root) const {
    auto reading = readSecurity(root_);
    const SecurityRead security = co_await reading;
    const RestaurantSettings *device = device_ ? &*device_ : nullptr;
    // A business switch or a new owner carries nothing of the old record but its printers.
    const RestaurantSettings *carried = (options_.isBusinessSwitch || ownerChanged_) ? nullptr : device;
    RestaurantSettings built = settingsFromRoot(root, root_, SettingsPull::FullRestore, carried, device);
    built.voidPinHash = voidPinHashFrom(root, root_, security, carried);
    mergeBillCounters(built, root, root_, carried);
    co_return built;
}

QCoro::Task<> Restore::storeSettings(std::optional<RestaurantSettings> built) const {
    box::TypedBox<RestaurantSettings> &settings = DatabaseService::settingsBox();
    if (built) {
        // A number issued while the restore ran (an allocation that stopped waiting for the
        // guard) is never given out twice.
        if (!options_.isBusinessSwitch && !ownerChanged_)
            if (auto stored = settings.get(QString::fromLatin1(DatabaseService::kSettingsKey)))
                raiseBillCounters(*built, *stored);
        checkScope();
        co_await settings.put(QString::fromLatin1(DatabaseService::kSettingsKey), std::move(*built));
        co_return;
    }
    if (!options_.wipe || !device_) co_return;
    RestaurantSettings bare;
    bare.country = device_->country;
    bare.copyDeviceFields(*device_);
    checkScope();
    co_await settings.put(QString::fromLatin1(DatabaseService::kSettingsKey), std::move(bare));
}

QCoro::Task<bool> Restore::run() {
    std::optional<QString> root = FirebaseService::restaurantDocFor(uid_, business_);
    if (!root) co_return false;
    root_ = *root;
    const GuardHold guard;
    try {
        auto reading = getFromServer(root_);
        DocSnapshot rootDoc = co_await reading;
        if (!rootDoc.exists && !business_.trimmed().isEmpty()) {
            logLine(QStringLiteral("restoreAllData: business \"%1\" doc missing — falling back to the root business")
                        .arg(business_));
            if (firebase::DeviceSession *device = FirebaseService::device()) {
                try {
                    auto storing = device->storeSessionText(QStringLiteral("activeBusinessId"), QString());
                    co_await storing;
                } catch (...) {
                    // The session keeps its business; the scope check then ends the run.
                    logLine(QStringLiteral("restoreAllData: fallback business not stored: %1")
                                .arg(describeError(std::current_exception())));
                }
            }
            business_.clear();
            root_ = *FirebaseService::restaurantDocFor(uid_, business_);
            auto rereading = getFromServer(root_);
            rootDoc = co_await rereading;
            options_.wipe = true;
            options_.isBusinessSwitch = true;
        }
        if (!rootDoc.exists) co_return false;
        // From here a run that does not finish is taken up again by the self-heal, whichever
        // step it stops at.
        auto marking = DatabaseService::setRestoreIncomplete(true);
        co_await marking;

        if (auto stored = DatabaseService::settingsBox().get(QString::fromLatin1(DatabaseService::kSettingsKey)))
            device_ = *stored;
        const QString lastOwner = DatabaseService::lastOwnerUid();
        ownerChanged_ = !lastOwner.isEmpty() && lastOwner != uid_;
        windowStart_ = DateTime::now().addSeconds(-kWindowSeconds).toIso8601String();

        // Everything that can fail on the way in is read before a box is emptied.
        std::optional<RestaurantSettings> built;
        const QVariant name = rootDoc.data.value(QStringLiteral("restaurantName"));
        if (name.isValid() && !name.isNull()) {
            auto building = buildSettings(rootDoc.data);
            built = co_await building;
        }
        const std::vector<std::unique_ptr<KindPull>> kinds = kindPulls();
        for (const auto &kind : kinds) {
            auto finding = kind->findQueued(root_);
            co_await finding;
        }

        if (options_.wipe || ownerChanged_) {
            checkScope();
            auto clearing = DatabaseService::clearAllData();
            co_await clearing;
            for (const auto &kind : kinds) {
                auto putting = kind->putBackQueued();
                co_await putting;
            }
        }

        auto storing = storeSettings(std::move(built));
        co_await storing;
        checkScope();
        auto owner = DatabaseService::setLastOwnerUid(uid_);
        co_await owner;
        if (options_.onSettingsReady) {
            try {
                options_.onSettingsReady();
            } catch (...) {
                // The caller's reaction to the settings is its own business.
                logLine(QStringLiteral("restoreAllData: settings callback failed: %1")
                            .arg(describeError(std::current_exception())));
            }
        }

        const std::function<void()> scope = [this] { checkScope(); };
        for (const auto &kind : kinds) {
            auto refilling = kind->refill(root_, windowStart_, scope);
            co_await refilling;
        }

        checkScope();
        auto finalOwner = DatabaseService::setLastOwnerUid(uid_);
        co_await finalOwner;
        auto complete = DatabaseService::setRestoreIncomplete(false);
        co_await complete;

        const auto settings = DatabaseService::settingsBox().get(QString::fromLatin1(DatabaseService::kSettingsKey));
        if (settings && settings->billingCounters > 1)
            async::fireAndForget(CounterIdentity::selfHealFromClaims(cloud::Firestore::instance(), &seedHealedCounter),
                                 QStringLiteral("CounterIdentity"));
        co_return true;
    } catch (const ScopeLost &) {
        co_return false;
    } catch (const std::exception &e) {
        detail::logFailure(kOperation, e);
    } catch (...) {
        detail::logUnknownFailure(kOperation);
    }
    co_return false;
}

}  // namespace

QCoro::Task<bool> FirebaseService::restoreAllData(RestoreOptions options) {
    const std::optional<QString> current = accountUid();
    const std::optional<QString> uid = options.overrideUid ? options.overrideUid : current;
    if (!uid || uid->isEmpty()) co_return false;
    if (!options.overrideUid && options.expectedUid && options.expectedUid != current) {
        logLine(QStringLiteral("restoreAllData: UID mismatch (expected=%1, current=%2) — aborting")
                    .arg(*options.expectedUid, current.value_or(QString())));
        co_return false;
    }
    const QString business = options.businessId ? *options.businessId : activeBusinessId().value_or(QString());
    Restore restore(std::move(options), *uid, business);
    auto running = restore.run();
    co_return co_await running;
}

QCoro::Task<bool> FirebaseService::hasCloudData(QString uid) {
    try {
        const std::optional<QString> current = accountUid();
        if (!current || uid.isEmpty() || *current != uid) co_return false;
        const std::optional<QString> root = restaurantDocFor(uid, std::nullopt);
        if (!root) co_return false;
        auto reading = detail::requireStore().get(*root);
        const DocSnapshot doc = co_await reading;
        co_return doc.exists;
    } catch (...) {
        co_return false;
    }
}
