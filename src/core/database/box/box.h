#pragma once

#include "core/database/box/box_codec.h"
#include "core/database/box/box_error.h"
#include "core/database/box/box_file.h"

#include <QCoroTask>
#include <QtEndian>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace box {

class BoxStore;

// The compaction rule: more than 60 dead frames, and more than 15% of the live entries.
bool compactionDue(int deadEntries, int liveEntries);

// Runs `work(begin, end)` over consecutive ranges that together cover 0 to `count`, one range
// per usable core when each has at least `perRange` items; returns when all are done. `work`
// must not throw.
void forEachRangeInParallel(std::size_t count, const std::function<void(std::size_t, std::size_t)> &work,
                            std::size_t perRange = 2048);

// A frame of a box being opened, with the head of its key: integer keys as they are, text keys
// above them by the first seven bytes of their UTF-16 units each coded as UTF-8 codes a code
// point (a missing byte as 0): seven characters of an ASCII id. Heads order as their keys do
// wherever they differ; equal heads leave it to the keys.
struct SortedFrame {
    uint64_t head;
    uint32_t frame;
};
uint64_t keyHead(const Key &key);

// What every open box offers, whatever it holds. All of it runs on the UI thread; a change is
// in memory at its call, and its task completes when its frame is flushed to the disk.
class BoxBase {
public:
    virtual ~BoxBase() = default;

    const QString &name() const { return name_; }
    virtual int count() const = 0;
    bool isEmpty() const { return count() == 0; }
    bool isNotEmpty() const { return count() != 0; }
    virtual bool containsKey(const Key &key) const = 0;
    // Integer keys ascending, then text keys by UTF-16 code units.
    virtual std::vector<Key> keys() const = 0;
    // An absent key changes nothing and writes nothing.
    virtual QCoro::Task<> remove(Key key) = 0;
    virtual QCoro::Task<> removeAll(std::vector<Key> keys) = 0;
    // Empties memory and file; completes with the number of entries removed.
    virtual QCoro::Task<int> clear() = 0;
    // Frames in the file that no longer carry a live entry.
    int deadEntries() const { return dead_; }
    // Changes with every put, removal and clear that changed the box, and never repeats across
    // the boxes of the process: a cache built from a box is current while the revision holds.
    uint64_t revision() const { return revision_; }
    // A checksum of the file's frames as they stand: the CRC-32 of their stored CRCs, in file
    // order. Moves with every append, compaction and cut, so a file kept beside the box that
    // names it (with the length) was written for these very frames.
    uint32_t contentDigest() const { return digest_; }
    const BoxFile &file() const { return *file_; }
    // Releases the files and the lock; the box can no longer be used.
    void close();
    bool isClosed() const { return closed_; }
    // Whether `instance` is the very record stored under `key` (typed boxes).
    virtual bool holdsInstance(const Key &key, const void *instance) const = 0;
    // The same, asked of any open box of the store.
    bool holdsInstanceIn(const QString &box, const Key &key, const void *instance) const;

protected:
    BoxBase(QString name, std::unique_ptr<BoxFile> file, int dead, uint32_t digest, const TypeRegistry &types,
            BoxStore &store)
        : name_(std::move(name)), file_(std::move(file)), dead_(dead), digest_(digest), types_(types), store_(store) {}

    void checkOpen() const;
    void logFailure(const char *operation, const std::exception &error) const;
    static uint64_t nextRevision();

    QString name_;
    std::unique_ptr<BoxFile> file_;
    int dead_ = 0;
    uint32_t digest_ = 0;
    const TypeRegistry &types_;
    BoxStore &store_;
    bool closed_ = false;
    uint64_t revision_ = nextRevision();
};

enum class ChangeKind { put, remove, clear };

// When a typed box decodes its records: all at its open, or each when first read (the open then
// only checks every frame and keeps where it lies; a box of years of bills opens in a blink).
enum class Decoding { atOpen, whenRead };

// One change a box reports: a key put (with the value it now holds), a key removed, or the
// whole box cleared (no key).
template <typename Stored>
struct BoxChange {
    ChangeKind kind;
    const Key *key = nullptr;
    const Stored *value = nullptr;
};

