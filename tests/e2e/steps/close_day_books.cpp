// After the close, the books against the records they come from, summed here on their own: the
// owner's dashboard and the till's day book against the day's bills (and the day book's expenses
// against the day's expenses), to the paisa; every money account's balance on Payments & Bank
// against its opening and its movements in the cloud.
#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/day_figures.h"
#include "steps/navigation.h"
#include "steps/owner_cloud.h"
#include "steps/second_day_steps.h"

#include "features/bank/object_names.h"
#include "features/dashboard/object_names.h"
#include "features/expenses/object_names.h"

#include <QDateTime>
#include <QHash>

namespace e2e {

namespace bank = features::bank::names;
namespace dashboard = features::dashboard::names;
namespace expenses = features::expenses::names;

namespace {

// Used only to write amounts into messages and reported figures. The comparisons work on the
// numbers themselves.
QString money(double amount) {
    return QString::number(amount, 'f', 2);
}

// "3 orders", "1 order": the count; -1 without one.
int countIn(const QString &text) {
    bool ok = false;
    // Takes the text before the first space, so "3 orders" gives 3 and a bare "12" gives 12. Empty
    // text or a word fails the conversion and gives -1, which no real count can equal.
    const int n = text.section(QLatin1Char(' '), 0, 0).toInt(&ok);
    return ok ? n : -1;
}

// One expected value on a screen: the control to read, the name used in messages, and the number
// the records give. Counts share the double field and are cast back to int when compared.
struct Figure {
    QString control;
    QString what;
    double want;
    bool count = false;  // a count of orders, not money
};

// Waits (bounded) until every figure shows what the records make; names every one that does not.
void showsFigures(Device &device, const QString &screen, const QList<Figure> &figures) {
    // Lives outside the lambda so that the error message can still read it after the wait has
    // ended.
    QStringList wrong;
    const auto agree = [&] {
        // Each attempt starts afresh. Without this, mismatches from earlier attempts would pile up
        // and the list could never become empty again.
        wrong.clear();
        for (const Figure &f : figures) {
            // A control that is not there counts as a mismatch to retry, not as an immediate
            // failure. The message then says "nothing" and not an empty quote.
            const auto shown = device.control(f.control);
            const QString text = shown ? shown->text : QString();
            const bool ok = f.count ? countIn(text) == int(f.want) : showsAmount(text, f.want);
            if (!ok)
                wrong << QStringLiteral("%1 shows \"%2\", the records make %3")
                             .arg(f.what, shown ? text : QStringLiteral("nothing"),
                                  f.count ? QString::number(int(f.want)) : money(f.want));
        }
        // The figures must all agree in one and the same attempt. It is not enough that each was
        // right at some moment.
        return wrong.isEmpty();
    };
    if (!waitUntil(agree, Device::kWaitMs))
        throw DriverError(QStringLiteral("%1: %2").arg(screen, wrong.join(QStringLiteral("; "))));
}

}  // namespace

void closeDayBooksAgree(DayRun &run) {
    // The bills are fetched and summed once, before the steps, and the sums are shared by them.
    // Expenses and accounts are read later through the same reader.
    const CloudReader cloud = ownerCloud(run);
    const QList<QVariantMap> today = billsOfToday(cloud.documents(QStringLiteral("bills")));
    // The dashboard's "Today" is the business day, since the first day's close; the day book's
    // is the calendar day.
    const BillFigures day = figuresOf(billsOfTheOpenDay(today, cloud.documents(QStringLiteral("day_closes"))));
    // Sums all of today's bills, also those before a day close made today. The day book is
    // compared with this sum and the dashboard with the one above, so the two must not be swapped.
    const BillFigures calendarDay = figuresOf(today);

    run.step(QStringLiteral("owner: the dashboard's sales, tax, orders, payments and order types are the day's bills'"), [&] {
        Device &owner = run.owner();
        openTab(owner, QStringLiteral("dashboard"));
        // The screen has to be up before its cards are read.
        owner.waitFor(dashboard::screen);
        // The last member is left out for money and set to true for orders, which makes
        // showsFigures read "3 orders" as a count.
        QList<Figure> figures{{dashboard::salesTotal, QStringLiteral("sales"), day.sales},
                              {dashboard::taxTotal, QStringLiteral("GST"), day.tax},
                              {dashboard::orders, QStringLiteral("orders"), double(day.bills), true}};
        // Each method gives two figures, an amount and a count. A method without a bill is still
        // checked, because value() then returns a default entry and does not skip it.
        for (const QString &method : {QStringLiteral("Cash"), QStringLiteral("UPI"), QStringLiteral("Card")}) {
            figures.append({dashboard::cardAmount(method), method, day.byMethod.value(method).sales});
            figures.append({dashboard::card(method) + QStringLiteral(".count"), method + QStringLiteral(" orders"),
                            double(day.byMethod.value(method).bills), true});
        }
        for (const QString &type : {QStringLiteral("dining"), QStringLiteral("parcel"), QStringLiteral("delivery")}) {
            // The sums are keyed in lower case and the cards are named in capitals: "parcel" finds
            // the sum, "PARCEL" finds the card.
            const QString label = type.toUpper();
            figures.append({dashboard::cardAmount(label), label, day.byOrderType.value(type).sales});
            figures.append({dashboard::card(label) + QStringLiteral(".count"), label + QStringLiteral(" orders"),
                            double(day.byOrderType.value(type).bills), true});
        }
        // Fifteen figures are compared together: three totals, then an amount and a count for each
        // of three payment methods and three order types.
        showsFigures(owner, QStringLiteral("the owner's dashboard"), figures);
        // The arguments fill the markers from the lowest number up, so cash, card and UPI must be
        // passed in that order to land in %4, %5 and %6.
        run.figure(QStringLiteral("the owner's dashboard: sales %1, GST %2, %3 orders; cash %4, card %5, UPI %6")
                       .arg(money(day.sales), money(day.tax))
                       .arg(day.bills)
                       .arg(money(day.byMethod.value(QStringLiteral("Cash")).sales),
                            money(day.byMethod.value(QStringLiteral("Card")).sales),
                            money(day.byMethod.value(QStringLiteral("UPI")).sales)));
    });

    run.step(QStringLiteral("till: the day book's sales are the day's bills', its expenses the day's expenses'"), [&] {
        Device &till = run.till();
        double spent = 0;
        // The expenses are chosen by calendar date, like the bills in calendarDay, so both sides
        // of the day book cover the same day.
        for (const auto &doc : cloud.documents(QStringLiteral("expenses")))
            if (timeOf(doc.second.value(QStringLiteral("dateTime"))).date() == QDate::currentDate())
                spent += doc.second.value(QStringLiteral("amount")).toDouble();
        openTab(till, QStringLiteral("dashboard"));
        // The day book is reached through its tile on the dashboard, so the dashboard tab has to
        // be opened first.
        till.click(dashboard::tile(QStringLiteral("/day-book")));
        till.waitFor(expenses::dayBook);
        showsFigures(till, QStringLiteral("the day book"),
                     {{expenses::amountOf(expenses::dayBookSales), QStringLiteral("total sales"), calendarDay.sales},
                      {expenses::amountOf(expenses::dayBookExpenses), QStringLiteral("total expenses"), spent}});
        // The stock used is only reported. Nothing in this step compares it with the records.
        const double used = shownMoney(till.text(expenses::amountOf(expenses::dayBookStock)));
        run.figure(QStringLiteral("the day book: sales %1, expenses %2, stock used %3")
                       .arg(money(calendarDay.sales), money(spent), money(used)));
        // Leaves the day book and waits until it is gone, so the next step does not start on top
        // of it.
        till.click(QStringLiteral("settingsPage.back"));
        till.waitGone(expenses::dayBook);
    });

    run.step(QStringLiteral("till: every money account's balance is its opening and its movements in the cloud"), [&] {
        Device &till = run.till();
        const CloudDocuments accounts = cloud.documents(QStringLiteral("money_accounts"));
        // Each payment method lands in the oldest account that lists it.
        QList<QPair<QDateTime, QString>> byAge;
        for (const auto &doc : accounts) byAge.append({timeOf(doc.second.value(QStringLiteral("createdAt"))), doc.first});
        // The sort is stable and looks at the time alone, so accounts created at the same moment
        // keep the order in which the cloud listed them.
        std::stable_sort(byAge.begin(), byAge.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        QHash<QString, QString> methodTo;
        QHash<QString, QVariantMap> account;
        for (const auto &doc : accounts) account[doc.first] = doc.second;
        // Going from oldest to newest, the first account to list a method keeps it. If the older
        // account lists Cash and the newer lists Cash and UPI, Cash goes to the older and UPI to
        // the newer.
        for (const auto &[created, id] : byAge)
            for (const QVariant &method : account[id].value(QStringLiteral("methods")).toList())
                if (!methodTo.contains(method.toString())) methodTo[method.toString()] = id;
        QHash<QString, double> balance;
        QHash<QString, QDateTime> opened;
        for (const auto &doc : accounts) {
            // Every account gets an entry here, even with nothing moved. That is why
            // balance.contains() can serve below as the test for a known account.
            balance[doc.first] = doc.second.value(QStringLiteral("openingBalance")).toDouble();
            opened[doc.first] = timeOf(doc.second.value(QStringLiteral("openingAt")));
        }
        // A record counts for an account when it is later than the account's opening.
        const auto counts = [&](const QString &id, const QVariant &at) {
            // Strictly later: with an opening at 10:00, a record at 10:00 is left out and one at
            // 10:01 counts. If either time is missing or unreadable, the record counts.
            const QDateTime when = timeOf(at);
            return !opened.value(id).isValid() || !when.isValid() || when > opened.value(id);
        };
        for (const auto &doc : cloud.documents(QStringLiteral("fund_transfers"))) {
            const double amount = doc.second.value(QStringLiteral("amount")).toDouble();
            const QString from = doc.second.value(QStringLiteral("fromAccountId")).toString();
            const QString to = doc.second.value(QStringLiteral("toAccountId")).toString();
            // The two sides of a transfer are judged separately, each by its own account's
            // opening. A transfer can therefore lower one balance and leave the other as it was.
            if (balance.contains(from) && counts(from, doc.second.value(QStringLiteral("at")))) balance[from] -= amount;
            if (balance.contains(to) && counts(to, doc.second.value(QStringLiteral("at")))) balance[to] += amount;
        }
        for (const auto &doc : cloud.documents(QStringLiteral("money_movements"))) {
            const QString id = doc.second.value(QStringLiteral("accountId")).toString();
            // Records of an unknown account must be skipped before the += below, because
            // operator[] would add a new entry and with it a figure for an account that does not
            // exist.
            if (!balance.contains(id) || !counts(id, doc.second.value(QStringLiteral("at")))) continue;
            const double amount = doc.second.value(QStringLiteral("amount")).toDouble();
            // Only "in" adds. Any other direction is subtracted.
            balance[id] += doc.second.value(QStringLiteral("direction")).toString() == QLatin1String("in") ? amount : -amount;
        }
        for (const auto &doc : cloud.documents(QStringLiteral("expenses"))) {
            // An expense names a payment method, not an account, so it goes through the method's
            // account. A method that no account lists changes no balance.
            const QString id = methodTo.value(doc.second.value(QStringLiteral("paymentMethod")).toString());
            if (!id.isEmpty() && counts(id, doc.second.value(QStringLiteral("dateTime"))))
                balance[id] -= doc.second.value(QStringLiteral("amount")).toDouble();
        }
        // Purchases that are not on credit are taken from the account that holds Cash, whatever
        // else their payment type says. Without such an account they are left out.
        const QString drawer = methodTo.value(QStringLiteral("Cash"));
        for (const auto &doc : cloud.documents(QStringLiteral("purchase_bills")))
            if (!drawer.isEmpty() && doc.second.value(QStringLiteral("paymentType")).toString() != QLatin1String("Credit") &&
                counts(drawer, doc.second.value(QStringLiteral("createdAt"))))
                balance[drawer] -= doc.second.value(QStringLiteral("grandTotal")).toDouble();
        for (const auto &doc : cloud.documents(QStringLiteral("bills"))) {
            const QVariantMap &bill = doc.second;
            // A cancelled bill brought in no money, so it must not reach any account.
            if (bill.value(QStringLiteral("isCancelled")).toBool()) continue;
            const QString method = bill.value(QStringLiteral("paymentMethod")).toString();
            const double total = bill.value(QStringLiteral("total")).toDouble();
            // Books an amount of this bill to the account of the given method, by the bill's own
            // time. It does nothing when no account lists the method.
            const auto land = [&](const QString &into, double amount) {
                const QString id = methodTo.value(into);
                if (!id.isEmpty() && counts(id, bill.value(QStringLiteral("dateTime")))) balance[id] += amount;
            };
            if (method == QLatin1String("Split")) {
                // A split bill is booked as its two parts and not by its total: 300 paid as 100
                // cash and 200 card adds 100 to one account and 200 to the other. When one account
                // lists both methods, it gets both parts.
                land(QStringLiteral("Cash"), bill.value(QStringLiteral("splitCash")).toDouble());
                land(QStringLiteral("Card"), bill.value(QStringLiteral("splitCard")).toDouble());
            } else {
                land(method, total);
            }
        }
        openSettingsPage(till, QStringLiteral("/settings/payments-bank"));
        QList<Figure> figures;
        QStringList report;
        // A QHash has no fixed order, which does not matter for the comparison but is why the
        // report is sorted before it is printed.
        for (auto it = balance.cbegin(); it != balance.cend(); ++it) {
            const QString name = account[it.key()].value(QStringLiteral("name")).toString();
            // The control is found by the account's id. The name serves only the messages, so two
            // accounts with the same name are still told apart.
            figures.append({bank::accountBalance(it.key()), name, it.value()});
            report << QStringLiteral("%1 %2").arg(name, money(it.value()));
        }
        // Without this the step would pass with no accounts at all, since showsFigures finds
        // nothing wrong in an empty list.
        if (figures.isEmpty()) throw DriverError(QStringLiteral("the cloud holds no money account"));
        showsFigures(till, QStringLiteral("Payments & Bank"), figures);
        report.sort();
        run.figure(QStringLiteral("money accounts, balance = opening + movements: ") + report.join(QStringLiteral(", ")));
    });
}

}  // namespace e2e
