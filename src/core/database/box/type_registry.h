#pragma once

#include "core/database/box/box_value.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

namespace box {

// How a typed box turns its records into bodies and back.
template <typename T>
struct RecordCodec {
    uint8_t typeId;
    const char *name;
    RecordBody (*write)(const T &);
    T (*read)(const RecordBody &);
};

// A record adapter: `struct BillAdapter { static constexpr uint8_t typeId = 3; static constexpr const char
// *name = "Bill"; static RecordBody write(const Bill &); static Bill read(const RecordBody &); };`
template <typename A>
concept RecordAdapter = requires(const RecordBody &body) {
    { A::typeId } -> std::convertible_to<uint8_t>;
    { A::name } -> std::convertible_to<const char *>;
    A::read(body);
    { A::write(A::read(body)) } -> std::same_as<RecordBody>;
};

template <RecordAdapter A>
using RecordOf = std::remove_cvref_t<decltype(A::read(std::declval<const RecordBody &>()))>;

// The record kinds a store knows, by type id (0..223). Kinds must be registered before a box
// holding them opens; the writer picks the first kind registered for a record's type.
class TypeRegistry {
public:
    static constexpr int kMaxTypeId = 223;

    TypeRegistry() { byId_.fill(-1); }

    template <RecordAdapter A>
    void registerAdapter() {
        using T = RecordOf<A>;
        auto codec = std::make_shared<const RecordCodec<T>>(RecordCodec<T>{A::typeId, A::name, &A::write, &A::read});
        add(A::typeId, QString::fromUtf8(A::name), std::type_index(typeid(T)), std::move(codec));
    }

    bool isRegistered(int typeId) const { return typeId >= 0 && typeId <= kMaxTypeId && byId_[typeId] >= 0; }
    QString nameOf(int typeId) const;

    // The first codec registered for records of type T, or nullptr.
    template <typename T>
    const RecordCodec<T> *codecFor() const {
        for (const Entry &e : entries_) {
            if (e.type == std::type_index(typeid(T))) return static_cast<const RecordCodec<T> *>(e.codec.get());
        }
        return nullptr;
    }

private:
    struct Entry {
        int typeId;
        QString name;
        std::type_index type;
        std::shared_ptr<const void> codec;
    };
    void add(int typeId, QString name, std::type_index type, std::shared_ptr<const void> codec);

    std::vector<Entry> entries_;  // in order of registration
    std::array<int, kMaxTypeId + 1> byId_;
};

}  // namespace box