// A box whose entries are kept as `Policy::Stored`: plain values, or decoded records.
template <typename Policy>
class BasicBox : public BoxBase {
public:
    using Stored = typename Policy::Stored;
    using Change = BoxChange<Stored>;
    using ChangeListener = std::function<void(const Change &)>;

    struct Slot {
        // Empty until first read when the box decodes when read; from then on the stored instance.
        mutable Stored value;
        FrameSpan frame;
        uint32_t crc = 0;  // the frame's stored CRC
        mutable bool decoded = true;
    };
    // A box's files as read at open (built off the UI thread).
    struct Loaded {
        std::unique_ptr<BoxFile> file;
        std::map<Key, Slot> entries;
        int dead = 0;
        uint32_t digest = 0;
        std::optional<BoxCut> cut;  // set when a damaged tail was cut off
        std::exception_ptr error;
    };
    static std::shared_ptr<Loaded> load(QString folder, QString name, Policy policy, const TypeRegistry *types,
                                        Decoding decoding = Decoding::atOpen);

    BasicBox(QString name, Policy policy, Loaded &&loaded, const TypeRegistry &types, BoxStore &store)
        : BoxBase(std::move(name), std::move(loaded.file), loaded.dead, loaded.digest, types, store),
          policy_(std::move(policy)),
          entries_(std::move(loaded.entries)) {
        for (auto &[key, slot] : entries_)
            if (slot.decoded) policy_.link(slot.value, name_, key);
    }

    // The stored value, or `fallback` when the key is absent. Records come back as the stored
    // instances: a change to one is seen by every reader, and reaches the file when put again.
    // A record not read before is decoded now (BoxError when its frame no longer reads).
    Stored get(const Key &key, Stored fallback = Stored()) const {
        auto it = entries_.find(key);
        return it == entries_.end() ? std::move(fallback) : valueOf(it->first, it->second);
    }
    // The stored values of `keys` that are stored, in the order asked; the records not read yet
    // are decoded together on the CPUs the process may use (a day's or a shift's bills at once).
    std::vector<Stored> getEach(const std::vector<const Key *> &keys) const;
    std::vector<Stored> values() const {
        decodeAll();
        std::vector<Stored> out;
        out.reserve(entries_.size());
        for (const auto &[key, slot] : entries_) out.push_back(slot.value);
        return out;
    }
    // Each stored value in key order, without copying the list (the visitor must not write the box).
    template <typename Visit>
    void forEachValue(Visit &&visit) const {
        decodeAll();
        for (const auto &[key, slot] : entries_) visit(slot.value);
    }
    // Each key and value in key order, the ones not read yet decoded for the visit only and let go
    // after it, so a walk of every record (rebuilding an index) keeps none of them. A value visited
    // that way is not the stored instance: the visitor reads it and keeps nothing of it.
    template <typename Visit>
    void peekEach(Visit &&visit) const;
    // The same for at most `count` entries from the first key not below `from` (from the start
    // when none); the key to go on from, or none at the end.
    template <typename Visit>
    std::optional<Key> peekEachFrom(const std::optional<Key> &from, std::size_t count, Visit &&visit) const;
    // Whether the value under `key` was decoded already (tests, benchmarks).
    bool isDecoded(const Key &key) const {
        auto it = entries_.find(key);
        return it != entries_.end() && it->second.decoded;
    }
    // Each stored key and value in key order from the first key not below `from` (from the start
    // when none) until `visit` returns false; the key it stopped at, so a later call goes on from
    // there, or none at the end. The visitor must not write the box.
    template <typename Visit>
    std::optional<Key> forEachEntryFrom(const std::optional<Key> &from, Visit &&visit) const {
        for (auto it = from ? entries_.lower_bound(*from) : entries_.begin(); it != entries_.end(); ++it) {
            if (!visit(it->first, valueOf(it->first, it->second))) return it->first;
        }
        return std::nullopt;
    }
    // The same for the keys alone: nothing is decoded.
    template <typename Visit>
    std::optional<Key> forEachKeyFrom(const std::optional<Key> &from, Visit &&visit) const {
        for (auto it = from ? entries_.lower_bound(*from) : entries_.begin(); it != entries_.end(); ++it) {
            if (!visit(it->first)) return it->first;
        }
        return std::nullopt;
    }
    int count() const override { return int(entries_.size()); }
    bool containsKey(const Key &key) const override { return entries_.count(key) != 0; }
    std::vector<Key> keys() const override {
        std::vector<Key> out;
        out.reserve(entries_.size());
        for (const auto &[key, slot] : entries_) out.push_back(key);
        return out;
    }

