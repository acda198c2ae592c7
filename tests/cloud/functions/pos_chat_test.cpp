// The owner's assistant on the server: who may ask about which restaurant, the limits, and the
// figures its rules answer with.
#include "functions_fixture.h"

#include "cloud/counting_storage.h"

#include "cloud/functions/chat_intents.h"
#include "cloud/functions/pos_chat.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

using namespace functions_testing;
using cloud::functions::ChatIntent;

namespace {

// 12:00 in India, 10:30 in the Emirates, on 18 Dec 2026.
const qint64 kNoonIst = QDateTime(QDate(2026, 12, 18), QTime(6, 30), Qt::UTC).toMSecsSinceEpoch() * 1000;

// `when` is the shop's wall-clock time without a zone, and `offset` says how many minutes that
// clock is ahead of UTC. A bill at 09:15 with 330 was made at 03:45 UTC. By default a bill is live
// and has no lines.
QVariantMap bill(const QString &number, const QString &when, double total, int offset, bool cancelled = false,
                 const QVariantList &items = {}) {
    return {{"billNumber", number}, {"dateTime", when}, {"total", total}, {"tzOffsetMinutes", offset},
            {"isCancelled", cancelled}, {"paymentMethod", "Cash"}, {"orderType", "Dining"}, {"items", items}};
}

// `price` is for one piece: 4 Idli at 20 appear as ₹80 in the top items.
QVariantMap line(const QString &name, int qty, double price) {
    return {{"name", name}, {"quantity", qty}, {"price", price}};
}

// Seeds two owners, one in India and one in the Emirates, each with a further business, then puts
// questions to the chat over HTTP. Storage that counts its reads lets the tests check what a
// refused question has touched.
class PosChatTest : public FunctionsWorld {
protected:
    // Creates the storage here and hands it on, so that the constructor below can rely on its
    // exact type.
    PosChatTest() : PosChatTest(std::make_unique<cloud_testing::CountingStorage>()) {}
    // The cast back to `CountingStorage` holds because the parameter admits no other kind of
    // storage. The base is built first, and `reads` is then taken from its engine.
    explicit PosChatTest(std::unique_ptr<cloud_testing::CountingStorage> counting)
        : FunctionsWorld(std::move(counting)), reads(static_cast<const cloud_testing::CountingStorage &>(engine->storage())) {
        // Set before the records are written and the questions asked: the latest seeded bill is at
        // 11:30, so all of them lie in the past at noon.
        clock->setNowMicros(kNoonIst);
        put("restaurants/own1", {{"restaurantName", "Anna Mess"}, {"country", "IN"}});
        // The lines add up to 140 while the total says 250. Sales replies follow `total` and the
        // top items follow the lines, so a mix-up of the two would show.
        put("restaurants/own1/bills/a", bill("17", "2026-12-18T09:15:00.000", 250, 330, false,
                                             {line("Idli", 4, 20), line("Coffee", 2, 30)}));
        put("restaurants/own1/bills/b", bill("18", "2026-12-18T11:00:00.000", 150.5, 330, false, {line("Dosa", 3, 50)}));
        // Cancelled, and large enough that counting it by mistake would change every sum it
        // entered.
        put("restaurants/own1/bills/c", bill("19", "2026-12-18T11:30:00.000", 999, 330, true));
        put("restaurants/own1/bills/d", bill("12", "2026-12-17T20:00:00.000", 300, 330));
        put("restaurants/own1/bills/e", bill("3", "2026-12-01T13:00:00.000", 1000, 330));
        put("restaurants/own1/expenses/x", {{"dateTime", "2026-12-05T10:00:00.000"}, {"amount", 200.0}});
        // Stock that went out by hand counts as used, 2 x 50 = 100. The adjustment after it would
        // add 450 if it were counted.
        put("restaurants/own1/inventory_movements/m1", {{"dateTime", "2026-12-10T10:00:00.000"}, {"type", "out"},
                                                        {"source", "manual"}, {"qty", 2.0}, {"costRate", 50.0}});
        put("restaurants/own1/inventory_movements/m2", {{"dateTime", "2026-12-10T10:00:00.000"}, {"type", "out"},
                                                        {"source", "adjust"}, {"qty", 9.0}, {"costRate", 50.0}});
        put("restaurants/own1/businesses/b2", {{"restaurantName", "Anna Mess Airport"}});
        // Bill numbers belong to one business. Asked about `own1` without naming `b2`, "bill 1" is
        // not found although this bill exists.
        put("restaurants/own1/businesses/b2/bills/a", bill("1", "2026-12-18T10:00:00.000", 70, 330));
        put("restaurants/own2", {{"restaurantName", "Dubai Darbar"}, {"country", "AE"}});
        put("restaurants/own2/bills/a", bill("1", "2026-12-18T09:00:00.000", 1000, 240));
        // Stored under `own2`, so that `own1` can ask for a business id that is real but not his.
        put("restaurants/own2/businesses/z9", {{"restaurantName", "Darbar Marina"}});
    }

