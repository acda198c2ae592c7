#pragma once

#include "core/database/box/box_value.h"
#include "core/utils/date_time.h"
#include "models/keyed_amounts.h"
#include "models/loose_map_read.h"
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
// `field` may take one extra after the member: a fallback for a missing value, `nested<Adapter>`
// for a list of nested records (`nested<void>` where only the document keeps them), or a `Form`.
// The box form is written in the order of the list.
namespace record_fields {

enum Rule : unsigned {
    plain = 0,
    required = 1u << 0,     // box: every stored record carries it; a read without it fails
    realOnly = 1u << 1,     // box: only a real is read (never stored as a whole number)
    omitUnset = 1u << 2,    // map: the key is written only when set (true, a value, above zero, not empty)
    trueOnly = 1u << 3,     // map: only the bool true reads true, and no other value fails
    lenientDate = 1u << 4,  // map: a date only when parseable text; anything else counts as none
    looseForm = 1u << 5,    // map: read the loose way: a text as any value's text form, a count as any
                            // number cut to whole, a date as ISO text of any value or none
    omitEmpty = 1u << 6,    // map: with omitUnset, an empty text is not written either
    cutToWhole = 1u << 7,   // map: any number read as a whole number, cut toward zero
    anyDate = 1u << 8,      // map: a date as ISO text, epoch milliseconds, a date-time or a cloud timestamp
    textDate = 1u << 9,     // map: a date as ISO text only; another kind fails, unparsable text is none
    stamp = 1u << 10,       // map: a date kept as a cloud timestamp (read also from a date-time or epoch ms)
    listOrNone = 1u << 11,  // map: a list read from a list value only; any other value reads as an empty list
};

struct Field {
    int index = -1;             // box field number; -1 when the box form does not keep it
    const char *key = nullptr;  // document key; none when the document does not keep it
    unsigned rules = plain;

    constexpr Field(int boxIndex, const char *documentKey, unsigned fieldRules = plain)
        : index(boxIndex), key(documentKey), rules(fieldRules) {}
    // A field only the cloud document keeps.
    constexpr Field(const char *documentKey, unsigned fieldRules = plain) : key(documentKey), rules(fieldRules) {}

