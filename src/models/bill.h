#pragma once

#include "core/database/box/box_value.h"
#include "core/utils/date_time.h"
#include "models/clearable.h"
#include "models/menu.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <optional>
#include <vector>

// One line of a bill. Changes make a new line.
struct BillItem {
    QString menuItemId{};
    QString name{};
    double price = 0;  // one item as the cart priced it, add-ons not included
    int64_t quantity = 0;
    bool isVeg = false;
    int64_t parcelQty = 1;  // identical parcel sets this line stands for
    std::optional<QString> variationName{};
    std::vector<AddOn> addOns{};
    QStringList comboComponents{};
    std::optional<QString> note{};
    std::optional<QString> nameAr{};

    struct Changes {
        std::optional<int64_t> quantity{};
        std::optional<int64_t> parcelQty{};
        std::optional<double> price{};
        std::optional<std::vector<AddOn>> addOns{};
        Clearable<QString> note{};
    };
    BillItem copyWith(const Changes &changes) const;

    double addOnsUnitTotal() const;
    // (price + add-ons) x quantity x parcel sets, unrounded.
    double total() const;
    int64_t finalQty() const { return quantity * parcelQty; }
    QString displayName() const;
    // The trimmed Arabic name, none when blank.
    std::optional<QString> displayNameAr() const;
    QString comboComponentsLine() const;

    QVariantMap toMap() const;
    static BillItem fromMap(const QVariantMap &map);

    bool operator==(const BillItem &) const = default;
};

// A bill: settled, pending or void. Changed in place and stored again under its id.
struct Bill {
    QString id{};
    QString billNumber{};
    DateTime dateTime{};
    QString orderType{};  // "Dining", "Parcel" or "Delivery"
    std::optional<int64_t> tableNumber{};
    std::vector<BillItem> items{};
    double subtotal = 0;
    double cgst = 0;  // the whole VAT under the UAE rules
    double sgst = 0;
    double total = 0;  // payable; the tip is not part of it
    QString paymentMethod{};
    bool isPrinted = false;
    std::optional<int64_t> seatNumber{};
    double zoneCharge = 0;
    std::optional<QString> zoneName{};
    double roundOff = 0;
    bool isCancelled = false;
    std::optional<QString> cancelReason{};
    std::optional<QString> cancelledBy{};
    std::optional<DateTime> cancelledAt{};
    std::optional<QString> kitchenOrderId{};
    double discountAmount = 0;
    std::optional<QString> discountType{};  // "percent", "flat" or "loyalty"
    double discountValue = 0;
    std::optional<QString> discountReason{};
    std::optional<QString> customerPhone{};
    std::optional<QString> deliveryAddress{};
    std::optional<double> deliveryLat{};
    std::optional<double> deliveryLng{};
    double deliveryCharge = 0;
    std::optional<QString> deliveryOtp{};
    std::optional<QString> orderId{};
    bool vatInclusive = false;
    std::optional<QString> sessionId{};
    double splitCash = 0;
    double splitCard = 0;
    double splitCredit = 0;
    std::optional<QString> buyerName{};
    std::optional<QString> buyerTrn{};
    std::optional<QString> buyerAddress{};
    double tipAmount = 0;
    bool isPickup = false;
    std::optional<QString> staffName{};
    std::optional<QString> customerName{};
    std::optional<QString> channel{};
    std::optional<QString> aggregatorRef{};
    std::optional<double> commissionRate{};
    std::optional<QString> loyaltyPhone{};
    std::optional<QString> cardBrand{};
    std::optional<QString> counterId{};

    box::Link boxLink{};

    // Portions of the total paid in cash, by card and on credit.
    double cashPortion() const;
    double cardPortion() const;
    double creditPortion() const;
    // A payment method the restaurant added in its settings.
    bool isCustomMethod() const;
    // The payment text shown and printed: a partner's label, "Card (<brand>)", or the method.
    QString paymentDisplay() const;
    double totalWithTip() const { return total + tipAmount; }
    bool isLoyaltyRedemption() const { return discountType == QStringLiteral("loyalty"); }
    bool isB2b() const { return buyerTrn && !buyerTrn->trimmed().isEmpty(); }

    // The record's keys of the cloud document plus "tzOffsetMinutes"; the gateway adds the
    // server's "createdAt" and "updatedAt".
    QVariantMap toMap() const;
    // None when "dateTime" is missing or no date-time text; a value of a wrong kind elsewhere
    // throws MapReadError. A missing "id" gives `documentId`, a missing "paymentMethod" "Cash".
    static std::optional<Bill> fromMap(const QVariantMap &map, const QString &documentId = {});

    bool operator==(const Bill &) const = default;
};

struct BillItemAdapter {
    static constexpr uint8_t typeId = 2;
    static constexpr const char *name = "BillItem";
    static box::RecordBody write(const BillItem &item);
    static BillItem read(const box::RecordBody &body);
};

struct BillAdapter {
    static constexpr uint8_t typeId = 3;
    static constexpr const char *name = "Bill";
    static box::RecordBody write(const Bill &bill);
    static Bill read(const box::RecordBody &body);
};
