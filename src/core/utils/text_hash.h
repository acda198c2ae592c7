#pragma once

// A hash for texts the restaurant's own records hold (item ids and names, payment methods), for
// tallies that look one up per bill line. Qt's seeded string hash takes its AES path, which on
// some processors costs ten times the plain hash (about 160 ns against 13 ns for a short name);
// these keys are not chosen by an attacker, so the unseeded hash serves.

#include <QHashFunctions>
#include <QString>

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace utils {

struct TextHash {
    size_t operator()(const QString &text) const noexcept { return qHash(QStringView(text), 0); }
};

template <typename V>
using TextMap = std::unordered_map<QString, V, TextHash>;

// The row of `key` among rows kept in the order their keys were first met, `index` finding each
// by its key; a key not met before gets the row `fresh()` makes, at the end.
template <typename Row, typename Fresh>
Row &rowFor(std::vector<Row> &rows, TextMap<std::size_t> &index, const QString &key, Fresh fresh) {
    const auto [at, added] = index.try_emplace(key, rows.size());
    if (added) rows.push_back(fresh());
    return rows[at->second];
}

}  // namespace utils
