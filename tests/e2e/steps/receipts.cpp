/*
 * Turns raw printer jobs into receipts: isReceipt filters out kitchen tickets and unfinished jobs,
 * and receiptIn reads the figures out of a job's text.
 */
#include "steps/receipts.h"

#include <QRegularExpression>

namespace e2e {

Receipt receiptIn(const QByteArray &job) {
    static const QRegularExpression invoice(QStringLiteral("Invoice:\\s+(\\S+)"));
    // "Rs.221.00", "AED 147.00".
    static const QRegularExpression total(QStringLiteral("GRAND TOTAL\\s+[^\\d\\n]*?([\\d,]+\\.\\d\\d)"));
    const QString text = QString::fromUtf8(job);
    Receipt r;
    r.number = invoice.match(text).captured(1);
    const QRegularExpressionMatch m = total.match(text);
    if (m.hasMatch()) r.total = m.captured(1).remove(QLatin1Char(',')).toDouble();
    r.reprint = text.contains(QLatin1String("*** REPRINT ***"));
    return r;
}

bool isReceipt(const QByteArray &job) {
    return job.contains("Invoice:") && job.contains("\x1dV");
}

QList<Receipt> receiptsIn(const QList<QByteArray> &jobs) {
    QList<Receipt> receipts;
    for (const QByteArray &job : jobs)
        if (isReceipt(job)) receipts.append(receiptIn(job));
    return receipts;
}

}  // namespace e2e
