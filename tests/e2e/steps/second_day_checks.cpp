// After the second day, computed here from what the cloud stores: every bill adds up, each
// series is numbered without gaps, the stored bills are exactly the ones the day made, and each
// kitchen order of the floor and the road is billed by exactly one bill.
#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/money_checks.h"
#include "steps/owner_cloud.h"
#include "steps/second_day_steps.h"

#include <QHash>
#include <QSet>

namespace e2e {

void checkTheSecondDaysBills(DayRun &run) {
    run.step(QStringLiteral("the cloud's bills of both days add up, each series without gaps, each one the day made"),
             [&] {
                 const CloudReader cloud = ownerCloud(run);
                 QList<QVariantMap> bills;
                 QStringList numbers;
                 QHash<QString, int> byNumber;
                 QSet<QString> voided;
                 for (const auto &doc : cloud.documents(QStringLiteral("bills"))) {
                     bills.append(doc.second);
                     const QString number = doc.second.value(QStringLiteral("billNumber")).toString();
                     numbers.append(number);
                     ++byNumber[number];
                     if (doc.second.value(QStringLiteral("isCancelled")).toBool()) voided.insert(number);
                 }
                 checkBillArithmetic(bills, cloud.document(QString()).value(QStringLiteral("gstPercentage")).toDouble());
                 checkNumbering(numbers);
                 checkLedger(run.day(), bills);
                 // A kitchen order that carries a bill number is billed by exactly that one bill; a
                 // voided bill's order is cancelled with it.
                 for (const auto &doc : cloud.documents(QStringLiteral("waiter_orders"))) {
                     const QString number = doc.second.value(QStringLiteral("billNumber")).toString();
                     if (number.isEmpty()) continue;
                     if (byNumber.value(number) != 1)
                         throw DriverError(QStringLiteral("kitchen order %1 names bill %2, which the cloud holds %3 times")
                                               .arg(doc.first, number)
                                               .arg(byNumber.value(number)));
                     const QString status = doc.second.value(QStringLiteral("status")).toString();
                     if (voided.contains(number) != (status == QLatin1String("cancelled")))
                         throw DriverError(QStringLiteral("kitchen order %1 is %2 while its bill %3 is %4")
                                               .arg(doc.first, status, number,
                                                    voided.contains(number) ? QStringLiteral("voided")
                                                                            : QStringLiteral("live")));
                 }
                 run.figure(QStringLiteral("bills in the cloud after the second day: %1, sales %2")
                                .arg(bills.size())
                                .arg(salesOf(bills), 0, 'f', 2));
             });
}

}  // namespace e2e
