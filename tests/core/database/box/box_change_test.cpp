#include "box_fixture.h"

#include "core/utils/log.h"

namespace box::testing {
namespace {

struct Seen {
    ChangeKind kind;
    QString key;
    double price;  // of the value the key holds after the change; -1 when none
};

// Every change the box reports, in order.
std::vector<Seen> &follow(TypedBox<Dish> &box) {
    static std::vector<Seen> seen;
    seen.clear();
    box.addChangeListener([](const BoxChange<std::shared_ptr<Dish>> &change) {
        seen.push_back(Seen{change.kind, change.key ? change.key->toString() : QString(),
                            change.value ? (*change.value)->price : -1});
    });
    return seen;
}

bool operator==(const Seen &a, const Seen &b) {
    return a.kind == b.kind && a.key == b.key && a.price == b.price;
}

TEST_F(BoxTest, ReportsEveryPutRemovalAndClearThatChangedTheBox) {
    TypedBox<Dish> &box = dishes();
    std::vector<Seen> &seen = follow(box);
    uint64_t revisionSeen = 0;
    box.addChangeListener([&](const BoxChange<std::shared_ptr<Dish>> &) { revisionSeen = box.revision(); });

    run(box.put("d1", Dish{"Dosa", 80, {}, {}}));
    EXPECT_EQ(revisionSeen, box.revision());  // the box has moved on when it reports
    run(box.putAll({{"d2", std::make_shared<Dish>(Dish{"Idli", 40, {}, {}})},
                    {"d1", std::make_shared<Dish>(Dish{"Dosa", 90, {}, {}})}}));
    run(box.remove("missing"));  // changes nothing: not reported
    run(box.removeAll({"d2", "missing"}));
    std::shared_ptr<Dish> stored = box.get("d1");
    stored->price = 95;  // changed in place, then put again
    run(box.put("d1", stored));
    testing_support::runTask(box.clear());
    const std::vector<Seen> expected{
        {ChangeKind::put, "d1", 80},   {ChangeKind::put, "d2", 40},      {ChangeKind::put, "d1", 90},
        {ChangeKind::remove, "d2", -1}, {ChangeKind::put, "d1", 95},     {ChangeKind::clear, "", -1},
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(BoxTest, AWriteThatFailedReportsNothing) {
    TypedBox<Dish> &box = dishes();
    run(box.put("d1", Dish{"Dosa", 80, {}, {}}));
    std::vector<Seen> &seen = follow(box);
    {
        LogCapture log;  // a key longer than a box takes fails the whole write
        EXPECT_THROW(run(box.putAll({{"d2", std::make_shared<Dish>(Dish{"Idli", 40, {}, {}})},
                                     {QString(300, QChar('x')), std::make_shared<Dish>()}})),
                     std::exception);
    }
    EXPECT_FALSE(box.containsKey("d2"));
    EXPECT_TRUE(seen.empty());
    run(box.put("d2", Dish{"Idli", 40, {}, {}}));
    EXPECT_EQ(seen, (std::vector<Seen>{{ChangeKind::put, "d2", 40}}));
}

}  // namespace
}  // namespace box::testing