    QCoro::Task<> put(Key key, Stored value) {
        std::vector<Op> ops;
        ops.push_back(Op{std::move(key), std::move(value)});
        write(std::move(ops));
        co_return;
    }
    // All pairs in one append.
    QCoro::Task<> putAll(std::vector<std::pair<Key, Stored>> pairs) {
        std::vector<Op> ops;
        ops.reserve(pairs.size());
        for (auto &[key, value] : pairs) ops.push_back(Op{std::move(key), std::move(value)});
        write(std::move(ops));
        co_return;
    }
    QCoro::Task<> remove(Key key) override {
        std::vector<Op> ops;
        ops.push_back(Op{std::move(key), std::nullopt});
        write(std::move(ops));
        co_return;
    }
    QCoro::Task<> removeAll(std::vector<Key> keys) override {
        std::vector<Op> ops;
        ops.reserve(keys.size());
        for (Key &key : keys) ops.push_back(Op{std::move(key), std::nullopt});
        write(std::move(ops));
        co_return;
    }
    QCoro::Task<int> clear() override { co_return clearNow(); }

    bool holdsInstance(const Key &key, const void *instance) const override {
        auto it = entries_.find(key);
        return it != entries_.end() && it->second.decoded && policy_.isInstance(it->second.value, instance);
    }

    // Tells `listener` of every change from now on, whoever makes it: once per key a write
    // changed (in the order written, with the value the key holds after the write) and once per
    // clear, after the change is in memory and the revision moved. Not told: writes that failed
    // and changed nothing. A listener must not write to the box nor throw.
    void addChangeListener(ChangeListener listener) { listeners_.push_back(std::move(listener)); }
    // Tells `listener` once after each write or clear that changed the box, when its changes
    // were reported and the file (and its digest) settled. The same rules as above.
    void addSettledListener(std::function<void()> listener) { settled_.push_back(std::move(listener)); }

protected:
    struct Op {
        Key key;
        std::optional<Stored> value;  // none: delete
    };

    void write(std::vector<Op> ops);
    int clearNow();
    void compactIfDue();
    void report(ChangeKind kind, const Key *key, const Stored *value) const;
    const Stored &valueOf(const Key &key, const Slot &slot) const {
        if (!slot.decoded) decodeSlot(key, slot);
        return slot.value;
    }
    void decodeSlot(const Key &key, const Slot &slot) const;
    void decodeAll() const;
    // Decodes and keeps the values of `todo` (none decoded yet, each once).
    void decodeEach(const std::vector<const std::pair<const Key, Slot> *> &todo) const;
    // The values of `wanted` decoded from the file as it stands, on the CPUs the process may use.
    std::vector<Stored> decodeFromFile(const std::vector<const std::pair<const Key, Slot> *> &wanted) const;
    [[noreturn]] void failDecode(const Key &key, const Slot &slot, const std::exception &error) const;

    Policy policy_;
    std::map<Key, Slot> entries_;
    std::vector<ChangeListener> listeners_;
    std::vector<std::function<void()>> settled_;
};

