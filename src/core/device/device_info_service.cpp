#include "core/device/device_info_service.h"

#include "core/device/device_info_box.h"
#include "core/utils/ids.h"
#include "core/utils/log.h"

#include <optional>

namespace {

struct Cache {
    std::optional<QString> id;
    std::optional<QString> name;
};

Cache &cache() {
    static Cache c;
    return c;
}

// The stored text under `key` when it is a non-empty text; else `make()` is stored and answered.
// A failing box answers `make()` uncached.
// Answers copies: QCoro's co_return moves from a non-const lvalue, which would empty the cache.
template <typename Make>
QCoro::Task<QString> storedOrMade(std::optional<QString> &cached, const char *key, Make make) {
    if (cached) co_return QString(*cached);
    try {
        auto opening = device::openDeviceInfoBox();
        box::UntypedBox *infoBox = co_await opening;
        const box::Value stored = infoBox->get(box::Key(key));
        if (stored.kind() == box::Value::Kind::Text && !stored.toText().isEmpty()) {
            cached = stored.toText();
            co_return QString(*cached);
        }
        const QString made = make();
        auto storing = infoBox->put(box::Key(key), box::Value(made));
        co_await storing;
        cached = made;
        co_return made;
    } catch (const std::exception &) {
        co_return make();
    }
}

}  // namespace

QCoro::Task<QString> DeviceInfoService::deviceId() {
    auto reading = storedOrMade(cache().id, "device_id", [] { return ids::newUuid(); });
    co_return co_await reading;
}

QString DeviceInfoService::cachedDeviceId() { return cache().id.value_or(QString()); }

QCoro::Task<QString> DeviceInfoService::deviceName() {
    auto reading = storedOrMade(cache().name, "device_name", [] { return QString::fromLatin1(kUnknownDevice); });
    co_return co_await reading;
}

QCoro::Task<> DeviceInfoService::warmUp() {
    try {
        auto reading = deviceId();
        co_await reading;
    } catch (...) {
        logLine(QStringLiteral("[Device] id not read at start: %1").arg(describeError(std::current_exception())));
    }
}

void DeviceInfoService::resetForTests() {
    cache() = Cache();
}
