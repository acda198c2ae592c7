#include "core/utils/log_category.h"

#include <QLoggingCategory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

TEST(LogCategoryTest, LinesKeepTheirExactTagAndDebugWaitsForTheRules) {
    const utils::LogCategory cashierLog("zerbano.test.cashier", QStringLiteral("CounterIdentity"));
    LogCapture log;
    cashierLog(QStringLiteral("claim refused: counter 2 is taken"));
    cashierLog.debug(QStringLiteral("claim asked"));
    QLoggingCategory::setFilterRules(QStringLiteral("zerbano.test.cashier.debug=true"));
    cashierLog.debug(QStringLiteral("claim granted"));
    QLoggingCategory::setFilterRules(QString());
    EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("[CounterIdentity] claim refused: counter 2 is taken"),
                                        QStringLiteral("[CounterIdentity] claim granted")}));
}

// The first log file of a process takes the lines logged before it, and only the first. What the
// two files received goes to stderr: the case runs in a process of its own (below), so lines that
// earlier tests of this binary logged cannot be among them.
void handOverTheEarlyLines() {
    logLine(QStringLiteral("[Box] settings cut back to its last whole frame"));
    QStringList file;
    setLogSink([&](const QString &line) { file << line; });
    logLine(QStringLiteral("[Startup] local store could not be opened"));
    setLogSink({});
    QStringList later;
    setLogSink([&](const QString &line) { later << line; });
    logLine(QStringLiteral("[Startup] again"));
    setLogSink({});
    std::fprintf(stderr, "first file: %s\nlater file: %s\n", qPrintable(file.join(QStringLiteral(" | "))),
                 qPrintable(later.join(QStringLiteral(" | "))));
}

TEST(LogTest, LinesFromBeforeTheLogFileReachItWhenItIsInstalled) {
    // "threadsafe" starts the binary afresh for this case alone; "fast" would fork this process,
    // its early lines and all.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            handOverTheEarlyLines();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        ::testing::HasSubstr("first file: [Box] settings cut back to its last whole frame | [Startup] local store "
                             "could not be opened\nlater file: [Startup] again\n"));
    GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
