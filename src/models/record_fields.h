#pragma once

#include "core/database/box/box_value.h"
#include "core/utils/date_time.h"
#include "models/map_read.h"
#include "models/map_write.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

// A record lists its fields once, each with its box field number and its cloud document key,
// and the walkers below write and read both stored forms from that one list. The list is a
// generic callable `[](auto &record, auto &&field) { field({0, "id", required}, record.id); … }`;
// `field` may take a fallback for a missing value after the member, or `nested<Adapter>` for a
// list of nested records. The box form is written in the order of the list.
namespace record_fields {

enum Rule : unsigned {
    plain = 0,
    required = 1u << 0,     // box: every stored record carries it; a read without it fails
    realOnly = 1u << 1,     // box: only a real is read (never stored as a whole number)
    omitUnset = 1u << 2,    // map: the key is written only when set (true, or holding a value)
    trueOnly = 1u << 3,     // map: only the bool true reads true, and no other value fails
    lenientDate = 1u << 4,  // map: a date only when parseable text; anything else counts as none
};

struct Field {
    int index = -1;             // box field number; -1 when the box form does not keep it
    const char *key = nullptr;  // document key; none when the document does not keep it
    unsigned rules = plain;

    bool has(Rule r) const { return (rules & r) != 0; }
};

// A list of nested records kept through the box adapter `A` and the record's own map form.
template <typename A>
struct Nested {};
template <typename A>
inline constexpr Nested<A> nested{};

template <typename T>
inline constexpr bool isNested = false;
template <typename A>
inline constexpr bool isNested<Nested<A>> = true;

namespace detail {

template <typename T>
inline constexpr bool isOptional = false;
template <typename T>
inline constexpr bool isOptional<std::optional<T>> = true;

template <typename T>
QVariant mapForm(const T &v) {
    if constexpr (isOptional<T>) return mapval::orNull(v);
    else if constexpr (std::is_same_v<T, int64_t>) return mapval::whole(v);
    else if constexpr (std::is_same_v<T, QStringList>) return mapval::texts(v);
    else if constexpr (std::is_same_v<T, DateTime>) return mapval::iso(v);
    else return QVariant(v);
}

template <typename T>
bool isSet(const T &v) {
    if constexpr (isOptional<T>) return v.has_value();
    else if constexpr (std::is_same_v<T, bool>) return v;
    else return true;
}

// A date only when the value is parseable text.
inline std::optional<DateTime> lenientIso(const MapReader &r, const char *key) {
    const QVariant *v = r.find(key);
    if (!v || v->typeId() != QMetaType::QString) return std::nullopt;
    return DateTime::tryParse(v->toString());
}

}  // namespace detail

// Writes the document keys of a record.
class MapWriter {
public:
    explicit MapWriter(QVariantMap &out) : out_(out) {}

    template <typename T, typename... Fallback>
    void operator()(const Field &f, const T &v, const Fallback &...) {
        if (!f.key || (f.has(omitUnset) && !detail::isSet(v))) return;
        if constexpr ((isNested<Fallback> || ...)) {
            QVariantList list;
            list.reserve(static_cast<qsizetype>(v.size()));
            for (const auto &e : v) list << e.toMap();
            out_.insert(f.key, list);
        } else if constexpr (detail::isOptional<T>) {
            out_.insert(f.key, f.has(omitUnset) ? detail::mapForm(*v) : detail::mapForm(v));
        } else {
            out_.insert(f.key, detail::mapForm(v));
        }
    }

private:
    QVariantMap &out_;
};

// Reads the document keys of a record; a missing key keeps the fallback given (else the
// reader's default).
class MapFiller {
public:
    explicit MapFiller(const MapReader &r) : r_(r) {}

    template <typename T>
    void operator()(const Field &f, T &v) {
        if (f.key) v = read<T>(f, T{});
    }

    template <typename T, typename Fallback>
        requires(!isNested<Fallback>)
    void operator()(const Field &f, T &v, const Fallback &fallback) {
        if (f.key) v = read<T>(f, T(fallback));
    }

    template <typename T, typename A>
    void operator()(const Field &f, std::vector<T> &v, Nested<A>) {
        if (!f.key) return;
        v.clear();
        for (const QVariant &e : r_.list(f.key))
            if (e.typeId() == QMetaType::QVariantMap) v.push_back(T::fromMap(e.toMap()));
    }

private:
    template <typename T>
    T read(const Field &f, const T &fallback) const {
        const char *k = f.key;
        if constexpr (std::is_same_v<T, QString>) return r_.text(k, fallback);
        else if constexpr (std::is_same_v<T, double>) return r_.amount(k, fallback);
        else if constexpr (std::is_same_v<T, int64_t>) return r_.integer(k, fallback);
        else if constexpr (std::is_same_v<T, bool>) return f.has(trueOnly) ? r_.isTrue(k) : r_.flag(k, fallback);
        else if constexpr (std::is_same_v<T, QStringList>) return r_.textList(k);
        else if constexpr (std::is_same_v<T, DateTime>) {
            const auto d = f.has(lenientDate) ? detail::lenientIso(r_, k) : r_.isoDateTime(k);
            return d ? *d : fallback;
        } else if constexpr (std::is_same_v<T, std::optional<QString>>) return r_.optionalText(k);
        else if constexpr (std::is_same_v<T, std::optional<double>>) return r_.optionalAmount(k);
        else if constexpr (std::is_same_v<T, std::optional<int64_t>>) return r_.optionalInteger(k);
        else if constexpr (std::is_same_v<T, std::optional<DateTime>>)
            return f.has(lenientDate) ? detail::lenientIso(r_, k) : r_.isoDateTime(k);
        else static_assert(!sizeof(T), "no document form for this field type");
    }

