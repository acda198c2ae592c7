#pragma once

// The dial pad's entry: digits with at most one "*" between the quantity and the parcel count,
// each side at most three digits, and what the pad shows for it.

#include <QString>

#include <cstdint>

class RegionConfig;

namespace features::cashier {

class DialPadEntry {
public:
    // The unit value (variation and add-ons included) is fixed when the pad opens.
    explicit DialPadEntry(double unitValue = 0) : unitValue_(unitValue) {}

    // A digit "0".."9", "*" (the "×" key) or "⌫"; a key that would break the limits is ignored.
    void press(const QString &key);

    const QString &text() const { return text_; }
    int64_t quantity() const;
    // 1 without a "*", 0 while nothing follows it.
    int64_t parcelCount() const;
    bool hasParcelPart() const;
    double unitValue() const { return unitValue_; }

    // The entry with " × " for "*", "0" while empty.
    QString entryText() const;
    // Shown only while the quantity is above 0; empty otherwise.
    QString summary(const RegionConfig &region) const;
    QString buttonText() const;
    bool canAdd() const { return quantity() >= 1; }
    // The parcel count handed to the cart: 1 without a parcel part.
    int64_t parcelCountToAdd() const;

    static constexpr int kMaxDigits = 3;

private:
    double unitValue_;
    QString text_;
};

}  // namespace features::cashier
