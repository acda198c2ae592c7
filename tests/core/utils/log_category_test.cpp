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

}  // namespace
