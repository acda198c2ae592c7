// Value order, paths and index keys.
#include "cloud/value/value.h"
#include "cloud/engine/index_key.h"
#include "cloud/model/write.h"
#include "cloud/value/codec.h"
#include "cloud/value/document_limits.h"
#include "cloud/value/error.h"
#include "cloud/value/field_value.h"
#include "cloud/value/path.h"
#include "cloud/value/timestamp.h"

#include <QCborStreamWriter>
#include <QRegularExpression>
#include <QSize>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace cloud;

namespace {

// Reduces a comparison result to -1, 0 or 1, since a comparison may return numbers of another
// size: 7 gives 1 - 0 = 1, -3 gives 0 - 1 = -1.
int sign(int v) {
    return (v > 0) - (v < 0);
}

// Values in ascending store order; equal neighbours are marked.
const std::vector<QVariant> &orderedValues() {
    // A value's position is its expected rank, so a new one has to be inserted exactly where it
    // sorts. Kinds come in blocks: null, booleans, numbers, timestamps, texts, bytes, lists, maps.
    // Integers and doubles share one block and mix by size, with NaN below minus infinity.
    static const std::vector<QVariant> values = {
        QVariant::fromValue(nullptr),
        false,
        true,
        std::numeric_limits<double>::quiet_NaN(),
        -std::numeric_limits<double>::infinity(),
        qlonglong(std::numeric_limits<qlonglong>::min()),
        -2.5,
        qlonglong(0),
        0.5,
        qlonglong(1),
        qlonglong(9007199254740993),  // 2^53 + 1: above the nearest double
        std::numeric_limits<double>::infinity(),
        QVariant::fromValue(Timestamp{-5, 0}),
        QVariant::fromValue(Timestamp{1, 0}),
        QVariant::fromValue(Timestamp{1, 7}),
        QString(),
        QString("a"),
        QString("a\u00e9"),
        QString("a\uffff"),
        QString::fromUtf8("a\xf0\x9f\x8d\x95"),  // a supplementary character sorts above U+FFFF
        QString("b"),
        QByteArray(),
        QByteArray("\x00", 1),
        QByteArray("\xff", 1),
        QVariantList{},
        QVariantList{"a"},
        QVariantList{"a", qlonglong(1)},
        QVariantList{"b"},
        QVariantList{QString(300, QLatin1Char('c')) + "a"},  // longer than a key: ties with the next
        QVariantList{QString(300, QLatin1Char('c')) + "b"},
        QVariantMap{},
        QVariantMap{{"a", qlonglong(2)}},
        QVariantMap{{"a", qlonglong(2)}, {"b", qlonglong(0)}},
        QVariantMap{{"b", qlonglong(0)}},
    };
    return values;
}

TEST(CloudValues, TotalOrderAndIndexKeysAgree) {
    const auto &v = orderedValues();
    for (size_t i = 0; i < v.size(); ++i) {
        for (size_t j = 0; j < v.size(); ++j) {
            // The indexes give the expected result: for i = 2 and j = 5 it is sign(-3) = -1.
            // Running both loops over the whole list also checks that swapping the arguments flips
            // the sign.
            const int want = sign(int(i) - int(j));
            EXPECT_EQ(sign(compareValues(v[i], v[j])), want) << i << " vs " << j;
            // A key order may only tie values the store orders apart, never reverse them.
            const QByteArray ki = engine::indexKey(v[i]), kj = engine::indexKey(v[j]);
            // Equal keys are let through, as happens for the two lists whose 300-character texts
            // differ in the last letter. Such a tie has to be settled by comparing the values
            // themselves.
            if (ki != kj) {
                EXPECT_EQ(ki < kj ? -1 : 1, want) << "keys " << i << " vs " << j;
            }
        }
    }
    // Order and equality are separate questions: 3 and 3.0 sort as the same number and share an
    // index key, yet they are not equal values because their kinds differ.
    EXPECT_EQ(compareValues(qlonglong(3), 3.0), 0);
    EXPECT_FALSE(valuesEqual(qlonglong(3), 3.0));
    EXPECT_EQ(engine::indexKey(qlonglong(3)), engine::indexKey(3.0));
}

TEST(CloudValues, DocumentPathsCompareSegmentBySegment) {
    EXPECT_LT(paths::compareDocumentPaths("a/b", "a-b/c"), 0);  // "a" < "a-b" although '-' < '/'
    EXPECT_LT(paths::compareDocumentPaths("c/a/x/y", "c/a-/x/y"), 0);
    // A path that is the start of another sorts first, so a document comes before those stored
    // beneath it.
    EXPECT_LT(paths::compareDocumentPaths("c/d", "c/d/e/f"), 0);
    EXPECT_EQ(paths::compareDocumentPaths("c/d", "c/d"), 0);
    // The character is U+1F355, in UTF-16 the pair D83C DF55. Comparing code units would put D83C
    // below FFFF and reverse this result.
    EXPECT_GT(paths::compareDocumentPaths(QString::fromUtf8("c/\xf0\x9f\x8d\x95"), QString("c/\uffff")), 0);
    EXPECT_EQ(paths::autoId().size(), 20);
    EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9]{20}$").match(paths::autoId()).hasMatch());
    // A single segment names a collection, so it is no document path; the empty segment in the
    // next line is refused too.
    EXPECT_THROW(paths::checkDocument("restaurants"), Error);
    EXPECT_THROW(paths::checkDocument("restaurants//x"), Error);
    // One slash at either end is dropped, and the cleaned path is what the caller goes on with.
    EXPECT_EQ(paths::checkCollection("/restaurants/x/bills/"), "restaurants/x/bills");
}

