/*
 * Keeps the typed text as its only changing state and works out the quantity, parcel count and
 * display texts from it at each call. The parsing does little checking of its own, since press()
 * is the one place that changes the text and keeps it well formed.
 */
#include "features/cashier/screen/dial_pad_entry.h"

#include "core/region/region_config.h"

namespace features::cashier {

namespace {
// Each part has at most three digits, so the conversion cannot overflow.
int64_t numberOf(const QString &digits) {
    return digits.isEmpty() ? 0 : digits.toLongLong();
}
}  // namespace

void DialPadEntry::press(const QString &key) {
    if (key == QStringLiteral("⌫")) {
        if (!text_.isEmpty()) text_.chop(1);
        return;
    }
    const int star = int(text_.indexOf(QLatin1Char('*')));
    if (key == QLatin1String("*") || key == QStringLiteral("×")) {
        // Ignored on an empty entry, so the text never starts with "*", and ignored when there is
        // one already.
        if (!text_.isEmpty() && star < 0) text_ += QLatin1Char('*');
        return;
    }
    // isDigit() accepts digits of other scripts too; the upper bound leaves just 0 to 9.
    if (key.size() != 1 || !key.at(0).isDigit() || key.at(0).unicode() > '9') return;
    // Counts the digits on the side being typed: "12*3" gives 4 - 2 - 1 = 1, so two more fit.
    const qsizetype part = star < 0 ? text_.size() : text_.size() - star - 1;
    if (part < kMaxDigits) text_ += key;
}

int64_t DialPadEntry::quantity() const {
    const int star = int(text_.indexOf(QLatin1Char('*')));
    return numberOf(star < 0 ? text_ : text_.left(star));
}

int64_t DialPadEntry::parcelCount() const {
    const int star = int(text_.indexOf(QLatin1Char('*')));
    return star < 0 ? 1 : numberOf(text_.mid(star + 1));
}

bool DialPadEntry::hasParcelPart() const {
    // Both "12*" and "12*0" count as having no parcel part, so the texts show the quantity alone
    // and parcelCountToAdd() gives 1.
    return text_.contains(QLatin1Char('*')) && parcelCount() > 0;
}

QString DialPadEntry::entryText() const {
    if (text_.isEmpty()) return QStringLiteral("0");
    QString shown = text_;
    return shown.replace(QLatin1Char('*'), QStringLiteral(" × "));
}

QString DialPadEntry::summary(const RegionConfig &region) const {
    const int64_t qty = quantity();
    if (qty <= 0) return {};
    if (hasParcelPart()) {
        const int64_t parcels = parcelCount();
        const int64_t units = qty * parcels;
        // For "12*3" at a unit value of 2.5 this reads 12 qty, 3 parcel, 36 units and the money
        // text for 90.
        return QStringLiteral("%1 qty × %2 parcel = %3  |  %4")
            .arg(qty)
            .arg(parcels)
            .arg(units)
            .arg(region.money(double(qty) * double(parcels) * unitValue_).trimmed());
    }
    return QStringLiteral("%1 qty  |  %2").arg(qty).arg(region.money(unitValue_ * double(qty)).trimmed());
}

QString DialPadEntry::buttonText() const {
    if (!canAdd()) return QStringLiteral("ENTER QTY");
    if (hasParcelPart()) return QStringLiteral("ADD  %1 × %2P").arg(quantity()).arg(parcelCount());
    return QStringLiteral("ADD  %1").arg(quantity());
}

int64_t DialPadEntry::parcelCountToAdd() const {
    const int64_t parcels = parcelCount();
    return parcels < 1 ? 1 : parcels;
}

}  // namespace features::cashier
