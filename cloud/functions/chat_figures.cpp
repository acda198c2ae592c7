/*
 * Answers a shop's questions in chat by querying its bills, expenses, stock and credit parties and
 * putting the sums into a sentence. answer() picks one method by intent; that method fetches
 * records through datedBetween, all or a query of its own, and these go through read(), where
 * waiting, pacing and charging happen. Sums are built in plain doubles and reach the text through
 * money(). The clock is fixed at construction, and the UTC offset and the country are looked up on
 * first use and then kept, so one object works with one "today" and one currency throughout.
 */
#include "cloud/functions/chat_figures.h"

#include "cloud/auth/server_docs.h"
#include "core/utils/money.h"
#include "core/utils/number_format.h"
#include "cloud/value/document_limits.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QLocale>
#include <QScopeGuard>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <thread>

namespace cloud::functions {

namespace {

// Gives midnight as ISO text, because "dateTime" is compared as text here: with year, month and
// day in fixed widths, text order is also time order. 5 March 2024 becomes
// "2024-03-05T00:00:00.000".
QString dayStart(QDate day) {
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00.000");
}

// A bill without the field counts as live, since a missing value converts to false. A query that
// selects fields must therefore include "isCancelled", or cancelled bills would slip into the
// sums.
bool isLive(const QVariantMap &bill) {
    return !bill.value(QStringLiteral("isCancelled")).toBool();
}

QString bold(const QString &text) {
    return QStringLiteral("**") + text + QStringLiteral("**");
}

// Only exactly 1 takes the singular, so 0 gives "**0** bills" and 1 gives "**1** bill".
QString count(qint64 n, const QString &one, const QString &many) {
    return bold(QString::number(n)) + QLatin1Char(' ') + (n == 1 ? one : many);
}

QString englishDay(QDate day) {
    return QLocale(QLocale::English).toString(day, QStringLiteral("dddd"));
}

}  // namespace

// A bill without a "total" adds 0 rather than failing.
double salesOf(const std::vector<QVariantMap> &bills) {
    double sum = 0;
    for (const QVariantMap &b : bills)
        if (isLive(b)) sum += b.value(QStringLiteral("total")).toDouble();
    return sum;
}

// Nothing is read here; the offset and the country wait until an answer needs them.
ShopFigures::ShopFigures(engine::Engine &engine, QString rootPath, qint64 nowMs, FigureReads reads)
    : engine_(engine), root_(std::move(rootPath)), nowMs_(nowMs), reads_(std::move(reads)) {}

std::vector<RemoteDocument> ShopFigures::read(const QuerySpec &query) {
    // Both waits come before the timer starts, so the time reported to the pace is that of the
    // read and not of the queue.
    if (reads_.meter) reads_.meter->waitForRoom(reads_.holder);
    if (reads_.pace) reads_.pace->waitTurn(reads_.holder);
    QElapsedTimer took;
    took.start();
    // The turn ends however the read ends.
    const auto endTurn = qScopeGuard([&] {
        // As a scope guard this also runs when the query throws; without it the holder's turn
        // would stay open after a failed read.
        if (reads_.pace) reads_.pace->done(reads_.holder, std::chrono::nanoseconds(took.nsecsElapsed()));
    });
    // The charge can only follow the query, because its size is known from the documents that came
    // back. It therefore weighs on the holder's next waitForRoom, not on this read.
    std::vector<RemoteDocument> found = server_docs::query(engine_, query);
    // Unpaced, a full page still rests as long as it took before the next one.
    if (!reads_.pace && query.limit && qint64(found.size()) >= *query.limit)
        std::this_thread::sleep_for(std::chrono::nanoseconds(took.nsecsElapsed()));
    if (reads_.meter) {
        qint64 bytes = 0, fields = 0;
        for (const RemoteDocument &d : found) {
            bytes += d.path.size() + limits::storedBytes(d.data);
            fields += limits::fieldCount(d.data);
        }
        reads_.meter->charge(reads_.holder, bytes, fields);
    }
    return found;
}

// The range is half open: a record at midnight of `from` is in, one at midnight of `to` is out, so
// neighbouring days never share a record. 120 matching records take three reads of 50, 50 and 20;
// exactly 100 also take three, the last one empty.
std::vector<QVariantMap> ShopFigures::datedBetween(const QString &collection, QDate from, QDate to,
                                                   const QStringList &fields) {
    // Read a page at a time, by "dateTime" through its index: each page holds the store only
    // briefly, and every other restaurant's commit waiting meanwhile goes between two pages.
    constexpr qint64 kPage = 50;
    const FieldPath dateTime = FieldPath::parse(QStringLiteral("dateTime"));
    std::vector<QVariantMap> out;
    QVariant after;  // the last page's last "dateTime" and path
    QString afterPath;
    while (true) {
        QuerySpec q = server_docs::collectionQuery(root_ + QLatin1Char('/') + collection);
        if (!fields.isEmpty()) {
            q.select.emplace();
            for (const QString &f : fields) q.select->push_back(FieldPath::parse(f));
            // Selected even when the caller did not ask for it, because the next page starts from
            // the last record's "dateTime".
            q.select->push_back(dateTime);
        }
        // Later pages raise the lower bound to the last time seen. It stays "or equal" because
        // several records can share that time, and the rest of them may fall on the next page.
        q.filters.push_back(Filter{dateTime, Op::GreaterOrEqual, after.isValid() ? after : QVariant(dayStart(from))});
        q.filters.push_back(Filter{dateTime, Op::Less, dayStart(to)});
        // The path breaks ties between records with the same "dateTime", so the page resumes
        // behind the exact record that ended the previous one, without repeating or skipping its
        // equals.
        if (after.isValid()) q.startAt = Cursor{{after, afterPath}, false};
        q.limit = kPage;
        // Each page waits its turn: the asking restaurant pays for its figures in waiting.
        std::vector<RemoteDocument> page = read(q);
        const bool last = qint64(page.size()) < kPage;
        if (!page.empty()) {
            // Must be taken before the loop below moves the data out of the page.
            after = page.back().data.value(QStringLiteral("dateTime"));
            afterPath = page.back().path;
        }
        for (RemoteDocument &d : page) out.push_back(std::move(d.data));
        if (last) break;
    }
    return out;
}

// The two fields are exactly what salesOf and isLive look at; a sum that needs another field has
// to add it here or call datedBetween with its own list, as shiftSales and topItems do.
std::vector<QVariantMap> ShopFigures::salesBetween(QDate from, QDate to) {
    return datedBetween(QStringLiteral("bills"), from, to, {QStringLiteral("total"), QStringLiteral("isCancelled")});
}

// Reads the whole collection in one unlimited query, so its cost grows with the collection. It is
// used for stock and parties, which are judged by their present state and not by a date.
std::vector<QVariantMap> ShopFigures::all(const QString &collection) {
    std::vector<QVariantMap> out;
    for (RemoteDocument &d : read(server_docs::collectionQuery(root_ + QLatin1Char('/') + collection)))
        out.push_back(std::move(d.data));
    return out;
}

// Shifts the UTC clock by the offset and takes the date of the result. With an offset of 330
// minutes, 20:00 UTC on 5 March becomes 01:30 on 6 March, so the 6th is today.
QDate ShopFigures::today() {
    if (!offsetMinutes_) {
        // Sorted by "dateTime" descending with a limit of 1, this fetches the newest bill alone.
        QuerySpec newest = server_docs::collectionQuery(root_ + QStringLiteral("/bills"));
        newest.orders.push_back(Order{FieldPath::parse(QStringLiteral("dateTime")), Desc});
        newest.limit = 1;
        const auto found = read(newest);
        const QVariant offset = found.empty() ? QVariant() : found.front().data.value(QStringLiteral("tzOffsetMinutes"));
        // Without bills: the region's own offset (India +5:30, the Emirates +4:00).
        offsetMinutes_ = offset.isValid() && !offset.isNull() ? offset.toInt() : isEmirates() ? 240 : 330;
    }
    return QDateTime::fromMSecsSinceEpoch(nowMs_ + qint64(*offsetMinutes_) * 60'000, Qt::UTC).date();
}

double ShopFigures::salesOn(QDate day) {
    return salesOf(salesBetween(day, day.addDays(1)));
}

// A missing root document or any country other than "AE" counts as not Emirates, which selects
// rupees in money() and the 330-minute fallback in today().
bool ShopFigures::isEmirates() {
    if (!emirates_) {
        const auto rootDoc = server_docs::get(engine_, root_);
        emirates_ = rootDoc && rootDoc->data.value(QStringLiteral("country")).toString() == QLatin1String("AE");
    }
    return *emirates_;
}

// Rounds to hundredths before formatting. Dirhams are shown with two decimals and international
// grouping, rupees with none and Indian grouping.
QString ShopFigures::money(double amount) {
    const double rounded = ::money::roundToHundredths(amount);
    return isEmirates() ? fmt::currency(rounded, QStringLiteral("AED"), 2, fmt::Grouping::International,
                                                QStringLiteral(" "))
                      : fmt::currency(rounded, QStringLiteral("₹"), 0, fmt::Grouping::Indian);
}

QString ShopFigures::answer(ChatIntent intent, const QString &question) {
    switch (intent) {
        case ChatIntent::todaySales: return todaySales();
        case ChatIntent::shiftSales: return shiftSales();
        case ChatIntent::topItems: return topItems();
        case ChatIntent::tomorrowPrediction: return tomorrowPrediction();
        case ChatIntent::lowStock: return lowStock();
        case ChatIntent::creditDues: return creditDues();
        case ChatIntent::monthProfit: return monthProfit();
        case ChatIntent::yesterdayVsToday: return yesterdayVsToday();
        case ChatIntent::billLookup: return billLookup(question);
        case ChatIntent::unknown: break;
    }
    // Reached for an unknown intent; billLookup gives the same reply when the question holds no
    // bill number.
    return helpReply();
}

QString ShopFigures::todaySales() {
    const QDate day = today();
    const auto bills = salesBetween(day, day.addDays(1));
    const qint64 live = std::count_if(bills.begin(), bills.end(), isLive);
    // Tests the live bills and not the list, so a day with nothing but cancelled bills also reads
    // as having none.
    if (live == 0) return QStringLiteral("No bills yet today — today's sales are %1.").arg(bold(money(0)));
    return QStringLiteral("Today's sales: %1 from %2.").arg(bold(money(salesOf(bills))), count(live, "bill", "bills"));
}

QString ShopFigures::yesterdayVsToday() {
    const QDate day = today();
    const double now = salesOn(day);
    const double before = salesOn(day.addDays(-1));
    QString line = QStringLiteral("Yesterday: %1 · Today so far: %2.").arg(bold(money(before)), bold(money(now)));
    // The change is relative to yesterday, so it is left out when yesterday had no sales, which
    // would mean dividing by zero. With 8000 yesterday and 10000 today it is 2000 / 8000 × 100,
    // shown as 25.0% ahead. Yesterday counts as a full day, today only up to now.
    if (before > 0) {
        const double change = (now - before) / before * 100;
        line += QStringLiteral(" Today is %1 %2.")
                    .arg(bold(fmt::fixed(std::abs(change), 1) + QLatin1Char('%')),
                         change >= 0 ? QStringLiteral("ahead") : QStringLiteral("behind"));
    }
    return line;
}

QString ShopFigures::shiftSales() {
    const QDate day = today();
    // Keyed by session id, so the lines come out in id order and not by time or amount. Bills
    // without a session gather under the empty key.
    std::map<QString, std::pair<double, qint64>> bySession;
    const QStringList fields{QStringLiteral("total"), QStringLiteral("isCancelled"), QStringLiteral("sessionId")};
    for (const QVariantMap &b : datedBetween(QStringLiteral("bills"), day, day.addDays(1), fields)) {
        if (!isLive(b)) continue;
        auto &slot = bySession[b.value(QStringLiteral("sessionId")).toString()];
        slot.first += b.value(QStringLiteral("total")).toDouble();
        ++slot.second;
    }
    if (bySession.empty()) return QStringLiteral("No bills yet today, so no shift has sales.");
    QStringList lines{QStringLiteral("Today's sales by shift:")};
    for (const auto &[session, figures] : bySession) {
        QString name = QStringLiteral("Without a shift");
        // The id becomes the last part of a document path, and a slash in it would lead to another
        // place; such an id is shown as "Without a shift", like an empty one.
        if (!session.isEmpty() && !session.contains(QLatin1Char('/'))) {
            const auto doc = server_docs::get(engine_, root_ + QStringLiteral("/cash_sessions/") + session);
            const QString cashier = doc ? doc->data.value(QStringLiteral("cashierName")).toString().trimmed() : QString();
            // Cuts hours and minutes out of the ISO text: "2024-03-05T09:15:00.000" gives "09:15".
            // A missing or shorter text gives an empty string, and the "(from …)" part is dropped.
            const QString opened = doc ? doc->data.value(QStringLiteral("openedAt")).toString().mid(11, 5) : QString();
            name = cashier.isEmpty() ? QStringLiteral("Shift") : cashier;
            if (!opened.isEmpty()) name += QStringLiteral(" (from ") + opened + QLatin1Char(')');
        }
        lines << QStringLiteral("• %1: %2 from %3").arg(name, bold(money(figures.first)), count(figures.second, "bill", "bills"));
    }
    return lines.join(QLatin1Char('\n'));
}

QString ShopFigures::topItems() {
    const QDate day = today();
    std::map<QString, std::pair<double, double>> byName;  // quantity, amount
    const QStringList fields{QStringLiteral("items"), QStringLiteral("isCancelled")};
    // Six days back up to the end of today makes seven calendar days, today included.
    for (const QVariantMap &b : datedBetween(QStringLiteral("bills"), day.addDays(-6), day.addDays(1), fields)) {
        if (!isLive(b)) continue;
        for (const QVariant &line : b.value(QStringLiteral("items")).toList()) {
            const QVariantMap item = line.toMap();
            const QString name = item.value(QStringLiteral("name")).toString().trimmed();
            if (name.isEmpty()) continue;
            const double qty = item.value(QStringLiteral("quantity")).toDouble();
            // Lines are merged by trimmed name alone, so the same name at different prices is one
            // item: 2 at 100 and 1 at 120 give quantity 3 and amount 320.
            byName[name].first += qty;
            byName[name].second += qty * item.value(QStringLiteral("price")).toDouble();
        }
    }
    if (byName.empty()) return QStringLiteral("No items sold in the last 7 days.");
    std::vector<std::pair<QString, std::pair<double, double>>> ranked(byName.begin(), byName.end());
    // Ranks by quantity sold, not by amount. The map hands the names over sorted, and the stable
    // sort keeps that order between equal quantities.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto &a, const auto &b) { return a.second.first > b.second.first; });
    QStringList lines{QStringLiteral("Top items in the last 7 days:")};
    for (size_t i = 0; i < ranked.size() && i < 5; ++i)
        lines << QStringLiteral("%1. %2 — %3 sold, %4")
                     .arg(i + 1)
                     .arg(ranked[i].first, bold(fmt::upToDecimals(ranked[i].second.first, 2,
                                                                             fmt::Grouping::International)),
                          money(ranked[i].second.second));
    return lines.join(QLatin1Char('\n'));
}

// Averages the same weekday over the last four weeks, the nearest being six days ago, so today's
// unfinished sales never enter.
QString ShopFigures::tomorrowPrediction() {
    const QDate tomorrow = today().addDays(1);
    double sum = 0;
    int days = 0;
    for (int weeks = 1; weeks <= 4; ++weeks) {
        const QDate same = tomorrow.addDays(-7 * weeks);
        const auto bills = salesBetween(same, same.addDays(1));
        // A day without live bills is left out of the divisor as well, so a closed day does not
        // pull the average down: 9000, nothing, 11000 and 10000 give 30000 / 3 = 10000.
        if (std::none_of(bills.begin(), bills.end(), isLive)) continue;
        sum += salesOf(bills);
        ++days;
    }
    if (days == 0)
        return QStringLiteral("Not enough history yet: there were no bills on the last four %1s.")
            .arg(englishDay(tomorrow));
    return QStringLiteral("Tomorrow (%1) should bring about %2 — the average of the last %3 %1s with sales.")
        .arg(englishDay(tomorrow), bold(money(sum / days)), bold(QString::number(days)));
}

QString ShopFigures::lowStock() {
    QStringList low;
    for (const QVariantMap &item : all(QStringLiteral("inventory"))) {
        const double threshold = item.value(QStringLiteral("lowThreshold")).toDouble();
        const double quantity = item.value(QStringLiteral("quantity")).toDouble();
        // A threshold of zero or less means no alert is set. A quantity equal to the threshold is
        // already low: 5 left with an alert at 5 is listed.
        if (threshold <= 0 || quantity > threshold) continue;
        low << QStringLiteral("• %1: %2 %3 (alert at %4)")
                   .arg(item.value(QStringLiteral("name")).toString(),
                        bold(fmt::upToDecimals(quantity, 2, fmt::Grouping::International)),
                        item.value(QStringLiteral("unit")).toString(),
                        fmt::upToDecimals(threshold, 2, fmt::Grouping::International));
    }
    if (low.isEmpty()) return QStringLiteral("No item is at or below its low-stock alert.");
    // The heading goes in last because it states the number of lines, which is taken before it
    // joins the list itself.
    low.prepend(QStringLiteral("%1 at or below the alert level:").arg(count(low.size(), "item is", "items are")));
    return low.join(QLatin1Char('\n'));
}

QString ShopFigures::creditDues() {
    std::vector<std::pair<QString, double>> owing;
    double total = 0;
    for (const QVariantMap &party : all(QStringLiteral("parties"))) {
        double balance = 0;
        for (const QVariant &e : party.value(QStringLiteral("entries")).toList()) {
            const QVariantMap entry = e.toMap();
            const double amount = entry.value(QStringLiteral("amount")).toDouble();
            // As the credit book counts: "gave" (a missing type is one) adds, any other entry takes off.
            const QVariant type = entry.value(QStringLiteral("type"), QStringLiteral("gave"));
            balance += type.toString() == QLatin1String("gave") ? amount : -amount;
        }
        // Parties who are settled or in credit are skipped before the total, so money the shop
        // owes one party does not reduce what it has to collect from others.
        if (!::money::isNonZero(balance) || balance < 0) continue;
        owing.emplace_back(party.value(QStringLiteral("name")).toString(), balance);
        total += balance;
    }
    if (owing.empty()) return QStringLiteral("Nobody owes the shop anything right now.");
    std::stable_sort(owing.begin(), owing.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    QStringList lines{QStringLiteral("%1 to collect from %2:").arg(bold(money(total)), count(qint64(owing.size()), "party", "parties"))};
    // Lists the five largest debts only, while the heading's total and party count cover everyone
    // who owes.
    for (size_t i = 0; i < owing.size() && i < 5; ++i)
        lines << QStringLiteral("• %1: %2").arg(owing[i].first, bold(money(owing[i].second)));
    return lines.join(QLatin1Char('\n'));
}

// All three sums use the same range, from the 1st of the month to the end of today, so they can be
// subtracted from each other. Sales of 50000, expenses of 12000 and stock used of 18000 leave a
// profit of 20000; a loss comes out negative.
QString ShopFigures::monthProfit() {
    const QDate day = today();
    const QDate first(day.year(), day.month(), 1);
    const QDate end = day.addDays(1);
    const double sales = salesOf(salesBetween(first, end));
    double expenses = 0;
    for (const QVariantMap &e : datedBetween(QStringLiteral("expenses"), first, end, {QStringLiteral("amount")}))
        expenses += e.value(QStringLiteral("amount")).toDouble();
    double stockUsed = 0;
    const QStringList movementFields{QStringLiteral("type"), QStringLiteral("source"), QStringLiteral("qty"),
                                     QStringLiteral("costRate")};
    // "type" and "source" decide below whether a movement counts, "qty" and "costRate" what it is
    // worth; all four must be selected.
    for (const QVariantMap &m : datedBetween(QStringLiteral("inventory_movements"), first, end, movementFields)) {
        const QString source = m.value(QStringLiteral("source")).toString();
        if (m.value(QStringLiteral("type")).toString() != QLatin1String("out") || source == QLatin1String("adjust") ||
            source == QLatin1String("purchase-edit"))
            continue;
        stockUsed += m.value(QStringLiteral("qty")).toDouble() * m.value(QStringLiteral("costRate")).toDouble();
    }
    const double profit = sales - expenses - stockUsed;
    return QStringLiteral("%1 so far: profit %2\nSales %3 − expenses %4 − stock used %5.")
        .arg(QLocale(QLocale::English).toString(first, QStringLiteral("MMMM yyyy")), bold(money(profit)),
             bold(money(sales)), bold(money(expenses)), bold(money(stockUsed)));
}

QString ShopFigures::billLookup(const QString &question) {
    const std::optional<QString> number = billNumberIn(question);
    if (!number) return helpReply();
    QuerySpec q = server_docs::collectionQuery(root_ + QStringLiteral("/bills"));
    // The number is compared as text, in the form billNumberIn returns it.
    q.filters.push_back(Filter{FieldPath::parse(QStringLiteral("billNumber")), Op::Equal, *number});
    q.limit = 1;
    const auto found = read(q);
    if (found.empty()) return QStringLiteral("I could not find bill #%1.").arg(*number);
    const QVariantMap &b = found.front().data;
    const QString when = b.value(QStringLiteral("dateTime")).toString();
    QString line = QStringLiteral("Bill %1: %2, %3, %4 at %5, %6.")
                       .arg(bold(QLatin1Char('#') + *number), bold(money(b.value(QStringLiteral("total")).toDouble())),
                            b.value(QStringLiteral("paymentMethod")).toString(),
                            QLocale(QLocale::English).toString(QDate::fromString(when.left(10), Qt::ISODate),
                                                               QStringLiteral("d MMM yyyy")),
                            when.mid(11, 5), b.value(QStringLiteral("orderType")).toString());
    // Counts the bill's lines, not the quantities: one line of three teas is one item.
    const qint64 lines = b.value(QStringLiteral("items")).toList().size();
    line += QLatin1Char(' ') + count(lines, "item", "items") + QLatin1Char('.');
    // The lookup does not filter out cancelled bills, so the answer has to say when the bill found
    // is one.
    if (!isLive(b)) line += QStringLiteral(" It was cancelled.");
    return line;
}

}  // namespace cloud::functions
