/*
 * Reads the legal wording from a JSON resource and shapes it into pages, contacts and questions.
 * Every public function goes through wording(), which parses the resource once, and pairs(), which
 * reads the lists of two texts. Contacts are worked out anew on each call from the environment and
 * the JSON, then written into the paragraphs in place of their marker.
 */
#include "features/help/legal_texts.h"

#include "core/utils/log.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace features::help {

namespace {

// The static is filled on the first call and shared by later ones. A resource that cannot be
// opened or parsed gives an empty object, so each lookup finds nothing: the pages keep their
// titles but have no sections.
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
        // QJsonArray::at() past the end gives an undefined value, so a pair with a missing second
        // text yields an empty string there.
        out.emplace_back(pair.at(0).toString(), pair.at(1).toString());
    }
    return out;
}

QString lastUpdatedLine() {
    return QStringLiteral("Last updated: %1").arg(wording().value(QStringLiteral("lastUpdated")).toString());
}

// The environment variable wins over the JSON value. One that is unset, empty or only blanks
// counts as not given, so it cannot be used to hide a contact that the JSON supplies.
QString setting(const char *name, const QJsonObject &maker, const QString &key) {
    const QString given = qEnvironmentVariable(name).trimmed();
    return given.isEmpty() ? maker.value(key).toString().trimmed() : given;
}

// "e-mail, phone, web site" of the contacts that have a value, for the pages' contact sections.
QString contactsLine(const MakerContacts &maker) {
    // With an e-mail and a web site but no phone, the result is the two joined by one comma;
    // skipping empty values avoids a stray separator.
    QStringList shown;
    for (const QString &value : {maker.email, maker.phone, maker.website})
        if (!value.isEmpty()) shown << value;
    return shown.join(QStringLiteral(", "));
}

QString withContacts(QString paragraph) {
    return paragraph.replace(QStringLiteral("{contacts}"), contactsLine(makerContacts()));
}

QString onlineLink(const QString &path) {
    return wording().value(QStringLiteral("maker")).toObject().value(QStringLiteral("webHost")).toString() + path;
}

}  // namespace

LegalPage termsOfService() {
    LegalPage page{QStringLiteral("Terms of Service"), onlineLink(QStringLiteral("/terms")), lastUpdatedLine(), {}};
    int number = 0;
    // The heading is put in by the last arg(), so a percent sign and digit inside it are not taken
    // for a placeholder.
    for (const auto &[heading, paragraph] : pairs(QStringLiteral("terms")))
        page.sections.push_back({QStringLiteral("%1. %2").arg(++number).arg(heading), withContacts(paragraph)});
    return page;
}

LegalPage privacyPolicy() {
    LegalPage page{QStringLiteral("Privacy Policy"), onlineLink(QStringLiteral("/privacy")), lastUpdatedLine(), {}};
    for (const auto &[heading, paragraph] : pairs(QStringLiteral("privacy")))
        page.sections.push_back({heading, withContacts(paragraph)});
    return page;
}

MakerContacts makerContacts() {
    const QJsonObject maker = wording().value(QStringLiteral("maker")).toObject();
    return {setting("ZERBANO_SUPPORT_PHONE", maker, QStringLiteral("phone")),
            setting("ZERBANO_SUPPORT_EMAIL", maker, QStringLiteral("email")),
            setting("ZERBANO_SUPPORT_WEBSITE", maker, QStringLiteral("website")),
            setting("ZERBANO_SUPPORT_WHATSAPP", maker, QStringLiteral("whatsapp"))};
}

std::vector<Faq> frequentQuestions() {
    std::vector<Faq> out;
    for (const auto &[question, answer] : pairs(QStringLiteral("faq"))) out.push_back({question, answer});
    return out;
}

}  // namespace features::help
