#pragma once

#include "core/database/box/box.h"
#include "core/firebase/cloud_list.h"
#include "core/utils/async.h"
#include "core/utils/log.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <memory>
#include <vector>


// Replacing a box that mirrors a cloud collection record for record.
namespace mirrored {

// Makes the box hold exactly the records of a complete cloud list: an empty list or a list
// from the device cache changes nothing; of two records with one id the later one counts.
// Nothing is pushed back.
template <typename T>
QCoro::Task<> replaceFromCloud(box::TypedBox<T> &box, std::vector<T> records, CloudListSource source) {
    if (records.empty()) co_return;
    if (source != CloudListSource::Server) {
        logLine(QStringLiteral("[replaceFromCloud] %1: a list of %2 from the device cache left the box as it was")
                    .arg(box.name())
                    .arg(records.size()));
        co_return;
    }
    std::vector<std::pair<box::Key, std::shared_ptr<T>>> pairs;
    QHash<QString, std::size_t> at;
    for (T &record : records) {
        auto stored = std::make_shared<T>(std::move(record));
        if (auto it = at.constFind(stored->id); it != at.constEnd()) {
            pairs[*it].second = std::move(stored);
        } else {
            at.insert(stored->id, pairs.size());
            pairs.emplace_back(box::Key(stored->id), std::move(stored));
        }
    }
    auto putAll = box.putAll(std::move(pairs));
    co_await putAll;
    std::vector<box::Key> gone;
    for (const box::Key &key : box.keys()) {
        if (key.isText() && !at.contains(key.text())) gone.push_back(key);
    }
    if (gone.empty()) co_return;
    auto removed = box.removeAll(std::move(gone));
    co_await removed;
}

}  // namespace mirrored
