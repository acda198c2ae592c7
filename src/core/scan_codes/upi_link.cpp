/*
 * Assembles the payment link by joining its parameters, with free text escaped so that a "&" in a
 * name becomes "%26" and cannot start a new parameter.
 */
#include "core/scan_codes/upi_link.h"

#include "core/utils/number_format.h"

#include <QUrl>

QString encodeUriComponent(const QString &text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!~*'()")));
}

QString buildUpiUri(const QString &billNumber, const QString &payeeName, const QString &upiId, double amount) {
    // The id is trimmed but not encoded, so its "@" stays as it is.
    QString uri = QStringLiteral("upi://pay?pa=") + upiId.trimmed() + QStringLiteral("&pn=") +
                  encodeUriComponent(payeeName.trimmed()) + QStringLiteral("&am=") + fmt::fixed(amount, 2) +
                  QStringLiteral("&cu=INR");
    const QString note = billNumber.trimmed();
    // A blank bill number leaves the parameter out altogether.
    if (!note.isEmpty()) uri += QStringLiteral("&tn=") + encodeUriComponent(note);
    return uri;
}
