#pragma once

#include "core/database/box/box_key.h"
#include "core/database/box/record_file.h"

#include <QByteArray>
#include <QString>
#include <QThreadPool>

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

// What the bill index keeps of one bill when it was put.
struct IndexedBill {
    int64_t micros = 0;
    bool voided = false;
    bool pending = false;
    QString orderId;  // the kitchen order id, empty when none
    QString number;
    QString ref;      // the partner reference, trimmed and lower-cased
    QString session;  // the shift's session id, empty when none

    bool operator==(const IndexedBill &) const = default;
};

// The bill index's own file beside the bills box, "<name>.billindex": a header (a mark and the
// format version), then records, each with its length and CRC-32: a bill put, a key removed,
// the box cleared, and a cover that closes each write of the box with the box's length and
// content digest after it. The file says what the box held as of its last whole cover; a file
// whose last cover names another length or digest than the box's is stale and is rebuilt.
namespace bill_index_file {

constexpr uint32_t kVersion = 2;  // 2: a bill's shift

struct KeyHash {
    std::size_t operator()(const box::Key &key) const;
};

// "<folder>/<name>.billindex" for "<folder>/<name>.box".
QString pathFor(const QString &boxPath);

struct Contents : box::record_file::Cover {
    // A file written whole gives its bills in key order; one extended since, by key.
    std::vector<std::pair<box::Key, IndexedBill>> inKeyOrder;
    std::unordered_map<box::Key, IndexedBill, KeyHash> bills;
    std::size_t count() const { return inKeyOrder.empty() ? bills.size() : inKeyOrder.size(); }
    bool writtenWhole() const { return bills.empty(); }
};

// The bills as of the file's last whole cover; none when the file is missing, of another
// version, or damaged before its first cover. Never throws.
std::optional<Contents> read(const QString &path);

QByteArray header();
void appendPut(QByteArray &out, const box::Key &key, const IndexedBill &bill);
void appendRemove(QByteArray &out, const box::Key &key);
void appendClear(QByteArray &out);
void appendCover(QByteArray &out, uint64_t boxLength, uint32_t boxDigest);

}  // namespace bill_index_file

// Writes the index file off the UI thread, in the order asked. A failed write is logged and
// leaves a file that the next start finds stale (it is never trusted past a bad record).
class BillIndexWriter {
public:
    explicit BillIndexWriter(QString path);
    ~BillIndexWriter();  // waits for the writes asked
    BillIndexWriter(const BillIndexWriter &) = delete;
    BillIndexWriter &operator=(const BillIndexWriter &) = delete;

    const QString &path() const { return path_; }
    // Appends records to the file as it stands.
    void append(QByteArray records);
    // Replaces the file with what `whole` builds (on the worker): written beside it, then renamed over it.
    void replace(std::function<QByteArray()> whole);
    void waitForWrites();

private:
    QString path_;
    QThreadPool worker_;   // one thread: writes land in the order asked
    bool broken_ = false;  // touched on the worker only
};
