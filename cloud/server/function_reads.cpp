/*
 * Holds a caller back while its holder is in read debt on the server, and passes on what was read
 * to the server's account of that holder.
 */
#include "cloud/server/function_reads.h"

#include "cloud/value/error.h"
#include "cloud/server/cloud_server.h"

#include <thread>

namespace cloud::server {

void FunctionReads::waitForRoom(const QString &holder) {
    const auto until = std::chrono::steady_clock::now() + longestWait_;
    // The debt is looked at before the clock, so a holder with room passes even when the longest
    // wait is zero.
    while (server_.readInDebtOf(holder)) {
        if (std::chrono::steady_clock::now() >= until)
            throw Error(ErrorCode::Unavailable,
                        QStringLiteral("this restaurant is reading faster than the server sends; try again shortly"));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void FunctionReads::charge(const QString &holder, qint64 bytes, qint64 fields) {
    server_.chargeReadOf(holder, bytes, fields);
}

}  // namespace cloud::server
