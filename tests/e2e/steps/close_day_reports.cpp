// After both tills closed: the sales report's CSV, exported on the till for each closed shift and
// for all of today, carries the totals the cloud's bills add up to (summed here on their own),
// byte for byte, and lists exactly those bills.
#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/navigation.h"
#include "steps/owner_cloud.h"
#include "steps/second_day_steps.h"

#include "features/report_screens/object_names.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>

namespace e2e {

namespace reports = features::report_screens::names;

namespace {

// What a set of the cloud's live bills adds up to, as the CSV prints it.
struct Expected {
    QString label;
    QString shiftId;
    QStringList totalsLines;
    QSet<QString> numbers;
};

Expected expectedOf(const QString &label, const QString &shiftId, const QList<QVariantMap> &bills) {
    double sales = 0, tax = 0;
    Expected e{label, shiftId, {}, {}};
    for (const QVariantMap &bill : bills) {
        sales += bill.value(QStringLiteral("total")).toDouble();
        tax += bill.value(QStringLiteral("cgst")).toDouble() + bill.value(QStringLiteral("sgst")).toDouble();
        e.numbers.insert(bill.value(QStringLiteral("billNumber")).toString());
    }
    e.totalsLines = {QStringLiteral("Total Sales,%1").arg(sales, 0, 'f', 2),
                     QStringLiteral("Total Orders,%1").arg(bills.size()),
                     QStringLiteral("GST Collected,%1").arg(tax, 0, 'f', 2)};
    return e;
}

// Exports the report as it stands and returns the CSV kept under "<Documents>/Zerbano".
QByteArray exportCsv(Device &till) {
    const QDir kept(QDir(till.documentsFolder()).filePath(QStringLiteral("Zerbano")));
    const QStringList pattern{QStringLiteral("sales_report_*.csv")};
    // Two exports within a minute share a name: the last one's copy is made fresh.
    for (const QString &old : kept.entryList(pattern, QDir::Files)) QFile::remove(kept.filePath(old));
    till.click(reports::kExportCsv);
    QByteArray bytes;
    QString path;
    const auto handed = [&] {
        // The stand-in xdg-open saw it, or (Qt's offscreen platform opens no documents) the till
        // logged that nothing opens it.
        QFile opened(till.openedFilesLog());
        return (opened.open(QIODevice::ReadOnly) && opened.readAll().contains(path.toUtf8())) ||
               till.logs().contains(QStringLiteral("CSV export failed: no application opens ") + path);
    };
    if (!waitUntil(
            [&] {
                const QStringList found = kept.entryList(pattern, QDir::Files);
                if (found.isEmpty()) return false;
                path = kept.filePath(found.first());
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly)) return false;
                bytes = file.readAll();
                return bytes.endsWith("\r\n") && handed();
            },
            Device::kWaitMs))
        throw DriverError(path.isEmpty()
                              ? QStringLiteral("Export CSV kept no sales_report_<time>.csv in %1").arg(kept.path())
                              : QStringLiteral("Export CSV kept %1 but did not hand it to the opener").arg(path));
    // What the till says of the share goes before the next tap.
    till.waitGone(QStringLiteral("snackBar.text"));
    return bytes;
}

void csvHolds(const QByteArray &csv, const Expected &want) {
    const QList<QByteArray> lines = csv.split('\n');
    QSet<QByteArray> present;
    QSet<QString> listed;
    for (QByteArray line : lines) {
        if (line.endsWith('\r')) line.chop(1);
        present.insert(line);
        // A bill's line starts with its date, dd-MM-yyyy; its third field is the bill's number.
        const QList<QByteArray> fields = line.split(',');
        if (fields.size() >= 13 && QDate::fromString(QString::fromUtf8(fields[0]), QStringLiteral("dd-MM-yyyy")).isValid())
            listed.insert(QString::fromUtf8(fields[2]));
    }
    for (const QString &total : want.totalsLines)
        if (!present.contains(total.toUtf8()))
            throw DriverError(QStringLiteral("the sales report's CSV for %1 has no line \"%2\"; it reads:\n%3")
                                  .arg(want.label, total, QString::fromUtf8(csv.left(600))));
    if (listed != want.numbers) {
        QStringList missing(want.numbers.begin(), want.numbers.end()), extra(listed.begin(), listed.end());
        missing.removeIf([&](const QString &n) { return listed.contains(n); });
        extra.removeIf([&](const QString &n) { return want.numbers.contains(n); });
        throw DriverError(QStringLiteral("the sales report's CSV for %1 lacks bills [%2] and lists others [%3]")
                              .arg(want.label, missing.join(QStringLiteral(", ")), extra.join(QStringLiteral(", "))));
    }
}

}  // namespace

void closeDayReportsAgree(DayRun &run) {
    run.step(QStringLiteral("till: the sales report's CSV of each closed shift and of the whole day carries the totals "
                            "of the cloud's bills"),
             [&] {
                 Device &till = run.till();
                 const CloudReader cloud = ownerCloud(run);
                 QList<QVariantMap> ofToday;
                 QHash<QString, QList<QVariantMap>> byShift;
                 for (const auto &doc : cloud.documents(QStringLiteral("bills"))) {
                     const QVariantMap &bill = doc.second;
                     if (bill.value(QStringLiteral("isCancelled")).toBool()) continue;
                     // Today as the till counts it: the date on the wall where the bill was made.
                     const int offset = bill.value(QStringLiteral("tzOffsetMinutes")).toInt() * 60;
                     const QString written = bill.value(QStringLiteral("dateTime")).toString();
                     const QDateTime at = QDateTime::fromString(written, Qt::ISODateWithMs);
                     const QDate made = written.endsWith(QLatin1Char('Z')) ? at.toUTC().addSecs(offset).date() : at.date();
                     if (made != QDateTime::currentDateTimeUtc().addSecs(offset).date()) continue;
                     ofToday.append(bill);
                     byShift[bill.value(QStringLiteral("sessionId")).toString()].append(bill);
                 }
                 QList<Expected> wanted;
                 for (const auto &doc : cloud.documents(QStringLiteral("cash_sessions")))
                     if (doc.second.value(QStringLiteral("status")).toString() == QLatin1String("closed"))
                         wanted.append(expectedOf(
                             QStringLiteral("counter %1's shift %2")
                                 .arg(doc.second.value(QStringLiteral("counterId")).toString(), doc.first),
                             doc.first, byShift.value(doc.first)));

                 openTab(till, QStringLiteral("reports"));
                 till.waitFor(reports::kReports);
                 till.click(reports::period(QStringLiteral("today")));
                 int shifts = 0;
                 for (const Expected &want : wanted) {
                     // A shift with no bill of today may sit on an earlier day's bar.
                     if (want.numbers.isEmpty() && !till.isShown(reports::shift(want.shiftId))) continue;
                     till.click(reports::shift(want.shiftId));
                     till.waitFor(reports::kScopeNotice);
                     csvHolds(exportCsv(till), want);
                     ++shifts;
                 }
                 till.click(reports::kShiftAll);
                 till.waitGone(reports::kScopeNotice);
                 csvHolds(exportCsv(till), expectedOf(QStringLiteral("today"), QString(), ofToday));
                 run.figure(QStringLiteral("the sales report's CSV: %1 shift(s) and the day, %2 bill(s) of today")
                                .arg(shifts)
                                .arg(ofToday.size()));
             });
}

}  // namespace e2e