template <typename Policy>
void BasicBox<Policy>::write(std::vector<Op> ops) {
    checkOpen();
    struct Undo {
        Key key;
        std::optional<Slot> before;
    };
    std::vector<Undo> undo;
    const int deadBefore = dead_;
    uint32_t digest = digest_;
    const uint64_t base = file_->writePosition();
    QByteArray frames;
    frames.reserve(4096);
    try {
        for (Op &op : ops) {
            auto it = entries_.find(op.key);
            if (!op.value && it == entries_.end()) continue;
            const qsizetype start = frames.size();
            if (op.value) {
                policy_.checkPut(*this, op.key, *op.value);
                policy_.encode(frames, op.key, *op.value, types_);
            } else {
                appendDeleteFrame(frames, op.key);
            }
            const FrameSpan span{base + uint64_t(start), uint32_t(frames.size() - start)};
            const char *crc = frames.constData() + frames.size() - 4;
            digest = crc32(crc, 4, digest);
            undo.push_back(Undo{op.key, it == entries_.end() ? std::nullopt : std::optional<Slot>(it->second)});
            if (it != entries_.end()) {
                ++dead_;
                if (it->second.decoded &&
                    (!op.value || !policy_.isInstance(it->second.value, policy_.identity(*op.value)))) {
                    policy_.unlink(it->second.value);
                }
            }
            if (op.value) {
                policy_.link(*op.value, name_, op.key);
                entries_.insert_or_assign(op.key, Slot{std::move(*op.value), span, qFromLittleEndian<uint32_t>(crc)});
            } else {
                entries_.erase(it);
            }
        }
        if (frames.isEmpty()) return;
        file_->append(frames);
    } catch (const std::exception &e) {
        for (auto u = undo.rbegin(); u != undo.rend(); ++u) {
            auto it = entries_.find(u->key);
            if (it != entries_.end() && it->second.decoded) policy_.unlink(it->second.value);
            if (u->before) {
                if (u->before->decoded) policy_.link(u->before->value, name_, u->key);
                entries_.insert_or_assign(u->key, std::move(*u->before));
            } else if (it != entries_.end()) {
                entries_.erase(it);
            }
        }
        dead_ = deadBefore;
        logFailure("write", e);
        throw;
    }
    digest_ = digest;
    revision_ = nextRevision();
    for (const Undo &u : undo) {
        auto it = entries_.find(u.key);
        if (it == entries_.end()) {
            report(ChangeKind::remove, &u.key, nullptr);
        } else {
            report(ChangeKind::put, &it->first, &it->second.value);
        }
    }
    compactIfDue();
    for (const auto &listener : settled_) listener();
}

template <typename Policy>
void BasicBox<Policy>::report(ChangeKind kind, const Key *key, const Stored *value) const {
    const Change change{kind, key, value};
    for (const ChangeListener &listener : listeners_) listener(change);
}

template <typename Policy>
int BasicBox<Policy>::clearNow() {
    checkOpen();
    std::map<Key, Slot> removed = std::move(entries_);
    entries_.clear();
    const int deadBefore = dead_;
    dead_ = 0;
    try {
        file_->cut(0);
    } catch (const std::exception &e) {
        entries_ = std::move(removed);  // memory stays what the file holds
        dead_ = deadBefore;
        logFailure("clear", e);
        throw;
    }
    for (auto &[key, slot] : removed)
        if (slot.decoded) policy_.unlink(slot.value);
    digest_ = 0;
    revision_ = nextRevision();
    report(ChangeKind::clear, nullptr, nullptr);
    for (const auto &listener : settled_) listener();
    return int(removed.size());
}

template <typename Policy>
void BasicBox<Policy>::compactIfDue() {
    if (!compactionDue(dead_, count())) return;
    std::vector<Slot *> live;
    live.reserve(entries_.size());
    for (auto &[key, slot] : entries_) live.push_back(&slot);
    std::sort(live.begin(), live.end(), [](const Slot *a, const Slot *b) { return a->frame.offset < b->frame.offset; });
    std::vector<FrameSpan> spans;
    spans.reserve(live.size());
    for (const Slot *slot : live) spans.push_back(slot->frame);
    try {
        file_->compact(spans);
    } catch (const std::exception &e) {
        logFailure("compaction", e);
        return;
    }
    uint64_t offset = 0;
    uint32_t digest = 0;
    for (Slot *slot : live) {
        slot->frame.offset = offset;
        offset += slot->frame.length;
        char crc[4];
        qToLittleEndian(slot->crc, crc);
        digest = crc32(crc, 4, digest);
    }
    dead_ = 0;
    digest_ = digest;
}

template <typename Policy>
[[noreturn]] void BasicBox<Policy>::failDecode(const Key &key, const Slot &slot, const std::exception &error) const {
    const BoxError failure(name_, QString::fromUtf8(error.what()),
                           QStringLiteral("frame at byte %1, key \"%2\"").arg(slot.frame.offset).arg(key.toString()));
    logFailure("read", failure);
    throw failure;
}

