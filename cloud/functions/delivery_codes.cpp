/*
 * Lets a rider take a delivery order, with its pickup PIN where it has one, and later confirm the
 * handover with the customer's code. Both calls first work out who is asking and which order is
 * meant, then read the order afresh, then count the try before comparing codes. Expected outcomes
 * come back as a word in "result", while callers without the right role and malformed fields are
 * thrown as errors. Writes carry preconditions in place of locks, so a competing change shows up
 * as a failed commit.
 */
#include "cloud/functions/delivery_codes.h"

#include "cloud/auth/server_docs.h"
#include "cloud/engine/order_access.h"
#include "cloud/functions/caller_scope.h"
#include "core/utils/date_time.h"
#include "core/utils/log.h"

#include <QCryptographicHash>

namespace cloud::functions {

namespace {

const QString kRiderId = QStringLiteral("assignedDeliveryBoyId");
const QString kRiderName = QStringLiteral("assignedDeliveryBoyName");
const QString kUpdatedAt = QStringLiteral("updatedAt");
const QString kLocked = QStringLiteral("locked");
// One answer for several cases: the order is missing, closed or not a rider's delivery, is not
// held by the rider confirming it, or kept changing while being claimed.
const QString kGone = QStringLiteral("gone");
const QString kLockedMessage = QStringLiteral("Too many wrong codes. Ask the counter.");
// How many times claim reads and judges the order again after losing a race, the first time
// included.
constexpr int kJudgements = 4;
constexpr qsizetype kMaxNameLength = 120;

struct RiderCall {
    QString staffId;
    QString rootPath;
    QString orderPath;
};

// The restaurant and the rider come from the caller's claims; only the order id comes from the
// request. With id "o42" the order path is the scope's root plus "/waiter_orders/o42".
RiderCall riderCall(const Caller &caller, const QVariantMap &data) {
    const CallerScope scope = scopeOf(caller);
    const QString staffId = textClaim(caller, QStringLiteral("staffId"));
    if (textClaim(caller, QStringLiteral("role")) != QLatin1String("delivery") || staffId.isEmpty() ||
        textClaim(caller, QStringLiteral("restaurantUid")).isEmpty())
        throw Error(ErrorCode::PermissionDenied, QStringLiteral("only a rider of the restaurant may do this"));
    const QVariant id = data.value(QStringLiteral("orderId"));
    // The type is tested first because a number would convert to text without complaint. isPlainId
    // must pass before the id becomes part of a document path.
    if (id.typeId() != QMetaType::QString || !isPlainId(id.toString()))
        throw Error(ErrorCode::InvalidArgument, QStringLiteral("orderId must be an order's id"));
    return {staffId, scope.rootPath(), scope.rootPath() + QStringLiteral("/waiter_orders/") + id.toString()};
}

// A typed code: none when not given, else its text trimmed.
std::optional<QString> typedCode(const QVariantMap &data, const char *key) {
    const QVariant v = data.value(QLatin1String(key));
    // Null counts as not given, while an empty or blank text stays a typed code. claim relies on
    // the difference.
    if (!v.isValid() || v.isNull()) return std::nullopt;
    if (v.typeId() != QMetaType::QString)
        throw Error(ErrorCode::InvalidArgument, QStringLiteral("%1 must be text").arg(QLatin1String(key)));
    return v.toString().trimmed();
}

// A missing field and one that is not text both read as empty. Stored codes are trimmed like typed
// ones, so stray blanks do not make them differ.
QString storedText(const QVariantMap &data, const QString &key) {
    const QVariant v = data.value(key);
    return v.typeId() == QMetaType::QString ? v.toString().trimmed() : QString();
}

// Only a real boolean true counts; the text "true" or the number 1 does not.
bool flagged(const QVariantMap &data, const char *key) {
    const QVariant v = data.value(QLatin1String(key));
    return v.typeId() == QMetaType::Bool && v.toBool();
}

// The order as stored, when it is a delivery a rider carries (not a pickup, not a partner's, not
// taken over by the restaurant) that is neither cancelled nor delivered.
std::optional<RemoteDocument> openDelivery(engine::Engine &engine, const QString &path) {
    const auto doc = server_docs::get(engine, path);
    if (!doc) return std::nullopt;
    const QVariantMap &d = doc->data;
    const QString status = storedText(d, QStringLiteral("status"));
    if (storedText(d, QStringLiteral("orderType")) != QLatin1String("Delivery") || flagged(d, "isPickup") ||
        flagged(d, "selfHandled") || !storedText(d, QStringLiteral("channel")).isEmpty() ||
        status == QLatin1String("cancelled") || status == QLatin1String("delivered"))
        return std::nullopt;
    // The version travels with the document, and claim ties its write to it.
    return doc;
}

// Only a locked code carries a sentence to show; the other results are bare words.
QVariantMap answer(const QString &result) {
    QVariantMap out{{QStringLiteral("result"), result}};
    if (result == kLocked) out.insert(QStringLiteral("message"), kLockedMessage);
    return out;
}

// The wrong tries of one code of one order, kept where no device reads them, so every server
// process sharing the store counts the same tries. A try is counted before the check and taken
// back when right: tries made at once never get past the limit together.
class Tries {
public:
    // An order path holds slashes, so its SHA-256 in hex serves as a key that is a single path
    // segment of fixed length. kind keeps the pickup and door counts of one order apart.
    Tries(engine::Engine &engine, const QString &orderPath, const QString &kind)
        : engine_(engine),
          path_(server_docs::systemPath(
              QStringLiteral("deliveryCodes"), kind,
              QString::fromLatin1(QCryptographicHash::hash(orderPath.toUtf8(), QCryptographicHash::Sha256).toHex()))),
          orderPath_(orderPath) {}

