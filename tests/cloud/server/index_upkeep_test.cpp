// What a store keeps beside its documents follows each write exactly: the index rows of a
// changed document and the wide documents the engine keeps as last read.
#include "server_fixture.h"

#include "cloud/value/field_value.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <iterator>
#include <set>

using namespace server_testing;
using cloud::Caller;
using cloud::FieldValue;
using cloud::Write;

namespace {

const Caller kServer{"server", {}, true};

Write setDoc(const QString &path, const QVariantMap &data) {
    return Write{Write::Kind::Set, path, data, false, {}};
}

Write updateDoc(const QString &path, const QVariantMap &fields) {
    return Write{Write::Kind::Update, path, fields, false, {}};
}

// A store on the backend, with a look at its index rows.
class Store {
public:
    explicit Store(Backend backend) : backend_(backend) {
        if (backend == Backend::Postgres) schema_ = std::make_unique<PostgresSchema>();
    }
    std::unique_ptr<cloud::engine::Storage> open() const {
        if (backend_ == Backend::Sqlite)
            return std::make_unique<cloud::engine::SqliteStorage>(dir_.filePath("engine.sqlite"));
        return std::make_unique<cloud::engine::PostgresStorage>(schema_->address());
    }
    // The (field, key) index rows stored for `path`.
    std::multiset<std::pair<QString, QByteArray>> indexRows(const QString &path) const {
        const StoreConnection store(dir_.filePath("engine.sqlite"),
                                    backend_ == Backend::Postgres ? schema_.get() : nullptr);
        std::multiset<std::pair<QString, QByteArray>> rows;
        QSqlQuery q(store.db());
        q.prepare(QStringLiteral("SELECT field, key FROM field_index WHERE path = ?"));
        q.bindValue(0, path);
        EXPECT_TRUE(q.exec());
        while (q.next()) rows.insert({q.value(0).toString(), q.value(1).toByteArray()});
        return rows;
    }

private:
    Backend backend_;
    std::unique_ptr<PostgresSchema> schema_;
    QTemporaryDir dir_;
};

// The fields of the rows of `a` that `b` lacks, for the failure's message.
std::string onlyIn(const std::multiset<std::pair<QString, QByteArray>> &a,
                   const std::multiset<std::pair<QString, QByteArray>> &b) {
    std::vector<std::pair<QString, QByteArray>> out;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    QStringList fields;
    for (const auto &[field, key] : out) fields << field + QLatin1Char('=') + QString::fromLatin1(key.toHex());
    return fields.join(QLatin1Char(' ')).left(300).toStdString();
}

class IndexUpkeep : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (GetParam() == Backend::Postgres) REQUIRE_POSTGRES();
    }
};

TEST_P(IndexUpkeep, AChangedDocumentKeepsExactlyTheRowsOfItsNewFields) {
    const QString path = "restaurants/r1/customers/c1";
    QVariantMap wide;
    for (int i = 0; i < 600; ++i) wide.insert(QStringLiteral("f%1").arg(i), i);
    // Set, update, set again, a removed field, nested maps and arrays holding a value twice.
    const std::vector<Write> writes = {
        setDoc(path,
               {{"a", 1}, {"b", QVariantList{"x", "x", "y"}}, {"c", QVariantMap{{"d", 2}, {"e", 3}}}, {"f", "keep"}}),
        updateDoc(path, {{"a", 2}, {"c.d", FieldValue::deleteField()}, {"g", "new"}}),
        setDoc(path, {{"a", 2}, {"b", QVariantList{"x", "z", "z"}}, {"c", QVariantMap{{"e", 4}}}, {"f", "keep"}}),
        updateDoc(path, {{"wide", wide}}),
        updateDoc(path, {{"wide.f7", 700}, {"b", QVariantList{}}}),
        // Values equal in number but not in kind or sign are other index keys.
        updateDoc(path, {{"a", 2.0}, {"n", 0.0}}),
        updateDoc(path, {{"a", qint64(2)}, {"n", -0.0}}),
        // A name with a dot reaches the same index field as a nested field: the row stays
        // while either still gives it.
        setDoc(path, {{"x.y", 1}, {"x", QVariantMap{{"y", 1}}}, {"z", 1}}),
        setDoc(path, {{"x", QVariantMap{{"y", 1}}}, {"z", 1}}),
        setDoc(path, {{"x.y", 1}, {"x", QVariantMap{{"y", 1}}}, {"z", 2}}),
        setDoc(path, {{"x.y", 1}, {"z", 2}}),
    };
    Store changed(GetParam());
    cloud::engine::Engine engine(changed.open());
    for (const auto &w : writes) {
        engine.commit(kServer, {{w}, {}, 0});
        // Each state against the same document written once into a fresh store.
        const QVariantMap now = engine.getDocument(kServer, path).data;
        Store fresh(GetParam());
        {
            cloud::engine::Engine once(fresh.open());
            once.commit(kServer, {{setDoc(path, now)}, {}, 0});
        }
        const auto kept = changed.indexRows(path), wanted = fresh.indexRows(path);
        EXPECT_EQ(kept, wanted) << "after " << now.keys().join(",").left(80).toStdString() << "; kept only "
                                << onlyIn(kept, wanted) << "; missing " << onlyIn(wanted, kept);
    }
    engine.commit(kServer, {{Write{Write::Kind::Delete, path, {}, false, {}}}, {}, 0});
    EXPECT_TRUE(changed.indexRows(path).empty());
    engine.commit(kServer, {{setDoc(path, {{"a", 5}})}, {}, 0});
    EXPECT_EQ(changed.indexRows(path).size(), 1u);
}

