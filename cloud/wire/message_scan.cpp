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

    qint64 items() const { return items_; }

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

std::optional<Error> scanMessage(const QByteArray &bytes, const MessageLimits &limits, qint64 *items) {
    if (items) *items = 0;
    if (bytes.size() > limits.maxBytes)
        return Error(ErrorCode::InvalidArgument,
                     QStringLiteral("message of %1 bytes is over the limit of %2").arg(bytes.size()).arg(limits.maxBytes));
    Scan scan(bytes, limits);
    try {
        scan.run();
    } catch (const OverLimit &o) {
        if (items) *items = scan.items();
        return o.error;
    }
    if (items) *items = scan.items();
    return std::nullopt;
}

namespace {

// The head fields "t" and "id", as far as they come before anything else.
struct Head {
    QString kind;
    qint64 id = 0;
};

Head peekHead(const QByteArray &bytes) {
    Head head;
    QCborStreamReader r(bytes);
    if (!r.isMap() || !r.enterContainer()) return head;
    // Only the small head fields are looked at; the body, wherever it stands, ends the look.
    auto readText = [&r](QString &out) {
        out.clear();
        for (auto chunk = r.readString(); chunk.status != QCborStreamReader::EndOfString; chunk = r.readString()) {
            if (chunk.status == QCborStreamReader::Error || out.size() > 16) return false;
            out += chunk.data;
        }
        return true;
    };
    for (int field = 0; field < 2 && r.hasNext() && r.lastError() == QCborError::NoError; ++field) {
        QString key;
        if (!r.isString() || !readText(key)) return head;
        if (key == QLatin1String("id")) {
            if (!r.isInteger()) return head;
            head.id = qint64(r.toInteger());
            if (!r.next()) return head;
        } else if (key == QLatin1String("t")) {
            if (!r.isString() || !readText(head.kind)) return head;
        } else {
            return head;
        }
    }
    return head;
}

}  // namespace

qint64 peekId(const QByteArray &bytes) {
    return peekHead(bytes).id;
}

QString peekKind(const QByteArray &bytes) {
    return peekHead(bytes).kind;
}

}  // namespace cloud::wire
