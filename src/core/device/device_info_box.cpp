#include "core/device/device_info_box.h"

#include "core/database/database_service.h"

namespace device {

QCoro::Task<box::UntypedBox *> openDeviceInfoBox() {
    co_return co_await DatabaseService::store().openUntypedBox(QString::fromLatin1(kDeviceInfoBox));
}

box::UntypedBox *openedDeviceInfoBox() {
    box::BoxStore &store = DatabaseService::store();
    const QString name = QString::fromLatin1(kDeviceInfoBox);
    return store.isOpen(name) ? &store.untypedBox(name) : nullptr;
}

}  // namespace device
