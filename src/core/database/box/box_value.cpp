/*
 * Gives typed access to values whose kind is known only at run time. The `to...` methods check the
 * kind held and throw ReadError on a mismatch. RecordWriter collects numbered fields into a record
 * body; RecordReader indexes such a body by field number and converts each field on request. A
 * missing field yields a fallback, an empty optional or an empty list, while a field of the wrong
 * kind is an error.
 */
#include "core/database/box/box_value.h"

#include <functional>
#include <string>

namespace box {

namespace {

// There is no default case, so a compiler can warn when a new kind lacks a name.
const char *kindName(Value::Kind k) {
    switch (k) {
        case Value::Kind::Absent: return "absent";
        case Value::Kind::Integer: return "integer";
        case Value::Kind::Real: return "real";
        case Value::Kind::Flag: return "flag";
        case Value::Kind::Text: return "text";
        case Value::Kind::Bytes: return "byte list";
        case Value::Kind::IntegerList: return "integer list";
        case Value::Kind::RealList: return "real list";
        case Value::Kind::FlagList: return "flag list";
        case Value::Kind::TextList: return "text list";
        case Value::Kind::List: return "list";
        case Value::Kind::Map: return "map";
        case Value::Kind::DateTime: return "date-time";
        case Value::Kind::Record: return "record";
    }
    return "unknown";
}

// Returns a reference into the value's own storage, valid only while that value lives unchanged.
// `actual` serves the message alone, as in "x field 3: expected text, found integer".
template <typename T>
const T &expect(const auto &storage, Value::Kind actual, const char *want, const char *what) {
    if (const T *p = std::get_if<T>(&storage)) return *p;
    throw ReadError(std::string(what) + ": expected " + want + ", found " + kindName(actual));
}

}  // namespace

Value::Kind Value::kind() const {
    // The numbers are positions in the variant, so its alternatives and these cases must keep the
    // same order; a type inserted in the middle would shift every kind after it.
    switch (v_.index()) {
        case 0: return Kind::Absent;
        case 1: return Kind::Integer;
        case 2: return Kind::Real;
        case 3: return Kind::Flag;
        case 4: return Kind::Text;
        case 5: return Kind::Bytes;
        case 6: return Kind::IntegerList;
        case 7: return Kind::RealList;
        case 8: return Kind::FlagList;
        case 9: return Kind::TextList;
        case 10: return Kind::List;
        case 11: return Kind::Map;
        case 12: return Kind::DateTime;
        default: return Kind::Record;
    }
}

int64_t Value::toInteger(const char *w) const { return expect<int64_t>(v_, kind(), "integer", w); }
double Value::toReal(const char *w) const { return expect<double>(v_, kind(), "real", w); }
bool Value::toFlag(const char *w) const { return expect<bool>(v_, kind(), "flag", w); }
const QString &Value::toText(const char *w) const { return expect<QString>(v_, kind(), "text", w); }
const QByteArray &Value::toBytes(const char *w) const { return expect<QByteArray>(v_, kind(), "byte list", w); }
const std::vector<int64_t> &Value::toIntegerList(const char *w) const {
    return expect<std::vector<int64_t>>(v_, kind(), "integer list", w);
}
const std::vector<double> &Value::toRealList(const char *w) const {
    return expect<std::vector<double>>(v_, kind(), "real list", w);
}
const std::vector<bool> &Value::toFlagList(const char *w) const {
    return expect<std::vector<bool>>(v_, kind(), "flag list", w);
}
const QStringList &Value::toTextList(const char *w) const { return expect<QStringList>(v_, kind(), "text list", w); }
const ValueList &Value::toList(const char *w) const { return expect<ValueList>(v_, kind(), "list", w); }
const ValueMap &Value::toMap(const char *w) const { return expect<ValueMap>(v_, kind(), "map", w); }
const DateTime &Value::toDateTime(const char *w) const { return expect<DateTime>(v_, kind(), "date-time", w); }
// The held pointer is followed without a check, so it must not be null.
const RecordBody &Value::toRecord(const char *w) const {
    return *expect<std::shared_ptr<const RecordBody>>(v_, kind(), "record", w);
}

bool Value::operator==(const Value &o) const {
    // Kinds must match first: integer 1 and real 1.0 are different values.
    if (v_.index() != o.v_.index()) return false;
    // Comparing the variants directly would compare the pointers, and two equal records built
    // separately would differ. Bodies are compared by content instead, and a null body equals only
    // another null.
    if (auto a = std::get_if<std::shared_ptr<const RecordBody>>(&v_)) {
        auto b = std::get_if<std::shared_ptr<const RecordBody>>(&o.v_);
        if (!*a || !*b) return *a == *b;
        return **a == **b;
    }
    return v_ == o.v_;
}

RecordWriter::RecordWriter(uint8_t typeId, std::size_t fieldCount) {
    body_.typeId = typeId;
    body_.fields.reserve(fieldCount);
}

// Fields keep the order of the calls, and an index put twice is stored twice; RecordReader then
// sees the later one.
RecordWriter &RecordWriter::put(uint8_t index, Value value) {
    body_.fields.emplace_back(index, std::move(value));
    return *this;
}

RecordWriter &RecordWriter::putRecord(uint8_t index, RecordBody body) {
    return put(index, Value(std::make_shared<const RecordBody>(std::move(body))));
}

// Takes the bodies over one by one. An empty vector is written as an empty list, which a reader
// finds as present, not as a missing field.
RecordWriter &RecordWriter::putRecords(uint8_t index, std::vector<RecordBody> bodies) {
    ValueList list;
    list.reserve(bodies.size());
    for (auto &b : bodies) list.emplace_back(std::make_shared<const RecordBody>(std::move(b)));
    return put(index, Value(std::move(list)));
}

// Moves the body out, so the writer is spent; call it as `std::move(writer).finish()`.
RecordBody RecordWriter::finish() && { return std::move(body_); }
std::shared_ptr<const RecordBody> RecordWriter::share() && {
    return std::make_shared<const RecordBody>(std::move(body_));
}

RecordReader::RecordReader(const RecordBody &body, const char *recordName)
    : body_(body), recordName_(recordName) {
    byIndex_.fill(nullptr);
    // The table points at the values inside the body, so its fields must not be added to or moved
    // while the reader is in use. When an index occurs twice, the later field wins.
    for (const auto &[index, value] : body_.fields) byIndex_[index] = &value;
}

// A field stored as absent counts as missing, so both lead to the caller's fallback.
const Value *RecordReader::find(uint8_t index) const {
    const Value *v = byIndex_[index];
    return (v && !v->isAbsent()) ? v : nullptr;
}

bool RecordReader::has(uint8_t index) const { return find(index) != nullptr; }

namespace {
std::string fieldName(const char *record, uint8_t index) {
    return std::string(record) + " field " + std::to_string(index);
}

// Reads a field through `get`; the field's name is spelled out only when the read fails, so
// reading a box of many records does not build a text per field.
template <typename Get>
auto named(const Value &v, const char *record, uint8_t index, Get get) {
    try {
        return std::invoke(get, v, record);
    } catch (const ReadError &) {
        // The same read fails again, this time with the field's number in its message.
        return std::invoke(get, v, fieldName(record, index).c_str());
    }
}
}  // namespace

// The fallback covers a missing field only; a real stored here throws instead of being rounded.
int64_t RecordReader::integer(uint8_t i, int64_t fallback) const {
    const Value *v = find(i);
    return v ? named(*v, recordName_, i, &Value::toInteger) : fallback;
}
// Checks presence, not kind, and reports the first missing index in the order given.
void RecordReader::require(std::initializer_list<uint8_t> indices) const {
    for (uint8_t i : indices)
        if (!find(i)) throw ReadError(fieldName(recordName_, i) + ": missing");
}
double RecordReader::number(uint8_t i, double fallback) const {
    auto v = optionalNumber(i);
    return v ? *v : fallback;
}
std::optional<double> RecordReader::optionalNumber(uint8_t i) const {
    const Value *v = find(i);
    if (!v) return std::nullopt;
    // Whole numbers are accepted here, so a stored integer 5 reads as 5.0, whereas `real()` and
    // `optionalReal()` throw for it. Integers beyond 2^53 may lose their last digits in the
    // conversion.
    if (v->kind() == Value::Kind::Integer) return static_cast<double>(v->toInteger());
    return named(*v, recordName_, i, &Value::toReal);
}
double RecordReader::real(uint8_t i, double fallback) const {
    const Value *v = find(i);
    return v ? named(*v, recordName_, i, &Value::toReal) : fallback;
}
bool RecordReader::flag(uint8_t i, bool fallback) const {
    const Value *v = find(i);
    return v ? named(*v, recordName_, i, &Value::toFlag) : fallback;
}
QString RecordReader::text(uint8_t i, const QString &fallback) const {
    const Value *v = find(i);
    return v ? named(*v, recordName_, i, &Value::toText) : fallback;
}
// An empty optional means the field is missing or absent; an empty text is returned as a text.
std::optional<QString> RecordReader::optionalText(uint8_t i) const {
    const Value *v = find(i);
    if (!v) return std::nullopt;
    return named(*v, recordName_, i, &Value::toText);
}
std::optional<int64_t> RecordReader::optionalInteger(uint8_t i) const {
    const Value *v = find(i);
    if (!v) return std::nullopt;
    return named(*v, recordName_, i, &Value::toInteger);
}
std::optional<double> RecordReader::optionalReal(uint8_t i) const {
    const Value *v = find(i);
    if (!v) return std::nullopt;
    return named(*v, recordName_, i, &Value::toReal);
}
std::optional<DateTime> RecordReader::optionalDateTime(uint8_t i) const {
    const Value *v = find(i);
    if (!v) return std::nullopt;
    return named(*v, recordName_, i, &Value::toDateTime);
}
DateTime RecordReader::dateTime(uint8_t i, const DateTime &fallback) const {
    const Value *v = find(i);
    return v ? named(*v, recordName_, i, &Value::toDateTime) : fallback;
}
QStringList RecordReader::textList(uint8_t i) const {
    const Value *v = find(i);
    if (!v) return {};
    // An empty list may have been written as a generic list.
    if (v->kind() == Value::Kind::List && v->toList().empty()) return {};
    // A generic list that has elements is not converted, even if all are texts: it throws
    // "expected text list, found list".
    return named(*v, recordName_, i, &Value::toTextList);
}
std::vector<int64_t> RecordReader::integerList(uint8_t i) const {
    const Value *v = find(i);
    if (!v) return {};
    // An empty generic list has no element kind to contradict, so it passes as an empty integer
    // list too.
    if (v->kind() == Value::Kind::List && v->toList().empty()) return {};
    return named(*v, recordName_, i, &Value::toIntegerList);
}

}  // namespace box
