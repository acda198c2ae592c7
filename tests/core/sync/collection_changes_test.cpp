/*
 * Tests how CollectionChanges turns full lists of documents into the changes between them, with or
 * without a filter. next() compares its list with the one from the call before, so the
 * expectations within a test build on each other until reset() makes it forget. described() writes
 * each change as a short text so whole lists can be compared, order included.
 */
#include "core/sync/collection_changes.h"

#include "scripted_cloud.h"

#include <gtest/gtest.h>

namespace {

using livesync::CollectionChanges;
using livesync::DocumentChange;
using Kind = DocumentChange::Kind;
using scripted::doc;

QStringList described(const std::vector<DocumentChange> &changes) {
    QStringList out;
    for (const DocumentChange &c : changes) {
        const char *kind = c.kind == Kind::added ? "added" : c.kind == Kind::modified ? "modified" : "removed";
        out << QString("%1 %2%3").arg(kind, c.id, c.hasPendingWrites ? " pending" : "");
    }
    return out;
}

TEST(CollectionChanges, ListsBecomeTheChangesBetweenThem) {
    CollectionChanges changes;
    EXPECT_EQ(described(changes.next({doc("a", {{"n", 1}}), doc("b", {{"n", 2}})})),
              QStringList({"added a", "added b"}));
    // Same fields (a confirmation of this device's own write, say) give nothing.
    EXPECT_EQ(described(changes.next({doc("a", {{"n", 1}}), doc("b", {{"n", 2}})})), QStringList());
    // Changes to listed documents come first, in list order, and removals follow.
    EXPECT_EQ(described(changes.next({doc("a", {{"n", 5}}, true), doc("c", {})})),
              QStringList({"modified a pending", "added c", "removed b"}));

    firebase::DocSnapshot gone = doc("c", {});
    // A snapshot marked as not existing counts as missing from the list.
    gone.exists = false;
    EXPECT_EQ(described(changes.next({doc("a", {{"n", 5}}), gone})), QStringList({"removed c"}));

    changes.reset();
    EXPECT_EQ(described(changes.next({doc("a", {{"n", 5}})})), QStringList({"added a"}));
}

TEST(CollectionChanges, ADocumentThatStopsMatchingTheFilterIsRemoved) {
    // The bound itself is excluded, so "edge" stays out. So do "number", whose field is not a
    // string, and "none", which lacks the field.
    CollectionChanges changes(
        cloud::Filter{cloud::FieldPath::parse("dateTime"), cloud::Op::Greater, QString("2025-02-08T12:00:00.000")});
    EXPECT_EQ(described(changes.next({doc("old", {{"dateTime", "2025-02-01T09:00:00.000"}}),
                                      doc("new", {{"dateTime", "2025-03-01T09:00:00.000"}}),
                                      doc("edge", {{"dateTime", "2025-02-08T12:00:00.000"}}),
                                      doc("number", {{"dateTime", 20250301}}), doc("none", {{"title", "x"}})})),
              QStringList({"added new"}));
    // The document is still listed, but its new date fails the filter, so it is reported as
    // removed and not as modified.
    EXPECT_EQ(described(changes.next({doc("new", {{"dateTime", "2025-01-01T09:00:00.000"}})})),
              QStringList({"removed new"}));
}

}  // namespace
