#include "cloud/wire/message_scan.h"

#include <QCborStreamReader>

namespace cloud::wire {

namespace {

// Thrown inside the walk at the first item past a limit.
struct OverLimit {
    Error error;
};

class Scan {
public:
    Scan(const QByteArray &bytes, const MessageLimits &limits) : reader_(bytes), limits_(limits) {}

    void run() {
        item(1);
        if (reader_.lastError() != QCborError::NoError) malformed();
    }

private:
    [[noreturn]] void refuse(const QString &what) const {
        throw OverLimit{Error(ErrorCode::InvalidArgument,
                              QStringLiteral("message refused at byte %1: %2").arg(reader_.currentOffset()).arg(what))};
    }
    [[noreturn]] void malformed() const {
        throw Error(ErrorCode::InvalidArgument,
                    QStringLiteral("malformed message: not CBOR (%1)").arg(reader_.lastError().toString()));
    }

    void count(qint64 n) {
        items_ += n;
        if (items_ > limits_.maxItems) refuse(QStringLiteral("more than %1 items").arg(limits_.maxItems));
    }

    void item(int depth) {
        if (reader_.lastError() != QCborError::NoError) malformed();
        count(1);
        while (reader_.isTag()) {  // a tag and the item it marks; a chain of them is walked, not recursed
            if (!reader_.next()) malformed();
            count(1);
        }
        if (reader_.isArray() || reader_.isMap()) {
            if (depth > limits_.maxDepth) refuse(QStringLiteral("nested deeper than %1 levels").arg(limits_.maxDepth));
            const bool isMap = reader_.isMap();
            if (reader_.isLengthKnown()) {
                // A head announcing more than the budget fails here, before its items are read.
                const quint64 announced = reader_.length();
                const quint64 left = quint64(limits_.maxItems - items_);
                if (announced > left || (isMap && announced * 2 > left))
                    refuse(QStringLiteral("more than %1 items").arg(limits_.maxItems));
            }
            if (!reader_.enterContainer()) malformed();
            while (reader_.lastError() == QCborError::NoError && reader_.hasNext()) {
                item(depth + 1);
                if (isMap) item(depth + 1);
            }
            if (reader_.lastError() != QCborError::NoError || !reader_.leaveContainer()) malformed();
            return;
        }
        if (reader_.isString() || reader_.isByteArray()) {
            // Texts are skipped chunk by chunk; their length is bounded by the message's bytes.
            if (!reader_.next()) malformed();
            return;
        }
        if (reader_.isInvalid()) malformed();
        if (!reader_.next()) malformed();
    }

    mutable QCborStreamReader reader_;
    const MessageLimits &limits_;
    qint64 items_ = 0;
};

}  // namespace

std::optional<Error> scanMessage(const QByteArray &bytes, const MessageLimits &limits) {
    if (bytes.size() > limits.maxBytes)
        return Error(ErrorCode::InvalidArgument,
                     QStringLiteral("message of %1 bytes is over the limit of %2").arg(bytes.size()).arg(limits.maxBytes));
    try {
        Scan(bytes, limits).run();
    } catch (const OverLimit &o) {
        return o.error;
    }
    return std::nullopt;
}

qint64 peekId(const QByteArray &bytes) {
    QCborStreamReader r(bytes);
    if (!r.isMap() || !r.enterContainer()) return 0;
    // Only the small head fields are looked at; the body, wherever it stands, ends the look.
    for (int field = 0; field < 4 && r.hasNext() && r.lastError() == QCborError::NoError; ++field) {
        if (!r.isString()) return 0;
        QString key;
        for (auto chunk = r.readString(); chunk.status != QCborStreamReader::EndOfString; chunk = r.readString()) {
            if (chunk.status == QCborStreamReader::Error || key.size() > 8) return 0;
            key += chunk.data;
        }
        if (key == QLatin1String("id")) return r.isInteger() ? qint64(r.toInteger()) : 0;
        if (key != QLatin1String("t") || !r.isString() || !r.next()) return 0;
    }
    return 0;
}

}  // namespace cloud::wire