    // False while the code is locked (or as many tries as may be made are being checked).
    bool reserve() {
        return change([](qint64 &wrong, qint64 &lockedUntilMs, qint64 nowMs) {
            if (lockedUntilMs > nowMs) return false;
            if (lockedUntilMs != 0) wrong = 0, lockedUntilMs = 0;  // a spent lock: a fresh count
            // Reached when the limit is used up but no lock is set yet, which happens while the
            // last reserved try is still being compared.
            if (wrong >= kWrongTries) return false;
            ++wrong;
            return true;
        });
    }
    // The reserved try was wrong: the last allowed one locks the code.
    void wrong() {
        change([](qint64 &wrong, qint64 &lockedUntilMs, qint64 nowMs) {
            // The count was already raised by reserve, so it is not raised here. An existing lock
            // is left alone: a second try failing at the same moment does not push its end further
            // away.
            if (wrong >= kWrongTries && lockedUntilMs <= nowMs) lockedUntilMs = nowMs + kLockMs;
            return true;
        });
    }
    // The code was right: the count starts again.
    void right() { server_docs::commit(engine_, {server_docs::deleteWrite(path_)}); }

private:
    static constexpr int kWrongTries = DeliveryCodes::kWrongTries;
    static constexpr qint64 kLockMs = DeliveryCodes::kLockMs;

    // Reads the record, lets step alter the two numbers and writes them back only if nobody else
    // wrote in between. step can run several times, so it must change nothing but its arguments.
    // False means step refused, and then nothing is written.
    bool change(const std::function<bool(qint64 &, qint64 &, qint64)> &step) {
        for (int attempt = 0; attempt < 16; ++attempt) {
            const auto doc = server_docs::get(engine_, path_);
            qint64 wrong = doc ? doc->data.value(QStringLiteral("wrong")).toLongLong() : 0;
            qint64 lockedUntilMs = doc ? doc->data.value(QStringLiteral("lockedUntilMs")).toLongLong() : 0;
            if (!step(wrong, lockedUntilMs, DateTime::now().millisecondsSinceEpoch())) return false;
            const QVariantMap record{{QStringLiteral("wrong"), wrong},
                                     {QStringLiteral("lockedUntilMs"), lockedUntilMs},
                                     {QStringLiteral("order"), orderPath_}};
            try {
                // Two processes that both read wrong = 2 both try to write 3. One succeeds; the
                // other's version no longer fits, so it reads 3 and writes 4, and no try is lost.
                // The missing() condition does the same for the first record.
                server_docs::commit(engine_, {server_docs::setWrite(path_, record,
                                                                    doc ? Precondition::atVersion(doc->version)
                                                                        : Precondition::missing())});
                return true;
            } catch (const Error &e) {
                // These two codes mean another writer came first, so the loop goes round again;
                // other errors go to the caller.
                if (e.code() != ErrorCode::FailedPrecondition && e.code() != ErrorCode::AlreadyExists) throw;
            }
        }
        throw Error(ErrorCode::Aborted, QStringLiteral("the code's tries kept changing"));
    }