template <typename Policy>
void BasicBox<Policy>::decodeSlot(const Key &key, const Slot &slot) const {
    checkOpen();
    try {
        const QByteArray bytes = file_->read(slot.frame);
        const FrameSpan local{0, slot.frame.length};
        // Checked again: the file may have been damaged since the open.
        if (!crcMatches(bytes.constData(), local)) throw ReadError("The frame no longer matches its CRC");
        const Frame frame = readFrame(bytes.constData(), local);
        if (!(frame.key == key) || frame.isDelete()) throw ReadError("The frame no longer holds its key's value");
        ByteReader in(frame.value, frame.valueSize);
        Stored value = policy_.decode(in, types_, nullptr);
        if (in.remaining() != 0) throw ReadError("A frame holds bytes after its value");
        policy_.link(value, name_, key);
        slot.value = std::move(value);
        slot.decoded = true;
    } catch (const BoxError &) {
        throw;
    } catch (const std::exception &e) {
        failDecode(key, slot, e);
    }
}

template <typename Policy>
std::vector<typename Policy::Stored> BasicBox<Policy>::decodeFromFile(
    const std::vector<const std::pair<const Key, Slot> *> &wanted) const {
    checkOpen();
    std::vector<Stored> values(wanted.size());
    if (wanted.empty()) return values;
    std::vector<std::exception_ptr> errors(wanted.size());
    try {
        const FileView view = file_->view();
        // A record takes microseconds to decode: a few dozen are worth a thread.
        constexpr std::size_t kDecodesPerThread = 64;
        forEachRangeInParallel(wanted.size(), [&](std::size_t begin, std::size_t end) {
            TextPool pool;
            for (std::size_t i = begin; i < end; ++i) {
                try {
                    const FrameSpan span = wanted[i]->second.frame;
                    if (span.offset + span.length > view.size() || !crcMatches(view.data(), span)) {
                        throw ReadError("The frame no longer matches its CRC");
                    }
                    const Frame frame = readFrame(view.data(), span);
                    if (!(frame.key == wanted[i]->first) || frame.isDelete()) {
                        throw ReadError("The frame no longer holds its key's value");
                    }
                    ByteReader in(frame.value, frame.valueSize);
                    values[i] = policy_.decode(in, types_, &pool);
                    if (in.remaining() != 0) throw ReadError("A frame holds bytes after its value");
                } catch (...) {
                    errors[i] = std::current_exception();
                }
            }
        }, kDecodesPerThread);
    } catch (const std::exception &e) {
        failDecode(wanted.front()->first, wanted.front()->second, e);
    }
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (!errors[i]) continue;
        try {
            std::rethrow_exception(errors[i]);
        } catch (const std::exception &e) {
            failDecode(wanted[i]->first, wanted[i]->second, e);
        }
    }
    return values;
}

template <typename Policy>
std::vector<typename Policy::Stored> BasicBox<Policy>::getEach(const std::vector<const Key *> &keys) const {
    std::vector<const std::pair<const Key, Slot> *> found;
    std::vector<const std::pair<const Key, Slot> *> todo;
    found.reserve(keys.size());
    for (const Key *key : keys) {
        auto it = entries_.find(*key);
        if (it == entries_.end()) continue;
        found.push_back(&*it);
        if (!it->second.decoded) todo.push_back(&*it);
    }
    // In file order, each once.
    std::sort(todo.begin(), todo.end(),
              [](const auto *a, const auto *b) { return a->second.frame.offset < b->second.frame.offset; });
    todo.erase(std::unique(todo.begin(), todo.end()), todo.end());
    decodeEach(todo);
    std::vector<Stored> out;
    out.reserve(found.size());
    for (const auto *entry : found) out.push_back(entry->second.value);
    return out;
}

template <typename Policy>
void BasicBox<Policy>::decodeAll() const {
    std::vector<const std::pair<const Key, Slot> *> todo;
    for (const auto &entry : entries_)
        if (!entry.second.decoded) todo.push_back(&entry);
    decodeEach(todo);
}

template <typename Policy>
void BasicBox<Policy>::decodeEach(const std::vector<const std::pair<const Key, Slot> *> &todo) const {
    std::vector<Stored> values = decodeFromFile(todo);
    for (std::size_t i = 0; i < todo.size(); ++i) {
        const Slot &slot = todo[i]->second;
        policy_.link(values[i], name_, todo[i]->first);
        slot.value = std::move(values[i]);
        slot.decoded = true;
    }
}

