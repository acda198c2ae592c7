/*
 * Reaches the "device_info" box in two ways: an awaited open for coroutines, and a lookup for
 * synchronous callers that must not start an open.
 */
#include "core/device/device_info_box.h"

#include "core/database/database_service.h"

namespace device {

QCoro::Task<box::UntypedBox *> openDeviceInfoBox() {
    auto opening = DatabaseService::store().openUntypedBox(QString::fromLatin1(kDeviceInfoBox));
    co_return co_await opening;
}

box::UntypedBox *openedDeviceInfoBox() {
    box::BoxStore &store = DatabaseService::store();
    const QString name = QString::fromLatin1(kDeviceInfoBox);
    return store.isOpen(name) ? &store.untypedBox(name) : nullptr;
}

}  // namespace device
