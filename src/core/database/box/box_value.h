#pragma once

#include "core/utils/date_time.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>
#include <vector>

// Values as the box store keeps them: what a frame's value bytes decode to, and what
// record adapters write. Encoding and decoding live in box_codec.
namespace box {

class Value;
struct RecordBody;
using ValueList = std::vector<Value>;
using ValueMap = std::vector<std::pair<Value, Value>>;  // in stored order

// A failed read of a value or record body (wrong kind, short body, bad text).
class ReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Value {
public:
    // The stored type byte; records are 32 + their type id.
    enum class Kind : uint8_t {
        Absent = 0,
        Integer = 1,
        Real = 2,
        Flag = 3,
        Text = 4,
        Bytes = 5,
        IntegerList = 6,
        RealList = 7,
        FlagList = 8,
        TextList = 9,
        List = 10,
        Map = 11,
        DateTime = 18,
        Record = 32,
    };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(int64_t v) : v_(v) {}
    Value(int v) : v_(int64_t(v)) {}
    Value(double v) : v_(v) {}
    Value(bool v) : v_(v) {}
    Value(QString v) : v_(std::move(v)) {}
    Value(const char *v) : v_(QString::fromUtf8(v)) {}
    Value(QByteArray v) : v_(std::move(v)) {}
    Value(std::vector<int64_t> v) : v_(std::move(v)) {}
    Value(std::vector<double> v) : v_(std::move(v)) {}
    Value(std::vector<bool> v) : v_(std::move(v)) {}
    Value(QStringList v) : v_(std::move(v)) {}
    Value(ValueList v) : v_(std::move(v)) {}
    Value(ValueMap v) : v_(std::move(v)) {}
    Value(DateTime v) : v_(v) {}
    Value(std::shared_ptr<const RecordBody> v) : v_(std::move(v)) {}

    // The value of an optional field: absent when it holds nothing.
    template <typename T>
    static Value orAbsent(const std::optional<T> &v) {
        return v ? Value(*v) : Value();
    }

    Kind kind() const;
    bool isAbsent() const { return std::holds_alternative<std::monostate>(v_); }

    // Typed access; a value of another kind throws ReadError naming `what`.
    int64_t toInteger(const char *what = "value") const;
    double toReal(const char *what = "value") const;
    bool toFlag(const char *what = "value") const;
    const QString &toText(const char *what = "value") const;
    const QByteArray &toBytes(const char *what = "value") const;
    const std::vector<int64_t> &toIntegerList(const char *what = "value") const;
    const std::vector<double> &toRealList(const char *what = "value") const;
    const std::vector<bool> &toFlagList(const char *what = "value") const;
    const QStringList &toTextList(const char *what = "value") const;
    const ValueList &toList(const char *what = "value") const;
    const ValueMap &toMap(const char *what = "value") const;
    const DateTime &toDateTime(const char *what = "value") const;
    const RecordBody &toRecord(const char *what = "value") const;

    bool operator==(const Value &o) const;

private:
    using Storage = std::variant<std::monostate, int64_t, double, bool, QString, QByteArray, std::vector<int64_t>,
                                 std::vector<double>, std::vector<bool>, QStringList, ValueList, ValueMap, DateTime,
                                 std::shared_ptr<const RecordBody>>;
    Storage v_;
};

// A record as its adapter writes it: the type id and the (index, value) pairs in the
// adapter's fixed order of writing.
struct RecordBody {
    uint8_t typeId = 0;
    std::vector<std::pair<uint8_t, Value>> fields;

    bool operator==(const RecordBody &o) const { return typeId == o.typeId && fields == o.fields; }
};

// Builds a record body field by field, in the adapter's order.
class RecordWriter {
public:
    explicit RecordWriter(uint8_t typeId, std::size_t fieldCount = 0);
    RecordWriter &put(uint8_t index, Value value);
    // A nested record (a bill's lines, a settings record's station printers).
    RecordWriter &putRecord(uint8_t index, RecordBody body);
    RecordWriter &putRecords(uint8_t index, std::vector<RecordBody> bodies);
    RecordBody finish() &&;
    std::shared_ptr<const RecordBody> share() &&;

private:
    RecordBody body_;
};

// Reads a record body's fields by index: a missing index (or a stored absent value) gives
// the default, a present value of another kind throws ReadError.
class RecordReader {
public:
    RecordReader(const RecordBody &body, const char *recordName);

    bool has(uint8_t index) const;
    // Throws ReadError when any of `indices` is missing or absent (fields every record carries).
    void require(std::initializer_list<uint8_t> indices) const;
    int64_t integer(uint8_t index, int64_t fallback = 0) const;
    double real(uint8_t index, double fallback = 0) const;
    // An integer or a real, as a double (amounts that older writers stored as whole numbers).
    double number(uint8_t index, double fallback = 0) const;
    std::optional<double> optionalNumber(uint8_t index) const;
    bool flag(uint8_t index, bool fallback = false) const;
    QString text(uint8_t index, const QString &fallback = QString()) const;
    std::optional<QString> optionalText(uint8_t index) const;
    std::optional<int64_t> optionalInteger(uint8_t index) const;
    std::optional<double> optionalReal(uint8_t index) const;
    std::optional<DateTime> optionalDateTime(uint8_t index) const;
    DateTime dateTime(uint8_t index, const DateTime &fallback = DateTime()) const;
    QStringList textList(uint8_t index) const;
    std::vector<int64_t> integerList(uint8_t index) const;
    // Nested records of `typeId`, each decoded by `read`.
    template <typename T, typename ReadFn>
    std::vector<T> records(uint8_t index, uint8_t typeId, ReadFn read) const {
        std::vector<T> out;
        const Value *v = find(index);
        if (!v) return out;
        for (const Value &e : v->toList(recordName_)) {
            const RecordBody &b = e.toRecord(recordName_);
            if (b.typeId != typeId) throw ReadError(std::string(recordName_) + ": nested record of wrong type");
            out.push_back(read(b));
        }
        return out;
    }
    // The raw value of a field, or nullptr when missing or absent.
    const Value *find(uint8_t index) const;

private:
    const RecordBody &body_;
    const char *recordName_;
    std::array<const Value *, 256> byIndex_;
};

// Where a stored record lives: its box and key. Records kept in boxes carry one so a
// changed record can be saved again in place; it takes no part in a record's equality.
struct Link {
    QString box;  // lower-case box name; empty when the record is not stored
    QString textKey;
    std::optional<uint32_t> integerKey;

    bool isLinked() const { return !box.isEmpty(); }
    bool operator==(const Link &) const { return true; }  // never part of record equality
};

}  // namespace box
