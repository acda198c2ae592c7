/*
 * Times writing a fixed local date-time as ISO text, parsing such a text back, and formatting one
 * rupee amount with Indian grouping; each case repeats a single input, and DoNotOptimize keeps the
 * unused results from being optimised away.
 */
#include "core/utils/date_time.h"
#include "core/utils/number_format.h"

#include <benchmark/benchmark.h>

static void BM_DateTimeIsoFormat(benchmark::State &state) {
    const DateTime d = DateTime::local(2024, 3, 5, 14, 7, 9, 120, 45);
    for (auto _ : state) benchmark::DoNotOptimize(d.toIso8601String());
}
BENCHMARK(BM_DateTimeIsoFormat);

static void BM_DateTimeIsoParse(benchmark::State &state) {
    const QString text = QStringLiteral("2024-03-05T14:07:09.120045");
    for (auto _ : state) benchmark::DoNotOptimize(DateTime::tryParse(text));
}
BENCHMARK(BM_DateTimeIsoParse);

static void BM_CurrencyFormat(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(fmt::currency(123456.785, QStringLiteral("₹"), 2, fmt::Grouping::Indian));
}
BENCHMARK(BM_CurrencyFormat);

BENCHMARK_MAIN();
