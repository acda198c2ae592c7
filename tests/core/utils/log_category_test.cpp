#include "core/utils/log_category.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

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

TEST(LogTest, LinesFromBeforeTheLogFileReachItWhenItIsInstalled) {
    // ctest runs each case in a process of its own: no log file was installed yet.
    logLine(QStringLiteral("[Box] settings cut back to its last whole frame"));
    QStringList file;
    setLogSink([&](const QString &line) { file << line; });
    logLine(QStringLiteral("[Startup] local store could not be opened"));
    setLogSink({});
    ASSERT_GE(file.size(), 2);
    EXPECT_EQ(file.front(), QStringLiteral("[Box] settings cut back to its last whole frame"));
    EXPECT_EQ(file.back(), QStringLiteral("[Startup] local store could not be opened"));
    // Handed over once: a later log file starts with its own lines only.
    QStringList later;
    setLogSink([&](const QString &line) { later << line; });
    logLine(QStringLiteral("[Startup] again"));
    setLogSink({});
    EXPECT_EQ(later, QStringList{QStringLiteral("[Startup] again")});
}

}  // namespace
