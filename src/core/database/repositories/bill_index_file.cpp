/*
 * Encodes changes to indexed bills as binary records, replays those records into memory, and
 * writes them to disk on a worker thread. The append functions only add bytes to a buffer; a
 * caller closes each batch with a cover and hands it to the writer, either to extend the file or
 * to replace it. Reading decodes record by record and applies them a write at a time, keeping the
 * first write as a list when it can and otherwise replaying into a map.
 */
#include "core/database/repositories/bill_index_file.h"

#include "core/database/box/box_codec.h"
#include "core/database/box/record_file.h"
#include "core/utils/log.h"

#include <QFile>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

namespace bill_index_file {

namespace {

constexpr char kMark[4] = {'Z', 'B', 'I', 'X'};

// These values are stored in the file, so renumbering them would make existing files read wrongly
// unless the version changes too.
enum Kind : uint8_t { putKind = 1, removeKind = 2, clearKind = 3, coverKind = 4 };
// Single bits combined into one byte: a bill both voided and pending is stored as 1 | 2 = 3.
enum Flags : uint8_t { voidedFlag = 1, pendingFlag = 2 };

template <typename Body>
void appendRecord(QByteArray &out, Kind kind, Body body) {
    box::record_file::append(out, kind, body);
}

}  // namespace

// Text and integer keys may hash alike; the map still tells them apart by key equality.
std::size_t KeyHash::operator()(const box::Key &key) const {
    return key.isText() ? qHash(key.text()) : std::hash<uint32_t>()(key.integer());
}

QString pathFor(const QString &boxPath) {
    return box::record_file::besideBox(boxPath, QStringLiteral(".billindex"));
}

QByteArray header() {
    return box::record_file::header(kMark, kVersion);
}

// The order of the fields is the format: read() takes them back in exactly this sequence, so a
// change here needs the same change there and a new kVersion.
void appendPut(QByteArray &out, const box::Key &key, const IndexedBill &bill) {
    appendRecord(out, putKind, [&] {
        box::writeKey(out, key);
        // The cast to unsigned and the one back in read() keep the bits, so times before the epoch
        // survive.
        box::record_file::putU64(out, uint64_t(bill.micros));
        out.append(char((bill.voided ? voidedFlag : 0) | (bill.pending ? pendingFlag : 0)));
        box::putText(out, bill.orderId);
        box::putText(out, bill.number);
        box::putText(out, bill.ref);
        box::putText(out, bill.session);
    });
}

void appendRemove(QByteArray &out, const box::Key &key) {
    appendRecord(out, removeKind, [&] { box::writeKey(out, key); });
}

void appendClear(QByteArray &out) {
    appendRecord(out, clearKind, [] {});
}

void appendCover(QByteArray &out, uint64_t boxLength, uint32_t boxDigest) {
    box::record_file::appendCover(out, coverKind, boxLength, boxDigest);
}

std::optional<Contents> read(const QString &path) {
    struct Change {
        Kind kind;
        std::optional<box::Key> key;
        IndexedBill bill;
    };
    std::unordered_map<box::Key, IndexedBill, KeyHash> bills;
    std::optional<Contents> covered;
    // A file written whole is its bills in key order and one cover: those are kept as a list.
    std::vector<std::pair<box::Key, IndexedBill>> inKeyOrder;
    bool ordered = true;
    const auto inKeyOrderOnly = [](const std::vector<Change> &write) {
        for (std::size_t i = 0; i < write.size(); ++i) {
            if (write[i].kind != putKind) return false;
            // Strictly ascending, so a repeated key fails as well: keys a, b, b go to the map,
            // where the later put wins.
            if (i > 0 && !(*write[i - 1].key < *write[i].key)) return false;
        }
        return true;
    };
    const bool readable = box::record_file::forEachWrite<Change>(
        path, kMark, kVersion, QStringLiteral("BillIndex"), coverKind, covered,
        [&](uint8_t kind, box::ByteReader &in) {
            Change change{Kind(kind), std::nullopt, {}};
            switch (change.kind) {
                case putKind: {
                    change.key = box::readKey(in);
                    change.bill.micros = int64_t(box::record_file::readU64(in));
                    const uint8_t flags = in.u8();
                    change.bill.voided = flags & voidedFlag;
                    change.bill.pending = flags & pendingFlag;
                    change.bill.orderId = box::readText(in);
                    change.bill.number = box::readText(in);
                    change.bill.ref = box::readText(in);
                    change.bill.session = box::readText(in);
                    break;
                }
                case removeKind:
                    change.key = box::readKey(in);
                    break;
                case clearKind:
                    break;
                default:
                    throw box::ReadError("unknown record");
            }
            // Later changes must find bills by key, which the list cannot do, so it moves into the
            // map before they are applied. Its keys are distinct, so emplace drops none.
            if (ordered && covered) {  // records after the first cover: no longer one list
                for (auto &[key, bill] : inKeyOrder) bills.emplace(std::move(key), std::move(bill));
                inKeyOrder.clear();
                ordered = false;
            }
            return change;
        },
        [&](std::vector<Change> &write, bool first) {
            ordered = ordered && first && inKeyOrderOnly(write);
            if (ordered) {
                inKeyOrder.reserve(write.size());
                for (Change &c : write) inKeyOrder.emplace_back(std::move(*c.key), std::move(c.bill));
                return;
            }
            // Order matters here: put A, clear, put B leaves only B. Removing a key that is not
            // there does nothing.
            for (Change &c : write) {
                if (c.kind == putKind) {
                    bills.insert_or_assign(std::move(*c.key), std::move(c.bill));
                } else if (c.kind == removeKind) {
                    bills.erase(*c.key);
                } else {
                    bills.clear();
                }
            }
        });
    // Without a cover, nothing ties the records to a state of the box, so they are not returned.
    if (!readable || !covered) return std::nullopt;
    covered->bills = std::move(bills);
    covered->inKeyOrder = std::move(inKeyOrder);
    return covered;
}

}  // namespace bill_index_file