template <typename Policy>
template <typename Visit>
void BasicBox<Policy>::peekEach(Visit &&visit) const {
    constexpr std::size_t kBatch = 16384;  // bounds what is decoded at once
    std::optional<Key> from;
    do {
        from = peekEachFrom(from, kBatch, visit);
    } while (from);
}

template <typename Policy>
template <typename Visit>
std::optional<Key> BasicBox<Policy>::peekEachFrom(const std::optional<Key> &from, std::size_t count,
                                                  Visit &&visit) const {
    std::vector<const std::pair<const Key, Slot> *> batch;
    std::vector<const std::pair<const Key, Slot> *> todo;
    batch.reserve(std::min(count, entries_.size()));
    auto it = from ? entries_.lower_bound(*from) : entries_.begin();
    for (; it != entries_.end() && batch.size() < std::max<std::size_t>(count, 1); ++it) {
        batch.push_back(&*it);
        if (!it->second.decoded) todo.push_back(&*it);
    }
    const std::vector<Stored> decoded = decodeFromFile(todo);
    std::size_t next = 0;
    for (const auto *entry : batch) visit(entry->first, entry->second.decoded ? entry->second.value : decoded[next++]);
    if (it == entries_.end()) return std::nullopt;
    return it->first;
}

template <typename Policy>
std::shared_ptr<typename BasicBox<Policy>::Loaded> BasicBox<Policy>::load(QString folder, QString name, Policy policy,
                                                                          const TypeRegistry *types,
                                                                          Decoding decoding) {
    // Each frame on its own: CRC, key and (unless decoded when read) value. This runs on several
    // threads; what the frames mean together (replacements, deletes, the first damaged frame) is
    // settled after, by sorting the frames by key so the map is built in order.
    struct Decoded {
        bool intact = false;
        uint32_t crc = 0;  // the frame's stored CRC, taken while the frame is at hand
        std::optional<Key> key;
        bool isDelete = false;
        std::optional<Stored> value;
        std::exception_ptr error;
    };
    auto out = std::make_shared<Loaded>();
    try {
        out->file = std::make_unique<BoxFile>(folder, name);
        const FileView bytes = out->file->open();
        const char *data = bytes.data();
        const std::vector<FrameSpan> spans = frameSpans(data, bytes.size());
        std::vector<Decoded> decoded(spans.size());
        forEachRangeInParallel(spans.size(), [&](std::size_t begin, std::size_t end) {
            TextPool pool;
            for (std::size_t i = begin; i < end; ++i) {
                Decoded &d = decoded[i];
                if (!crcMatches(data, spans[i])) continue;
                d.intact = true;
                d.crc = qFromLittleEndian<uint32_t>(data + spans[i].offset + spans[i].length - 4);
                try {
                    const Frame frame = readFrame(data, spans[i]);
                    d.key = frame.key;
                    d.isDelete = frame.isDelete();
                    if (d.isDelete || decoding == Decoding::whenRead) continue;
                    ByteReader in(frame.value, frame.valueSize);
                    d.value = policy.decode(in, *types, &pool);
                    if (in.remaining() != 0) throw ReadError("A frame holds bytes after its value");
                } catch (...) {
                    d.error = std::current_exception();
                }
            }
        });

        std::size_t intact = 0;
        for (; intact < spans.size() && decoded[intact].intact; ++intact) {
            Decoded &d = decoded[intact];
            if (d.error) {
                try {
                    std::rethrow_exception(d.error);
                } catch (const std::exception &e) {
                    QString where = QStringLiteral("frame at byte %1").arg(spans[intact].offset);
                    if (d.key) where += QStringLiteral(", key \"%1\"").arg(d.key->toString());
                    throw BoxError(name, QString::fromUtf8(e.what()), where);
                }
            }
            out->digest = crc32(data + spans[intact].offset + spans[intact].length - 4, 4, out->digest);
        }
        const uint64_t validLength = intact == 0 ? 0 : spans[intact - 1].offset + spans[intact - 1].length;

        // The frames by key, each key's in file order: sorted in slices on the usable cores, then merged.
        // Each frame with the head of its key, so most comparisons of the sort are of two integers.
        std::vector<SortedFrame> order(intact);
        for (std::size_t i = 0; i < intact; ++i) order[i] = SortedFrame{keyHead(*decoded[i].key), uint32_t(i)};
        const auto byKey = [&](const SortedFrame &a, const SortedFrame &b) {
            if (a.head != b.head) return a.head < b.head;
            const Key &ka = *decoded[a.frame].key;
            const Key &kb = *decoded[b.frame].key;
            if (ka < kb) return true;
            if (kb < ka) return false;
            return a.frame < b.frame;
        };
        std::mutex slicesMutex;
        std::vector<std::pair<std::size_t, std::size_t>> slices;
        // A file written in key order (or nearly: the check stops at the first frame out of order)
        // needs no sort.
        const bool inOrder = std::is_sorted(order.begin(), order.end(), byKey);
        if (!inOrder) forEachRangeInParallel(intact, [&](std::size_t begin, std::size_t end) {
            std::sort(order.begin() + std::ptrdiff_t(begin), order.begin() + std::ptrdiff_t(end), byKey);
            const std::lock_guard<std::mutex> lock(slicesMutex);
            slices.emplace_back(begin, end);
        });
        std::sort(slices.begin(), slices.end());
        while (slices.size() > 1) {
            std::vector<std::pair<std::size_t, std::size_t>> merged;
            for (std::size_t i = 0; i + 1 < slices.size(); i += 2) {
                std::inplace_merge(order.begin() + std::ptrdiff_t(slices[i].first),
                                   order.begin() + std::ptrdiff_t(slices[i].second),
                                   order.begin() + std::ptrdiff_t(slices[i + 1].second), byKey);
                merged.emplace_back(slices[i].first, slices[i + 1].second);
            }
            if (slices.size() % 2) merged.push_back(slices.back());
            slices = std::move(merged);
        }

        // The frames are visited in key order, not file order: what each needs is fetched a few
        // frames ahead, so the walk does not wait on memory at every frame.
        constexpr std::size_t kAhead = 16;
        for (std::size_t at = 0; at < order.size();) {
            if (at + 2 * kAhead < order.size()) {
                __builtin_prefetch(&decoded[order[at + 2 * kAhead].frame]);
                __builtin_prefetch(&spans[order[at + 2 * kAhead].frame]);
            }
            if (at + kAhead < order.size()) __builtin_prefetch(decoded[order[at + kAhead].frame].key->text().constData());
            const SortedFrame first = order[at];
            const Key &key = *decoded[first.frame].key;
            std::optional<uint32_t> live;  // the frame the key holds after its frames so far
            do {
                const uint32_t i = order[at].frame;
                if (live) ++out->dead;
                live = decoded[i].isDelete ? std::nullopt : std::optional<uint32_t>(i);
                ++at;
            } while (at < order.size() && order[at].head == first.head && *decoded[order[at].frame].key == key);
            if (!live) continue;
            const FrameSpan span = spans[*live];
            Decoded &d = decoded[*live];
            const uint32_t crc = d.crc;
            // The key is not read again: the live frame's own is moved into the map.
            Slot slot = d.value ? Slot{std::move(*d.value), span, crc, true} : Slot{Stored(), span, crc, false};
            out->entries.emplace_hint(out->entries.end(), std::move(*d.key), std::move(slot));
        }
        if (validLength < bytes.size()) {
            // Never cut without a copy: the frames after the damage may still be whole.
            const QString copy = out->file->keepDamagedCopy(data, bytes.size());
            out->file->cut(validLength);
            out->cut = BoxCut{name, bytes.size() - validLength, copy};
        }
    } catch (const BoxError &) {
        out->error = std::current_exception();
    } catch (const LockHeldError &e) {
        out->error = std::make_exception_ptr(BoxInUseError(name, QString::fromUtf8(e.what())));
    } catch (const std::exception &e) {
        out->error = std::make_exception_ptr(BoxError(name, QString::fromUtf8(e.what())));
    } catch (...) {
        out->error = std::make_exception_ptr(BoxError(name, QStringLiteral("Unknown error while reading the box")));
    }
    if (out->error) out->file.reset();
    return out;
}

