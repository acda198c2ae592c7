#pragma once

#include "cloud/functions/figure_reads.h"

#include <chrono>

namespace cloud::server {

class CloudServer;

// What a server function reads for a restaurant comes out of that restaurant's read budget,
// the same one its devices' answers and live changes draw on.
class FunctionReads final : public functions::ReadMeter {
public:
    explicit FunctionReads(CloudServer &server, std::chrono::milliseconds longestWait = std::chrono::seconds(30))
        : server_(server), longestWait_(longestWait) {}

    void waitForRoom(const QString &holder) override;
    void charge(const QString &holder, qint64 bytes, qint64 fields) override;

private:
    CloudServer &server_;
    std::chrono::milliseconds longestWait_;
};

}  // namespace cloud::server