// ---- the writer -------------------------------------------------------------------------------

BillIndexWriter::BillIndexWriter(QString path) : path_(std::move(path)) {
    // With a single thread, tasks run one after another, which also lets them share broken_
    // without a lock.
    worker_.setMaxThreadCount(1);
}

BillIndexWriter::~BillIndexWriter() {
    // Queued tasks capture this, so they must finish before the members go.
    waitForWrites();
}

void BillIndexWriter::append(QByteArray records) {
    (void)QtConcurrent::run(&worker_, [this, records = std::move(records)] {
        // After a failed write, later batches are dropped: their covers would name the box's
        // current length and digest although the lost batch's changes are absent, and the file
        // would pass as current.
        if (broken_) return;
        QFile file(path_);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(records) != records.size()) {
            broken_ = true;  // the file now ends short of the box: the next start rebuilds it
            logLine(QStringLiteral("[BillIndex] cannot extend %1: %2").arg(path_, file.errorString()));
        }
    });
}

// The callback runs on the worker, so whatever it captures must stay valid and unshared until
// then.
void BillIndexWriter::replace(std::function<QByteArray()> whole) {
    (void)QtConcurrent::run(&worker_, [this, whole = std::move(whole)] {
        const QByteArray bytes = whole();
        QSaveFile file(path_);
        // The old file stays in place until commit succeeds. Success also lets appends resume
        // after an earlier failure; failure stops them, since they would extend outdated content.
        if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) {
            broken_ = false;
            return;
        }
        broken_ = true;
        logLine(QStringLiteral("[BillIndex] cannot write %1: %2").arg(path_, file.errorString()));
    });
}

void BillIndexWriter::waitForWrites() {
    // Blocks the caller until the queue is empty; calling it from a task on the worker would wait
    // for itself.
    worker_.waitForDone();
}
