// After both tills closed: the sales report of each closed shift and of all of today, on the
// till's screen, in its CSV (byte for byte) and in its PDF (read back with pdftotext), carries
// what the cloud's bills add up to (summed here on their own), counter by counter, and the CSV
// lists exactly those bills.
#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/day_figures.h"
#include "steps/navigation.h"
#include "steps/owner_cloud.h"
#include "steps/second_day_steps.h"
#include "steps/shared_files.h"

#include "features/report_screens/object_names.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <limits>

namespace e2e {

namespace reports = features::report_screens::names;

namespace {

// One report to check: a closed shift or the whole day, with the sums of its bills. The same scope
// is held against the screen, the CSV and the PDF.
struct Scope {
    QString label;
    QString shiftId;  // empty: the whole day
    BillFigures want;
};

// The CSV's expected total lines are built with this too, so the format matters: 1209 must give
// "1209.00", with two decimals and no thousands separator.
QString money(double amount) {
    return QString::number(amount, 'f', 2);
}

// The summary's first three figures on screen: Total Sales, Total Orders and GST Collected.
void screenHolds(Device &till, const Scope &scope) {
    // Holds the texts of the latest attempt, so the error can quote what the screen showed when
    // the wait ran out.
    QStringList shown;
    const auto agrees = [&] {
        shown.clear();
        // The three figures are told apart by position alone, so this relies on the cards coming
        // in the order sales, orders, GST. Later cards are collected for the message but not
        // compared.
        for (const Control &c : till.shownStartingWith(QStringLiteral("metricCard.value"))) shown << c.text;
        return shown.size() >= 3 && showsAmount(shown[0], scope.want.sales) &&
               shown[1] == QString::number(scope.want.bills) && showsAmount(shown[2], scope.want.tax);
    };
    // The figures may still be those of the scope chosen before, so the screen gets time to change
    // before a difference counts as an error.
    if (!waitUntil(agrees, Device::kWaitMs))
        throw DriverError(QStringLiteral("the sales report's screen for %1 shows [%2], its bills make sales %3, %4 "
                                         "orders, GST %5")
                              .arg(scope.label, shown.join(QStringLiteral(", ")), money(scope.want.sales))
                              .arg(scope.want.bills)
                              .arg(money(scope.want.tax)));
}

// The counter lines of the CSV or the PDF against the bills: every counter with a bill has its
// line with its figures (bills, sales, cash, card, UPI, voided, voided amount, as many as the
// line carries), any other line is all zero.
void countersHold(const QString &what, const Scope &scope, const QMap<QString, QList<double>> &lines) {
    // First direction: each counter that has bills must have a line that agrees.
    for (auto it = scope.want.byCounter.cbegin(); it != scope.want.byCounter.cend(); ++it) {
        const BillFigures::Counter &c = it.value();
        // This order is a contract with csvHolds and pdfHolds, which fill their rows the same way.
        // Moving an entry here means moving it in both.
        const QList<double> want{double(c.bills), c.sales, c.cash, c.card, c.upi, double(c.voided), c.voidedTotal};
        // A counter without a line gives an empty list, which the size test below turns into a
        // mismatch.
        const QList<double> got = lines.value(it.key());
        // Bills, sales, cash and card are the least a line must have. The comparison is in whole
        // paise and stops at the first figure that differs.
        bool agrees = got.size() >= 4;
        // A figure the line does not carry (NaN) is not compared.
        for (qsizetype i = 0; agrees && i < got.size() && i < want.size(); ++i)
            agrees = std::isnan(got[i]) || paise(got[i]) == paise(want[i]);
        if (agrees) continue;
        QStringList gotText, wantText;
        for (double v : got) gotText << money(v);
        for (double v : want) wantText << money(v);
        throw DriverError(QStringLiteral("the sales report's %1 for %2 gives counter %3 [%4]; its bills make bills, "
                                         "sales, cash, card, UPI, voided, voided amount [%5]")
                              .arg(what, scope.label, it.key(), gotText.join(QStringLiteral(", ")),
                                   wantText.join(QStringLiteral(", "))));
    }
    // Second direction: a line for a counter without a bill is allowed only if its figures are
    // zero or not carried.
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
        if (scope.want.byCounter.contains(it.key())) continue;
        for (double v : it.value())
            if (!std::isnan(v) && paise(v) != 0)
                throw DriverError(QStringLiteral("the sales report's %1 for %2 has a line for counter %3, which has no bill")
                                      .arg(what, scope.label, it.key()));
    }
}

// One pass over the lines collects three things: the lines themselves, the bill numbers and the
// counters' rows. They are compared only after the whole file has been read.
void csvHolds(const QByteArray &csv, const Scope &scope) {
    QSet<QByteArray> present;
    QSet<QString> listed;
    QMap<QString, QList<double>> counters;
    // The loop variable is a copy, because the line end is cut off below while the file's bytes
    // must stay as they are for the error message.
    for (QByteArray line : csv.split('\n')) {
        // Splitting at the line feed leaves the carriage return in place. If it stayed, no total
        // line would match and the last field of a line would carry it.
        if (line.endsWith('\r')) line.chop(1);
        // Whole lines are kept, so a total has to be a line of its own and not just a part of one.
        present.insert(line);
        // Even an empty line gives one empty field, so fields[0] can be read without a check. The
        // longer rows are guarded by their size.
        const QList<QByteArray> fields = line.split(',');
        // A bill's line starts with its date, dd-MM-yyyy; its third field is the bill's number.
        if (fields.size() >= 13 && QDate::fromString(QString::fromUtf8(fields[0]), QStringLiteral("dd-MM-yyyy")).isValid())
            listed.insert(QString::fromUtf8(fields[2]));
        // A billing counter's line: label, bills, sales, cash, card, UPI, ..., voided bills (13), voided amount (14).
        const QRegularExpressionMatch counter =
            QRegularExpression(QStringLiteral("^Counter (\\d+)$")).match(QString::fromUtf8(fields[0]));
        // Fifteen fields are needed because index 14 is read. Fields 6 to 12 are passed over, and
        // the seven taken are in the order that countersHold expects.
        if (counter.hasMatch() && fields.size() >= 15)
            counters[counter.captured(1)] = {fields[1].toDouble(), fields[2].toDouble(), fields[3].toDouble(),
                                             fields[4].toDouble(), fields[5].toDouble(), fields[13].toDouble(),
                                             fields[14].toDouble()};
    }
    // Built exactly as the file must read, for example "Total Sales,1209.00" and "Total Orders,9".
    const QStringList totals{QStringLiteral("Total Sales,%1").arg(money(scope.want.sales)),
                             QStringLiteral("Total Orders,%1").arg(scope.want.bills),
                             QStringLiteral("GST Collected,%1").arg(money(scope.want.tax))};
    for (const QString &total : totals)
        if (!present.contains(total.toUtf8()))
            throw DriverError(QStringLiteral("the sales report's CSV for %1 has no line \"%2\"; it reads:\n%3")
                                  .arg(scope.label, total, QString::fromUtf8(csv.left(600))));
    // Compared as sets, so the order of the bills in the file does not matter.
    if (listed != scope.want.numbers) {
        // Starts from both full lists and removes what they share. What remains is what the file
        // lacks and what it has too much.
        QStringList missing(scope.want.numbers.begin(), scope.want.numbers.end()), extra(listed.begin(), listed.end());
        missing.removeIf([&](const QString &n) { return listed.contains(n); });
        extra.removeIf([&](const QString &n) { return scope.want.numbers.contains(n); });
        throw DriverError(QStringLiteral("the sales report's CSV for %1 lacks bills [%2] and lists others [%3]")
                              .arg(scope.label, missing.join(QStringLiteral(", ")), extra.join(QStringLiteral(", "))));
    }
    // Comes last, so wrong totals or missing bills are reported before any counter's figures.
    countersHold(QStringLiteral("CSV"), scope, counters);
}

// A card of the PDF's summary: its label in capitals on one line, its value under it in the same
// column. Empty without one.
QString pdfCard(const QStringList &lines, const QString &label) {
    // Stops one line before the end, since a label on the last line has no value under it.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        // The position within the line stands for the column, so the text must keep the page's
        // layout with spaces.
        const qsizetype column = lines[i].indexOf(label);
        if (column < 0) continue;
        // The value may stand up to three lines below its label, which allows for blank lines in
        // between.
        for (qsizetype j = i + 1; j < lines.size() && j <= i + 3; ++j) {
            // The value whose start lies nearest the label's.
            static const QRegularExpression cell(QStringLiteral("\\S+(?: \\S+)*"));
            // A cell may hold single spaces but ends at two or more, so "₹ 1,209   9" is read as
            // the cells "₹ 1,209" and "9".
            QString best;
            qsizetype distance = 1 << 20;
            for (const QRegularExpressionMatch &m : cell.globalMatch(lines[j])) {
                // With the label at column 30 and cells starting at 2, 31 and 60, the distances
                // are 28, 1 and 30, so the middle one is taken.
                const qsizetype d = std::abs(m.capturedStart() - column);
                if (d < distance) best = m.captured(), distance = d;
            }
            // A nearest cell twelve or more columns away belongs to another card. The search then
            // goes on to the next line.
            if (!best.isEmpty() && distance < 12) return best;
        }
        // The first line that holds the label decides. Later places with the same words are not
        // tried.
        return {};
    }
    return {};
}

