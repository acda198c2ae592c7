/*
 * Supplies one fixed profile, built at the first call and copied out.
 */
#include "core/printer/printer_profile.h"

QCoro::Task<PrinterProfile> loadPrinterProfile() {
    static const PrinterProfile profile{QStringLiteral("default"), {{0, QStringLiteral("CP437")}}};
    co_return profile;
}