    bool has(Rule r) const { return (rules & r) != 0; }
    uint8_t number() const { return static_cast<uint8_t>(index); }
};

// A list of nested records kept through the box adapter `A` and the record's own map form.
template <typename A>
struct Nested {};
template <typename A>
inline constexpr Nested<A> nested{};

// A field type of the record's own: a form derives from `Form` and gives any of
// `static QVariant toMap(const T &)`, `static T fromMap(const MapReader &, const char *key)`,
// `static box::Value toBox(const T &)` and
// `static T fromBox(const box::RecordReader &, uint8_t index, const char *recordName)`; what it leaves out takes the
// plain form of its type.
struct Form {};

// Amounts by key (partner channel, payment method) as a map of key to amount; a value that is no
// map reads as none, and a key whose value is no number is passed over.
struct AmountsByKey : Form {
    static QVariant toMap(const KeyedAmounts<double> &v) { return v.toVariantMap(); }
    static KeyedAmounts<double> fromMap(const MapReader &r, const char *key) { return loose::amountsByKey(r, key); }
};

namespace detail {

template <typename T>
inline constexpr bool isOptional = false;
template <typename T>
inline constexpr bool isOptional<std::optional<T>> = true;

template <typename T>
inline constexpr bool isNested = false;
template <typename A>
inline constexpr bool isNested<Nested<A>> = true;

template <typename E>
inline constexpr bool isForm = std::is_base_of_v<Form, E>;

// The one extra of a field, if any: a fallback, `nested<A>` or a form.
template <typename... E>
struct Extra {
    static constexpr bool nested = false;
    static constexpr bool form = false;
    static constexpr bool fallback = false;
};
template <typename E>
struct Extra<E> {
    static constexpr bool nested = isNested<E>;
    static constexpr bool form = isForm<E>;
    static constexpr bool fallback = !nested && !form;
};

template <typename A>
A adapterOf(Nested<A>);

template <typename T>
QVariant mapForm(const T &v) {
    if constexpr (isOptional<T>) return mapval::orNull(v);
    else if constexpr (std::is_same_v<T, int64_t>) return mapval::whole(v);
    else if constexpr (std::is_same_v<T, QStringList>) return mapval::texts(v);
    else if constexpr (std::is_same_v<T, DateTime>) return mapval::iso(v);
    else return QVariant(v);
}

template <typename T>
bool isSet(const Field &f, const T &v) {
    if constexpr (isOptional<T>) {
        if constexpr (requires { v->isEmpty(); })
            if (f.has(omitEmpty) && v && v->isEmpty()) return false;
        return v.has_value();
    } else if constexpr (std::is_same_v<T, bool>) return v;
    else if constexpr (std::is_same_v<T, double>) return v > 0;
    else if constexpr (requires { v.isEmpty(); }) return !v.isEmpty();
    else if constexpr (requires { v.empty(); }) return !v.empty();
    else return true;
}

// The list under the field's key; with `listOrNone` a value of another kind is an empty list.
inline QVariantList listAt(const MapReader &r, const Field &f) {
    if (!f.has(listOrNone)) return r.list(f.key);
    const QVariant *v = r.find(f.key);
    return v && v->typeId() == QMetaType::QVariantList ? v->toList() : QVariantList();
}

// A date only when the value is parseable text.
inline std::optional<DateTime> lenientIso(const MapReader &r, const char *key) {
    const QVariant *v = r.find(key);
    if (!v || v->typeId() != QMetaType::QString) return std::nullopt;
    return DateTime::tryParse(v->toString());
}

template <typename T>
T fromMap(const MapReader &r, const Field &f, const T &fallback) {
    const char *k = f.key;
    if constexpr (std::is_same_v<T, QString>) return f.has(looseForm) ? loose::text(r, k, fallback) : r.text(k, fallback);
    else if constexpr (std::is_same_v<T, double>) return r.amount(k, fallback);
    else if constexpr (std::is_same_v<T, int64_t>)
        return f.has(looseForm)    ? loose::integer(r, k, fallback)
               : f.has(cutToWhole) ? r.truncated(k, fallback)
                                   : r.integer(k, fallback);
    else if constexpr (std::is_same_v<T, bool>) return f.has(trueOnly) ? r.isTrue(k) : r.flag(k, fallback);
    else if constexpr (std::is_same_v<T, QStringList>) {
        if (f.has(looseForm)) {
            QStringList out;
            for (const QVariant &e : listAt(r, f)) out << textForm(e);
            return out;
        }
        return r.has(k) ? r.textList(k) : fallback;
    } else if constexpr (std::is_same_v<T, DateTime>) {
        const auto d = f.has(stamp)         ? r.timestamp(k)
                       : f.has(anyDate)     ? loose::anyDate(r, k)
                       : f.has(textDate)    ? loose::isoTextDate(r, k)
                       : f.has(looseForm)   ? loose::isoDate(r, k)
                       : f.has(lenientDate) ? lenientIso(r, k)
                                            : r.isoDateTime(k);
        return d ? *d : fallback;
    } else if constexpr (std::is_same_v<T, std::optional<QString>>) return r.optionalText(k);
    else if constexpr (std::is_same_v<T, std::optional<double>>) return r.optionalAmount(k);
    else if constexpr (std::is_same_v<T, std::optional<int64_t>>)
        return f.has(cutToWhole) ? r.optionalTruncated(k) : r.optionalInteger(k);
    else if constexpr (std::is_same_v<T, std::optional<DateTime>>)
        return f.has(stamp)         ? r.timestamp(k)
               : f.has(looseForm)   ? loose::isoDate(r, k)
               : f.has(lenientDate) ? lenientIso(r, k)
                                    : r.isoDateTime(k);
    else static_assert(!sizeof(T), "no document form for this field type");
}

template <typename T>
T fromBox(const box::RecordReader &r, const Field &f, const T &fallback) {
    const uint8_t i = f.number();
    if constexpr (std::is_same_v<T, QString>) return r.text(i, fallback);
    else if constexpr (std::is_same_v<T, double>) return f.has(realOnly) ? r.real(i, fallback) : r.number(i, fallback);
    else if constexpr (std::is_same_v<T, int64_t>) return r.integer(i, fallback);
    else if constexpr (std::is_same_v<T, bool>) return r.flag(i, fallback);
    else if constexpr (std::is_same_v<T, QStringList>) return r.has(i) ? r.textList(i) : fallback;
    else if constexpr (std::is_same_v<T, DateTime>) return r.dateTime(i, fallback);
    else if constexpr (std::is_same_v<T, std::optional<QString>>) return r.optionalText(i);
    else if constexpr (std::is_same_v<T, std::optional<double>>)
        return f.has(realOnly) ? r.optionalReal(i) : r.optionalNumber(i);
    else if constexpr (std::is_same_v<T, std::optional<int64_t>>) return r.optionalInteger(i);
    else if constexpr (std::is_same_v<T, std::optional<DateTime>>) return r.optionalDateTime(i);
    else static_assert(!sizeof(T), "no box form for this field type");
}

}  // namespace detail

// Writes the document keys of a record.
class MapWriter {
public:
    explicit MapWriter(QVariantMap &out) : out_(out) {}