TEST(CloudValues, StoredFormKeepsKindsAndMarkers) {
    const QVariantMap doc{{"i", 3},
                          {"d", 3.0},
                          {"n", QVariant()},
                          {"b", QByteArray("\x00\x01", 2)},
                          {"t", QVariant::fromValue(Timestamp{1700000000, 5})},
                          {"l", QStringList{"x", "y"}},
                          {"m", QVariantMap{{"inc", FieldValue::increment(2.5)}}}};
    // Normalizing settles the kinds before encoding: int becomes a 64-bit integer, an invalid
    // QVariant becomes null, and a QStringList becomes a plain list. The round trip is therefore
    // compared with the normalized map, not with doc.
    const QVariantMap normalized = normalizeMap(doc, {}, true);
    const QVariantMap back = codec::decodeMap(codec::encodeMap(normalized));
    EXPECT_TRUE(mapsEqual(back, normalized));
    EXPECT_EQ(back.value("i").typeId(), QMetaType::LongLong);
    // 3.0 must not come back as an integer, although it compares equal to 3.
    EXPECT_EQ(back.value("d").typeId(), QMetaType::Double);
    EXPECT_EQ(back.value("n").typeId(), QMetaType::Nullptr);
    // The increment sits inside a nested map, so markers have to survive below the top level with
    // their operand's kind.
    const FieldValue *inc = FieldValue::from(back.value("m").toMap().value("inc"));
    ASSERT_NE(inc, nullptr);
    EXPECT_EQ(inc->kind(), FieldValue::Kind::Increment);
    EXPECT_EQ(inc->operand().typeId(), QMetaType::Double);

    // Four values that cannot be stored: a type with no stored form, a list directly inside a
    // list, a marker as a list element, and an unsigned number above the signed 64-bit range.
    for (const QVariant &bad : {QVariant(QSize(1, 1)), QVariant(QVariantList{QVariantList{1}}),
                                QVariant(QVariantList{FieldValue::serverTimestamp()}),
                                QVariant::fromValue(std::numeric_limits<qulonglong>::max())}) {
        try {
            normalizeValue(bad, "field", true);
            ADD_FAILURE() << "accepted " << bad.typeName();
        } catch (const Error &e) {
            EXPECT_EQ(e.code(), ErrorCode::InvalidArgument);
        }
    }
}

