/*
 * Holds the fixed table of card schemes, built once and shared by reference, and looks single
 * schemes up in it by id.
 */
#include "features/accounts/card_brand.h"

namespace features::accounts {

namespace {

// The value reads 0xAARRGGBB; fromRgba honours the alpha byte, so the leading FF is needed for an
// opaque colour.
QColor argb(unsigned int value) {
    return QColor::fromRgba(value);
}

}  // namespace

const std::vector<CardBrand> &allCardBrands() {
    static const std::vector<CardBrand> brands = {
        {"Visa", "Visa", {argb(0xFF1A1F71), argb(0xFF2C3E9E)}, argb(0xFFF7B600)},
        {"Mastercard", "Mastercard", {argb(0xFF1F1B18), argb(0xFF3A2C24)}, argb(0xFFF79E1B)},
        {"Amex", "American Express", {argb(0xFF006FCF), argb(0xFF2E9BE8)}, Qt::white},
        {"RuPay", "RuPay", {argb(0xFF0B7A45), argb(0xFF119C58)}, argb(0xFFF7941D)},
        {"UnionPay", "UnionPay", {argb(0xFF00447C), argb(0xFF005BAC)}, argb(0xFFE21836)},
        {"Discover", "Discover", {argb(0xFF2B2B2B), argb(0xFF474747)}, argb(0xFFFF6000)},
        {"Diners", "Diners Club", {argb(0xFF0B3C7D), argb(0xFF15589E)}, Qt::white},
        {"Other", "Other card", {argb(0xFF37474F), argb(0xFF546E7A)}, argb(0xFF90A4AE)},
    };
    return brands;
}

// The match is exact and case-sensitive: "Visa" is found, "visa" is not. An unknown id gives none
// rather than the "Other" entry.
std::optional<CardBrand> cardBrandOf(const std::optional<QString> &id) {
    if (!id || id->isEmpty()) return std::nullopt;
    for (const auto &brand : allCardBrands()) {
        if (brand.id == *id) return brand;
    }
    return std::nullopt;
}

}  // namespace features::accounts
