#include "core/database/repositories/bill_index.h"

#include "bill_fixture.h"
#include "core/database/repositories/bill_repository.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSemaphore>
#include <QThreadPool>
#include <QStringList>

#include <cstdio>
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
// Orders that carry only these ids.
std::vector<WaiterOrder> ordersWithIds(const QStringList &ids) {
    std::vector<WaiterOrder> orders;
    for (const QString &id : ids) {
        WaiterOrder order;
        order.id = id;
        orders.push_back(order);
    }
    return orders;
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
        if (const int shift = pick(5); shift < 4) b.sessionId = shift == 3 ? QString() : QStringLiteral("s%1").arg(shift);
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
        EXPECT_EQ(repo.kitchenOrderIdsWithAnyBill(ordersWithIds(QStringList(walk.orderIds().begin(), walk.orderIds().end()) + orders + QStringList{""})), walk.orderIds());
        EXPECT_EQ(repo.billNumberByKitchenOrderId(walk.orderIds() + QSet<QString>{"none", ""}), walk.numberByOrder());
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
        for (const QStringList &shifts : {QStringList{"s0"}, QStringList{"s2", "s1"}, QStringList{"", "none"}}) {
            EXPECT_EQ(idsOf(repo.getBySessions(shifts)),
                      idsOf(walk.where([&](const Bill &b) { return b.sessionId && shifts.contains(*b.sessionId) && !b.sessionId->isEmpty(); })))
                << qPrintable(shifts.join(','));
        }
        for (const QString &prefix : {"ZRBW", "ZRBC3", "ZRBC2", "ZRBC", "ZRB", "ZRBW+", "ZRBC31", "ZRBW00", "X"}) {
            EXPECT_EQ(BillIndex::of(box()).highestNumber(prefix), walk.highest(prefix)) << qPrintable(prefix);
        }
    }

    // One write by one of the writers (the box itself, two repositories), picked at random.
    void writeAtRandom(const BillRepository &first, const BillRepository &second, int step) {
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
        writeAtRandom(first, second, step);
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

// What the index keeps survives a restart in its file, writes after the restart (compactions
// and clears among them) extend it, and the file's word agrees with a walk every time.
TEST_F(BillIndexTest, TheIndexIsReadFromItsFileAfterARestart) {
    BillRepository first;
    const BillRepository second;
    int step = 0;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        for (int i = 0; i < 120; ++i) writeAtRandom(first, second, step++);
        BillIndex::of(box()).waitForFile();
        reopenStore();
        EXPECT_EQ(BillIndex::of(box()).source(), BillIndex::Source::file);
        expectLookUpsAgreeWithAWalk(first, round);
        if (HasFailure()) return;
    }
}