// A reader that names its fields gets those, in their kinds, and the rest is never built: a value
// that cannot be read at all stands in a field nobody asked for.
TEST(CloudValues, NamedFieldsAreDecodedAndTheRestSteppedOver) {
    QByteArray bytes;
    {
        QCborStreamWriter out(&bytes);
        // The announced sizes must match what follows. The five entries are items, total,
        // isCancelled, when and n.
        out.startMap(5);
        out.append(QStringLiteral("items"));
        out.startArray(2);
        // The tag applies to the number written next, which makes items unreadable when it is
        // decoded.
        out.append(QCborTag(49999));  // not a value this store writes
        out.append(1);
        // Containers inside the skipped field make the reader find its true end. A miscount here
        // would misread total and the fields after it.
        out.startMap(1);
        out.append(QStringLiteral("deep"));
        out.startArray(1);
        out.append(7);
        out.endArray();
        out.endMap();
        out.endArray();
        out.append(QStringLiteral("total"));
        out.append(120.5);
        out.append(QStringLiteral("isCancelled"));
        out.append(false);
        out.append(QStringLiteral("when"));
        out.append(QCborTag(40001));
        out.startArray(2);
        out.append(qint64(1700000000));
        out.append(qint64(5));
        out.endArray();
        out.append(QStringLiteral("n"));
        out.append(qint64(3));
        out.endMap();
    }
    EXPECT_THROW(codec::decodeMap(bytes), Error) << "the whole document cannot be read";
    const QVariantMap some = codec::decodeFields(bytes, {"total", "isCancelled", "when", "n", "absent"});
    // QMap returns its keys sorted, hence not the order written. The name "absent" is simply
    // missing from the result, not present as null.
    EXPECT_EQ(some.keys(), (QStringList{"isCancelled", "n", "total", "when"}));
    EXPECT_EQ(some.value("total").typeId(), QMetaType::Double);
    EXPECT_EQ(some.value("n").typeId(), QMetaType::LongLong);
    EXPECT_EQ(some.value("when").value<Timestamp>().seconds, 1700000000);
    EXPECT_TRUE(codec::decodeFields(bytes, {}).isEmpty());
    // Naming the unreadable field makes the reader decode it, and the error comes back.
    EXPECT_THROW(codec::decodeFields(bytes, {"items"}), Error);
    // Not a map, cut short, a key that is not a text: refused, never half read.
    EXPECT_THROW(codec::decodeFields(codec::toCbor(QVariantList{1}).toCbor(), {"x"}), Error);
    // The last three bytes are exactly the entry for n: 61 6E for its key and 03 for its value.
    // What remains ends cleanly after four entries, but the map still announces five.
    EXPECT_THROW(codec::decodeFields(bytes.left(bytes.size() - 3), {"n"}), Error);
    QByteArray intKey;
    {
        QCborStreamWriter out(&intKey);
        out.startMap(1);
        out.append(1);
        out.append(2);
        out.endMap();
    }
    EXPECT_THROW(codec::decodeFields(intKey, {"x"}), Error);
}

TEST(CloudValues, UpdateSetsDottedFieldsAndReplacesMapsWhole) {
    Write w{Write::Kind::Update,
            "bills/b1",
            {{"customer.phone", "98"}, {"items", QVariantMap{{"n", 1}}}, {"gone", FieldValue::deleteField()}},
            false,
            {}};
    // The checked write replaces the original, as applyWrite below is given the checked form.
    w = checkedWrite(w);
    const QVariantMap base{
        {"customer", QVariantMap{{"name", "Ravi"}}}, {"items", QVariantMap{{"old", true}}}, {"gone", 1}};
    // The dotted name reaches into customer, so name stays and phone is added. The plain name
    // items swaps the whole map, so old disappears, and the delete marker removes gone.
    const auto out = applyWrite(w, base, std::nullopt);
    ASSERT_TRUE(out);
    EXPECT_TRUE(mapsEqual(*out, normalizeMap({{"customer", QVariantMap{{"name", "Ravi"}, {"phone", "98"}}},
                                              {"items", QVariantMap{{"n", 1}}}},
                                             {}, false)));
    // Without a base document an update yields nothing instead of creating one.
    EXPECT_FALSE(applyWrite(w, std::nullopt, std::nullopt));  // nothing to update
    // Here the delete marker stands inside a map given as a field's value, not as the value of the
    // field itself as with "gone" above.
    Write nested{Write::Kind::Update, "bills/b1", {{"a", QVariantMap{{"x", FieldValue::deleteField()}}}}, false, {}};
    EXPECT_THROW(checkedWrite(nested), Error);
}

TEST(CloudValues, AFieldBoundIsAnsweredWithoutCountingPastIt) {
    const QVariantMap nested{{"a", 1}, {"items", QVariantList{1, QVariantMap{{"x", 1}, {"y", 2}}, 3}}};
    // a, items, three elements, x and y: seven fields, as fieldCount() counts them.
    ASSERT_EQ(cloud::limits::fieldCount(nested), 7);
    // The document has seven fields, so limits of 0, 1 and 6 answer false, while 7, 8 and 100
    // answer true; the limit itself still fits.
    for (qint64 most : {0, 1, 6, 7, 8, 100})
        EXPECT_EQ(cloud::limits::fieldsAtMost(nested, most), most >= 7) << most;
    EXPECT_TRUE(cloud::limits::fieldsAtMost({}, 0));
}

}  // namespace
