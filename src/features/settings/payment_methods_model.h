#pragma once

#include <QStringList>

namespace features::settings {

// The built-in payment methods the page lists, in order; "UPI" only where the region offers it.
QStringList builtInPaymentMethods(bool upiEnabled);

}  // namespace features::settings