// After a restart the box decodes no bill at its open, nor the index at its first questions:
// each answer reads the bills it hands out and no others, and a rebuild from the bills keeps none.
TEST_F(BillIndexTest, AQuestionAfterARestartReadsOnlyTheBillsItAnswers) {
    const BillRepository repo;
    for (int i = 0; i < 40; ++i) {
        Bill b;
        b.id = QStringLiteral("d%1").arg(i, 2, 10, QChar('0'));
        b.billNumber = QStringLiteral("ZRBW%1").arg(i + 1);
        b.dateTime = at(1 + i / 8, 9 + i % 8);  // eight bills a day over five days
        b.kitchenOrderId = QStringLiteral("kot%1").arg(i);
        b.paymentMethod = i == 13 ? QStringLiteral("Pending") : QStringLiteral("Cash");
        runTask(repo.save(b));
    }
    const auto decoded = [] {
        QStringList ids;
        for (const box::Key &key : box().keys())
            if (box().isDecoded(key)) ids << key.text();
        return ids;
    };
    for (const bool fromFile : {true, false}) {
        SCOPED_TRACE(fromFile ? "index from its file" : "index rebuilt from the bills");
        BillIndex::of(box()).waitForFile();
        if (!fromFile) {
            BillIndex::close();
            QFile::remove(bill_index_file::pathFor(box().file().boxPath()));
        }
        reopenStore();
        EXPECT_EQ(decoded(), QStringList());
        EXPECT_EQ(repo.kitchenOrderIdsWithAnyBill(ordersWithIds({"kot0", "kot39", "kot40"})), (QSet<QString>{"kot0", "kot39"}));
        EXPECT_EQ(repo.billNumberByKitchenOrderId({"kot22"}).value("kot22"), "ZRBW23");
        EXPECT_EQ(BillIndex::of(box()).highestNumber("ZRBW"), fromFile ? 40 : 900);  // renumbered below
        EXPECT_EQ(BillIndex::of(box()).source(), fromFile ? BillIndex::Source::file : BillIndex::Source::bills);
        EXPECT_EQ(decoded(), QStringList());

        EXPECT_EQ(idsOf(repo.getByDate(at(3, 12))),
                  QStringList({"d23", "d22", "d21", "d20", "d19", "d18", "d17", "d16"}));
        EXPECT_EQ(idOf(repo.getByBillNumber("ZRBW35")), "d34");
        EXPECT_EQ(idOf(repo.getByKitchenOrderId("kot3")), "d03");
        EXPECT_EQ(idsOf(repo.getPendingBills()), QStringList({"d13"}));
        EXPECT_EQ(decoded(), QStringList({"d03", "d13", "d16", "d17", "d18", "d19", "d20", "d21", "d22", "d23", "d34"}));
        // A bill read is the stored instance, and a change to it is indexed at its put.
        const BillPtr bill = repo.getById("d20");
        EXPECT_EQ(repo.getByDate(at(3, 12))[3], bill);
        bill->billNumber = QStringLiteral("ZRBW900");
        runTask(repo.save(bill));
        EXPECT_EQ(BillIndex::of(box()).highestNumber("ZRBW"), 900);
        EXPECT_EQ(idOf(repo.getByBillNumber("ZRBW900")), "d20");
    }
}