// Untyped boxes keep plain values.
struct ValuePolicy {
    using Stored = Value;
    void checkPut(const BoxBase &, const Key &, const Value &) const {}
    void encode(QByteArray &out, const Key &key, const Value &value, const TypeRegistry &types) const {
        appendPutFrame(out, key, value, types);
    }
    Value decode(ByteReader &in, const TypeRegistry &types, TextPool *pool) const { return readValue(in, types, pool); }
    const void *identity(const Value &) const { return nullptr; }
    bool isInstance(const Value &, const void *) const { return false; }
    void link(Value &, const QString &, const Key &) const {}
    void unlink(Value &) const {}
};

class UntypedBox final : public BasicBox<ValuePolicy> {
public:
    using BasicBox::BasicBox;
};

// Typed boxes keep decoded records of one kind; a stored record carries the link to its box and key.
template <typename T>
struct RecordPolicy {
    using Stored = std::shared_ptr<T>;
    static constexpr bool kLinked = requires(T t) { t.boxLink; };

    const RecordCodec<T> *codec = nullptr;

    void checkPut(const BoxBase &box, const Key &key, const Stored &record) const;
    void encode(QByteArray &out, const Key &key, const Stored &record, const TypeRegistry &types) const {
        appendRecordFrame(out, key, codec->write(*record), types);
    }
    Stored decode(ByteReader &in, const TypeRegistry &types, TextPool *pool) const {
        const Value value = readValue(in, types, pool);
        if (value.kind() != Value::Kind::Record || value.toRecord().typeId != codec->typeId) {
            throw ReadError(std::string("The stored value is not a ") + codec->name);
        }
        return std::make_shared<T>(codec->read(value.toRecord()));
    }
    const void *identity(const Stored &record) const { return record.get(); }
    bool isInstance(const Stored &record, const void *instance) const { return record.get() == instance; }
    void link(Stored &record, const QString &box, const Key &key) const {
        if constexpr (kLinked) {
            record->boxLink = Link{box, key.isText() ? key.text() : QString(),
                                   key.isInteger() ? std::optional<uint32_t>(key.integer()) : std::nullopt};
        }
    }
    void unlink(Stored &record) const {
        if constexpr (kLinked) record->boxLink = Link{};
    }
};

