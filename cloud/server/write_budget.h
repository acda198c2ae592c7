#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

namespace cloud::server {

// How much work each restaurant may have had done (fields written, bytes read): a bucket per
// restaurant that fills at a steady rate up to a burst. Writing or reading the widest documents
// without pause then holds the server for a small share of the time only. Safe from any thread.
class WriteBudget {
public:
    WriteBudget(qint64 fieldsPerSecond, qint64 burst) : perSecond_(fieldsPerSecond), burst_(burst) {}

    // Takes `cost` fields from `who`'s bucket, on the injectable clock; false (nothing taken)
    // when the bucket holds less.
    bool take(const QString &who, qint64 cost);
    // Charges work already done, which may leave the bucket below empty (down to one burst in
    // debt): nothing more is taken until it has filled again.
    void charge(const QString &who, qint64 cost);
    // Whether `who`'s bucket holds at least `cost` now (nothing is taken).
    bool holds(const QString &who, qint64 cost);
    // charge() unless the bucket is below empty now (false: nothing charged), in one look.
    bool chargeUnlessInDebt(const QString &who, qint64 cost);

private:
    struct Bucket;
    Bucket &bucket(const QString &who, qint64 nowMs);
    struct Bucket {
        double level = 0;
        qint64 atMs = 0;
    };

    qint64 perSecond_;
    qint64 burst_;
    QMutex mutex_;
    QHash<QString, Bucket> buckets_;
};

}  // namespace cloud::server
