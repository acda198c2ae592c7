#include "core/database/box/box.h"

#include "core/database/box/box_store.h"
#include "core/utils/log.h"
#include "core/utils/usable_cores.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace box {

bool compactionDue(int deadEntries, int liveEntries) {
    if (deadEntries <= 60) return false;
    return liveEntries == 0 || double(deadEntries) / double(liveEntries) > 0.15;
}

void forEachRangeInParallel(std::size_t count, const std::function<void(std::size_t, std::size_t)> &work,
                            std::size_t perRange) {
    // Below `perRange` items a thread costs more than it saves.
    const std::size_t threads =
        std::clamp<std::size_t>(count / std::max<std::size_t>(perRange, 1), 1, utils::usableCores());
    auto run = [&](std::size_t part) { work(part * count / threads, (part + 1) * count / threads); };
    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);
    for (std::size_t part = 1; part < threads; ++part) helpers.emplace_back(run, part);
    run(0);
    for (std::thread &t : helpers) t.join();
}

uint64_t keyHead(const Key &key) {
    if (key.isInteger()) return key.integer();
    // Each unit in one to three bytes, as UTF-8 writes a code point: byte strings of this code
    // order as the units do, and an id of ASCII letters and digits keeps seven units in the head.
    uint64_t bytes = 0;
    int taken = 0;
    const auto put = [&](unsigned byte) {
        if (taken == 7) return;
        bytes = (bytes << 8) | byte;
        ++taken;
    };
    for (const QChar c : key.text()) {
        if (taken == 7) break;
        const unsigned u = c.unicode();
        if (u < 0x80) {
            put(u);
        } else if (u < 0x800) {
            put(0xC0 | (u >> 6));
            put(0x80 | (u & 0x3F));
        } else {
            put(0xE0 | (u >> 12));
            put(0x80 | ((u >> 6) & 0x3F));
            put(0x80 | (u & 0x3F));
        }
    }
    bytes <<= 8 * (7 - taken);
    return (uint64_t(1) << 56) | bytes;  // above every integer key
}

uint64_t BoxBase::nextRevision() {
    static std::atomic<uint64_t> last{0};
    return ++last;
}

Key linkedKey(const Link &link) {
    return link.integerKey ? Key(*link.integerKey) : Key(link.textKey);
}

void BoxBase::checkOpen() const {
    if (closed_) throw BoxError(name_, "The box is closed");
}

bool BoxBase::holdsInstanceIn(const QString &box, const Key &key, const void *instance) const {
    return store_.holdsInstance(box, key, instance);
}

void BoxBase::logFailure(const char *operation, const std::exception &error) const {
    logLine(QStringLiteral("[Box] %1: %2 failed: %3")
                .arg(name_, QString::fromUtf8(operation), QString::fromUtf8(error.what())));
}

void BoxBase::close() {
    if (closed_) return;
    closed_ = true;
    file_->close();
}

}  // namespace box
