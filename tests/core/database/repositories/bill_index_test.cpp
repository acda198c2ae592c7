#include "core/database/repositories/bill_index.h"

#include "bill_fixture.h"
#include "core/database/repositories/bill_repository.h"

#include <QStringList>

#include <random>

namespace {

using testing_support::runTask;
using BillPtr = BillRepository::BillPtr;
using Bills = BillRepository::Bills;

DateTime at(int day, int hour) {
    return DateTime::local(2024, 3, day, hour);
}

QStringList idsOf(const Bills &bills) {
    QStringList ids;
    for (const auto &b : bills) ids << b->id;
    return ids;
}
QString idOf(const BillPtr &bill) {
    return bill ? bill->id : QStringLiteral("<none>");
}

// What every look-up gives by a walk over the stored bills in key order.
class Walk {
public:
    explicit Walk(const Bills &bills) : bills_(bills) {}

    BillPtr first(const std::function<bool(const Bill &)> &matches) const {
        for (const BillPtr &b : bills_)
            if (matches(*b)) return b;
        return nullptr;
    }
    QSet<QString> orderIds() const {
        QSet<QString> ids;
        for (const BillPtr &b : bills_)
            if (b->kitchenOrderId && !b->kitchenOrderId->isEmpty()) ids.insert(*b->kitchenOrderId);
        return ids;
    }
    QHash<QString, QString> numberByOrder() const {
        QHash<QString, QString> out;
        for (const BillPtr &b : bills_)
            if (b->kitchenOrderId && !b->kitchenOrderId->isEmpty() && !out.contains(*b->kitchenOrderId))
                out.insert(*b->kitchenOrderId, b->billNumber);
        return out;
    }
    QHash<QString, BillPtr> liveByOrder() const {
        QHash<QString, BillPtr> out;
        for (const BillPtr &b : bills_)
            if (b->kitchenOrderId && !b->kitchenOrderId->isEmpty() && !b->isCancelled &&
                !out.contains(*b->kitchenOrderId))
                out.insert(*b->kitchenOrderId, b);
        return out;
    }
    Bills where(const std::function<bool(const Bill &)> &matches) const {
        Bills out;
        for (const BillPtr &b : bills_)
            if (matches(*b)) out.push_back(b);
        return out;
    }
    // The floor rule: prefix, then an optional sign and digits that fit 64 bits.
    int64_t highest(const QString &prefix) const {
        int64_t top = 0;
        for (const BillPtr &b : bills_) {
            if (!b->billNumber.startsWith(prefix)) continue;
            QString rest = b->billNumber.mid(prefix.size());
            const bool negative = rest.startsWith('-');
            if (rest.startsWith('+') || negative) rest = rest.mid(1);
            if (rest.isEmpty() || !std::all_of(rest.begin(), rest.end(), [](QChar c) { return c >= '0' && c <= '9'; }))
                continue;
            bool ok = false;
            const qlonglong value = rest.toLongLong(&ok);
            if (ok && !negative) top = std::max<int64_t>(top, value);
        }
        return top;
    }

private:
    const Bills &bills_;
};

class BillIndexTest : public LocalStoreTest {
protected:
    static box::TypedBox<Bill> &box() { return DatabaseService::billsBox(); }

    Bill randomBill(const QString &id) {
        static const QStringList numbers{"ZRBW0001", "ZRBW0002", "ZRBW0119", "ZRBW0120", "ZRBC30007", "ZRBC31234",
                                         "ZRBC3+45", "ZRBW+12",  "ZRBW-900", "ZRB",      "",          "ZRBW99999999999999999999",
                                         "ZRBC20450", "ZRBW0120"};
        static const QStringList refs{"AB12", " ab12 ", "XY9", ""};
        Bill b;
        b.id = id;
        b.billNumber = numbers[pick(numbers.size())];
        b.dateTime = at(4 + pick(3), pick(24));
        b.orderType = QStringLiteral("Delivery");
        const int order = pick(12);
        if (order < 9) b.kitchenOrderId = QStringLiteral("kot%1").arg(order);
        if (order == 9) b.kitchenOrderId = QString();
        const QString ref = refs[pick(refs.size())];
        if (!ref.isEmpty()) b.aggregatorRef = ref;
        b.channel = pick(2) ? QStringLiteral("swiggy") : QStringLiteral("zomato");
        b.paymentMethod = pick(3) == 0 ? QStringLiteral("Pending") : QStringLiteral("Cash");
        b.isCancelled = pick(5) == 0;
        if (b.isCancelled) b.cancelledAt = at(4 + pick(3), pick(24));
        return b;
    }
    int pick(qsizetype n) { return int(random_() % uint32_t(n)); }

