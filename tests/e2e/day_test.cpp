// A day at the restaurant across devices: the cloud server, the owner's phone form, a desktop
// till and a kitchen display, each a process of its own, driven by the controls' object names.
#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/day_steps.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

enum class Backend { Sqlite, Postgres };

class Day : public ::testing::TestWithParam<Backend> {};

TEST_P(Day, RunsAcrossDevices) {
    const bool postgres = GetParam() == Backend::Postgres;
    const QString postgresUrl = qEnvironmentVariable("ZERBANO_TEST_POSTGRES");
    if (postgres && postgresUrl.isEmpty())
        GTEST_SKIP() << "ZERBANO_TEST_POSTGRES is not set: no PostgreSQL server to run on (scripts/test starts one)";
    try {
        DayRun run(postgres ? QStringLiteral("postgres") : QStringLiteral("sqlite"),
                   postgres ? postgresUrl : QString());
        runTheDay(run);
        run.finish();
    } catch (const DriverError &e) {
        FAIL() << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Store, Day, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto &info) { return info.param == Backend::Sqlite ? "Sqlite" : "Postgres"; });

}  // namespace
}  // namespace e2e