// A wide document is built once per version; a change by this engine or by another on the
// same store is read at once, never the copy kept.
TEST_P(IndexUpkeep, AWideDocumentKeptAsReadIsNeverServedPastItsVersion) {
    const QString path = "restaurants/r1/customers/wide";
    QVariantMap wide;
    for (int i = 0; i < 2000; ++i) wide.insert(QStringLiteral("f%1").arg(i), i);
    Store store(GetParam());
    cloud::engine::Engine engine(store.open());
    engine.commit(kServer, {{setDoc(path, wide)}, {}, 0});
    EXPECT_EQ(engine.getDocument(kServer, path).data.value("f7").toInt(), 7);
    engine.commit(kServer, {{updateDoc(path, {{"f7", 70}})}, {}, 0});
    EXPECT_EQ(engine.getDocument(kServer, path).data.value("f7").toInt(), 70);
    if (GetParam() == Backend::Postgres) {
        // Another server on the same database: its change is seen before its notice arrives.
        cloud::engine::Engine other(store.open());
        other.commit(kServer, {{updateDoc(path, {{"f7", 71}})}, {}, 0});
        EXPECT_EQ(engine.getDocument(kServer, path).data.value("f7").toInt(), 71);
        other.commit(kServer, {{Write{Write::Kind::Delete, path, {}, false, {}}}, {}, 0});
        EXPECT_FALSE(engine.getDocument(kServer, path).exists);
    } else {
        engine.commit(kServer, {{Write{Write::Kind::Delete, path, {}, false, {}}}, {}, 0});
        EXPECT_FALSE(engine.getDocument(kServer, path).exists);
    }
}

// A change of a wide document prepared ahead of its turn (as the server does on the
// restaurant's worker) stores what the same change worked out in its turn stores: the same
// document and exactly the rows of its fields, also when another commit changed it in between.
TEST_P(IndexUpkeep, AChangePreparedAheadStoresWhatItsTurnWouldHave) {
    const QString path = "restaurants/r1/customers/wide";
    QVariantMap wide;
    for (int i = 0; i < 600; ++i) wide.insert(QStringLiteral("f%1").arg(i), i);
    QVariantMap again = wide;
    again.insert("f8", "eight");
    again.remove("f9");
    struct Case {
        const char *what;
        std::vector<Write> writes;
        std::vector<Write> between;  // committed after the change is prepared, before its turn
    };
    const std::vector<Case> cases = {
        {"one field", {updateDoc(path, {{"f7", 700}})}, {}},
        {"written whole again", {setDoc(path, again)}, {}},
        {"a field gone, one new, an increment, a nested map",
         {updateDoc(path, {{"f10", FieldValue::deleteField()},
                           {"g", "new"},
                           {"f11", FieldValue::increment(5)},
                           {"m", QVariantMap{{"a", 1}, {"b", QVariantList{1, 2}}}}})},
         {}},
        {"merged", {Write{Write::Kind::Set, path, {{"m", QVariantMap{{"c", 3}}}}, true, {}}}, {}},
        {"two writes of it", {updateDoc(path, {{"f12", 1}}), updateDoc(path, {{"f12", FieldValue::increment(2)}})}, {}},
        {"changed in between",
         {updateDoc(path, {{"f13", FieldValue::increment(1)}})},
         {updateDoc(path, {{"f13", 1000}})}},
        {"deleted", {Write{Write::Kind::Delete, path, {}, false, {}}}, {}},
    };
    Store prepared(GetParam()), inTurn(GetParam());
    cloud::engine::Engine engine(prepared.open()), twin(inTurn.open());
    engine.commit(kServer, {{setDoc(path, wide)}, {}, 0});
    twin.commit(kServer, {{setDoc(path, wide)}, {}, 0});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        engine.getDocument(kServer, path);  // as the devices read it: kept once read
        const auto call = engine.prepare(kServer, {c.writes, {}, 0});
        for (const auto &w : c.between) {
            engine.commit(kServer, {{w}, {}, 0});
            twin.commit(kServer, {{w}, {}, 0});
        }
        const auto out = engine.commitGroup({call});
        ASSERT_TRUE(std::holds_alternative<cloud::CommitResult>(out.front()));
        twin.commit(kServer, {c.writes, {}, 0});
        const cloud::RemoteDocument now = engine.getDocument(kServer, path);
        EXPECT_EQ(now.exists, twin.getDocument(kServer, path).exists);
        EXPECT_EQ(now.data, twin.getDocument(kServer, path).data);
        EXPECT_EQ(prepared.indexRows(path), inTurn.indexRows(path))
            << "kept only " << onlyIn(prepared.indexRows(path), inTurn.indexRows(path)) << "; missing "
            << onlyIn(inTurn.indexRows(path), prepared.indexRows(path));
    }
}