    engine::Engine &engine_;
    QString path_;
    QString orderPath_;
};

// The rider's name as its staff entry has it (the request's only when the entry has none).
QString riderNameOf(engine::Engine &engine, const RiderCall &call, const QVariantMap &data) {
    const QString entry = call.rootPath + QStringLiteral("/staff/") + call.staffId;
    // The staff id comes from a claim and is checked before it becomes part of a path; an id that
    // fails the check skips the lookup and falls back to the request's name.
    if (const auto staff = isPlainId(call.staffId) ? server_docs::get(engine, entry) : std::nullopt) {
        const QString name = storedText(staff->data, QStringLiteral("name"));
        if (!name.isEmpty()) return name.left(kMaxNameLength);
    }
    const QVariant asked = data.value(QStringLiteral("riderName"));
    return asked.typeId() == QMetaType::QString ? asked.toString().trimmed().left(kMaxNameLength) : QString();
}

}  // namespace

QVariant DeliveryCodes::claim(const Caller &caller, const QVariant &data) {
    const QVariantMap request = data.toMap();
    const RiderCall call = riderCall(caller, request);
    const std::optional<QString> pin = typedCode(request, "pin");
    // A blank PIN is answered at once, without reading the order or using up a try.
    if (pin && pin->isEmpty()) return answer(QStringLiteral("wrong_pin"));
    const QString riderName = riderNameOf(engine_, call, request);
    // Each round starts from a fresh read, so the holder, the order's state and the PIN are all
    // judged again after a lost race.
    for (int judgement = 0; judgement < kJudgements; ++judgement) {
        const auto open = openDelivery(engine_, call.orderPath);
        if (!open) return answer(kGone);
        const RemoteDocument &doc = *open;
        const QString holder = storedText(doc.data, kRiderId);
        // The rider who already holds the order passes, so repeating a claim after a lost reply
        // ends in "ok" and not "taken". If the order has a PIN, it is needed again.
        if (!holder.isEmpty() && holder != call.staffId) return answer(QStringLiteral("taken"));
        const QString stored = storedText(doc.data, engine::kPickupPin);
        // An order with a PIN is taken only with it; one without answers every typed PIN as wrong.
        if (!stored.isEmpty() || pin) {
            if (stored.isEmpty()) return answer(QStringLiteral("wrong_pin"));
            Tries tries(engine_, call.orderPath, QStringLiteral("pickup"));
            if (!tries.reserve()) return answer(kLocked);
            // Leaving the PIN out for an order that has one uses up a try like a wrong PIN does.
            if (!pin || *pin != stored) {
                tries.wrong();
                return answer(QStringLiteral("wrong_pin"));
            }
            tries.right();
        }
        try {
            // The write holds only for the version judged above. If two riders claim at once, the
            // second commit fails, and the next round finds the first rider as holder and answers
            // "taken".
            server_docs::commit(engine_,
                                {server_docs::updateWrite(call.orderPath,
                                                          {{kRiderId, call.staffId},
                                                           {kRiderName, riderName},
                                                           {kUpdatedAt, DateTime::now().toIso8601String()}},
                                                          Precondition::atVersion(doc.version))});
            logLine(QStringLiteral("[Functions] claimDelivery %1 taken by %2").arg(call.orderPath, call.staffId));
            return answer(QStringLiteral("ok"));
        } catch (const Error &e) {
            if (e.code() != ErrorCode::FailedPrecondition) throw;  // changed meanwhile: judged again
        }
    }
    return answer(kGone);
}

QVariant DeliveryCodes::checkDeliveryCode(const Caller &caller, const QVariant &data) {
    const QVariantMap request = data.toMap();
    const RiderCall call = riderCall(caller, request);
    const QVariant without = request.value(QStringLiteral("withoutCode"));
    const bool withoutCode = without.typeId() == QMetaType::Bool && without.toBool();
    // With withoutCode set, the code is not even looked at, so a malformed one raises no error.
    const std::optional<QString> code = withoutCode ? std::nullopt : typedCode(request, "code");
    const auto open = openDelivery(engine_, call.orderPath);
    // Stricter than claim: an order that nobody holds is refused here as well.
    if (!open || storedText(open->data, kRiderId) != call.staffId) return answer(kGone);
    const QString stored = storedText(open->data, engine::kDeliveryOtp);
    // Holds the name of the order field to set. It stays empty when the order has no code, and
    // then the answer is "ok" with nothing written, whatever was typed.
    QString recorded;
    if (withoutCode) {
        recorded = engine::kDeliveryCodeSkipped;
        logLine(QStringLiteral("[Functions] checkDeliveryCode %1 delivered without the code by %2")
                    .arg(call.orderPath, call.staffId));
    } else if (!stored.isEmpty()) {
        Tries tries(engine_, call.orderPath, QStringLiteral("door"));
        if (!tries.reserve()) return answer(kLocked);
        if (!code || *code != stored) {
            tries.wrong();
            return answer(QStringLiteral("wrong"));
        }
        tries.right();
        recorded = engine::kDeliveryCodeVerified;
    }
    // The order only has to exist still, at any version, because the write sets a single flag and
    // does not depend on the other fields as read. The order's status is not part of this write.
    if (!recorded.isEmpty())
        server_docs::commit(engine_,
                            {server_docs::updateWrite(call.orderPath, {{recorded, true}}, Precondition::exists())});
    return answer(QStringLiteral("ok"));
}

}  // namespace cloud::functions
