#pragma once

#include <QHash>
#include <QString>

namespace cloud::server {

// How many document fields each restaurant may have written: a bucket per restaurant that fills
// at a steady rate up to a burst. Writing the widest documents without pause then holds the
// server (whose storage work runs on its one event loop) for a small share of the time only.
class WriteBudget {
public:
    WriteBudget(qint64 fieldsPerSecond, qint64 burst) : perSecond_(fieldsPerSecond), burst_(burst) {}

    // Takes `cost` fields from `who`'s bucket, on the injectable clock; false (nothing taken)
    // when the bucket holds less.
    bool take(const QString &who, qint64 cost);

private:
    struct Bucket {
        double level = 0;
        qint64 atMs = 0;
    };

    qint64 perSecond_;
    qint64 burst_;
    QHash<QString, Bucket> buckets_;
};

}  // namespace cloud::server
