#pragma once

#include <QString>

// What the tickets need of the region rules (currency, tax wording, UPI). The region module
// owns the rules; `forCountry` mirrors its two regions until tickets read it directly.
struct TicketRegion {
    QString country;        // "IN" or "AE"
    QString currencyCode;   // "INR", "AED"
    QString currencyShort;  // "Rs", "AED"
    bool splitTax = true;   // CGST + SGST
    QString taxName;        // "GST", "VAT"
    QString taxIdLabel;     // "GSTIN", "TRN"
    QString invoiceTitle;   // "" or "TAX INVOICE"
    bool upiEnabled = true;

    // "AE" gives the Emirates, anything else India.
    static TicketRegion forCountry(const QString &country);

    // In front of every amount of a text bill: "Rs." in India, else the code and a space.
    QString amountPrefix() const {
        return country == QLatin1String("IN") ? QStringLiteral("Rs.") : currencyCode + QLatin1Char(' ');
    }
};