// The key a record's link names.
Key linkedKey(const Link &link);

template <typename T>
class TypedBox final : public BasicBox<RecordPolicy<T>> {
public:
    using BasicBox<RecordPolicy<T>>::BasicBox;
    using BasicBox<RecordPolicy<T>>::put;

    // Stores a new instance holding `record`.
    QCoro::Task<> put(Key key, T record) { return put(std::move(key), std::make_shared<T>(std::move(record))); }
    // Puts a stored record again under the key of its link.
    QCoro::Task<> save(std::shared_ptr<T> record) {
        if (!record || !record->boxLink.isLinked()) throw BoxError(this->name_, "This record is not stored in a box");
        if (record->boxLink.box != this->name_) {
            throw BoxError(this->name_, QStringLiteral("This record is stored in box \"%1\"").arg(record->boxLink.box));
        }
        const Key key = linkedKey(record->boxLink);
        co_await put(key, std::move(record));
    }
};

template <typename T>
void RecordPolicy<T>::checkPut(const BoxBase &box, const Key &key, const Stored &record) const {
    if (!record) throw BoxError(box.name(), "Cannot store an empty record");
    if constexpr (kLinked) {
        const Link &link = record->boxLink;
        if (!link.isLinked()) return;
        const Key stored = linkedKey(link);
        if (link.box == box.name() && stored == key) return;
        // A copy of a stored record carries a stale link; only the stored instance itself is bound.
        if (!box.holdsInstanceIn(link.box, stored, record.get())) return;
        throw BoxError(box.name(), QStringLiteral("This record is already stored in box \"%1\" under key \"%2\"")
                                       .arg(link.box, stored.toString()));
    }
}

// Keeps a cache of `box` in step with it: every change the box reports reaches `follower`
// (while it lives) as put(key, value), remove(key) or clear(), then followed(revision).
template <typename Follower, typename Policy>
void followChanges(BasicBox<Policy> &box, std::weak_ptr<Follower> follower) {
    box.addChangeListener([follower, &box](const typename BasicBox<Policy>::Change &change) {
        const std::shared_ptr<Follower> self = follower.lock();
        if (!self) return;
        switch (change.kind) {
            case ChangeKind::put:
                self->put(*change.key, *change.value);
                break;
            case ChangeKind::remove:
                self->remove(*change.key);
                break;
            case ChangeKind::clear:
                self->clear();
                break;
        }
        self->followed(box.revision());
    });
}

}  // namespace box