void pdfHolds(const QString &text, const Scope &scope) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    // The labels are in capitals because pdfCard looks for the exact text as it stands in the PDF.
    const struct {
        QString label;
        double want;
        bool count;
    } cards[] = {{QStringLiteral("TOTAL SALES"), scope.want.sales, false},
                 {QStringLiteral("TOTAL ORDERS"), double(scope.want.bills), true},
                 {QStringLiteral("GST COLLECTED"), scope.want.tax, false}};
    for (const auto &card : cards) {
        const QString value = pdfCard(lines, card.label);
        // A count must match as plain text, while an amount is compared by its value. A card that
        // was not found gives an empty value and fails.
        const bool agrees = card.count ? value == QString::number(int(card.want)) : showsAmount(value, card.want);
        if (!agrees)
            throw DriverError(QStringLiteral("the sales report's PDF for %1 reads %2 \"%3\", its bills make %4; it reads:\n%5")
                                  .arg(scope.label, card.label, value, card.count ? QString::number(int(card.want)) : money(card.want),
                                       text.left(1200)));
    }
    // The counters' table: "Counter 1 (incl.   9   ₹ 1,209   ₹ 294   ₹ 915   ₹0", its label wrapped
    // onto the next line; and the exceptions' table: "Counter 1   ₹0   -   ₹ 147 (1)".
    static const QString amount = QStringLiteral("((?:Rs\\.|₹)\\s*-?[\\d,]+(?:\\.\\d\\d)?)");
    // Each use of amount adds one group: 1 is the counter, 2 the bills, 3 to 5 sales, cash and
    // card, and 6 the UPI amount if there is one. The example above gives 1, 9, ₹ 1,209, ₹ 294, ₹
    // 915 and ₹0.
    const QRegularExpression sales(QStringLiteral("^\\s*Counter (\\d+)(?: \\(incl\\.)?(?: Windows till\\))?\\s+(\\d+)\\s+") +
                                   amount + QStringLiteral("\\s+") + amount + QStringLiteral("\\s+") + amount +
                                   QStringLiteral("(?:\\s+") + amount + QStringLiteral(")?\\s*$"));
    // Group 3 is the voided amount and group 4 the number voided: the second example gives ₹ 147
    // and 1. With a lone "-" in the last column both stay empty. Group 2 is matched but not used.
    const QRegularExpression exceptions(QStringLiteral("^\\s*Counter (\\d+)\\s+") + amount +
                                        QStringLiteral("\\s+.*?\\s(?:-|") + amount + QStringLiteral("\\s*\\((\\d+)\\))\\s*$"));
    // Marks a figure that no table gave. It cannot be 0, because a 0 would be compared with the
    // bills.
    const double none = std::numeric_limits<double>::quiet_NaN();
    QMap<QString, QList<double>> counters;
    for (const QString &line : lines) {
        if (const QRegularExpressionMatch m = sales.match(line); m.hasMatch()) {
            // A counter can appear in both tables, and both write to the same row, so the
            // reference is taken by counter and the row is not replaced.
            QList<double> &row = counters[m.captured(1)];
            // resize() fills only the places it adds. A row already begun by the other table keeps
            // its figures: the two examples together give 9, 1209, 294, 915, 0, 1 and 147.
            row.resize(7, none);
            row[0] = m.captured(2).toDouble();
            row[1] = shownMoney(m.captured(3));
            row[2] = shownMoney(m.captured(4));
            row[3] = shownMoney(m.captured(5));
            // Without a fourth amount the place stays NaN, so the UPI sum is not compared for that
            // line.
            if (!m.captured(6).isEmpty()) row[4] = shownMoney(m.captured(6));
        } else if (const QRegularExpressionMatch e = exceptions.match(line); e.hasMatch()) {
            QList<double> &row = counters[e.captured(1)];
            row.resize(7, none);
            // An empty group here means the table printed "-", which says that nothing was voided.
            // That is a real 0 and is compared, unlike a NaN.
            row[5] = e.captured(4).isEmpty() ? 0 : e.captured(4).toDouble();
            row[6] = e.captured(3).isEmpty() ? 0 : shownMoney(e.captured(3));
        }
    }
    countersHold(QStringLiteral("PDF"), scope, counters);
}

}  // namespace

