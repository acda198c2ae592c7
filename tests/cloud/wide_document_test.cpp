// The widest documents are built once per version: a change of one is made from the copy the
// engine keeps, and what it answers afterwards is what was stored.
#include "cloud/engine/engine.h"
#include "cloud/value/field_value.h"
#include "counting_storage.h"
#include "engine_writes.h"

#include <gtest/gtest.h>

using namespace cloud;
using namespace cloud::engine;
using cloud_testing::CountingStorage;
using cloud_testing::kServer;

namespace {

const QString kPath = QStringLiteral("restaurants/r1/customers/wide");

Write setDoc(const QVariantMap &data) {
    return Write{Write::Kind::Set, kPath, data, false, {}};
}

Write updateDoc(const QVariantMap &fields) {
    return Write{Write::Kind::Update, kPath, fields, false, {}};
}

QVariantMap wideDocument() {
    QVariantMap wide;
    for (int i = 0; i < 2000; ++i) wide.insert(QStringLiteral("f%1").arg(i), i);
    return wide;
}

TEST(WideDocuments, AreChangedFromTheCopyKeptNotBuiltFromTheStoreAgain) {
    auto owned = std::make_unique<CountingStorage>();
    const CountingStorage &storage = *owned;
    Engine engine(std::move(owned));
    engine.commit(kServer, {{setDoc(wideDocument())}, {}, 0});
    storage.got.clear();
    for (int n = 1; n <= 3; ++n) engine.commit(kServer, {{updateDoc({{"f7", 700 + n}})}, {}, 0});
    // Alone and in a group, each change reads the document kept as the last commit stored it.
    const auto grouped = engine.commitGroup({{kServer, {{updateDoc({{"f8", 800}})}, {}, 0}}});
    ASSERT_TRUE(std::holds_alternative<CommitResult>(grouped.front()));
    const RemoteDocument now = engine.getDocument(kServer, kPath);
    EXPECT_EQ(storage.got.count(kPath), 0) << "the widest document was built from the store again";
    EXPECT_EQ(now.data.value("f7").toInt(), 703);
    EXPECT_EQ(now.data.value("f8").toInt(), 800);
    EXPECT_EQ(now.data.size(), 2000);
    EXPECT_EQ(now.version, engine.version());
}

// What the engine keeps follows what is stored: a document made narrow, deleted, or refused
// its change answers as the store holds it.
TEST(WideDocuments, KeptCopyFollowsTheStoreThroughEveryKindOfChange) {
    Engine engine(std::make_unique<CountingStorage>());
    engine.commit(kServer, {{setDoc(wideDocument())}, {}, 0});
    const qint64 stored = engine.getDocument(kServer, kPath).version;
    // A refused change leaves the document as it was.
    Write stale = updateDoc({{"f1", -1}});
    stale.precondition = Precondition::atVersion(stored - 1);
    EXPECT_THROW(engine.commit(kServer, {{stale}, {}, 0}), Error);
    EXPECT_EQ(engine.getDocument(kServer, kPath).data.value("f1").toInt(), 1);
    EXPECT_EQ(engine.getDocument(kServer, kPath).version, stored);

    engine.commit(kServer, {{setDoc({{"only", 1}})}, {}, 0});
    EXPECT_EQ(engine.getDocument(kServer, kPath).data, (QVariantMap{{"only", 1}}));
    engine.commit(kServer, {{setDoc(wideDocument())}, {}, 0});
    engine.commit(kServer, {{Write{Write::Kind::Delete, kPath, {}, false, {}}}, {}, 0});
    EXPECT_FALSE(engine.getDocument(kServer, kPath).exists);
    EXPECT_THROW(engine.commit(kServer, {{updateDoc({{"f7", 1}})}, {}, 0}), Error);
}

// A change prepared ahead of its turn (as a server does on the restaurant's worker) stores what
// was worked out while the document is as it was found; when another commit changed it in
// between, or the change takes the commit's time, it is worked out in its turn instead.
TEST(WideDocuments, APreparedChangeIsWorkedOutAgainWhenTheDocumentMovedOnMeanwhile) {
    auto owned = std::make_unique<CountingStorage>();
    const CountingStorage &storage = *owned;
    Engine engine(std::move(owned));
    engine.commit(kServer, {{setDoc(wideDocument())}, {}, 0});
    const CommitRequest addOne{{updateDoc({{"f7", FieldValue::increment(1)}})}, {}, 0};
    const auto committed = [&](const Engine::CommitCall &call) {
        const auto out = engine.commitGroup({call});
        EXPECT_TRUE(std::holds_alternative<CommitResult>(out.front()));
        return std::holds_alternative<CommitResult>(out.front()) ? std::get<CommitResult>(out.front()) : CommitResult();
    };
    committed(engine.prepare(kServer, addOne));
    EXPECT_EQ(engine.getDocument(kServer, kPath).data.value("f7").toInt(), 8);
    EXPECT_EQ(storage.preparedWrites, 1);

    const Engine::CommitCall stale = engine.prepare(kServer, addOne);
    engine.commit(kServer, {{updateDoc({{"f7", 100}})}, {}, 0});
    committed(stale);
    EXPECT_EQ(engine.getDocument(kServer, kPath).data.value("f7").toInt(), 101);
    EXPECT_EQ(storage.preparedWrites, 1);

    const CommitResult stamped =
        committed(engine.prepare(kServer, {{updateDoc({{"at", FieldValue::serverTimestamp()}})}, {}, 0}));
    EXPECT_EQ(engine.getDocument(kServer, kPath).data.value("at").value<Timestamp>(), stamped.commitTime);
    EXPECT_EQ(storage.preparedWrites, 1);

    // Past the limits: refused as in its turn, after its precondition, and nothing is stored.
    QVariantMap more;
    for (int i = 0; i < 18'500; ++i) more.insert(QStringLiteral("g%1").arg(i), i);  // fits alone, not added
    const qint64 before = engine.version();
    Write tooWide = updateDoc({{"more", more}});
    tooWide.precondition = Precondition::atVersion(before - 1);
    auto refused = engine.commitGroup({engine.prepare(kServer, {{tooWide}, {}, 0})});
    ASSERT_TRUE(std::holds_alternative<Error>(refused.front()));
    EXPECT_EQ(std::get<Error>(refused.front()).code(), ErrorCode::FailedPrecondition);
    tooWide.precondition = Precondition::atVersion(before);
    refused = engine.commitGroup({engine.prepare(kServer, {{tooWide}, {}, 0})});
    ASSERT_TRUE(std::holds_alternative<Error>(refused.front()));
    EXPECT_EQ(std::get<Error>(refused.front()).code(), ErrorCode::InvalidArgument);
    EXPECT_EQ(engine.version(), before);
    EXPECT_EQ(engine.getDocument(kServer, kPath).data.size(), 2001);
}

}  // namespace
