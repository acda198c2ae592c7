// A typed box that decodes each record when first read: the open keeps where the frames lie,
// and every answer is the one a box decoded at its open gives.
#include "box_fixture.h"

#include <QtEndian>

#include <map>
#include <random>

namespace box::testing {
namespace {

using testing_support::runTask;

// Leaves the date and the link empty, so tests compare only name and price.
Dish dish(const QString &name, double price) {
    return Dish{name, price, std::nullopt, {}};
}

class DecodeWhenReadTest : public BoxTest {
protected:
    // Same box name as dishes() by default, so a test can write through one and, after a reopen,
    // read through the other.
    TypedBox<Dish> &lazyDishes(const QString &name = "dishes") {
        return *runTask(store_->openBox<Dish>(name, Decoding::whenRead));
    }
    // Five dishes, one replaced twice, one removed: frames that a key order must settle.
    void writeMenu() {
        TypedBox<Dish> &box = dishes();
        for (const char *name : {"dal", "naan", "paneer", "lassi", "kulfi"}) run(box.put(name, dish(name, 100)));
        run(box.put("naan", dish("naan", 40)));
        run(box.remove("lassi"));
        run(box.put("naan", dish("butter naan", 55)));
        // Comes after the delete of "lassi", so the later put has to win. For "kulfi" the delete
        // is the last frame and the key must stay gone. Four dishes are left: dal, lassi, naan and
        // paneer.
        run(box.put("lassi", dish("sweet lassi", 80)));
        run(box.remove("kulfi"));
    }
};

TEST_F(DecodeWhenReadTest, OpensWithoutDecodingAndAnswersAsAnOpenThatDecodes) {
    writeMenu();
    reopen();
    TypedBox<Dish> &eager = dishes();
    const std::vector<Key> keys = eager.keys();
    std::vector<Dish> held;
    // The expected answers are taken from the box that decodes at its open, before the next reopen
    // closes it.
    for (const auto &dish : eager.values()) held.push_back(Dish{dish->name, dish->price, dish->addedAt, {}});
    const int dead = eager.deadEntries();
    const uint32_t digest = eager.contentDigest();
    reopen();

    TypedBox<Dish> &lazy = lazyDishes();
    EXPECT_EQ(lazy.keys(), keys);
    EXPECT_EQ(lazy.count(), 4);
    EXPECT_EQ(lazy.deadEntries(), dead);
    EXPECT_EQ(lazy.contentDigest(), digest);
    // Has to run before the gets below, since a get decodes. It also shows that keys, count,
    // deadEntries and contentDigest answered without decoding a record.
    for (const Key &key : keys) EXPECT_FALSE(lazy.isDecoded(key)) << key.toString().toStdString();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::shared_ptr<Dish> dish = lazy.get(keys[i]);
        ASSERT_TRUE(dish);
        EXPECT_EQ(dish->name, held[i].name);
        EXPECT_EQ(dish->price, held[i].price);
    }
    EXPECT_FALSE(lazy.get("kulfi"));
}

// Enough frames out of key order (replacements and deletes among them) to be sorted on several
// threads and merged: either open builds what a model of the writes holds.
TEST_F(DecodeWhenReadTest, ManyFramesOutOfKeyOrderSettleAsWritten) {
    // Holds, for each name still present, the number of the round that last wrote it. These
    // numbers do not repeat, so an older frame that wins over a newer one shows up as a wrong
    // price.
    std::map<QString, double> model;
    {
        TypedBox<Dish> &box = dishes();
        std::mt19937 random(7);
        std::vector<std::pair<Key, std::shared_ptr<Dish>>> batch;
        for (int i = 0; i < 20000; ++i) {
            // 20000 draws from 9000 names make many repeats. In base 36 the names differ in length
            // (8999 is "6xz"), so key order has little to do with number order.
            const QString name = QString::number(random() % 9000, 36);
            if (random() % 50 == 0) {
                // The waiting puts must reach the box before the remove. Written after it, a put
                // of the same name would bring back a key that the model has erased.
                run(box.putAll(std::move(batch)));
                // The vector was moved from, so it is cleared before it takes new entries.
                batch.clear();
                run(box.remove(name));
                model.erase(name);
                continue;
            }
            batch.emplace_back(name, std::make_shared<Dish>(dish(name, i)));
            model[name] = i;
        }
        run(box.putAll(std::move(batch)));
    }
    for (const Decoding decoding : {Decoding::atOpen, Decoding::whenRead}) {
        reopen();
        TypedBox<Dish> &box = *runTask(store_->openBox<Dish>("dishes", decoding));
        std::vector<Key> keys;
        for (const auto &[name, price] : model) keys.emplace_back(name);
        // Sorted by the order of Key, which is the order the box has to give, rather than relying
        // on the map's order of QString.
        std::sort(keys.begin(), keys.end());
        ASSERT_EQ(box.keys(), keys);
        for (const auto &[name, price] : model) ASSERT_EQ(box.get(name)->price, price) << name.toStdString();
    }
}

TEST_F(DecodeWhenReadTest, ARecordIsDecodedOnceAndIsTheStoredInstanceFromThen) {
    writeMenu();
    reopen();
    TypedBox<Dish> &box = lazyDishes();
    // One read decodes one record: "naan" becomes decoded and "dal" stays as it was.
    const std::shared_ptr<Dish> naan = box.get("naan");
    EXPECT_TRUE(box.isDecoded("naan"));
    EXPECT_FALSE(box.isDecoded("dal"));
    EXPECT_EQ(box.get("naan"), naan);
    EXPECT_TRUE(box.holdsInstance("naan", naan.get()));
    // The adapter's read returns an empty link, so the box itself must fill in its name and the
    // key when it decodes.
    EXPECT_EQ(naan->boxLink.box, "dishes");
    EXPECT_EQ(naan->boxLink.textKey, "naan");

    // The whole list decodes the rest, and hands out the same instances.
    const std::vector<std::shared_ptr<Dish>> all = box.values();
    ASSERT_EQ(all.size(), 4u);
    for (const Key &key : box.keys()) EXPECT_TRUE(box.isDecoded(key));
    EXPECT_EQ(all[2], naan);  // dal, lassi, naan, paneer
    EXPECT_EQ(box.get("dal"), all[0]);
}

// Records read together are decoded on several threads at once, then kept as a get keeps them:
// the answer follows the keys asked (absent ones left out, a key asked twice given twice).
TEST_F(DecodeWhenReadTest, RecordsReadTogetherAreTheStoredInstances) {
    {
        std::vector<std::pair<Key, std::shared_ptr<Dish>>> menu;
        for (int i = 0; i < 600; ++i) {
            // Padding to three digits (dish007) keeps key order equal to number order.
            const QString name = QStringLiteral("dish%1").arg(i, 3, 10, QChar('0'));
            menu.emplace_back(name, std::make_shared<Dish>(dish(name, i)));
        }
        run(dishes().putAll(std::move(menu)));
    }
    reopen();
    TypedBox<Dish> &box = lazyDishes();
    // Decoded ahead of the joint read, which must hand out this instance instead of making a
    // second one.
    const std::shared_ptr<Dish> readBefore = box.get("dish300");
    std::vector<Key> asked{Key("dish599"), Key("dish300"), Key("none"), Key("dish000"), Key("dish599")};
    // Adds the odd numbers 1 to 597, enough keys for the work to be split. The even ones, apart
    // from those named above, are not asked for.
    for (int i = 1; i < 599; i += 2) asked.emplace_back(QStringLiteral("dish%1").arg(i, 3, 10, QChar('0')));
    std::vector<const Key *> keys;
    // The pointers refer into asked, so they are taken only once it has stopped growing.
    for (const Key &key : asked) keys.push_back(&key);

    const std::vector<std::shared_ptr<Dish>> read = box.getEach(keys);
    // One less than asked, because "none" is not in the box and leaves no gap in the answer.
    ASSERT_EQ(read.size(), asked.size() - 1);
    EXPECT_EQ(read[0]->name, "dish599");
    EXPECT_EQ(read[1], readBefore);
    EXPECT_EQ(read[2]->name, "dish000");
    EXPECT_EQ(read[3], read[0]);
    for (std::size_t i = 4; i < read.size(); ++i) {
        // The dropped "none" shifts the answer by one: read[4] belongs to asked[5], which is
        // dish001 with price 1, and read[5] to dish003 with price 3.
        EXPECT_EQ(read[i]->price, double(2 * (i - 4) + 1));
        EXPECT_EQ(box.get(asked[i + 1]), read[i]);
        EXPECT_TRUE(box.holdsInstance(asked[i + 1], read[i].get()));
    }
    // Not among the keys asked, so the joint read must not have decoded it.
    EXPECT_FALSE(box.isDecoded("dish002"));
}

TEST_F(DecodeWhenReadTest, APeekAtEveryRecordKeepsNone) {
    writeMenu();
    reopen();
    TypedBox<Dish> &box = lazyDishes();
    // The one record decoded before the peek; the callback must get this stored instance, compared
    // by pointer.
    const std::shared_ptr<Dish> paneer = box.get("paneer");
    QStringList seen;
    bool storedSeen = false;
    box.peekEach([&](const Key &key, const std::shared_ptr<Dish> &dish) {
        seen << key.text() + "=" + dish->name;
        if (key.text() == "paneer") storedSeen = dish == paneer;
    });
    EXPECT_EQ(seen, QStringList({"dal=dal", "lassi=sweet lassi", "naan=butter naan", "paneer=paneer"}));
    EXPECT_TRUE(storedSeen);
    // The callback saw these records decoded, yet the box did not keep them.
    EXPECT_FALSE(box.isDecoded("dal"));
    EXPECT_FALSE(box.isDecoded("naan"));
}

TEST_F(DecodeWhenReadTest, WritesOverRecordsNotReadYetAndACompactionKeepTheRest) {
    writeMenu();
    reopen();
    {
        TypedBox<Dish> &box = lazyDishes();
        // Replaces a record that was not decoded, and the next line removes another one.
        run(box.put("dal", dish("dal makhani", 120)));
        run(box.remove("paneer"));
        // Enough replacements of one key to compact the file under the records not read yet.
        bool compacted = false;
        for (int i = 0; i < 70; ++i) {
            run(box.put("raita", dish("raita", double(i))));
            // From the second round on each put replaces a frame and so leaves a dead one. A count
            // of 0 can then only mean that the file was compacted.
            compacted = compacted || (i > 0 && box.deadEntries() == 0);
        }
        EXPECT_TRUE(compacted);
        // Still not decoded after the compaction, so the get below has to find the frame at its
        // new place in the file.
        EXPECT_FALSE(box.isDecoded("naan"));
        EXPECT_EQ(box.get("naan")->name, "butter naan");
        EXPECT_EQ(box.get("lassi")->price, 80);
    }
    reopen();
    TypedBox<Dish> &box = lazyDishes();
    EXPECT_EQ(box.keys(), std::vector<Key>({"dal", "lassi", "naan", "raita"}));
    EXPECT_EQ(box.get("dal")->name, "dal makhani");
    // The last of the 70 rounds wrote 69.
    EXPECT_EQ(box.get("raita")->price, 69);
}

TEST_F(DecodeWhenReadTest, ARecordThatDoesNotDecodeFailsItsReadNotTheOpen) {
    QByteArray file;
    appendRecordFrame(file, Key("dal"), DishAdapter::write(dish("dal", 90)), store_->types());
    const qsizetype good = file.size();
    // The frame itself is sound, with a valid length and CRC; only the value is a text where a
    // record is expected.
    appendPutFrame(file, Key("odd"), Value("not a dish"), store_->types());
    // The store is closed before its folder gets a file from outside, and a new one opens it.
    store_.reset();
    writeBytes("menu.box", file);
    store_ = makeStore();

    TypedBox<Dish> &box = lazyDishes("menu");
    EXPECT_EQ(box.count(), 2);
    EXPECT_EQ(box.get("dal")->price, 90);
    try {
        box.get("odd");
        ADD_FAILURE();
    } catch (const BoxError &e) {
        EXPECT_EQ(e.reason(), "The stored value is not a Dish");
        // The message gives the byte where the frame starts, which is the length of the file
        // before it was appended.
        EXPECT_TRUE(QString(e.what()).contains(QString("frame at byte %1, key \"odd\"").arg(good))) << e.what();
    }
    // The whole list needs each record, so a single bad one fails it, although "dal" was readable
    // on its own.
    EXPECT_THROW(box.values(), BoxError);
    // Failed reads leave the file byte for byte as it was.
    EXPECT_EQ(bytes("menu.box"), file);
}

TEST_F(DecodeWhenReadTest, AFrameDamagedAfterTheOpenIsNotTrusted) {
    writeMenu();
    reopen();
    TypedBox<Dish> &box = lazyDishes();
    QByteArray file = bytes("dishes.box");
    // The first "paneer" is the key, which a frame holds ahead of its value. The word has 6
    // letters, so + 8 lands two bytes past it.
    const qsizetype at = file.indexOf("paneer") + 8;  // inside the record, past the key
    file[at] = char(file[at] ^ 0x20);
    QFile f(path("dishes.box"));
    // ReadWrite keeps the content, whereas WriteOnly alone would truncate the file. The same
    // number of bytes is written back over it while the box is open.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.write(file);
    f.close();
    EXPECT_THROW(box.get("paneer"), BoxError);
    // The damage stays with its own frame; other records still read.
    EXPECT_EQ(box.get("dal")->name, "dal");
}

}  // namespace
}  // namespace box::testing