    const MapReader &r_;
};

// Counts the box fields of a record (the writer's size hint).
struct BoxCounter {
    std::size_t count = 0;
    template <typename... Args>
    void operator()(const Field &f, const Args &...) {
        if (f.index >= 0) ++count;
    }
};

// Writes the box fields of a record in the order listed.
class BoxWriter {
public:
    explicit BoxWriter(box::RecordWriter &w) : w_(w) {}

    template <typename T, typename... Fallback>
    void operator()(const Field &f, const T &v, const Fallback &...) {
        if (f.index < 0) return;
        const auto i = static_cast<uint8_t>(f.index);
        if constexpr ((isNested<Fallback> || ...)) {
            using A = typename NestedOf<Fallback...>::type;
            std::vector<box::RecordBody> bodies;
            bodies.reserve(v.size());
            for (const auto &e : v) bodies.push_back(A::write(e));
            w_.putRecords(i, std::move(bodies));
        } else if constexpr (detail::isOptional<T>) {
            w_.put(i, box::Value::orAbsent(v));
        } else {
            w_.put(i, box::Value(v));
        }
    }

private:
    template <typename... Ts>
    struct NestedOf;
    template <typename A>
    struct NestedOf<Nested<A>> {
        using type = A;
    };

    box::RecordWriter &w_;
};

// Checks that a record's required box fields are there.
class BoxRequirer {
public:
    explicit BoxRequirer(const box::RecordReader &r) : r_(r) {}
    template <typename... Args>
    void operator()(const Field &f, const Args &...) {
        if (f.index >= 0 && f.has(required)) r_.require({static_cast<uint8_t>(f.index)});
    }

private:
    const box::RecordReader &r_;
};

// Reads the box fields of a record; a missing field keeps the fallback given.
class BoxFiller {
public:
    explicit BoxFiller(const box::RecordReader &r) : r_(r) {}

    template <typename T>
    void operator()(const Field &f, T &v) {
        if (f.index >= 0) v = read<T>(f, T{});
    }

    template <typename T, typename Fallback>
        requires(!isNested<Fallback>)
    void operator()(const Field &f, T &v, const Fallback &fallback) {
        if (f.index >= 0) v = read<T>(f, T(fallback));
    }

    template <typename T, typename A>
    void operator()(const Field &f, std::vector<T> &v, Nested<A>) {
        if (f.index >= 0) v = r_.records<T>(static_cast<uint8_t>(f.index), A::typeId, &A::read);
    }

private:
    template <typename T>
    T read(const Field &f, const T &fallback) const {
        const auto i = static_cast<uint8_t>(f.index);
        if constexpr (std::is_same_v<T, QString>) return r_.text(i, fallback);
        else if constexpr (std::is_same_v<T, double>)
            return f.has(realOnly) ? r_.real(i, fallback) : r_.number(i, fallback);
        else if constexpr (std::is_same_v<T, int64_t>) return r_.integer(i, fallback);
        else if constexpr (std::is_same_v<T, bool>) return r_.flag(i, fallback);
        else if constexpr (std::is_same_v<T, QStringList>) return r_.textList(i);
        else if constexpr (std::is_same_v<T, DateTime>) return r_.dateTime(i, fallback);
        else if constexpr (std::is_same_v<T, std::optional<QString>>) return r_.optionalText(i);
        else if constexpr (std::is_same_v<T, std::optional<double>>)
            return f.has(realOnly) ? r_.optionalReal(i) : r_.optionalNumber(i);
        else if constexpr (std::is_same_v<T, std::optional<int64_t>>) return r_.optionalInteger(i);
        else if constexpr (std::is_same_v<T, std::optional<DateTime>>) return r_.optionalDateTime(i);
        else static_assert(!sizeof(T), "no box form for this field type");
    }

    const box::RecordReader &r_;
};

// --- the four forms of a listed record ---------------------------------------------------

template <typename R, typename List>
void writeMap(const R &record, List list, QVariantMap &out) {
    list(record, MapWriter(out));
}

template <typename R, typename List>
QVariantMap toMap(const R &record, List list) {
    QVariantMap out;
    writeMap(record, list, out);
    return out;
}

template <typename R, typename List>
void readMap(R &record, List list, const MapReader &r) {
    list(record, MapFiller(r));
}

template <typename R, typename List>
box::RecordBody writeBox(const R &record, List list, uint8_t typeId) {
    BoxCounter counter;
    list(record, counter);
    box::RecordWriter w(typeId, counter.count);
    list(record, BoxWriter(w));
    return std::move(w).finish();
}

template <typename R, typename List>
R readBox(List list, const box::RecordBody &body, const char *recordName) {
    box::RecordReader r(body, recordName);
    R record;
    list(record, BoxRequirer(r));
    list(record, BoxFiller(r));
    return record;
}

}  // namespace record_fields
