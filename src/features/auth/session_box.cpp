#include "features/auth/session_box.h"

#include "core/utils/log.h"

namespace session_box {

namespace {

std::optional<QString> text(const box::UntypedBox &box, const char *key) {
    const box::Value value = box.get(QString::fromLatin1(key));
    if (value.isAbsent()) return std::nullopt;
    return value.toText(key);
}

std::optional<QStringList> textList(const box::UntypedBox &box, const char *key) {
    const box::Value value = box.get(QString::fromLatin1(key));
    if (value.isAbsent()) return std::nullopt;
    if (value.kind() == box::Value::Kind::TextList) return value.toTextList(key);
    QStringList out;
    for (const box::Value &element : value.toList(key)) {
        switch (element.kind()) {
            case box::Value::Kind::Text:
                out.append(element.toText(key));
                break;
            case box::Value::Kind::Integer:
                out.append(QString::number(element.toInteger(key)));
                break;
            case box::Value::Kind::Real:
                out.append(QString::number(element.toReal(key)));
                break;
            case box::Value::Kind::Flag:
                out.append(element.toFlag(key) ? "true" : "false");
                break;
            case box::Value::Kind::Absent:
                out.append(QStringLiteral("null"));
                break;
            default:
                throw box::ReadError(std::string(key) + ": an element is not a text");
        }
    }
    return out;
}

}  // namespace

std::optional<AuthSession> read(const box::UntypedBox &box) {
    const auto phone = text(box, kPhone);
    const auto name = text(box, kName);
    const auto uid = text(box, kUid);
    const box::Value loginTime = box.get(QString::fromLatin1(kLoginTime));
    const bool hasLoginTime = !loginTime.isAbsent();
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
    session.role = role.value_or(QStringLiteral("admin"));
    session.staffId = staffId;
    session.activeBusinessId = business.value_or(QString());
    session.country = country.value_or(QStringLiteral("IN"));
    session.allowedScreens = allowedScreens;
    return session;
}

QCoro::Task<void> write(box::UntypedBox &box, std::vector<Step> steps) {
    try {
        for (auto &[key, value] : steps) {
            auto step =
                value ? box.put(QString::fromLatin1(key), std::move(*value)) : box.remove(QString::fromLatin1(key));
            co_await step;
        }
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[Auth] session box write failed: %1").arg(QString::fromUtf8(e.what())));
    } catch (...) {
        logLine(QStringLiteral("[Auth] session box write failed: unknown error"));
    }
}

}  // namespace session_box
