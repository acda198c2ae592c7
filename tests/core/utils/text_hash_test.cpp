#include "core/utils/text_hash.h"

#include <gtest/gtest.h>

namespace {

struct Tally {
    QString key;
    int count = 0;
};

// Rows stand in the order their keys were first met; a key met again counts on its own row, and a
// row made earlier keeps its place however many rows come after it.
TEST(RowFor, KeepsTheOrderKeysWereFirstMetAndFindsEachRowAgain) {
    std::vector<Tally> rows;
    utils::TextMap<std::size_t> index;
    int made = 0;
    for (const char *key : {"tea", "coffee", "tea", "", "coffee", "tea", "juice"}) {
        const QString text = QString::fromLatin1(key);
        utils::rowFor(rows, index, text, [&] {
            ++made;
            return Tally{text, 0};
        }).count += 1;
    }
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(made, 4);
    const std::vector<std::pair<QString, int>> expected = {{"tea", 3}, {"coffee", 2}, {"", 1}, {"juice", 1}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(rows[i].key, expected[i].first) << i;
        EXPECT_EQ(rows[i].count, expected[i].second) << i;
    }
}

}  // namespace