    // With `who` set, a fresh token is minted for that user and `token` is ignored. Without it
    // `token` is sent as it stands, and an empty one leaves the header out, which is the case of a
    // caller who is not signed in.
    cloud::web::Response ask(const QString &question, std::optional<std::pair<QString, QVariantMap>> who,
                             const QString &restaurantId = "own1", const QString &businessId = "",
                             const QString &from = "10.0.0.1", const QString &token = {}) {
        cloud::web::Request request;
        request.path = QStringLiteral("/functions/posChat");
        request.remoteAddress = from;
        request.headers.insert("content-type", "application/json");
        QString bearer = token;
        if (who) bearer = services.auth().tokens().mintIdToken(who->first, who->second);
        if (!bearer.isEmpty()) request.headers.insert("authorization", "Bearer " + bearer.toLatin1());
        // An invented assistant answer of ₹1 goes ahead of each question. The replies must come
        // from the records, so this figure may never turn up in them.
        const QJsonObject body{{"restaurantId", restaurantId},
                               {"businessId", businessId},
                               {"messages", QJsonArray{QJsonObject{{"role", "assistant"}, {"text", "Sales were **₹1**"}},
                                                       QJsonObject{{"role", "user"}, {"text", question}}}}};
        request.body = QJsonDocument(body).toJson();
        return testing_support::runTask(services.handle(request));
    }
    // An answered question has its text in `reply`, a refused one in `message`. Reading the wrong
    // one gives an empty string, not an error.
    static QString reply(const cloud::web::Response &r) { return r.jsonBody()->value("reply").toString(); }
    static QString message(const cloud::web::Response &r) { return r.jsonBody()->value("message").toString(); }

    // The restaurants' documents read since `forgetReads` (scanned or read one by one).
    void forgetReads() const {
        reads.visited = 0;
        reads.got.clear();
    }
    // Single reads are listed by path and kept only below `restaurants/`, so reads of the server's
    // own records do not disturb a test. Scanned documents are known just by their number and
    // count wherever they lie.
    QStringList shopReads() const {
        QStringList out;
        for (const QString &path : reads.got)
            if (path.startsWith(QLatin1String("restaurants/"))) out << path;
        if (reads.visited) out << QStringLiteral("%1 scanned").arg(reads.visited);
        return out;
    }

