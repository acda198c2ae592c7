#include "features/help/legal_texts.h"

#include "core/utils/log.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace features::help {

namespace {

const QJsonObject &wording() {
    static const QJsonObject kWording = [] {
        QFile file(QStringLiteral(":/help/legal.json"));
        if (!file.open(QIODevice::ReadOnly)) {
            logLine(QStringLiteral("[Help] the legal wording is missing from the application"));
            return QJsonObject();
        }
        return QJsonDocument::fromJson(file.readAll()).object();
    }();
    return kWording;
}

// Pairs of texts ([heading, paragraph] or [question, answer]) under `key`.
std::vector<std::pair<QString, QString>> pairs(const QString &key) {
    std::vector<std::pair<QString, QString>> out;
    for (const QJsonValue &v : wording().value(key).toArray()) {
        const QJsonArray pair = v.toArray();
        out.emplace_back(pair.at(0).toString(), pair.at(1).toString());
    }
    return out;
}

QString lastUpdatedLine() {
    return QStringLiteral("Last updated: %1").arg(wording().value(QStringLiteral("lastUpdated")).toString());
}

QString onlineLink(const QString &path) {
    return wording().value(QStringLiteral("maker")).toObject().value(QStringLiteral("webHost")).toString() + path;
}

}  // namespace

LegalPage termsOfService() {
    LegalPage page{QStringLiteral("Terms of Service"), onlineLink(QStringLiteral("/terms")), lastUpdatedLine(), {}};
    int number = 0;
    for (const auto &[heading, paragraph] : pairs(QStringLiteral("terms")))
        page.sections.push_back({QStringLiteral("%1. %2").arg(++number).arg(heading), paragraph});
    return page;
}

LegalPage privacyPolicy() {
    LegalPage page{QStringLiteral("Privacy Policy"), onlineLink(QStringLiteral("/privacy")), lastUpdatedLine(), {}};
    for (const auto &[heading, paragraph] : pairs(QStringLiteral("privacy"))) page.sections.push_back({heading, paragraph});
    return page;
}

MakerContacts makerContacts() {
    const QJsonObject maker = wording().value(QStringLiteral("maker")).toObject();
    return {maker.value(QStringLiteral("phone")).toString(), maker.value(QStringLiteral("email")).toString(),
            maker.value(QStringLiteral("website")).toString(), maker.value(QStringLiteral("whatsapp")).toString()};
}

std::vector<Faq> frequentQuestions() {
    std::vector<Faq> out;
    for (const auto &[question, answer] : pairs(QStringLiteral("faq"))) out.push_back({question, answer});
    return out;
}

}  // namespace features::help
