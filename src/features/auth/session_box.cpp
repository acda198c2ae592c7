/*
 * Converts a session to and from the key-value entries of its box. Reading goes through small
 * helpers that tell an absent key from a stored value and bring list elements of any kind to text.
 * Writing takes two stages: stepsOf lists the puts and removals, then write carries them out one
 * at a time. Reading lets errors reach the caller, whereas writing logs them and ends normally.
 */
#include "features/auth/session_box.h"

#include "core/utils/log.h"

namespace session_box {

namespace {

std::optional<QString> text(const box::UntypedBox &box, const char *key) {
    const box::Value value = box.get(QString::fromLatin1(key));
    // Absence is checked first because it is a normal state here, while a value of another kind
    // makes toText throw.
    if (value.isAbsent()) return std::nullopt;
    return value.toText(key);
}

// Declared ahead because the two functions call each other: a list can hold maps and a map can
// hold lists.
QString textOf(const box::Value &value);

// The elements of a stored list of any kind, each in its text form; throws when it is no list.
QStringList elementTexts(const box::Value &value, const char *key) {
    using Kind = box::Value::Kind;
    QStringList out;
    switch (value.kind()) {
        case Kind::TextList:
            return value.toTextList(key);
        case Kind::IntegerList:
            for (int64_t v : value.toIntegerList(key)) out.append(QString::number(v));
            return out;
        case Kind::RealList:
            for (double v : value.toRealList(key)) out.append(QString::number(v));
            return out;
        case Kind::FlagList:
            for (bool v : value.toFlagList(key)) out.append(v ? QStringLiteral("true") : QStringLiteral("false"));
            return out;
        case Kind::Bytes:
            // The cast keeps bytes in 0 to 255; where char is signed, 0xFF would otherwise come
            // out as -1.
            for (char v : value.toBytes(key)) out.append(QString::number(uint8_t(v)));
            return out;
        default:
            // Mixed lists end up here, so 1, "a" and true give "1", "a" and "true". A value that
            // is no list ends up here too, and toList throws for it.
            for (const box::Value &element : value.toList(key)) out.append(textOf(element));
            return out;
    }
}

// Every stored value has a text form, so no element of the list of screens fails the load.
QString textOf(const box::Value &value) {
    using Kind = box::Value::Kind;
    switch (value.kind()) {
        case Kind::Absent:
            return QStringLiteral("null");
        case Kind::Integer:
            return QString::number(value.toInteger());
        case Kind::Real:
            return QString::number(value.toReal());
        case Kind::Flag:
            return value.toFlag() ? QStringLiteral("true") : QStringLiteral("false");
        case Kind::Text:
            return value.toText();
        case Kind::DateTime:
            return value.toDateTime().toIso8601String();
        case Kind::Map: {
            QStringList entries;
            // Keys go through textOf as well, since they are stored values of any kind. A map from
            // 1 to "a" becomes "{1: a}".
            for (const auto &[k, v] : value.toMap()) entries.append(textOf(k) + QStringLiteral(": ") + textOf(v));
            return QLatin1Char('{') + entries.join(QStringLiteral(", ")) + QLatin1Char('}');
        }
        case Kind::Record:
            return QStringLiteral("record %1").arg(value.toRecord().typeId);
        default:
            // The kinds left over are the lists, so a nested list becomes one string such as "[1,
            // 2]" rather than being flattened into its parent.
            return QLatin1Char('[') + elementTexts(value, "element").join(QStringLiteral(", ")) + QLatin1Char(']');
    }
}

std::optional<QStringList> textList(const box::UntypedBox &box, const char *key) {
    const box::Value value = box.get(QString::fromLatin1(key));
    if (value.isAbsent()) return std::nullopt;
    return elementTexts(value, key);
}

}  // namespace

// Every key is read before the check for missing ones, so a value of the wrong kind throws even
// when the phone is absent and the result would have been none.
std::optional<AuthSession> read(const box::UntypedBox &box) {
    const auto phone = text(box, kPhone);
    const auto name = text(box, kName);
    const auto uid = text(box, kUid);
    const box::Value loginTime = box.get(QString::fromLatin1(kLoginTime));
    const bool hasLoginTime = !loginTime.isAbsent();
    // The 0 is a mere filler: without a login time the function returns none before using it.
    const int64_t loginMillis = hasLoginTime ? loginTime.toInteger(kLoginTime) : 0;
    const auto role = text(box, kRole);
    const auto staffId = text(box, kStaffId);
    const auto business = text(box, kActiveBusinessId);
    const auto country = text(box, kCountry);
    const auto allowedScreens = textList(box, kAllowedScreens);
    if (!phone || !name || !hasLoginTime) return std::nullopt;
    AuthSession session;
    session.phone = *phone;
    session.name = *name;
    session.uid = uid.value_or(QString());
    session.loginTime = DateTime::fromMillisecondsSinceEpoch(loginMillis);
    // A session stored without a role loads as "admin", so dropping the role from the stored steps
    // would change what a staff session loads as.
    session.role = role.value_or(QStringLiteral("admin"));
    session.staffId = staffId;
    session.activeBusinessId = business.value_or(QString());
    session.country = country.value_or(QStringLiteral("IN"));
    // Stays optional, so no stored list remains distinct from a stored empty one.
    session.allowedScreens = allowedScreens;
    return session;
}

// The steps are taken by value so that they live in the coroutine across its suspensions; the box
// is a reference and must outlive the write.
QCoro::Task<void> write(box::UntypedBox &box, std::vector<Step> steps) {
    try {
        for (auto &[key, value] : steps) {
            auto step =
                value ? box.put(QString::fromLatin1(key), std::move(*value)) : box.remove(QString::fromLatin1(key));
            // Each step is awaited before the next one starts, which keeps the order. Steps done
            // before a failure stay in the box, as nothing is rolled back.
            co_await step;
        }
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[Auth] session box write failed: %1").arg(QString::fromUtf8(e.what())));
    } catch (...) {
        logLine(QStringLiteral("[Auth] session box write failed: unknown error"));
    }
}

std::vector<Step> stepsOf(const AuthSession &session) {
    // Carries a missing value over as an empty step, which write turns into a removal, so the
    // staff id of an earlier session doesn't survive into the next one.
    const auto optional = [](const auto &value) {
        return value ? std::optional<box::Value>(*value) : std::optional<box::Value>();
    };
    return {{kPhone, session.phone},
            {kName, session.name},
            {kUid, session.uid},
            {kLoginTime, session.loginTime.millisecondsSinceEpoch()},
            {kRole, session.role},
            {kStaffId, optional(session.staffId)},
            {kCountry, session.country},
            {kActiveBusinessId, session.activeBusinessId},
            {kAllowedScreens, optional(session.allowedScreens)}};
}

}  // namespace session_box