QByteArray fileBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void writeFileBytes(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// An index file that is missing, damaged or stale (its last cover names another box) is never
// trusted: the index is built from the bills, and written anew for the next start. A record
// cut short after a cover that names the box leaves that cover's word good.
TEST_F(BillIndexTest, AFileThatDoesNotNameTheBoxIsRebuiltFromTheBills) {
    struct Damage {
        const char *what;
        std::function<void(const QString &boxPath, const QString &indexPath)> apply;
        BillIndex::Source expected = BillIndex::Source::bills;
    };
    const auto flipByte = [](qsizetype at) {
        return [at](const QString &, const QString &index) {
            QByteArray bytes = fileBytes(index);
            bytes[at < 0 ? bytes.size() + at : at] ^= 0x40;
            writeFileBytes(index, bytes);
        };
    };
    const std::vector<Damage> damages = {
        {"missing", [](const QString &, const QString &index) { QFile::remove(index); }},
        {"of another version", flipByte(4)},
        {"a byte flipped in its first record", flipByte(20)},
        {"a byte flipped in its last cover", flipByte(-6)},
        {"cut inside its last record",
         [](const QString &, const QString &index) { writeFileBytes(index, fileBytes(index).chopped(3)); }},
        {"not a file of ours", [](const QString &, const QString &index) { writeFileBytes(index, "bills, 2024"); }},
        {"the box written without it",
         [](const QString &boxPath, const QString &) {
             box::BoxStore store;
             store.setFolder(QFileInfo(boxPath).path());
             DatabaseService::registerRecordKinds(store);
             Bill bill;
             bill.id = "written-elsewhere";
             bill.billNumber = "ZRBW0777";
             bill.dateTime = DateTime::local(2024, 3, 5, 9);
             runTask(runTask(store.openBox<Bill>("bills"))->put(box::Key(bill.id), std::move(bill)));
         }},
        {"the box cut back a frame",
         [](const QString &boxPath, const QString &) {
             const QByteArray bytes = fileBytes(boxPath);
             const std::vector<box::FrameSpan> spans = box::frameSpans(bytes.constData(), uint64_t(bytes.size()));
             writeFileBytes(boxPath, bytes.left(qsizetype(spans.back().offset)));
         }},
        {"the box with a write cut short after the one it names",
         [](const QString &boxPath, const QString &) {
             box::BoxStore kinds;
             DatabaseService::registerRecordKinds(kinds);
             Bill torn;
             torn.id = "torn";
             QByteArray frame;
             box::appendRecordFrame(frame, box::Key(torn.id), BillAdapter::write(torn), kinds.types());
             writeFileBytes(boxPath, fileBytes(boxPath) + frame.left(frame.size() - 5));
         },
         BillIndex::Source::file},
        {"a record cut short after its last cover",
         [](const QString &, const QString &index) {
             QByteArray records;
             bill_index_file::appendRemove(records, box::Key("b01"));
             writeFileBytes(index, fileBytes(index) + records.left(records.size() - 2));
         },
         BillIndex::Source::file},
    };
    BillRepository repo;
    const BillRepository other;
    for (int i = 0; i < 90; ++i) writeAtRandom(repo, other, i);
    for (const Damage &damage : damages) {
        SCOPED_TRACE(damage.what);
        for (int i = 0; i < 6; ++i)
            runTask(repo.save(randomBill(QStringLiteral("b%1").arg(pick(40), 2, 10, QChar('0')))));
        const QString boxPath = box().file().boxPath();
        const QString indexPath = bill_index_file::pathFor(boxPath);
        BillIndex::of(box()).waitForFile();
        DatabaseService::shutdown();
        damage.apply(boxPath, indexPath);
        reopenStore();
        EXPECT_EQ(BillIndex::of(box()).source(), damage.expected);
        expectLookUpsAgreeWithAWalk(repo, 0);
        BillIndex::of(box()).waitForFile();
        reopenStore();
        EXPECT_EQ(BillIndex::of(box()).source(), BillIndex::Source::file);
        expectLookUpsAgreeWithAWalk(repo, 1);
        if (HasFailure()) return;
    }
}

// A file that cannot be written is logged, the index still answers, and the next start (the
// file missing) builds the index from the bills.
TEST_F(BillIndexTest, AnIndexFileThatCannotBeWrittenIsLoggedAndRebuiltNextStart) {
    BillRepository repo;
    for (int i = 0; i < 10; ++i) runTask(repo.save(randomBill(QStringLiteral("b%1").arg(i))));
    const QString indexPath = bill_index_file::pathFor(box().file().boxPath());
    BillIndex::of(box()).waitForFile();
    BillIndex::close();
    QFile::remove(indexPath);
    ASSERT_TRUE(QDir().mkpath(indexPath));  // a folder where the file should be
    const BillIndex &index = BillIndex::of(box());
    runTask(repo.save(randomBill("b3")));
    index.waitForFile();
    EXPECT_TRUE(log.contains("[BillIndex] cannot write " + indexPath)) << log.lines().join('\n').toStdString();
    expectLookUpsAgreeWithAWalk(repo, 0);
    ASSERT_TRUE(QDir(indexPath).removeRecursively());
    reopenStore();
    EXPECT_EQ(BillIndex::of(box()).source(), BillIndex::Source::bills);
    expectLookUpsAgreeWithAWalk(repo, 1);
}

// Holds every thread of the global pool until released, so work handed to it waits.
class HeldPool {
public:
    HeldPool() : threads_(QThreadPool::globalInstance()->maxThreadCount()) {
        for (int i = 0; i < threads_; ++i) {
            QThreadPool::globalInstance()->start([this] {
                started_.release();
                gate_.acquire();
            });
        }
        started_.acquire(threads_);
    }
    void release() {
        gate_.release(threads_ - released_);
        released_ = threads_;
    }
    ~HeldPool() { release(); }

private:
    const int threads_;
    int released_ = 0;
    QSemaphore started_;
    QSemaphore gate_;
};

box::TypedBox<Bill> *openBills() {
    return &DatabaseService::billsBox();
}

// Prepared after a start, the index is built from its file off the UI thread with every family
// filed, so the first question is a warm one; it follows the box from there.
TEST_F(BillIndexTest, APreparedIndexIsReadyBeforeTheFirstQuestion) {
    BillRepository first;
    const BillRepository second;
    for (int step = 0; step < 150; ++step) writeAtRandom(first, second, step);
    BillIndex::of(box()).waitForFile();
    reopenStore();
    EXPECT_FALSE(BillIndex::isReadyFor(box()));
    runTask(BillIndex::prepare(openBills));
    ASSERT_TRUE(BillIndex::isReadyFor(box()));
    EXPECT_EQ(BillIndex::of(box()).source(), BillIndex::Source::file);
    expectLookUpsAgreeWithAWalk(first, 0);
    for (int step = 150; step < 200; ++step) writeAtRandom(first, second, step);
    expectLookUpsAgreeWithAWalk(first, 1);
    BillIndex::of(box()).waitForFile();
    reopenStore();
    runTask(BillIndex::prepare(openBills));
    EXPECT_TRUE(BillIndex::isReadyFor(box()));
    expectLookUpsAgreeWithAWalk(first, 2);
}

// What a preparation built is dropped when the box changed while it ran, or when the box is
// closed; the first question then builds the index itself. Without a file that names the box the
// preparation builds the index from the bills.
TEST_F(BillIndexTest, APreparedIndexIsDroppedWhenItNoLongerNamesTheBox) {
    BillRepository repo;
    for (int i = 0; i < 40; ++i) runTask(repo.save(randomBill(QStringLiteral("b%1").arg(i))));
    BillIndex::of(box()).waitForFile();
    reopenStore();
    {
        // The pool is held so the build cannot land before the write does.
        HeldPool held;
        QCoro::Task<> preparing = BillIndex::prepare(openBills);
        runTask(repo.save(randomBill("b7")));  // the box moves on while the build waits
        held.release();
        runTask(std::move(preparing));
    }
    EXPECT_FALSE(BillIndex::isReadyFor(box()));
    EXPECT_EQ(BillIndex::of(box()).source(), BillIndex::Source::bills);
    expectLookUpsAgreeWithAWalk(repo, 0);

    BillIndex::of(box()).waitForFile();
    const QString indexPath = bill_index_file::pathFor(box().file().boxPath());
    DatabaseService::shutdown();
    ASSERT_TRUE(QFile::remove(indexPath));
    reopenStore();
    // Without its file the preparation reads the bills, a slice per turn, and keeps none of them.
    runTask(BillIndex::prepare(openBills, {}, 7));
    ASSERT_TRUE(BillIndex::isReadyFor(box()));
    EXPECT_EQ(BillIndex::of(box()).source(), BillIndex::Source::bills);
    for (const box::Key &key : box().keys()) EXPECT_FALSE(box().isDecoded(key)) << qPrintable(key.text());
    expectLookUpsAgreeWithAWalk(repo, 1);
    // ... and writes the file for the next start.
    BillIndex::of(box()).waitForFile();
    reopenStore();
    runTask(BillIndex::prepare(openBills));
    ASSERT_TRUE(BillIndex::isReadyFor(box()));
    EXPECT_EQ(BillIndex::of(box()).source(), BillIndex::Source::file);
    expectLookUpsAgreeWithAWalk(repo, 2);
    // A write between two slices of bills drops that build too.
    BillIndex::close();
    DatabaseService::shutdown();
    ASSERT_TRUE(QFile::remove(indexPath));
    reopenStore();
    QCoro::Task<> preparing = BillIndex::prepare(openBills, {}, 7);
    runTask(repo.save(randomBill("b9")));
    runTask(std::move(preparing));
    EXPECT_FALSE(BillIndex::isReadyFor(box()));
    expectLookUpsAgreeWithAWalk(repo, 3);

    runTask(BillIndex::prepare([]() -> box::TypedBox<Bill> * { return nullptr; }));
    EXPECT_TRUE(BillIndex::isReadyFor(box()));  // the index of the open box stays
}

// The bills are taken a slice per turn of the event loop: whole when the box holds still, and
// dropped when a write lands between two slices.
TEST_F(BillIndexTest, APreparationTakesTheBillsASlicePerTurn) {
    BillRepository repo;
    for (int i = 0; i < 60; ++i) runTask(repo.save(randomBill(QStringLiteral("s%1").arg(i, 2, 10, QChar('0')))));
    for (const std::size_t perTurn : {std::size_t(1), std::size_t(7), std::size_t(59), std::size_t(60)}) {
        SCOPED_TRACE(perTurn);
        BillIndex::of(box()).waitForFile();
        reopenStore();
        runTask(BillIndex::prepare(openBills, {}, perTurn));
        EXPECT_TRUE(BillIndex::isReadyFor(box()));
        expectLookUpsAgreeWithAWalk(repo, int(perTurn));

        reopenStore();
        QCoro::Task<> preparing = BillIndex::prepare(openBills, {}, perTurn);
        runTask(box().remove(box::Key("s30")));  // between two slices, or before the build lands
        runTask(std::move(preparing));
        // Taken in one slice, the build may land before the write does (its worker can finish
        // before the preparation waits for it): then the index is installed and follows the write.
        if (perTurn < 60) EXPECT_FALSE(BillIndex::isReadyFor(box()));
        expectLookUpsAgreeWithAWalk(repo, int(perTurn) + 100);
        runTask(repo.save(randomBill("s30")));
    }
}

// A question while a preparation runs builds the index itself (a start's first screens may ask
// before the preparation is through): the preparation then stops at its next turn instead of
// reading every bill again for an index it would throw away, and the question's index stays.
TEST_F(BillIndexTest, AQuestionDuringAPreparationEndsThePreparation) {
    BillRepository repo;
    for (int i = 0; i < 60; ++i) runTask(repo.save(randomBill(QStringLiteral("q%1").arg(i, 2, 10, QChar('0')))));
    BillIndex::of(box()).waitForFile();
    const QString indexPath = bill_index_file::pathFor(box().file().boxPath());
    for (const bool withFile : {true, false}) {
        SCOPED_TRACE(withFile ? "with its file" : "without its file");
        BillIndex::close();
        DatabaseService::shutdown();
        if (!withFile) ASSERT_TRUE(QFile::remove(indexPath));
        reopenStore();
        QCoro::Task<> preparing = BillIndex::prepare(openBills, {}, 1);
        for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
        ASSERT_FALSE(preparing.isReady());
        const BillIndex *asked = &BillIndex::of(box());
        int turns = 0;
        while (!preparing.isReady() && turns < 200) {
            QCoreApplication::processEvents();
            ++turns;
        }
        EXPECT_LE(turns, 3);
        ASSERT_TRUE(BillIndex::isReadyFor(box()));
        EXPECT_EQ(&BillIndex::of(box()), asked);
        expectLookUpsAgreeWithAWalk(repo, withFile ? 1 : 2);
        BillIndex::of(box()).waitForFile();
    }
}

// A background pass of the start waits for the preparation under way and then finds the index
// in place, instead of building it on the UI thread; without a preparation it goes on at once.
TEST_F(BillIndexTest, APassAfterThePreparationFindsTheIndexInPlace) {
    BillRepository repo;
    for (int i = 0; i < 30; ++i) runTask(repo.save(randomBill(QStringLiteral("w%1").arg(i, 2, 10, QChar('0')))));
    BillIndex::of(box()).waitForFile();
    const QString indexPath = bill_index_file::pathFor(box().file().boxPath());
    BillIndex::close();
    DatabaseService::shutdown();
    ASSERT_TRUE(QFile::remove(indexPath));
    reopenStore();
    QCoro::Task<> preparing = BillIndex::prepare(openBills, {}, 1);
    bool readyWhenAsked = false;
    QCoro::Task<> pass = [](bool &ready) -> QCoro::Task<> {
        auto after = BillRepository::afterIndexPreparation();
        co_await after;
        ready = BillIndex::isReadyFor(DatabaseService::billsBox());
    }(readyWhenAsked);
    QCoreApplication::processEvents();
    EXPECT_FALSE(pass.isReady());
    runTask(std::move(preparing));
    runTask(std::move(pass));
    EXPECT_TRUE(readyWhenAsked);
    EXPECT_EQ(BillIndex::of(box()).source(), BillIndex::Source::bills);
    EXPECT_TRUE(BillRepository::afterIndexPreparation().isReady());
    expectLookUpsAgreeWithAWalk(repo, 0);
}

// ---- a till killed while it writes ---------------------------------------------------------------

constexpr const char *kChildFolder = "BILL_INDEX_CHILD_FOLDER";
// Set: the child stores this many paid bills in each write of the box, so a kill most often
// lands inside a long box write (its frames, its flush) rather than between two.
constexpr const char *kChildBatch = "BILL_INDEX_CHILD_BATCH";

// The bill the child saves as its i-th, and puts again (paid) after saving the next one.
Bill childBill(int i, bool paid) {
    Bill b;
    b.id = QStringLiteral("k%1").arg(i, 5, 10, QChar('0'));
    b.billNumber = QStringLiteral("ZRBW%1").arg(i + 1, 4, 10, QChar('0'));
    b.dateTime = DateTime::local(2024, 3, 1).addSeconds(int64_t(i) * 600);
    b.kitchenOrderId = QStringLiteral("kot%1").arg(i % 50);
    b.paymentMethod = paid ? QStringLiteral("Cash") : QStringLiteral("Pending");
    b.total = 100 + i;
    BillItem item;
    item.name = QStringLiteral("Dish %1").arg(i % 30);
    item.price = 100 + i;
    item.quantity = 1;
    b.items.push_back(item);
    return b;
}

TEST(BillIndexChild, SavesBillsUntilKilled) {
    const QString folder = qEnvironmentVariable(kChildFolder);
    if (folder.isEmpty()) GTEST_SKIP() << "runs as a child process only";
    runTask(DatabaseService::initialize(BoxStorage::Places{folder + "/Local", folder + "/Documents"}));
    const BillRepository repo;
    const BillIndex &index = BillIndex::of(DatabaseService::billsBox());
    for (const BillPtr &left : repo.getPendingBills()) {  // a kill may have come before their second put
        left->paymentMethod = QStringLiteral("Cash");
        runTask(repo.save(left));
    }
    std::printf("> started %d\n", int(index.source()));
    std::fflush(stdout);
    if (const int batch = qEnvironmentVariableIntValue(kChildBatch); batch > 0) {
        for (int i = DatabaseService::billsBox().count();; i += batch) {
            std::vector<std::pair<box::Key, BillPtr>> bills;
            for (int n = i; n < i + batch; ++n) {
                auto bill = std::make_shared<Bill>(childBill(n, true));
                bills.emplace_back(box::Key(bill->id), std::move(bill));
            }
            runTask(DatabaseService::billsBox().putAll(std::move(bills)));
            std::printf("> %d\n", i + batch - 1);
            std::fflush(stdout);
        }
    }
    for (int i = DatabaseService::billsBox().count();; ++i) {
        runTask(repo.save(childBill(i, false)));
        if (i > 0) runTask(repo.save(childBill(i - 1, true)));
        std::printf("> %d\n", i);  // acknowledged: both writes are on the disk
        std::fflush(stdout);
    }
}

// Reads the child's report lines ("> ...", among the test runner's own) until `wanted` have come.
QStringList readReports(QProcess &child, int wanted) {
    QStringList reports;
    while (reports.size() < wanted && child.waitForReadyRead(20000)) {
        while (child.canReadLine()) {
            const QString line = QString::fromUtf8(child.readLine()).trimmed();
            if (line.startsWith("> ")) reports << line.mid(2);
        }
    }
    return reports;
}

// Killed at any moment, most often while its index file is being extended off the UI thread, and
// once with a box write cut short: every acknowledged bill is there and whole, and the index is
// either its file's (which then names the box exactly) or built anew, answering as a walk does.
TEST_F(BillIndexTest, AKilledTillFindsItsBillsWholeAndItsIndexValidOrRebuilt) {
    const QString boxPath = box().file().boxPath();
    int acknowledged = 0;
    // The kill after 60 reports comes with a box write cut short by hand; after 3 and 7, the
    // child writes 400 bills at a time and the kill lands in its box writes.
    for (const int killAfter : {30, 75, 160, 60, 3, 7}) {
        SCOPED_TRACE(killAfter);
        const bool batches = killAfter < 10;
        DatabaseService::shutdown();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChildFolder, dir.path());
        if (batches) env.insert(kChildBatch, "400");
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=BillIndexChild.SavesBillsUntilKilled"});
        ASSERT_TRUE(child.waitForStarted());
        const QStringList reports = readReports(child, killAfter + 1);
        child.kill();
        child.waitForFinished();
        ASSERT_GE(reports.size(), killAfter + 1);
        acknowledged = reports.last().toInt() + 1;
        if (killAfter == 60) {
            // The kill landed inside a box write: half of a frame follows the last whole one.
            box::BoxStore kinds;
            DatabaseService::registerRecordKinds(kinds);
            QByteArray frame;
            const Bill torn = childBill(acknowledged + 5, false);
            box::appendRecordFrame(frame, box::Key(torn.id), BillAdapter::write(torn), kinds.types());
            QFile file(boxPath);
            ASSERT_TRUE(file.open(QIODevice::Append));
            file.write(frame.left(frame.size() / 2));
        }

        reopenStore();
        ASSERT_GE(box().count(), acknowledged);
        EXPECT_FALSE(box().isDecoded(box::Key(childBill(0, false).id)));  // the open read no bill
        const BillRepository repo;
        for (int i = 0; i < box().count(); ++i) {
            const BillPtr stored = repo.getById(childBill(i, false).id);
            ASSERT_TRUE(stored) << i;
            // Each acknowledged bill but the last was put again, paid; later ones may be either.
            const bool paid = i < acknowledged - 1 || stored->paymentMethod == "Cash";
            const Bill expected = childBill(i, paid);
            ASSERT_EQ(stored->billNumber, expected.billNumber) << i;
            ASSERT_EQ(stored->paymentMethod, expected.paymentMethod) << i;
            ASSERT_EQ(stored->total, expected.total) << i;
            ASSERT_EQ(stored->items.size(), 1u) << i;
        }
        const BillIndex &index = BillIndex::of(box());
        SCOPED_TRACE(index.source() == BillIndex::Source::file ? "from its file" : "rebuilt");
        EXPECT_EQ(index.highestNumber("ZRBW"), box().count());
        const auto pending = repo.getPendingBills().size();
        if (batches) {
            EXPECT_EQ(pending, 0u);  // the child paid what it found left, then wrote paid bills
        } else {
            EXPECT_TRUE(pending == 1 || pending == 2) << pending;
        }
        expectLookUpsAgreeWithAWalk(repo, killAfter);
        if (HasFailure()) return;
    }
}

}  // namespace
