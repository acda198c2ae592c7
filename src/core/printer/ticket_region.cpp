/*
 * Matches the country code exactly, so "ae" or an empty code yields India's record.
 */
#include "core/printer/ticket_region.h"

TicketRegion TicketRegion::forCountry(const QString &country) {
    if (country == QLatin1String("AE"))
        return TicketRegion{"AE", "AED", "AED", false, "VAT", "TRN", "TAX INVOICE", false};
    return TicketRegion{"IN", "INR", "Rs", true, "GST", "GSTIN", "", true};
}
