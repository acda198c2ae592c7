/*
 * Checks the conversion between QVariant and the box's own Value, in both directions. Some tests
 * look at the converted value alone, while others send it through the codec's bytes as well, so
 * that what is lost or widened on the way shows up. Variants and values without a counterpart must
 * throw: WriteError on the way in, ReadError on the way out.
 */
#include "core/database/box/box_variant.h"
#include "core/database/box/box_codec.h"

#include <QDateTime>
#include <QPoint>
#include <QVariantHash>

#include <gtest/gtest.h>

namespace box {
namespace {

// Through the variant form and the file's bytes and back, as a cached map form travels.
QVariant throughTheFile(const QVariant &variant) {
    // No file is involved: the bytes stay in memory, and reading them back uses a default registry
    // as well, so records are outside its reach.
    QByteArray bytes;
    writeValue(bytes, fromVariant(variant), TypeRegistry());
    ByteReader in(bytes.constData(), std::size_t(bytes.size()));
    return toVariant(readValue(in, TypeRegistry()));
}

TEST(BoxVariant, AStaffMapFormComesBackAsItWent) {
    const QVariantMap staff{
        {"id", "s1"},
        {"name", "Asha"},
        {"pin", QVariant()},
        {"active", true},
        {"salary", 18500.5},
        {"joinedYear", qlonglong(2021)},
        {"allowedScreens", QVariantList{"menu", "reports"}},
        {"zones", QStringList{"Terrace"}},
        {"address", QVariantMap{{"city", "Kochi"}, {"pin", 682001}}},
    };
    QVariantMap expected = staff;
    // The nested pin goes in as an int and is expected back as a qlonglong, because int and
    // qlonglong are both written as the one Integer kind.
    expected["address"] = QVariantMap{{"city", "Kochi"}, {"pin", qlonglong(682001)}};
    EXPECT_EQ(throughTheFile(staff), QVariant(expected));
}

TEST(BoxVariant, WriterKindsForQtValues) {
    struct Case {
        QVariant variant;
        Value::Kind kind;
    };
    // The variant's type picks the kind, not its content: 7 becomes Integer and 7.0 becomes Real.
    // Typed lists keep a list kind of their own, while a QVariantList becomes the general List.
    const Case cases[] = {
        {QVariant(), Value::Kind::Absent},
        {QVariant::fromValue(nullptr), Value::Kind::Absent},
        {QVariant(7), Value::Kind::Integer},
        {QVariant(qulonglong(7)), Value::Kind::Integer},
        {QVariant(7.0), Value::Kind::Real},
        {QVariant(QByteArray("ab")), Value::Kind::Bytes},
        {QVariant::fromValue(QList<qlonglong>{1, 2}), Value::Kind::IntegerList},
        {QVariant::fromValue(QList<double>{1.5}), Value::Kind::RealList},
        {QVariant::fromValue(QList<bool>{true}), Value::Kind::FlagList},
        {QVariant(QStringList{"a"}), Value::Kind::TextList},
        {QVariant(QVariantList{QVariant(), 1}), Value::Kind::List},
        {QVariant(QVariantHash{{"b", 1}, {"a", 2}}), Value::Kind::Map},
        {QVariant::fromValue(DateTime::utc(2024, 1, 2)), Value::Kind::DateTime},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.variant.metaType().name());
        EXPECT_EQ(fromVariant(c.variant).kind(), c.kind);
    }
    // A hash writes its keys in order, so one document always gives the same bytes.
    EXPECT_EQ(fromVariant(QVariantHash{{"b", 1}, {"a", 2}}).toMap().front().first, Value("a"));
    // Unsigned numbers are accepted while they fit a signed 64-bit integer, as 7 does above.
    // UINT64_MAX does not fit and must throw instead of wrapping to -1.
    EXPECT_THROW(fromVariant(QVariant(qulonglong(UINT64_MAX))), WriteError);
    EXPECT_THROW(fromVariant(QVariant(QPoint(1, 2))), WriteError);
}

TEST(BoxVariant, DateTimesKeepTheirZoneToTheMillisecond) {
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC);
    // The final argument marks the expected time as UTC, so the comparison covers the instant and
    // the zone. The local case below checks the zone flag alone.
    EXPECT_EQ(throughTheFile(utc).value<DateTime>(), DateTime::fromMillisecondsSinceEpoch(1'700'000'000'123, true));
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::LocalTime);
    EXPECT_FALSE(throughTheFile(local).value<DateTime>().isUtc());
}

TEST(BoxVariant, RecordsAndOddMapKeysHaveNoVariantForm) {
    EXPECT_THROW(toVariant(Value(RecordWriter(1).share())), ReadError);
    // Variant maps have text keys, so the integer key 3 turns into "3". A bool key is refused.
    EXPECT_EQ(toVariant(Value(ValueMap{{Value(int64_t(3)), Value("x")}})), QVariant(QVariantMap{{"3", "x"}}));
    EXPECT_THROW(toVariant(Value(ValueMap{{Value(true), Value("x")}})), ReadError);
}

}  // namespace
}  // namespace box
