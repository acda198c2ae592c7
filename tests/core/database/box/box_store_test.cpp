/*
 * Drives the box store through its public calls and then compares what a reopen finds, and often
 * the raw bytes on disk, with frames the tests build themselves. Most cases write through the
 * fixture's store, reopen, and look again, so memory and file are both checked. Cases about
 * damaged files go the other way: they write bytes first and let the open read them. A box stays
 * locked while its store has it open, so a test that reuses a file name drops the store, writes
 * the file, and then makes a new store. Later parts cover failed writes, the content digest and
 * the decoding threads.
 */
#include "box_fixture.h"

#include "core/utils/clock.h"
#include "core/utils/log.h"
#include "core/utils/usable_cores.h"

#include <QDir>
#include <QtEndian>

#include <sched.h>
#include <sys/resource.h>

#include <csignal>

namespace box::testing {
namespace {

using testing_support::runTask;

// Builds expected file bytes with the same frame writer the boxes use, under a default registry,
// so it suits plain values and not records such as Dish. For key "a" and Value(1) the frame is 20
// bytes: the key's kind sits at offset 4, the value's kind at offset 7, and the last four bytes
// are the CRC. Tests below patch these offsets.
QByteArray putFrame(const Key &key, const Value &value) {
    QByteArray out;
    appendPutFrame(out, key, value, TypeRegistry());
    return out;
}

// Names are folded to lower case, so "Meta" and "META" reach the same box. Keys come back sorted
// rather than in the order written: integer keys first, then text, so b, 7, a is listed as 7, a,
// b.
TEST_F(BoxTest, PutIsVisibleAtOnceAndSurvivesReopen) {
    UntypedBox &meta = values("Meta");
    EXPECT_EQ(meta.name(), "meta");
    // The task is kept and not yet waited for, so the next line shows that the put changes memory
    // as soon as it is called.
    auto pending = meta.put("b", Value("x"));
    EXPECT_EQ(meta.get("b"), Value("x"));
    run(std::move(pending));
    run(meta.putAll({{Key(uint32_t(7)), Value(1.5)}, {"a", Value(true)}}));
    EXPECT_EQ(meta.get("missing", Value(3)), Value(3));

    reopen();
    UntypedBox &again = values("META");
    EXPECT_EQ(again.keys(), (std::vector<Key>{Key(uint32_t(7)), "a", "b"}));
    EXPECT_EQ(again.values(), (std::vector<Value>{Value(1.5), Value(true), Value("x")}));
    EXPECT_EQ(again.count(), 3);
}

TEST_F(BoxTest, TheFolderLosesItsTrailingSeparatorAndIsMadeWhenMissing) {
    // A backslash counts as a trailing separator too, while the slash inside the path stays.
    store_->setFolder(path("nested/data\\"));
    EXPECT_EQ(store_->folder(), path("nested/data"));
    // Clears away whatever may exist by now, so that opening the box has to create both folder
    // levels itself.
    ASSERT_TRUE(QDir(path("nested")).removeRecursively());
    run(values().put("k", Value(1)));
    EXPECT_TRUE(QFile::exists(path("nested/data/meta.box")));
}

TEST_F(BoxTest, OpensShareOneBoxAndKeepTheirKind) {
    // Neither open is waited for before the other starts. Both must end in the same object,
    // because two boxes over one file would each keep their own keys and offsets.
    auto first = store_->openBox<Dish>("dishes");
    auto second = store_->openBox<Dish>("DISHES");  // started while the first still reads
    TypedBox<Dish> *a = runTask(std::move(first));
    TypedBox<Dish> *b = runTask(std::move(second));
    EXPECT_EQ(a, b);
    EXPECT_TRUE(store_->isOpen("Dishes"));
    // An open box keeps the kind it was opened with, so asking for it untyped throws even though
    // the name matches. The lines after it cover a box that is not open, a name that would leave
    // the folder, and a record type that was never registered.
    EXPECT_THROW(values("dishes"), BoxError);
    EXPECT_THROW(store_->untypedBox("dishes"), BoxError);
    EXPECT_THROW(store_->anyBox("other"), BoxError);
    EXPECT_THROW(runTask(store_->openUntypedBox("../x")), BoxError);
    struct Unregistered {
        Link boxLink;
    };
    EXPECT_THROW(runTask(store_->openBox<Unregistered>("other")), BoxError);
}

TEST_F(BoxTest, AStoreClosedWhileABoxIsReadLeavesTheOpenToFailAndTheFileWhole) {
    const QString big(4'000'000, QChar('x'));  // long enough to read that the open is still running below
    run(values().put("k", Value(big)));
    reopen();

    auto opening = store_->openUntypedBox("meta");
    ASSERT_TRUE(store_->isOpening());
    // The store goes away while the open is still pending. The waiting caller must get a BoxError,
    // and the lock must be released, or the new store below could not open the same file.
    store_.reset();
    EXPECT_THROW(runTask(std::move(opening)), BoxError);

    store_ = makeStore();
    EXPECT_EQ(values().get("k").toText(), big) << "the box opens again, its lock let go";
}

// Readers share one decoded instance per record, so changing a field through one pointer shows
// through the others. Without a put or save the change stays in memory, which is why the price is
// 80 again after the reopen.
TEST_F(BoxTest, RecordsAreDecodedOnceAndSharedByReaders) {
    TypedBox<Dish> &box = dishes();
    run(box.put("d1", Dish{"Dosa", 80, DateTime::local(2024, 1, 2, 3, 4, 5, 6), {}}));
    std::shared_ptr<Dish> stored = box.get("d1");
    EXPECT_EQ(stored->boxLink.box, "dishes");
    EXPECT_EQ(stored->boxLink.textKey, "d1");
    stored->price = 90;  // seen by every reader, not yet in the file
    EXPECT_EQ(box.values().front()->price, 90);

    reopen();
    std::shared_ptr<Dish> back = dishes().get("d1");
    EXPECT_EQ(back->price, 80);
    EXPECT_EQ(back->addedAt, DateTime::local(2024, 1, 2, 3, 4, 5, 6));
    EXPECT_EQ(back->boxLink.textKey, "d1");
    // Compares pointers, not contents: a second get must return the instance that was already
    // decoded.
    EXPECT_EQ(dishes().get("d1"), back);
}

// The boxLink inside a record names the box and key that hold it. A linked instance is refused
// under a second key or in a second box, since one link cannot name two places.
TEST_F(BoxTest, AStoredInstanceBelongsToOneBoxAndKey) {
    TypedBox<Dish> &box = dishes();
    TypedBox<Dish> &other = dishes("specials");
    auto dosa = std::make_shared<Dish>(Dish{"Dosa", 80, {}, {}});
    run(box.put("d1", dosa));
    const auto sizeBefore = box.file().writePosition();

    EXPECT_THROW(run(box.put("d2", dosa)), BoxError);
    EXPECT_THROW(run(other.put("d1", dosa)), BoxError);
    // The refused pair comes second, after a valid "d3". Neither may be stored, so the whole batch
    // has to be checked before memory or the file changes.
    EXPECT_THROW(run(box.putAll({{"d3", std::make_shared<Dish>()}, {"d2", dosa}})), BoxError);
    EXPECT_EQ(box.keys(), std::vector<Key>{"d1"});
    EXPECT_TRUE(other.isEmpty());
    EXPECT_EQ(box.file().writePosition(), sizeBefore);
    EXPECT_EQ(dosa->boxLink.textKey, "d1");

    // A copy carries the link along but is a record of its own.
    auto copy = std::make_shared<Dish>(*dosa);
    run(box.put("d2", copy));
    EXPECT_EQ(copy->boxLink.textKey, "d2");

    // Saving again in place; replaced and deleted records lose their link.
    dosa->price = 85;
    // save takes no box or key: it finds both through the record's link. That is why it throws
    // further down, once the record has been removed and its link is gone.
    run(store_->save(dosa));
    run(box.put("d2", Dish{"Idli", 40, {}, {}}));
    EXPECT_FALSE(copy->boxLink.isLinked());
    run(box.remove("d1"));
    EXPECT_FALSE(dosa->boxLink.isLinked());
    EXPECT_THROW(run(store_->save(dosa)), BoxError);
    // With its link cleared by the remove, the same instance may now join another box.
    run(other.put("d9", dosa));
    EXPECT_EQ(dosa->boxLink.box, "specials");

    reopen();
    EXPECT_EQ(dishes().keys(), std::vector<Key>{"d2"});
    EXPECT_EQ(dishes("specials").get("d9")->price, 85);
}

// Removing a key that is not there appends nothing, so the write position stays put. In a mixed
// list the missing "zz" is skipped and the live keys get their delete frames in the order given.
TEST_F(BoxTest, DeletesWriteOnlyForLiveKeys) {
    UntypedBox &meta = values();
    run(meta.putAll({{"a", Value(1)}, {"b", Value(2)}}));
    const auto size = meta.file().writePosition();
    run(meta.remove("zz"));
    run(meta.removeAll({"zz", "yy"}));
    EXPECT_EQ(meta.file().writePosition(), size);
    run(meta.removeAll({"a", "zz", "b"}));
    QByteArray expected;
    appendDeleteFrame(expected, "a");
    appendDeleteFrame(expected, "b");
    EXPECT_EQ(bytes("meta.box").mid(qsizetype(size)), expected);
    EXPECT_TRUE(meta.isEmpty());
}

// The put and the delete that cancels it count as one dead entry when the file is read back. The
// 11 is the size of a delete frame for a one-character key, which carries no value.
TEST_F(BoxTest, PutThenDeleteLeavesTwoFramesAndOneDeadEntry) {
    run(values().put("k", Value("v")));
    run(values().remove("k"));
    reopen();
    EXPECT_FALSE(values().containsKey("k"));
    EXPECT_EQ(values().deadEntries(), 1);
    EXPECT_EQ(bytes("meta.box").size(), putFrame("k", Value("v")).size() + 11);
}

// What counts is the order in which the calls are made, not the order in which their tasks are
// waited for. The clear reports 6 entries, the five from the loop and "9", while "late" was put
// after it and must stay in memory and in the file.
TEST_F(BoxTest, ClearEmptiesFileAndMemoryAndLaterWritesSurvive) {
    TypedBox<Dish> &box = dishes();
    for (int i = 0; i < 5; ++i) run(box.put(QString::number(i), Dish{"x", double(i), {}, {}}));
    std::shared_ptr<Dish> kept = box.get("1");
    auto put = box.put("9", Dish{});  // before the clear: cleared too
    auto clear = box.clear();
    auto after = box.put("late", Dish{"late", 1, {}, {}});
    EXPECT_EQ(runTask(std::move(clear)), 6);
    run(std::move(put));
    run(std::move(after));
    EXPECT_FALSE(kept->boxLink.isLinked());
    EXPECT_EQ(box.keys(), std::vector<Key>{"late"});
    EXPECT_EQ(box.deadEntries(), 0);

    reopen();
    EXPECT_EQ(dishes().keys(), std::vector<Key>{"late"});
}

// Sixty dead frames are still tolerated: ten first puts and sixty replacements leave 70 frames in
// the file. The next replacement makes 61 dead, and the file is rewritten with the ten live
// frames.
TEST_F(BoxTest, CompactsAfterMoreThanSixtyDeadFrames) {
    UntypedBox &meta = values();
    for (int i = 0; i < 10; ++i) run(meta.put(QString("k%1").arg(i), Value(i)));
    for (int i = 0; i < 60; ++i) run(meta.put("k3", Value(100 + i)));
    EXPECT_EQ(meta.deadEntries(), 60);
    const qsizetype frame = putFrame("k3", Value(0)).size();
    EXPECT_EQ(bytes("meta.box").size(), 70 * frame);

    run(meta.put("k3", Value(-1)));
    EXPECT_EQ(meta.deadEntries(), 0);
    QByteArray live;
    for (int i = 0; i < 10; ++i) {
        if (i != 3) live += putFrame(QString("k%1").arg(i), Value(i));
    }
    // The live frames keep their order in the file, and the newest frame of k3 was written last,
    // so it ends the compacted file instead of returning to its old place between k2 and k4.
    live += putFrame("k3", Value(-1));
    EXPECT_EQ(bytes("meta.box"), live);
    EXPECT_FALSE(QFile::exists(path("meta.boxc")));

    // Offsets follow the new layout: later writes and deletes land where they should.
    run(meta.remove("k0"));
    reopen();
    EXPECT_EQ(values().count(), 9);
    EXPECT_EQ(values().get("k3"), Value(-1));
    EXPECT_EQ(values().deadEntries(), 1);
}

TEST_F(BoxTest, ACompactionThatCannotReadAFrameLeavesTheBoxFile) {
    const QByteArray frames = putFrame("a", Value(1)) + putFrame("b", Value(2));
    writeBytes("short.box", frames);
    BoxFile file(dir_.path(), "short");
    file.open();
    try {
        // A span is an offset and a length. The file holds 40 bytes, so 40 bytes from offset 20
        // run past its end. The first span can be read, yet the original file must still be
        // untouched after the failure.
        file.compact({FrameSpan{0, 20}, FrameSpan{20, 40}});
        FAIL();
    } catch (const FileError &e) {
        EXPECT_STREQ(e.what(), "Could not compact box: Unexpected EOF.");
    }
    EXPECT_EQ(bytes("short.box"), frames);
    // The same open BoxFile stays usable after the failure. Keeping just the second frame shrinks
    // the file to 20 bytes, and the write position has to follow or the next append would land at
    // the wrong offset.
    file.compact({FrameSpan{20, 20}});
    EXPECT_EQ(bytes("short.box"), frames.mid(20));
    EXPECT_EQ(file.writePosition(), 20u);
}

// A .boxc file is a compaction's output that has not yet replaced the box. If the .box still
// exists it wins and the leftover is deleted; if the .boxc is alone, it becomes the box and this
// is logged.
TEST_F(BoxTest, AnInterruptedCompactionIsSettledAtOpen) {
    const QByteArray current = putFrame("a", Value(1));
    const QByteArray compacted = putFrame("a", Value(2));

    writeBytes("both.box", current);
    writeBytes("both.boxc", compacted);
    EXPECT_EQ(values("both").get("a"), Value(1));
    EXPECT_FALSE(QFile::exists(path("both.boxc")));

    writeBytes("only.boxc", compacted);
    LogCapture log;
    EXPECT_EQ(values("only").get("a"), Value(2));
    EXPECT_TRUE(log.contains("Restoring compacted file."));
    EXPECT_EQ(bytes("only.box"), compacted);
    EXPECT_FALSE(QFile::exists(path("only.boxc")));
}

// Cuts the fourth frame after each possible number of bytes, from none to all but one. At cut 0
// the file is whole and no recovery may be logged. In the other cases the open trims the tail, so
// the next put starts right behind the third frame.
TEST_F(BoxTest, ATornLastFrameIsCutAtEveryOffset) {
    QByteArray whole;
    for (int i = 0; i < 3; ++i) whole += putFrame(QString("k%1").arg(i), Value(QString(20, QChar('a' + i))));
    const QByteArray last = putFrame("k3", Value("last"));
    for (qsizetype cut = 0; cut < last.size(); ++cut) {
        SCOPED_TRACE(cut);
        store_.reset();
        writeBytes("torn.box", whole + last.left(cut));
        store_ = makeStore();
        LogCapture log;
        UntypedBox &box = values("torn");
        EXPECT_EQ(box.count(), 3);
        EXPECT_EQ(log.contains("Recovering corrupted box."), cut > 0);
        EXPECT_EQ(bytes("torn.box"), whole);
        run(box.put("k3", Value("again")));
        EXPECT_EQ(bytes("torn.box"), whole + putFrame("k3", Value("again")));
    }
}

TEST_F(BoxTest, DamageInTheMiddleDropsEverythingAfterIt) {
    const QByteArray a = putFrame("a", Value(1));
    QByteArray b = putFrame("b", Value(2));
    // Flips one bit in the stored CRC, so the frame no longer matches its checksum. Frame c is
    // intact but lies behind the damage, and is dropped with it.
    b[b.size() - 1] = char(b[b.size() - 1] ^ 0x40);
    const QByteArray c = putFrame("c", Value(3));
    writeBytes("mid.box", a + b + c);
    UntypedBox &box = values("mid");
    EXPECT_EQ(box.keys(), std::vector<Key>{"a"});
    EXPECT_EQ(bytes("mid.box"), a);
    run(box.put("d", Value(4)));
    EXPECT_EQ(bytes("mid.box"), a + putFrame("d", Value(4)));

    // One to three stray bytes are too few to form a frame and are cut off. The empty string is
    // the control case, a file with nothing to cut.
    for (const char *stray : {"", "\x01", "\x01\x02", "\x01\x02\x03"}) {
        store_.reset();
        writeBytes("stray.box", a + QByteArray(stray));
        store_ = makeStore();
        EXPECT_EQ(values("stray").count(), 1);
        EXPECT_EQ(bytes("stray.box"), a);
    }
}

// Whichever frame is damaged, the file as it was is kept beside the box before the cut, and the
// store tells which box lost how many bytes.
TEST_F(BoxTest, ABadFrameAtEachPositionKeepsTheDamagedFileBeforeTheCut) {
    // The copy's name carries the time to the second, so the clock is held still to make the name
    // predictable.
    ScopedManualClock clock{DateTime::local(2026, 12, 17, 21, 20, 5).microsecondsSinceEpoch()};
    std::vector<QByteArray> frames;
    for (int i = 0; i < 4; ++i) frames.push_back(putFrame(QString("k%1").arg(i), Value(QString(12, QChar('a' + i)))));
    for (int bad = 0; bad < 4; ++bad) {
        SCOPED_TRACE(bad);
        const QString name = QString("pos%1").arg(bad);
        QByteArray damaged, intact;
        for (int i = 0; i < 4; ++i) {
            QByteArray f = frames[size_t(i)];
            if (i == bad) f[f.size() / 2] = char(f[f.size() / 2] ^ 0x01);
            damaged += f;
            if (i < bad) intact += f;
        }
        writeBytes(name + ".box", damaged);
        LogCapture log;
        UntypedBox &box = values(name);
        EXPECT_EQ(box.count(), bad);
        EXPECT_EQ(bytes(name + ".box"), intact);

        const QString copy = name + ".box.damaged-2026-12-17T21-20-05";
        EXPECT_EQ(QDir(dir_.path()).entryList({name + ".box.damaged-*"}), QStringList{copy});
        EXPECT_EQ(bytes(copy), damaged) << "the copy is the file as it was before the cut";
        ASSERT_FALSE(store_->cutBoxes().empty());
        const BoxCut &cut = store_->cutBoxes().back();
        EXPECT_EQ(cut.box, name);
        // The loss counts all bytes from the bad frame to the end of the file, not just that
        // frame: with bad == 1, one frame is kept and three are reported lost.
        EXPECT_EQ(cut.lostBytes, uint64_t(damaged.size() - intact.size()));
        EXPECT_EQ(cut.keptCopy, path(copy));
        EXPECT_TRUE(log.contains(QString("[Box] %1: lost %2 byte(s)").arg(name).arg(damaged.size() - intact.size())))
            << log.lines().join('|').toStdString();
        EXPECT_TRUE(log.contains(path(copy)));
    }
    EXPECT_EQ(store_->cutBoxes().size(), 4u);

    // A second damage in the same second keeps its own copy; an intact box keeps none.
    store_.reset();
    writeBytes("pos0.box", frames[0] + QByteArray("\x01\x02"));
    store_ = makeStore();
    EXPECT_EQ(values("pos0").count(), 1);
    EXPECT_EQ(bytes("pos0.box.damaged-2026-12-17T21-20-05-2"), frames[0] + QByteArray("\x01\x02"));
    // The list of cuts belongs to the store object, so the new store starts from an empty one and
    // reports just its own.
    EXPECT_EQ(store_->cutBoxes().size(), 1u);
    writeBytes("whole.box", frames[0] + frames[1]);
    EXPECT_EQ(values("whole").count(), 2);
    EXPECT_TRUE(QDir(dir_.path()).entryList({"whole.box.damaged-*"}).isEmpty());
    EXPECT_EQ(store_->cutBoxes().size(), 1u);
}

// A box held by another holder (another window of the till) is told apart from other failures.
TEST_F(BoxTest, ABoxHeldByAnotherProcessFailsAsInUse) {
    // A BoxFile opened directly stands in for the other process: the lock also shuts out a second
    // holder within the same process.
    BoxFile other(dir_.path(), "held");
    other.open();
    try {
        values("held");
        ADD_FAILURE() << "opened a box another holder has";
    } catch (const BoxInUseError &e) {
        EXPECT_EQ(e.boxName(), "held");
    }
}

// A frame whose checksum is right but whose content cannot be understood is not treated as damage.
// Cutting it would throw away data that may be readable with the right adapter or type, so the
// open fails and leaves the file as it is.
TEST_F(BoxTest, AFatalFrameFailsTheOpenAndKeepsTheFile) {
    QByteArray badKey = putFrame("a", Value(1));
    badKey[4] = 9;
    // The CRC covers all but the last four bytes and is stored little-endian. It is computed again
    // after the patch; otherwise the frame would fail its checksum and be cut instead of reaching
    // the decoder.
    qToLittleEndian(crc32(badKey.constData(), std::size_t(badKey.size() - 4)), badKey.data() + badKey.size() - 4);
    QByteArray unknownType = putFrame("b", Value(1));
    unknownType[7] = char(33 + 32);  // a record kind nobody registered
    qToLittleEndian(crc32(unknownType.constData(), std::size_t(unknownType.size() - 4)),
                    unknownType.data() + unknownType.size() - 4);
    QByteArray wrongKind = putFrame("c", Value("not a dish"));

    struct Case {
        QByteArray file;
        bool typed;
        QString reason;
        QString where;
    };
    const Case cases[] = {
        {putFrame("ok", Value(1)) + badKey, false, "Unsupported key type. Frame might be corrupted.",
         "(frame at byte 21)"},
        {unknownType, false, "Cannot read, unknown typeId: 65. Did you forget to register an adapter?",
         "(frame at byte 0, key \"b\")"},
        {wrongKind, true, "The stored value is not a Dish", "box \"bad\": "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        store_.reset();
        writeBytes("bad.box", c.file);
        store_ = makeStore();
        // The second attempt must fail for the same reason as the first. Had the first left the
        // lock held, this one would report the box as in use.
        for (int attempt = 0; attempt < 2; ++attempt) {  // the lock is released after a failed open
            try {
                if (c.typed)
                    dishes("bad");
                else
                    values("bad");
                ADD_FAILURE();
            } catch (const BoxError &e) {
                EXPECT_EQ(e.boxName(), "bad");
                EXPECT_EQ(e.reason(), c.reason);
                EXPECT_TRUE(QString(e.what()).contains(c.where)) << e.what();
            }
        }
        EXPECT_EQ(bytes("bad.box"), c.file);
        EXPECT_FALSE(store_->isOpen("bad"));
    }
}

// Closing the store removes the lock file and lets the rival in. Its refused attempt before that
// must not stop it from opening the box later.
TEST_F(BoxTest, ASecondHolderOfTheLockCannotOpen) {
    values();
    EXPECT_TRUE(QFile::exists(path("meta.lock")));
    auto rival = makeStore();
    EXPECT_THROW(runTask(rival->openUntypedBox("meta")), BoxError);
    store_->closeAll();
    EXPECT_FALSE(QFile::exists(path("meta.lock")));
    EXPECT_NO_THROW(runTask(rival->openUntypedBox("meta")));
}

// Files may grow no further than their current size while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // Writing past the limit raises SIGXFSZ, which would end the process by default. With the
        // signal ignored, the write fails with an error that the box can handle.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        // Lowers the soft limit and leaves the hard one alone, so the destructor can raise it
        // again without privileges. The limit applies to the whole process, so its scope is best
        // kept short.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

// When the append fails, the box must return to its state before the call: the old record and its
// link are back, the new ones are unlinked, and no dead entry is counted.
TEST_F(BoxTest, AFailedAppendTakesTheChangeBack) {
    TypedBox<Dish> &box = dishes();
    run(box.put("d1", Dish{"Dosa", 80, {}, {}}));
    std::shared_ptr<Dish> before = box.get("d1");
    const QByteArray fileBefore = bytes("dishes.box");
    auto replacement = std::make_shared<Dish>(Dish{"Dosa", 95, {}, {}});
    {
        // Leaves room for ten more bytes, less than the two frames need, so part of the append may
        // reach the disk. The file comparison below shows that such a part is removed again.
        FileSizeLimit limit(rlim_t(fileBefore.size() + 10));
        LogCapture log;
        EXPECT_THROW(run(box.putAll({{"d2", std::make_shared<Dish>()}, {"d1", replacement}})), std::exception);
        EXPECT_TRUE(log.contains("[Box] dishes: write failed"));
    }
    EXPECT_EQ(box.get("d1"), before);
    EXPECT_EQ(before->boxLink.textKey, "d1");
    EXPECT_FALSE(replacement->boxLink.isLinked());
    EXPECT_FALSE(box.containsKey("d2"));
    EXPECT_EQ(box.deadEntries(), 0);
    EXPECT_EQ(bytes("dishes.box"), fileBefore);

    // A further put shows that the write position was taken back as well: the reopen finds d1 and
    // d3 with no damage between them.
    run(box.put("d3", Dish{"Vada", 30, {}, {}}));
    reopen();
    EXPECT_EQ(dishes().keys(), (std::vector<Key>{"d1", "d3"}));
    EXPECT_EQ(dishes().get("d1")->price, 80);
}

}  // namespace
}  // namespace box::testing

namespace box::testing {

// The digest of a box's frames moves with every write that changes the file (a put, a delete,
// a compaction, a clear) and is what a fresh open of the file computes; a write that changes
// nothing leaves it.
TEST_F(BoxTest, TheContentDigestIsWhatAReopenFinds) {
    struct Step {
        const char *what;
        std::function<void(UntypedBox &)> apply;
        bool moves = true;
    };
    // The steps build on each other, since the file carries over from one to the next. The delete,
    // for example, needs key 3 from the batch before it.
    const std::vector<Step> steps = {
        {"a put", [](UntypedBox &b) { run(b.put("a", Value(QString("one")))); }},
        {"a replacement", [](UntypedBox &b) { run(b.put("a", Value(QString("two")))); }},
        {"several at once", [](UntypedBox &b) {
             std::vector<std::pair<Key, Value>> pairs;
             for (int i = 0; i < 40; ++i) pairs.emplace_back(Key(uint32_t(i)), Value(i));
             run(b.putAll(std::move(pairs)));
         }},
        {"a delete", [](UntypedBox &b) { run(b.remove(Key(uint32_t(3)))); }},
        {"a delete of a missing key", [](UntypedBox &b) { run(b.remove(Key("none"))); }, false},
        {"a compaction", [](UntypedBox &b) {
             int i = 0;
             // Replaces one key until the dead count falls to zero, which is the sign that a
             // compaction ran. The check on i makes sure that took more than a single put.
             do {
                 run(b.put("a", Value(i++)));
             } while (b.deadEntries() != 0);
             ASSERT_GT(i, 1);
         }},
        {"a clear", [](UntypedBox &b) { testing_support::runTask(b.clear()); }},
        {"a put after the clear", [](UntypedBox &b) { run(b.put("b", Value(true))); }},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        UntypedBox &box = values("bills");
        const uint32_t before = box.contentDigest();
        step.apply(box);
        const uint32_t after = box.contentDigest();
        EXPECT_EQ(after != before, step.moves);
        reopen();
        EXPECT_EQ(values("bills").contentDigest(), after);
    }
}

}  // namespace box::testing

// A till pinned to a few CPUs (taskset, a container) decodes on those, not on every CPU the
// machine has; every range is still covered once.
TEST(BoxDecodeThreads, FollowTheCpusTheProcessMayUse) {
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    int first = 0;
    while (!CPU_ISSET(first, &before)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const std::size_t pinned = utils::usableCores();
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    box::forEachRangeInParallel(100'000, [&](std::size_t begin, std::size_t end) { ranges.emplace_back(begin, end); });
    // The old CPU mask is put back before the results are checked, so a failed expectation does
    // not leave the later tests pinned to one CPU.
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
    EXPECT_EQ(pinned, 1u);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0], std::make_pair(std::size_t(0), std::size_t(100'000)));
    EXPECT_EQ(utils::usableCores(), std::size_t(CPU_COUNT(&before)));
}
