#pragma once

#include <QString>

// Everything that differs between the two regions the system knows (India and the
// United Arab Emirates). There are exactly two instances; pick one with fromCountry.
class RegionConfig {
public:
    QString country;
    QString currencySymbol;
    QString currencyCode;
    QString currencyShort;
    int decimalDigits;
    QString numberLocale;
    bool splitTax;
    QString taxName;
    QString taxIdLabel;
    QString invoiceTitle;
    bool roundUpTotal;
    bool upiEnabled;
    QString dialCode;
    int mobileDigits;
    QString timeZoneName;

    static const RegionConfig &india();
    static const RegionConfig &uae();
    // The UAE rules for exactly "AE"; India for any other value.
    static const RegionConfig &fromCountry(const QString &code);

    // The amount as a currency text: "₹1,23,456" or "AED 1,234.50"; without the symbol when asked.
    QString money(double amount, bool showSymbol = true) const;
    // As money(), but an amount with paise where the region shows none ("₹13.75" beside "₹578"),
    // so the lines of a bill on screen add up to its total.
    QString moneyWithPaise(double amount) const;
    // As money(), rounded to whole units in both regions, for the places that show no decimals
    // beside grouped amounts: "₹1,302", "AED 1,302".
    QString wholeMoney(double amount) const;
    // As money(), with two decimals in both regions, for the rates and round-offs shown to the
    // paisa: "₹46.67", "₹1,23,456.00", "-AED 0.40".
    QString moneyWithDecimals(double amount) const;
    // Grouped the region's way, no decimals when whole, else two: "₹2,500", "₹0.50", "AED 12.50".
    QString compactMoney(double amount) const;
    // The texts sent out as messages (a WhatsApp bill, a salary statement) keep their numbers
    // ungrouped, the symbol straight before them: no decimals when whole, else two ("₹150",
    // "₹149.50", "AED 1234.50"); or rounded to whole units ("₹3500", "-AED 5").
    QString messageMoney(double amount) const;
    QString messageWholeMoney(double amount) const;
    // The report PDFs' amounts: the symbol, a blank, the amount with at most three decimals and
    // no trailing zeros, after rounding to whole units where the region shows no decimals:
    // "₹ 1,23,457", "AED 1,234.5".
    QString reportMoney(double amount) const;
    // "Shift" in the UAE, "Day" in India.
    QString sessionNoun() const;
    QString zReportTitle() const;
    // The shop's fixed offset from UTC in minutes (+04:00 or +05:30).
    int shopOffsetMinutes() const;
    // True when the device's current offset differs from the shop's.
    bool deviceClockMismatched() const;
    // "+05:30", "-03:30", "+00:00".
    static QString formatOffset(int offsetMinutes);

    // The warning text when the device clock is off, else an empty text.
    QString deviceClockWarningText() const;

    RegionConfig(const RegionConfig &) = delete;
    RegionConfig &operator=(const RegionConfig &) = delete;

private:
    RegionConfig() = default;
};

// The result of computeBillTotals; cgst and sgst are not rounded.
struct BillTotals {
    double cgst = 0;
    double sgst = 0;
    double roundOff = 0;
    double total = 0;
    bool vatInclusive = false;

    bool operator==(const BillTotals &) const = default;
};

// The one computation of a bill's taxes, round-off and grand total. No checks on inputs:
// a negative discount or charge is simply added.
BillTotals computeBillTotals(const RegionConfig &region, bool vatInclusive, double subtotal, double taxPercent,
                             double discountAmount = 0, double zoneCharge = 0, double deliveryCharge = 0);