void closeDayReportsAgree(DayRun &run) {
    run.step(QStringLiteral("till: the sales report of each closed shift and of the whole day, on screen, in its CSV "
                            "and in its PDF, carries the totals of the cloud's bills, counter by counter"),
             [&] {
                 Device &till = run.till();
                 const CloudReader cloud = ownerCloud(run);
                 const QList<QVariantMap> ofToday = billsOfToday(cloud.documents(QStringLiteral("bills")));
                 QHash<QString, QList<QVariantMap>> byShift;
                 // Grouped from today's bills only, to fit the report's period. A shift that began
                 // earlier is thus checked on its bills of today.
                 for (const QVariantMap &bill : ofToday) byShift[bill.value(QStringLiteral("sessionId")).toString()].append(bill);
                 QList<Scope> scopes;
                 // Only closed shifts get a report of their own. Bills of a shift still open are
                 // still part of the whole day below.
                 for (const auto &doc : cloud.documents(QStringLiteral("cash_sessions")))
                     if (doc.second.value(QStringLiteral("status")).toString() == QLatin1String("closed"))
                         scopes.append({QStringLiteral("counter %1's shift %2")
                                            .arg(doc.second.value(QStringLiteral("counterId")).toString(), doc.first),
                                        doc.first, figuresOf(byShift.value(doc.first))});
                 // The empty id marks the whole day, which is how the loop below tells it from a
                 // shift.
                 scopes.append({QStringLiteral("today"), QString(), figuresOf(ofToday)});

                 openTab(till, QStringLiteral("reports"));
                 till.waitFor(reports::kReports);
                 // Chosen once for all scopes: the shifts picked in the loop narrow this same
                 // period.
                 till.click(reports::period(QStringLiteral("today")));
                 QStringList checked;
                 for (const Scope &scope : scopes) {
                     if (scope.shiftId.isEmpty()) {
                         // Clears the shift picked before. Waiting for the notice to go keeps the
                         // whole day from being read while the report is still narrowed to a
                         // shift.
                         till.click(reports::kShiftAll);
                         till.waitGone(reports::kScopeNotice);
                     } else {
                         // A shift with no bill of today may sit on an earlier day's bar.
                         if (scope.want.bills == 0 && !till.isShown(reports::shift(scope.shiftId))) continue;
                         // A shift with bills must have its bar, so a missing one fails here and
                         // is not passed over.
                         till.click(reports::shift(scope.shiftId));
                         // When one shift follows another the notice may already be up, so it does
                         // not prove that the figures have changed. That is left to the wait in
                         // screenHolds.
                         till.waitFor(reports::kScopeNotice);
                     }
                     // The screen goes first because it waits for the new scope's figures. The
                     // files are exported only once those have arrived.
                     screenHolds(till, scope);
                     csvHolds(fileBytes(shareAndKeep(till, reports::kExportCsv, QStringLiteral("sales_report_*.csv"), "\r\n")),
                              scope);
                     pdfHolds(pdfText(shareAndKeep(till, reports::kExportPdf, QStringLiteral("sales_report_*.pdf"))), scope);
                     QStringList counters;
                     for (auto it = scope.want.byCounter.cbegin(); it != scope.want.byCounter.cend(); ++it)
                         counters << QStringLiteral("counter %1: %2 bill(s) %3").arg(it.key()).arg(it->bills).arg(money(it->sales));
                     checked << QStringLiteral("%1: %2 bill(s), sales %3, GST %4 (%5)")
                                    .arg(scope.label)
                                    .arg(scope.want.bills)
                                    .arg(money(scope.want.sales), money(scope.want.tax), counters.join(QStringLiteral("; ")));
                 }
                 // Reported after the loop, so the figures appear only when each scope that was
                 // checked has passed.
                 for (const QString &line : checked)
                     run.figure(QStringLiteral("the sales report on screen, in CSV and PDF: ") + line);
             });
}

}  // namespace e2e