    const cloud_testing::CountingStorage &reads;  // its counts are mutable
    const std::pair<QString, QVariantMap> owner1{QStringLiteral("own1"), {}};
    const std::pair<QString, QVariantMap> owner2{QStringLiteral("own2"), {}};
};

TEST_F(PosChatTest, TheOwnerGetsTodaysSalesAsTheReportsCountThem) {
    const auto answer = ask("Today's sales?", owner1);
    ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
    EXPECT_EQ(answer.jsonBody()->value("success"), QJsonValue(true));
    // 250 + 150.50 live; the cancelled bill and yesterday's do not count; whole rupees, halves up.
    EXPECT_EQ(reply(answer), QStringLiteral("Today's sales: **₹401** from **2** bills."));
    // The same question in Tamil written in Latin letters must give the same reply, word for word.
    EXPECT_EQ(reply(ask("inniku evlo sales?", owner1)), reply(answer));
    // A further business reads its own bills only.
    EXPECT_EQ(reply(ask("Today's sales?", owner1, "own1", "b2")), QStringLiteral("Today's sales: **₹70** from **1** bill."));
    // The Emirates in dirhams with two decimals.
    EXPECT_EQ(reply(ask("Today's sales?", owner2, "own2")), QStringLiteral("Today's sales: **AED 1,000.00** from **1** bill."));
}

TEST_F(PosChatTest, OnlyTheOwnerAboutHisOwnBusinessesAndNothingIsReadOtherwise) {
    struct Case {
        const char *what;
        std::optional<std::pair<QString, QVariantMap>> who;
        QString restaurant;
        QString business;
        QString token;
        int status;
    };
    // The claims name the right restaurant and a high role, so the 403 can only come from his
    // being staff and not the owner.
    const std::pair<QString, QVariantMap> manager{
        QStringLiteral("acct-5"), {{"restaurantUid", "own1"}, {"staffId", "s5"}, {"role", "manager"}}};
    const Case cases[] = {
        {"no token", std::nullopt, "own1", "", "", 401},
        {"a forged token", std::nullopt, "own1", "", "not-a-token", 401},
        {"a staff token", manager, "own1", "", "", 403},
        {"another owner's token", owner2, "own1", "", "", 403},
        {"another owner's business", owner1, "own1", "z9", "", 403},
        {"a business path", owner1, "own1", "b2/bills", "", 403},
        {"an owner naming no restaurant", owner1, "", "", "", 403},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Seeding and the cases before this one have been counted as well, so each case starts
        // again from nothing.
        forgetReads();
        const auto answer = ask("Today's sales?", c.who, c.restaurant, c.business, "10.0.0.1", c.token);
        EXPECT_EQ(answer.status, c.status) << answer.body.toStdString();
        // At most the asker's own business record, to learn it is not one of his.
        const QStringList read = shopReads();
        EXPECT_TRUE(read.isEmpty() || read == QStringList{"restaurants/own1/businesses/" + c.business})
            << read.join(", ").toStdString();
        EXPECT_EQ(answer.jsonBody()->value("success"), QJsonValue(false));
        EXPECT_FALSE(message(answer).isEmpty());
        // This 401 is today's sales of `own1`, ₹401 as the owner would see it, and not the HTTP
        // status.
        EXPECT_FALSE(answer.body.contains("401")) << "no figure of the shop";
    }
    EXPECT_EQ(message(ask("Today's sales?", std::nullopt)), QStringLiteral("Please sign in again as the owner."));
    // The counterpart to the refusals: an empty list of reads proves something only if an allowed
    // question does leave reads behind.
    forgetReads();
    ASSERT_EQ(ask("Today's sales?", owner1).status, 200);
    EXPECT_FALSE(shopReads().isEmpty()) << "the owner's own question reads his bills";

    // An expired token asks for a new sign-in.
    const QString token = services.auth().tokens().mintIdToken("own1", {});
    // The token was minted at noon. Two hours later the same token is refused, with the same words
    // as a missing one.
    clock->setNowMicros(kNoonIst + qint64(2) * 3600 * 1'000'000);
    const auto expired = ask("Today's sales?", std::nullopt, "own1", "", "10.0.0.1", token);
    EXPECT_EQ(expired.status, 401);
    EXPECT_EQ(message(expired), QStringLiteral("Please sign in again as the owner."));
}

// Keeps the two limits apart: the first part varies the address and holds the owner, the second
// varies the owner and holds the address block.
TEST_F(PosChatTest, ABurstPastTheLimitIsRefusedPerOwnerAndPerAddressBlock) {
    for (int i = 0; i < cloud::functions::PosChat::kQuestionsPerOwner; ++i)
        ASSERT_EQ(ask("Today's sales?", owner1, "own1", "", QStringLiteral("10.0.%1.1").arg(i)).status, 200) << i;
    // Comes from a block not used so far, so the refusal must be due to the owner's own count.
    const auto refused = ask("Today's sales?", owner1, "own1", "", "10.9.9.9");
    EXPECT_EQ(refused.status, 429);
    EXPECT_FALSE(message(refused).isEmpty());
    // Another owner is not held back by the first one's questions…
    EXPECT_EQ(ask("Today's sales?", owner2, "own2", "", "10.1.1.1").status, 200);
    // …but one address block shares one budget whoever asks.
    int answered = 1;  // the question just above
    for (int i = 0; i < cloud::functions::PosChat::kQuestionsPerAddress + 5; ++i) {
        const QString uid = QStringLiteral("owner-%1").arg(i);
        put("restaurants/" + uid, {{"country", "IN"}});
        if (ask("Today's sales?", std::make_pair(uid, QVariantMap()), uid, "", "10.1.1.7").status == 200) ++answered;
    }
    EXPECT_EQ(answered, cloud::functions::PosChat::kQuestionsPerAddress);
}

// Sums are rounded when shown, not on the way. December's sales of 1,700.50 read ₹1,701, and the
// profit, 1,700.50 − 200 − 100 = 1,400.50, reads ₹1,401.
TEST_F(PosChatTest, TheOtherRulesAnswerFromTheRecordsAndClientAnswersAreNeverUsed) {
    // The percentage uses the exact sums: 100.50 more than 300 is 33.5%. Worked out from the
    // rounded ₹401 it would be 33.7%.
    EXPECT_EQ(reply(ask("Yesterday vs today", owner1)),
              QStringLiteral("Yesterday: **₹300** · Today so far: **₹401**. Today is **33.5%** ahead."));
    // Ranked by pieces sold and not by money: Idli with 4 sold and ₹80 stands above Dosa with 3
    // sold and ₹150.
    EXPECT_EQ(reply(ask("Top items this week", owner1)),
              QStringLiteral("Top items in the last 7 days:\n1. Idli — **4** sold, ₹80\n2. Dosa — **3** sold, ₹150\n"
                             "3. Coffee — **2** sold, ₹60"));
    // December: 1000 + 250 + 150.50 + 300 sales; 200 expenses; 2 × 50 stock used (the adjustment does not count).
    EXPECT_EQ(reply(ask("This month profit", owner1)),
              QStringLiteral("December 2026 so far: profit **₹1,401**\nSales **₹1,701** − expenses **₹200** − stock "
                             "used **₹100**."));
    // The 2 items are the bill's lines, Idli and Coffee, not the 6 pieces sold.
    EXPECT_EQ(reply(ask("bill no 17", owner1)),
              QStringLiteral("Bill **#17**: **₹250**, Cash, 18 Dec 2026 at 09:15, Dining. **2** items."));
    EXPECT_EQ(reply(ask("bill 404", owner1)), QStringLiteral("I could not find bill #404."));
    // Dues as the credit book counts them: "gave" (or no type) adds, every other entry takes off.
    auto entry = [](const char *type, double amount) {
        // A null type leaves the field out altogether, which is how an entry without a type is
        // made.
        QVariantMap e{{"amount", amount}};
        if (type) e.insert("type", QString::fromLatin1(type));
        return QVariant(e);
    };
    // Ravi owes 500 − 200 + 100 = 400, the last entry counting as "gave" for want of a type.
    put("restaurants/own1/parties/p1", {{"name", "Ravi"}, {"entries", QVariantList{entry("gave", 500), entry("got", 200),
                                                                                   entry(nullptr, 100)}}});
    // Meena comes to 50 − 80 = −30 and the supplier to −1000. Neither owes anything, so they are
    // left out of the list and must not reduce the ₹400 to collect.
    put("restaurants/own1/parties/p2", {{"name", "Meena"}, {"entries", QVariantList{entry("gave", 50), entry("paid", 80)}}});
    put("restaurants/own1/parties/p3", {{"name", "Supplier"}, {"entries", QVariantList{entry("got", 1000)}}});
    EXPECT_EQ(reply(ask("Credit dues", owner1)), QStringLiteral("**₹400** to collect from **1** party:\n• Ravi: **₹400**"));
    // The other owner's bill 1 is not this owner's.
    EXPECT_EQ(reply(ask("bill 1", owner1)), QStringLiteral("I could not find bill #1."));

    // No rule fits this question. Without a model to pass it to, the answer is 503, and its
    // message still points to questions that the rules can answer.
    const auto other = ask("Write me a poem about biryani", owner1);
    EXPECT_EQ(other.status, 503);
    EXPECT_TRUE(message(other).startsWith("No AI model is set up on this server")) << message(other).toStdString();
    EXPECT_TRUE(message(other).contains("**Today's sales**"));
}

TEST_F(PosChatTest, AMonthOfManyBillsIsReadInPagesEachBillCountedOnce) {
    // More bills than a page holds, many of them at one time, so pages end among equal times.
    for (int i = 0; i < 250; ++i)
        put(QStringLiteral("restaurants/own1/bills/same%1").arg(i, 3, 10, QLatin1Char('0')),
            bill(QString::number(100 + i), "2026-12-02T08:00:00.000", 10, 330));
    // The hours wrap after 23, so the last 6 of these bills share their times with the first 6.
    for (int i = 0; i < 30; ++i)
        put(QStringLiteral("restaurants/own1/bills/spread%1").arg(i),
            bill(QString::number(400 + i),
                 QStringLiteral("2026-12-03T%1:00:00.000").arg(i % 24, 2, 10, QLatin1Char('0')), 10, 330));
    // The 280 added bills of 10 raise sales from 1,700.50 to 4,500.50, shown as ₹4,501. A bill
    // missed or read twice where pages meet would put the sum out by 10.
    EXPECT_EQ(reply(ask("This month profit", owner1)),
              QStringLiteral("December 2026 so far: profit **₹4,201**\nSales **₹4,501** − expenses **₹200** − stock "
                             "used **₹100**."));
}

// Needs no engine or fixture, as these functions work on the text of the question alone.
TEST(ChatIntents, TheSuggestionsAndTheirEverydayWordings) {
    const std::pair<const char *, ChatIntent> cases[] = {
        {"Today's sales?", ChatIntent::todaySales},
        {"inniku evlo sales?", ChatIntent::todaySales},
        {"இன்று விற்பனை எவ்வளவு?", ChatIntent::todaySales},
        {"Shift-wise sales", ChatIntent::shiftSales},
        {"Top items this week", ChatIntent::topItems},
        {"best selling dishes", ChatIntent::topItems},
        {"Tomorrow's prediction", ChatIntent::tomorrowPrediction},
        {"naalaiku evlo varum", ChatIntent::tomorrowPrediction},
        {"Low stock?", ChatIntent::lowStock},
        {"Credit dues", ChatIntent::creditDues},
        {"yaar baaki tharanum", ChatIntent::creditDues},
        {"This month profit", ChatIntent::monthProfit},
        {"indha maasam labam?", ChatIntent::monthProfit},
        {"Yesterday vs today", ChatIntent::yesterdayVsToday},
        {"nethu vs inniku", ChatIntent::yesterdayVsToday},
        {"bill no 245", ChatIntent::billLookup},
        {"show #A-17", ChatIntent::billLookup},
        {"hello", ChatIntent::unknown},
    };
    for (const auto &[question, intent] : cases) {
        SCOPED_TRACE(question);
        EXPECT_EQ(cloud::functions::intentOf(QString::fromUtf8(question)), intent);
    }
    // The number may follow "no." or "#". Letters and hyphens belong to it, while words after it
    // do not.
    EXPECT_EQ(cloud::functions::billNumberIn("bill no. 245"), QStringLiteral("245"));
    EXPECT_EQ(cloud::functions::billNumberIn("Bill #A-17 please"), QStringLiteral("A-17"));
    // The word "bills" without a number gives nothing, so a question about the day's bills is not
    // taken for a lookup.
    EXPECT_EQ(cloud::functions::billNumberIn("today's bills"), std::nullopt);
}

}  // namespace
