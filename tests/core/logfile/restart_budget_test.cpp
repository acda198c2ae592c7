/*
 * Runs restart_budget::take in a fresh folder for each case and checks both its answer and the
 * record file left behind. A grant leaves the entries that still count plus the new time, while a
 * refusal leaves the text as it was. Every time is an offset from one fixed instant, so the real
 * clock plays no part.
 */
#include "core/logfile/restart_budget.h"
#include "core/utils/date_time.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int64_t kNow = 1'700'000'000'000'000;
constexpr int64_t kMinute = 60'000'000;

QString iso(int64_t offsetMicros) {
    return DateTime::fromMicrosecondsSinceEpoch(kNow + offsetMicros).toIso8601String();
}

TEST(RestartBudgetTest, AllowsTwoRestartsInAnyRollingHour) {
    struct Case {
        const char *name;
        std::optional<QString> before;  // none: no record file
        bool granted;
        QString after;
    };
    // The edge of the hour is exclusive: an entry exactly 60 minutes old has expired, one of 59
    // minutes still counts. A time in the future uses up the budget like a recent one, and an
    // unreadable line is dropped on the next grant.
    const Case cases[] = {
        {"no record yet", std::nullopt, true, iso(0)},
        {"two older than an hour", iso(-120 * kMinute) + "\n" + iso(-60 * kMinute), true, iso(0)},
        {"one recent, one unreadable", " " + iso(-59 * kMinute) + " \nnot a time", true,
         iso(-59 * kMinute) + "\n" + iso(0)},
        {"two recent", iso(-59 * kMinute) + "\n" + iso(-1), false, iso(-59 * kMinute) + "\n" + iso(-1)},
        {"one recent, one in the future", iso(-5 * kMinute) + "\n" + iso(30 * kMinute), false,
         iso(-5 * kMinute) + "\n" + iso(30 * kMinute)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        QFile file(QDir(dir.path()).filePath(QStringLiteral("watchdog_restarts.txt")));
        if (c.before) {
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.before->toUtf8());
            file.close();
        }
        EXPECT_EQ(restart_budget::take(dir.path(), kNow), c.granted);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(file.readAll()), c.after);
    }
}

TEST(RestartBudgetTest, AnUnwritableFolderRefuses) {
    EXPECT_FALSE(restart_budget::take(QStringLiteral("/proc/no-such-folder"), kNow));
}

}  // namespace
