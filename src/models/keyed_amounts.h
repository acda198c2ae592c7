#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <type_traits>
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
    // The cloud form: key to amount (a map keeps no order of its own).
    QVariantMap toVariantMap() const {
        QVariantMap out;
        for (const auto &[k, v] : entries) {
            if constexpr (std::is_integral_v<V>)
                out.insert(k, QVariant::fromValue(static_cast<qlonglong>(v)));
            else
                out.insert(k, QVariant::fromValue(v));
        }
        return out;
    }
    bool isEmpty() const { return entries.empty(); }
    std::size_t size() const { return entries.size(); }

    bool contains(const QString &key) const {
        for (const auto &e : entries)
            if (e.first == key) return true;
        return false;
    }

    // Equal as maps: the same keys with the same amounts, in any order.
    bool operator==(const KeyedAmounts &o) const {
        if (entries.size() != o.entries.size()) return false;
        for (const auto &[k, v] : entries)
            if (!o.contains(k) || o.value(k) != v) return false;
        return true;
    }
};