    void expectLookUpsAgreeWithAWalk(const BillRepository &repo, int step) {
        const Bills stored = box().values();
        const Walk walk(stored);
        SCOPED_TRACE(testing::Message() << "step " << step);
        QStringList orders{"", "none"};
        for (int i = 0; i < 9; ++i) orders << QStringLiteral("kot%1").arg(i);
        for (const QString &order : orders) {
            EXPECT_EQ(idOf(repo.getByKitchenOrderId(order)),
                      idOf(walk.first([&](const Bill &b) { return !b.isCancelled && b.kitchenOrderId == order; })))
                << qPrintable(order);
            const BillPtr any = walk.first([&](const Bill &b) { return b.kitchenOrderId == order; });
            EXPECT_EQ(repo.hasAnyBillForKitchenOrder(order), any != nullptr) << qPrintable(order);
            EXPECT_EQ(repo.billNumberForKitchenOrder(order), any ? any->billNumber : QString()) << qPrintable(order);
        }
        EXPECT_EQ(repo.kitchenOrderIdsWithAnyBill(), walk.orderIds());
        EXPECT_EQ(repo.billNumberByKitchenOrderId(), walk.numberByOrder());
        EXPECT_EQ(repo.liveBillByKitchenOrderId(), walk.liveByOrder());
        for (const QString &number : {"ZRBW0120", "ZRBC30007", "ZRBW+12", "ZRB", "", "ZRBW9"}) {
            for (const bool withVoided : {false, true}) {
                EXPECT_EQ(idOf(repo.getByBillNumber(number, withVoided)), idOf(walk.first([&](const Bill &b) {
                              return !QString(number).isEmpty() && b.billNumber == number &&
                                     (withVoided || !b.isCancelled);
                          })))
                    << qPrintable(number) << withVoided;
            }
        }
        for (const QString &ref : {"ab12", "  AB12", "xy9", "zz"}) {
            for (const QString &channel : {"swiggy", "zomato"}) {
                for (int day = 4; day <= 6; ++day) {
                    EXPECT_EQ(idOf(repo.findByAggregatorRef(channel, ref, at(day, 9))), idOf(walk.first([&](const Bill &b) {
                                  return !b.isCancelled && b.channel == channel &&
                                         b.aggregatorRef.value_or(QString()).trimmed().toLower() ==
                                             ref.trimmed().toLower() &&
                                         b.dateTime.day() == day;
                              })))
                        << qPrintable(ref) << qPrintable(channel) << day;
                }
            }
        }
        Bills pending = walk.where([](const Bill &b) { return !b.isCancelled && b.paymentMethod == "Pending"; });
        std::stable_sort(pending.begin(), pending.end(), [](const BillPtr &a, const BillPtr &b) {
            return a->dateTime.microsecondsSinceEpoch() > b->dateTime.microsecondsSinceEpoch();
        });
        EXPECT_EQ(idsOf(repo.getPendingBills()), idsOf(pending));
        QStringList voidedIds = idsOf(repo.getCancelled(at(4, 0), at(6, 0)));
        QStringList walkedVoided = idsOf(walk.where([](const Bill &b) { return b.isCancelled; }));
        voidedIds.sort();
        walkedVoided.sort();
        EXPECT_EQ(voidedIds, walkedVoided);
        for (const QString &prefix : {"ZRBW", "ZRBC3", "ZRBC2", "ZRBC", "ZRB", "ZRBW+", "ZRBC31", "ZRBW00", "X"}) {
            EXPECT_EQ(BillIndex::of(box()).highestNumber(prefix), walk.highest(prefix)) << qPrintable(prefix);
        }
    }

    std::mt19937 random_{11};
};

// Bills written through the raw box, the repository and a second repository in turn: every
// look-up answers what a walk over the stored bills gives, after every step.
TEST_F(BillIndexTest, EveryLookUpFollowsWritesFromAnyWriter) {
    BillRepository first;
    const BillRepository second;
    expectLookUpsAgreeWithAWalk(first, -1);
    for (int step = 0; step < 400; ++step) {
        const QString id = QStringLiteral("b%1").arg(pick(40), 2, 10, QChar('0'));
        switch (step % 3 == 0 ? pick(6) : step % 3) {
            case 0:  // the live bill sync and the restore write the box directly
                runTask(box().put(box::Key(id), randomBill(id)));
                break;
            case 1:
                runTask(first.save(randomBill(id)));
                break;
            case 2:
                runTask(second.save(randomBill(id)));
                break;
            case 3:
                runTask(second.voidBill(id, "Asha", "mix", VoidOptions{.cascadeToOrder = false}));
                break;
            case 4:
                if (const BillPtr stored = first.getById(id)) {
                    stored->billNumber = randomBill(id).billNumber;  // renumbered in place, then stored
                    stored->kitchenOrderId = randomBill(id).kitchenOrderId;
                    runTask(first.save(stored));
                }
                break;
            default:
                if (pick(8) == 0) {
                    runTask(box().clear());
                } else {
                    runTask(box().remove(box::Key(id)));
                }
        }
        expectLookUpsAgreeWithAWalk(step % 2 ? first : second, step);
        if (HasFailure()) return;
    }
}

// The index built at open reads what the files hold, and follows on from there.
TEST_F(BillIndexTest, AReopenedStoreIsIndexedFromItsFiles) {
    BillRepository repo;
    for (int i = 0; i < 30; ++i) runTask(repo.save(randomBill(QStringLiteral("b%1").arg(i))));
    expectLookUpsAgreeWithAWalk(repo, 0);
    reopenStore();
    expectLookUpsAgreeWithAWalk(repo, 1);
    runTask(box().put(box::Key("b3"), randomBill("b3")));
    expectLookUpsAgreeWithAWalk(repo, 2);
}

}  // namespace
