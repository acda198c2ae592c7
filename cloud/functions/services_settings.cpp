/*
 * Turns the server's environment into one ServicesSettings. A setting that is missing or cannot be
 * used leaves its field at the default, so starting without any of them still gives a complete
 * struct.
 */
#include "cloud/functions/services_settings.h"

#include <QDir>
#include <QFile>

namespace cloud::functions {

namespace {

// Parts are trimmed and blank ones dropped: "a, ,b" gives "a" and "b".
QStringList listOf(const QString &text) {
    QStringList out;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty()) out << part.trimmed();
    return out;
}

}  // namespace

ServicesSettings ServicesSettings::fromEnvironment(const QProcessEnvironment &env, const QString &dataDir,
                                                   const QString &defaultBaseUrl) {
    ServicesSettings s;
    s.storageFolder = env.value(QStringLiteral("ZERBANO_STORAGE_DIR"), QDir(dataDir).filePath(QStringLiteral("files")));
    s.publicBaseUrl = env.value(QStringLiteral("ZERBANO_PUBLIC_URL"), defaultBaseUrl);
    s.smsProgram = env.value(QStringLiteral("ZERBANO_SMS_PROGRAM")).trimmed();
    for (const QString &pair : listOf(env.value(QStringLiteral("ZERBANO_TEST_PHONE_NUMBERS")))) {
        const QString phone = pair.section(QLatin1Char('='), 0, 0).trimmed();
        // The code is everything after the first "=". A pair lacking either side is dropped, and a
        // phone listed twice keeps its last code.
        const QString code = pair.section(QLatin1Char('='), 1).trimmed();
        if (!phone.isEmpty() && !code.isEmpty()) s.testPhoneNumbers.insert(phone, code);
    }
    s.makerUids = listOf(env.value(QStringLiteral("ZERBANO_MAKER_UIDS")));
    s.makerPhoneNumbers = listOf(env.value(QStringLiteral("ZERBANO_MAKER_PHONES")));
    s.paymentPageUrl = env.value(QStringLiteral("ZERBANO_PAYMENT_PAGE_URL")).trimmed();
    s.chatModelUrl = env.value(QStringLiteral("ZERBANO_CHAT_MODEL_URL")).trimmed();
    s.chatModelName = env.value(QStringLiteral("ZERBANO_CHAT_MODEL")).trimmed();
    const QString keyFile = env.value(QStringLiteral("ZERBANO_CHAT_MODEL_KEY_FILE")).trimmed();
    if (!keyFile.isEmpty()) {
        QFile file(keyFile);
        // Trimming drops the line end that a text file usually closes with, which would otherwise
        // become part of the key.
        if (file.open(QIODevice::ReadOnly)) s.chatModelKey = file.readAll().trimmed();
    }
    bool whole = false;
    const qint64 quotaMib = env.value(QStringLiteral("ZERBANO_STORAGE_QUOTA_MB")).trimmed().toLongLong(&whole);
    // Text that is no whole number, or not above 0, keeps the default; "512" gives 536870912
    // bytes.
    if (whole && quotaMib > 0) s.storageQuotaBytes = quotaMib * 1024 * 1024;
    return s;
}

}  // namespace cloud::functions