namespace box::testing {
namespace {

// The head a sort compares first never orders two keys against their own order.
TEST(BoxKeyHead, OrdersAsTheKeysWhereverItDiffers) {
    const std::vector<Key> keys{Key(uint32_t(0)), Key(uint32_t(7)), Key(uint32_t(4294967295u)), Key(""),
                                Key(QString(QChar(0))), Key("a"), Key(QString("a") + QChar(0)), Key("ab"),
                                Key("abc"), Key("abcd"), Key("abd"), Key("b"), Key("é"), Key("😀"), Key("\uFFFF"),
                                Key("abcdefg"), Key("abcdefgh"), Key("abcdefh"), Key("abcdeé"), Key("abcde\u07FF"),
                                Key("abcde\u0800"), Key("abcdef😀"), Key("ab😀"), Key("ab\uFFFF"), Key("ab\uE000"),
                                Key("0b6c1f7e-2d0a"), Key("0b6c1f7f-2d0a")};
    for (const Key &a : keys) {
        for (const Key &b : keys) {
            // Checked in one direction only: equal heads decide nothing and leave the order to the
            // full comparison of the keys.
            if (keyHead(a) < keyHead(b)) EXPECT_TRUE(a < b) << a.toString().toStdString() << " " << b.toString().toStdString();
        }
    }
}

}  // namespace
}  // namespace box::testing
