#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// Where a cloud list came from. Only the server's answer is known to hold the whole
// collection; a list answered from the device's offline cache may hold only part of it.
enum class CloudListSource { Server, DeviceCache };

// One snapshot of a live cloud collection: the records, where they came from, the root
// document they were read under, and the snapshot's number. Numbers are unique for the run
// and grow with every snapshot delivered, so a list is known by its snapshot, not its content.
template <typename T>
struct CloudList {
    std::vector<T> items{};
    CloudListSource source = CloudListSource::Server;
    QString root{};
    uint64_t snapshot = 0;
};

namespace firebase {
// The next snapshot number of the run (from 1).
uint64_t nextSnapshotNumber();
}  // namespace firebase
