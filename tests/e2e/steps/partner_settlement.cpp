/*
 * Works out, in whole fils, what each delivery partner owes for a span of time, and reads amounts
 * off the screen into the same unit so the two can be compared exactly. partnerWeeks first sums
 * the bills by partner, then applies the settings' charges to those sums, since some charges are a
 * share of the gross or of the commission. Rounding is done on each bill and each charge, not on
 * the week's result.
 */
#include "steps/partner_settlement.h"

#include "driver/wait.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

#include <cmath>

namespace e2e {

namespace {

// Decides both which payment methods count as a partner's and the order of the rows. The names
// must be in lower case, as partnerOfMethod looks them up that way.
const QStringList kPartners{QStringLiteral("talabat"),   QStringLiteral("deliveroo"), QStringLiteral("careem"),
                            QStringLiteral("noon"),      QStringLiteral("smiles"),    QStringLiteral("eateasy"),
                            QStringLiteral("instashop"), QStringLiteral("cari"),      QStringLiteral("munchon")};

qint64 rounded(double value) {
    return qint64(std::round(value));  // halves away from zero
}

// "talabat:18.5" entries: the partner's rate, 0 when it has none.
double settingsRate(const QVariantMap &settings, const QString &partner) {
    // The first entry that names the partner wins. An entry without a colon or with no readable
    // number gives 0.
    for (const QVariant &entry : settings.value(QStringLiteral("channelCommission")).toList()) {
        const QString text = entry.toString();
        if (text.section(QLatin1Char(':'), 0, 0).trimmed() == partner)
            return text.section(QLatin1Char(':'), 1).trimmed().toDouble();
    }
    return 0;
}

// What `value` means depends on `basis`: a percentage, or an amount of money that chargeFils turns
// into fils.
struct Charge {
    QString name;
    QString basis;
    double value = 0;
};

QList<Charge> chargesOf(const QVariantMap &settings, const QString &partner) {
    QList<Charge> charges;
    for (const QVariant &entry : settings.value(QStringLiteral("channelCharges")).toList()) {
        // Each entry is a JSON text of its own. One that cannot be parsed gives an empty channel,
        // which matches no partner, and is passed over.
        const QJsonObject o = QJsonDocument::fromJson(entry.toString().toUtf8()).object();
        if (o.value(QStringLiteral("channel")).toString() != partner) continue;
        charges.append({o.value(QStringLiteral("name")).toString(), o.value(QStringLiteral("basis")).toString(),
                        o.value(QStringLiteral("value")).toDouble()});
    }
    return charges;
}

// Needs the week's orders, gross and commission to be complete. A value of zero or less gives 0
// before the basis is looked at, so an unknown basis throws only when it would charge something.
// For example, 2.5 percentOfGross on 10000 fils is 250.
qint64 chargeFils(const Charge &charge, const PartnerWeek &week) {
    if (charge.value <= 0) return 0;
    if (charge.basis == QLatin1String("percentOfGross")) return rounded(double(week.grossFils) * charge.value / 100);
    if (charge.basis == QLatin1String("percentOfCommission"))
        return rounded(double(week.commissionFils) * charge.value / 100);
    // One order's charge is rounded first and then multiplied, so the orders are charged alike:
    // 0.50 for 3 orders is 50 × 3 = 150 fils.
    if (charge.basis == QLatin1String("perOrder")) return week.orders * rounded(charge.value * 100);
    if (charge.basis == QLatin1String("flatPerWeek")) return rounded(charge.value * 100);
    throw DriverError(QStringLiteral("the settings hold a charge \"%1\" of no known basis \"%2\"").arg(charge.name, charge.basis));
}

}  // namespace

qint64 filsOf(double amount) {
    return rounded(amount * 100);
}

QString partnerOfMethod(const QString &method) {
    const QString trimmed = method.trimmed();
    // "settlement" has 10 letters, so at least 11 are needed to leave a partner's name.
    // "TalabatSettlement" has 17, and its first 7 give "talabat".
    if (trimmed.size() < 11 || !trimmed.endsWith(QLatin1String("settlement"), Qt::CaseInsensitive)) return {};
    const QString partner = trimmed.left(trimmed.size() - 10).toLower();
    return kPartners.contains(partner) ? partner : QString();
}

QList<PartnerWeek> partnerWeeks(const QList<QVariantMap> &bills, const QVariantMap &settings, const QDateTime &start,
                                const QDateTime &limit) {
    QMap<QString, PartnerWeek> weeks;
    for (const QVariantMap &bill : bills) {
        if (bill.value(QStringLiteral("isCancelled")).toBool()) continue;
        const QString partner = partnerOfMethod(bill.value(QStringLiteral("paymentMethod")).toString());
        if (partner.isEmpty()) continue;
        const QDateTime when = QDateTime::fromString(bill.value(QStringLiteral("dateTime")).toString(), Qt::ISODateWithMs);
        // Checked after the filters above, so a bad date stops the count only for a live bill of a
        // partner.
        if (!when.isValid())
            throw DriverError(QStringLiteral("bill %1 is stored with no date-time it can be counted by")
                                  .arg(bill.value(QStringLiteral("billNumber")).toString()));
        // A bill made exactly at `limit` belongs to the next span, so adjoining weeks count no
        // bill twice.
        if (when < start || when >= limit) continue;
        const double frozen = bill.value(QStringLiteral("commissionRate")).toDouble();
        // A rate frozen on the bill outlives later changes of the settings; a missing or zero one
        // falls back to the settings' rate.
        const double rate = frozen > 0 ? frozen : settingsRate(settings, partner);
        const qint64 gross = filsOf(bill.value(QStringLiteral("total")).toDouble());
        PartnerWeek &week = weeks[partner];
        week.partner = partner;
        week.orders += 1;
        week.grossFils += gross;
        // Rounded bill by bill: three bills of 333 fils at 18.5 % give 62 each, 186 together,
        // while 999 at once would give 185.
        week.commissionFils += rounded(double(gross) * rate / 100);
    }
    QList<PartnerWeek> rows;
    for (const QString &partner : kPartners) {
        if (!weeks.contains(partner)) continue;
        PartnerWeek week = weeks.value(partner);
        qint64 charged = 0;
        for (const Charge &charge : chargesOf(settings, partner)) {
            const qint64 fils = chargeFils(charge, week);
            if (fils == 0) continue;
            charged += fils;
            // Charges of the same name are added into one entry, which keeps the place of the
            // first.
            auto same = std::find_if(week.charges.begin(), week.charges.end(),
                                     [&](const auto &entry) { return entry.first == charge.name; });
            if (same != week.charges.end())
                same->second += fils;
            else
                week.charges.append({charge.name, fils});
        }
        // A gross of 10000 with 1850 commission and 200 charged pays out 7950. The result may be
        // negative when the charges outweigh the sales.
        week.payoutFils = week.grossFils - week.commissionFils - charged;
        rows.append(week);
    }
    return rows;
}

QDateTime weekStartOf(const QDate &day) {
    // Qt counts Monday as 1 and Sunday as 7, so Monday moves by 0 days and Sunday back by 6. The
    // time is the machine's local one.
    return QDateTime(day.addDays(1 - day.dayOfWeek()), QTime(0, 0));
}

QString weekIdOf(const QDate &day) {
    int year = 0;
    // The year comes from the week, not from the date: 1 January 2027 is a Friday and lies in
    // 2026-W53.
    const int week = day.weekNumber(&year);
    return QStringLiteral("%1-W%2").arg(year).arg(week, 2, 10, QLatin1Char('0'));
}

qint64 filsShown(const QString &text) {
    // "AED 1,234.50" gives "1,234" and "50", so 123450 fils; without decimals the last part is
    // empty and counts as 0.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("(-)?\\D*?(\\d[\\d,]*)(?:\\.(\\d\\d))?")).match(text);
    if (!m.hasMatch()) throw DriverError(QStringLiteral("\"%1\" shows no amount").arg(text));
    const qint64 whole = m.captured(2).remove(QLatin1Char(',')).toLongLong();
    const qint64 fils = whole * 100 + m.captured(3).toLongLong();
    // In "AED -5.07" the minus is swallowed with the letters before the digits and not captured,
    // so the whole text is searched as well, also for the typographic minus sign.
    const bool negative = !m.captured(1).isEmpty() || text.contains(QLatin1Char('-')) || text.contains(QChar(0x2212));
    return negative ? -fils : fils;
}

}  // namespace e2e
