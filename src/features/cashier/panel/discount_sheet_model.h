#pragma once

// The bill discount sheet's state and rules: the kind, the value as typed, the reason, the
// error; the amount and the preview; the checks of "APPLY DISCOUNT" and when the owner's void
// PIN is needed. Nothing reaches the cart from here.

#include "core/security/void_pin.h"
#include "core/state/providers.h"
#include "features/void_confirm/void_pin_check.h"
#include "models/restaurant_settings.h"
#include "models/staff.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace features::cashier {

struct CurrentOrder;

// The PIN check the void PIN prompt runs (void_confirm::voidPinCheckProvider).
using void_confirm::VoidPinCheck;

class DiscountSheetModel {
public:
    DiscountSheetModel(const CurrentOrder &cart, const RestaurantSettings &settings, std::optional<Zone> zone,
                       double subtotal);

    // The longest leading part of `text` with digits, at most one point and two decimals.
    static QString filterValue(const QString &text);

    const QString &kind() const { return kind_; }  // "percent" or "flat"
    const QString &valueText() const { return valueText_; }
    const QString &reason() const { return reason_; }
    const QString &error() const { return error_; }
    bool hadDiscount() const { return hadDiscount_; }
    double subtotal() const { return subtotal_; }

    void setKind(const QString &kind);
    void setValueText(const QString &text);
    void setReason(const QString &reason) { reason_ = reason.left(40); }
    void pickPercent(int n);
    bool quickHighlighted(int n) const;

    double parsedValue() const;
    // Percent: round(subtotal x v) / 100; flat: v; clamped to 0..subtotal.
    double discountFor(double value) const;
    // The TOTAL after a discount of `amount`, by the panel's rules (the cart channel's VAT mode).
    double totalAfter(double amount) const;
    // "You give -<amount>  ·  New total <total>", empty while the discount is 0.
    QString preview() const;

    enum class Check { refused, needsPin, ok };
    // Runs the apply checks; a refusal sets the error.
    Check check();
    // "Discounts above <max>% need the owner's Void PIN."
    QString pinMessage() const;
    const std::optional<QString> &storedHash() const { return settings_.voidPinHash; }

private:
    RestaurantSettings settings_;
    std::optional<Zone> zone_;
    std::optional<QString> channel_;
    double subtotal_;
    QString kind_ = QStringLiteral("percent");
    QString valueText_;
    QString reason_;
    QString error_;
    bool hadDiscount_ = false;
};

}  // namespace features::cashier
