#pragma once

#include <QStringList>

namespace bench_cloud {

// A child of the rate sweep running some restaurants' devices (--sweep-devices, see rate_sweep.cpp).
int sweepDevices(const QStringList &args);

}  // namespace bench_cloud