// Commits of one group that write the same documents again (a row added and removed, removed
// and added back, a document made and removed) with one whose precondition fails among them store
// what the same commits store one by one: the documents, their versions and exactly their rows.
TEST_P(IndexUpkeep, AGroupWritingItsDocumentsSeveralTimesStoresWhatItsCommitsDoOneByOne) {
    const QString a = "restaurants/r1/bills/a", b = "restaurants/r1/bills/b", c = "restaurants/r1/bills/c",
                  d = "restaurants/r1/bills/d";
    const std::vector<std::vector<Write>> before = {{setDoc(c, {{"q", 1}, {"r", "old"}})},
                                                    {setDoc(d, {{"k", 1}, {"t", QVariantList{1, 2}}})}};
    Write refused = setDoc(a, {{"a", 9}});
    refused.precondition = cloud::Precondition::missing();  // a is made by then
    const std::vector<std::vector<Write>> group = {
        {setDoc(a, {{"a", 1}, {"b", "x"}, {"tags", QVariantList{1, 2}}})},
        {updateDoc(a, {{"a", 2}, {"c", "new"}})},
        {refused},
        {setDoc(a, {{"a", 1}, {"b", "x"}})},  // a=1 back, c and the tags gone
        {setDoc(b, {{"z", 1}})},
        {Write{Write::Kind::Delete, b, {}, false, {}}},
        {Write{Write::Kind::Delete, c, {}, false, {}}},
        {setDoc(c, {{"q", 2}})},
        {updateDoc(d, {{"k", FieldValue::increment(1)}, {"t", QVariantList{2, 3}}}), updateDoc(d, {{"u", true}})},
        {updateDoc(a, {{"b", FieldValue::deleteField()}, {"e", 5}})},
    };
    Store grouped(GetParam()), oneByOne(GetParam());
    cloud::engine::Engine engine(grouped.open()), twin(oneByOne.open());
    for (const auto &writes : before) {
        engine.commit(kServer, {writes, {}, 0});
        twin.commit(kServer, {writes, {}, 0});
    }
    std::vector<cloud::engine::Engine::CommitCall> calls;
    for (const auto &writes : group) calls.push_back({kServer, {writes, {}, 0}, nullptr});
    const auto out = engine.commitGroup(calls);
    ASSERT_EQ(out.size(), group.size());
    for (size_t i = 0; i < group.size(); ++i) {
        bool storedAlone = true;
        try {
            twin.commit(kServer, {group[i], {}, 0});
        } catch (const cloud::Error &) {
            storedAlone = false;
        }
        EXPECT_EQ(std::holds_alternative<cloud::CommitResult>(out[i]), storedAlone) << "commit " << i;
    }
    EXPECT_TRUE(std::holds_alternative<cloud::Error>(out[2]));
    for (const QString &path : {a, b, c, d}) {
        SCOPED_TRACE(path.toStdString());
        const cloud::RemoteDocument now = engine.getDocument(kServer, path), alone = twin.getDocument(kServer, path);
        EXPECT_EQ(now.exists, alone.exists);
        EXPECT_EQ(now.data, alone.data);
        EXPECT_EQ(now.version, alone.version);
        EXPECT_EQ(grouped.indexRows(path), oneByOne.indexRows(path))
            << "kept only " << onlyIn(grouped.indexRows(path), oneByOne.indexRows(path)) << "; missing "
            << onlyIn(oneByOne.indexRows(path), grouped.indexRows(path));
    }
    EXPECT_EQ(engine.version("restaurants/r1"), twin.version("restaurants/r1"));
}

INSTANTIATE_TEST_SUITE_P(Backends, IndexUpkeep, ::testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

}  // namespace
