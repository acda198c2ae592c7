#pragma once

#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace cloud::functions {

// What the services beside the document store are told: where files live and how their
// links start, how sign-in codes reach phones, and who the maker is.
struct ServicesSettings {
    QString storageFolder;
    QString publicBaseUrl;  // the start of every download link
    // The program that sends a code (run as "<program> <phone> <code>"); empty: development
    // mode, which writes the code to the console.
    QString smsProgram;
    QMap<QString, QString> testPhoneNumbers;  // "+91..." -> fixed code
    QStringList makerUids;                    // accounts that may claim superadmin
    QStringList makerPhoneNumbers;            // the same, by the phone they sign in with
    QString paymentPageUrl;                   // where buyers pay for printer orders
    // Without a payment page, serve the stand-in page "/pay/<orderId>" (zerbano-cloud only;
    // the embedded cloud takes no printer orders then).
    bool ownPaymentPage = false;
    // The assistant's language model for questions it has no rule for (an https chat
    // completions endpoint, the model's name, its key); none: it says it has no model.
    QString chatModelUrl;
    QString chatModelName;
    QByteArray chatModelKey;
    // What one restaurant's files may take in all.
    qint64 storageQuotaBytes = qint64(2) * 1024 * 1024 * 1024;

    // ZERBANO_STORAGE_DIR (default "<dataDir>/files"), ZERBANO_PUBLIC_URL (default `defaultBaseUrl`),
    // ZERBANO_SMS_PROGRAM, ZERBANO_TEST_PHONE_NUMBERS ("+911234567890=123456,..."),
    // ZERBANO_MAKER_UIDS and ZERBANO_MAKER_PHONES (comma-separated), ZERBANO_PAYMENT_PAGE_URL,
    // ZERBANO_CHAT_MODEL_URL, ZERBANO_CHAT_MODEL and ZERBANO_CHAT_MODEL_KEY_FILE (the key is read
    // from that file, never from the environment or the log), ZERBANO_STORAGE_QUOTA_MB (each
    // restaurant's files, 2048 unless set to a whole number of MiB above 0).
    static ServicesSettings fromEnvironment(const QProcessEnvironment &env, const QString &dataDir,
                                            const QString &defaultBaseUrl);
};

}  // namespace cloud::functions