    template <typename T, typename... E>
    void operator()(const Field &f, const T &v, const E &...) {
        if (!f.key || (f.has(omitUnset) && !detail::isSet(f, v))) return;
        out_.insert(f.key, form<T, E...>(f, v));
    }

private:
    template <typename T, typename... E>
    static QVariant form(const Field &f, const T &v) {
        using X = detail::Extra<E...>;
        if constexpr (X::nested) {
            QVariantList list;
            list.reserve(static_cast<qsizetype>(v.size()));
            for (const auto &e : v) list << e.toMap();
            return list;
        } else if constexpr (X::form && requires { (E::toMap(v), ...); }) {
            return (E::toMap(v), ...);
        } else if constexpr (std::is_same_v<T, DateTime>) {
            return f.has(stamp) ? mapval::timestamp(v) : mapval::iso(v);
        } else if constexpr (std::is_same_v<T, std::optional<DateTime>>) {
            if (f.has(stamp)) return f.has(omitUnset) ? mapval::timestamp(*v) : mapval::timestampOrNull(v);
            return f.has(omitUnset) ? detail::mapForm(*v) : detail::mapForm(v);
        } else if constexpr (detail::isOptional<T>) {
            return f.has(omitUnset) ? detail::mapForm(*v) : detail::mapForm(v);
        } else {
            return detail::mapForm(v);
        }
    }

    QVariantMap &out_;
};

// Reads the document keys of a record; a missing key gives the fallback given, else the
// reader's default.
class MapFiller {
public:
    explicit MapFiller(const MapReader &r) : r_(r) {}

    template <typename T, typename... E>
    void operator()(const Field &f, T &v, const E &...extra) {
        if (!f.key) return;
        using X = detail::Extra<E...>;
        if constexpr (X::nested) {
            v.clear();
            for (const QVariant &e : detail::listAt(r_, f))
                if (e.typeId() == QMetaType::QVariantMap) v.push_back(T::value_type::fromMap(e.toMap()));
        } else if constexpr (X::form && requires { (E::fromMap(r_, f.key), ...); }) {
            v = (E::fromMap(r_, f.key), ...);
        } else if constexpr (X::fallback) {
            v = detail::fromMap<T>(r_, f, T(extra...));
        } else {
            v = detail::fromMap<T>(r_, f, T{});
        }
    }

private:
    const MapReader &r_;
};

// Collects the document keys of a record in the order listed.
struct KeyLister {
    QStringList &keys;
    template <typename... Args>
    void operator()(const Field &f, const Args &...) {
        if (f.key) keys << QString::fromLatin1(f.key);
    }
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

    template <typename T, typename... E>
    void operator()(const Field &f, const T &v, const E &...extra) {
        if (f.index < 0) return;
        using X = detail::Extra<E...>;
        if constexpr (X::nested) {
            using A = decltype(detail::adapterOf(extra...));
            std::vector<box::RecordBody> bodies;
            bodies.reserve(v.size());
            for (const auto &e : v) bodies.push_back(A::write(e));
            w_.putRecords(f.number(), std::move(bodies));
        } else if constexpr (X::form && requires { (E::toBox(v), ...); }) {
            w_.put(f.number(), (E::toBox(v), ...));
        } else if constexpr (detail::isOptional<T>) {
            w_.put(f.number(), box::Value::orAbsent(v));
        } else {
            w_.put(f.number(), box::Value(v));
        }
    }

private:
    box::RecordWriter &w_;
};

// Checks that a record's required box fields are there.
class BoxRequirer {
public:
    explicit BoxRequirer(const box::RecordReader &r) : r_(r) {}
    template <typename... Args>
    void operator()(const Field &f, const Args &...) {
        if (f.index >= 0 && f.has(required)) r_.require({f.number()});
    }

private:
    const box::RecordReader &r_;
};

// Reads the box fields of a record; a missing field gives the fallback given.
class BoxFiller {
public:
    BoxFiller(const box::RecordReader &r, const char *recordName) : r_(r), recordName_(recordName) {}

    template <typename T, typename... E>
    void operator()(const Field &f, T &v, const E &...extra) {
        if (f.index < 0) return;
        using X = detail::Extra<E...>;
        if constexpr (X::nested) {
            using A = decltype(detail::adapterOf(extra...));
            v = r_.records<typename T::value_type>(f.number(), A::typeId, &A::read);
        } else if constexpr (X::form && requires { (E::fromBox(r_, f.number(), recordName_), ...); }) {
            v = (E::fromBox(r_, f.number(), recordName_), ...);
        } else if constexpr (X::fallback) {
            v = detail::fromBox<T>(r_, f, T(extra...));
        } else {
            v = detail::fromBox<T>(r_, f, T{});
        }
    }

private:
    const box::RecordReader &r_;
    const char *recordName_;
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

// Reads a record whose errors name it as `kind` and its "id", or the key given ("stock movement m1").
template <typename R, typename List>
R readMapNamed(List list, const QVariantMap &map, const QString &kind, const QString &idKey = QStringLiteral("id")) {
    R record;
    readMap(record, list, MapReader(map, kind + QLatin1Char(' ') + textForm(map.value(idKey))));
    return record;
}

// The document keys of a record, in the order listed.
template <typename R, typename List>
QStringList mapKeys(List list) {
    QStringList keys;
    R record;
    list(record, KeyLister{keys});
    return keys;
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
    list(record, BoxFiller(r, recordName));
    return record;
}

}  // namespace record_fields
