#pragma once

#include "core/database/box/box.h"

#include <QCoroTask>

namespace device {

// The untyped box "device_info": this installation's id and name, its counter per scope.
inline constexpr const char *kDeviceInfoBox = "device_info";

// Opens the box on demand in the device's box store; throws BoxError when it cannot.
QCoro::Task<box::UntypedBox *> openDeviceInfoBox();
// The box when it is already open, else nullptr.
box::UntypedBox *openedDeviceInfoBox();

}  // namespace device
