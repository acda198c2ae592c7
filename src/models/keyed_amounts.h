#pragma once

#include <QString>

#include <utility>
#include <vector>

// Amounts by key (partner channel, payment method, charge name) that keep the order in
// which their keys were first met.
template <typename V>
struct KeyedAmounts {
    std::vector<std::pair<QString, V>> entries;

    KeyedAmounts() = default;
    KeyedAmounts(std::initializer_list<std::pair<QString, V>> list) : entries(list) {}

    // Adds to the key's amount; a new key starts at 0 and goes last.
    void add(const QString &key, V amount) {
        for (auto &[k, v] : entries)
            if (k == key) {
                v += amount;
                return;
            }
        entries.emplace_back(key, amount);
    }
    V value(const QString &key) const {
        for (const auto &[k, v] : entries)
            if (k == key) return v;
        return V{};
    }
    V sum() const {
        V total{};
        for (const auto &e : entries) total += e.second;
        return total;
    }
    bool isEmpty() const { return entries.empty(); }
    std::size_t size() const { return entries.size(); }

    bool operator==(const KeyedAmounts &) const = default;
};
