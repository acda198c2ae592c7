#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

namespace e2e {

// What one delivery partner owes the restaurant for one week, worked out here from the cloud's
// stored bills and the restaurant's settings document, never by the application's own code.
// Every amount in fils (hundredths), rounded half away from zero.
struct PartnerWeek {
    QString partner;  // "talabat"
    int orders = 0;
    qint64 grossFils = 0;
    qint64 commissionFils = 0;
    QList<QPair<QString, qint64>> charges;  // by name, in the settings' order, none of 0
    qint64 payoutFils = 0;                  // gross − commission − charges
};

// The fils of an amount: × 100, halves away from zero.
qint64 filsOf(double amount);

// The partner a bill is billed to by its payment method ("TalabatSettlement", any case, blanks
// around); empty when it is no partner's settlement.
QString partnerOfMethod(const QString &method);

// The partners' weeks from the bills dated from `start` up to `limit` (not cancelled, paid as a
// partner's settlement), with the rates frozen on the bills (else the settings' rate) and the
// settings' charges; in the partners' fixed order.
QList<PartnerWeek> partnerWeeks(const QList<QVariantMap> &bills, const QVariantMap &settings, const QDateTime &start,
                                const QDateTime &limit);

// Monday 00:00 of the week `day` lies in, and its ISO week id ("2026-W51").
QDateTime weekStartOf(const QDate &day);
QString weekIdOf(const QDate &day);

// The fils an amount on screen reads ("AED 1,234.50", "-AED 5.07", "AED -5.07"); DriverError
// when it holds no amount.
qint64 filsShown(const QString &text);

}  // namespace e2e
