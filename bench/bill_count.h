#pragma once

// How many bills a benchmark stores: its own default, or ZERBANO_BENCH_BILLS (10000, 200000,
// 1000000...) so one program measures every size the targets name.

#include <QByteArray>
#include <QtGlobal>

namespace bench {

inline int billCount(int fallback) {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("ZERBANO_BENCH_BILLS", &ok);
    return ok && n > 0 ? n : fallback;
}

}  // namespace bench
