/*
 * Builds the ordered list of built-in payment method names, placing UPI after Card when the caller
 * enables it.
 */
#include "features/settings/payment_methods_model.h"

namespace features::settings {

QStringList builtInPaymentMethods(bool upiEnabled) {
    QStringList methods = {QStringLiteral("Cash"), QStringLiteral("Card")};
    if (upiEnabled) methods << QStringLiteral("UPI");
    methods << QStringLiteral("Split") << QStringLiteral("Credit");
    return methods;
}

}  // namespace features::settings
