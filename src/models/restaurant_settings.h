#pragma once

#include "core/database/box/box_value.h"
#include "core/utils/date_time.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>
#include <optional>
#include <vector>

// One kitchen printer, paired with one kitchen station. Lives only inside the settings record.
struct KotPrinter {
    QString counter{};  // the station, trimmed and upper case
    QString name{};
    QString address{};                           // "" for the till's main printer
    QString type = QStringLiteral("bluetooth");  // "bluetooth", "wifi", "usb" or "main"

    bool isWifi() const { return type == QLatin1String("wifi"); }
    bool isUsb() const { return type == QLatin1String("usb"); }
    bool isMain() const { return type == QLatin1String("main"); }
    // Any kind other than the three above prints over Bluetooth.
    bool isBluetooth() const { return !isWifi() && !isUsb() && !isMain(); }

    bool operator==(const KotPrinter &) const = default;
};

struct KotPrinterAdapter {
    static constexpr uint8_t typeId = 6;
    static constexpr const char *name = "KotPrinter";
    static box::RecordBody write(const KotPrinter &printer);
    static KotPrinter read(const box::RecordBody &body);
};

// The one settings record of the current restaurant or business. Build it with designated
// initialisers (`RestaurantSettings{.restaurantName = "Spice"}`); omitted fields keep the
// defaults below. A record whose name is empty means the device has no settings yet.
struct RestaurantSettings {
    QString restaurantName{};
    QString address{};
    QString phone{};
    QString gstin{};
    double gstPercentage = 5;
    int64_t numberOfTables = 12;
    QString billPrefix = QStringLiteral("ZRB");
    QString billFooter = QStringLiteral("Thank you! Visit Again");
    std::optional<QString> printerName{};
    std::optional<QString> printerAddress{};
    int64_t paperWidth = 80;
    int64_t lastBillNumber = 0;
    int64_t seatsPerTable = 6;
    // none: never set on this device; "": the PIN was removed; else the hash.
    std::optional<QString> voidPinHash{};
    bool splitKotByStation = false;
    std::vector<KotPrinter> kotPrinters{};
    bool autoPrintKot = true;
    QString printerType = QStringLiteral("bluetooth");
    bool compatPrintMode = false;
    QString printerWriteCharUuid{};
    bool quickBill = false;
    bool kitchenDisplayEnabled = true;
    QStringList customExpenseCategories{};
    QString upiId{};
    double maxDiscountPercent = 10;
    std::optional<QString> logoUrl{};
    QString country = QStringLiteral("IN");
    std::optional<double> restaurantLat{};
    std::optional<double> restaurantLng{};
    double deliveryBaseCharge = 0;
    double deliveryPerKm = 0;
    double deliveryFreeRadiusKm = 0;
    double deliveryFlatCharge = 0;
    std::optional<DateTime> kitchenDisplayEnabledAt{};
    bool vatInclusive = false;
    int64_t lastBillNumberWin = 0;
    QString restaurantNameAr{};
    bool fastAddCashier = false;
    QStringList businessHours{};  // seven texts, Monday first: "closed" or "HH:mm-HH:mm"; empty = not set
    bool onlineOrderingEnabled = true;
    bool deliveryOtpRequired = true;
    QStringList enabledChannels{};
    QStringList channelCommission{};  // "<channel>:<rate>"
    QStringList channelCharges{};     // encoded ChannelCharge texts
    int64_t loyaltyStampsNeeded = 0;
    QStringList loyaltyEarnItemIds{};
    std::optional<QString> loyaltyRewardItemId{};
    int64_t loyaltyHeadStart = 2;
    int64_t loyaltyExpiryDays = 60;
    bool loyaltyReceiptQr = true;
    QString loyaltyScheme = QStringLiteral("stamps");
    double loyaltyMoneyPerPoint = 0;
    int64_t loyaltyPointsNeeded = 0;
    double loyaltyRewardValue = 0;
    std::optional<QString> loyaltyResetAt{};  // ISO text of a local time
    bool kotBeep = false;
    bool kotAutoPrintHere = true;
    bool parcelPreBill = true;
    QString kotPrinterDeviceId{};
    bool deliveryUseGps = true;
    QString ownerWhatsapp{};
    bool waShiftCloseReport = false;
    bool waDayCloseReport = false;
    QStringList channelVatMode{};  // "<channel>:1" or "<channel>:0"
    QStringList customInventoryCategories{};
    QStringList customPaymentMethods{};
    bool waTillAutoOpen = true;
    int64_t billingCounters = 0;
    int64_t lastBillNumberCounter = 0;
    QString lastBillNumberCounterId{};

    box::Link boxLink{};

    static RestaurantSettings defaults() { return {}; }

    // What copyWith may replace. A field left empty keeps the current value, so an optional
    // field cannot be cleared this way (set it on the copy instead). The table layout, the
    // printer connection kind, the station printers and the bill-number counters are not
    // here: they always carry over.
    struct Changes {
        std::optional<QString> restaurantName{};
        std::optional<QString> address{};
        std::optional<QString> phone{};
        std::optional<QString> gstin{};
        std::optional<double> gstPercentage{};
        std::optional<QString> billPrefix{};
        std::optional<QString> billFooter{};
        std::optional<QString> printerName{};
        std::optional<QString> printerAddress{};
        std::optional<int64_t> paperWidth{};
        std::optional<QString> voidPinHash{};
        std::optional<bool> splitKotByStation{};
        std::optional<bool> autoPrintKot{};
        std::optional<bool> compatPrintMode{};
        std::optional<bool> quickBill{};
        std::optional<bool> kitchenDisplayEnabled{};
        std::optional<QStringList> customExpenseCategories{};
        std::optional<QString> upiId{};
        std::optional<double> maxDiscountPercent{};
        std::optional<QString> logoUrl{};
        std::optional<QString> country{};
        std::optional<double> restaurantLat{};
        std::optional<double> restaurantLng{};
        std::optional<double> deliveryBaseCharge{};
        std::optional<double> deliveryPerKm{};
        std::optional<double> deliveryFreeRadiusKm{};
        std::optional<double> deliveryFlatCharge{};
        std::optional<DateTime> kitchenDisplayEnabledAt{};
        std::optional<bool> vatInclusive{};
        std::optional<QString> restaurantNameAr{};
        std::optional<bool> fastAddCashier{};
        std::optional<QStringList> businessHours{};
        std::optional<bool> onlineOrderingEnabled{};
        std::optional<bool> deliveryOtpRequired{};
        std::optional<QStringList> enabledChannels{};
        std::optional<QStringList> channelCommission{};
        std::optional<QStringList> channelCharges{};
        std::optional<int64_t> loyaltyStampsNeeded{};
        std::optional<QStringList> loyaltyEarnItemIds{};
        std::optional<QString> loyaltyRewardItemId{};
        std::optional<int64_t> loyaltyHeadStart{};
        std::optional<int64_t> loyaltyExpiryDays{};
        std::optional<bool> loyaltyReceiptQr{};
        std::optional<QString> loyaltyScheme{};
        std::optional<double> loyaltyMoneyPerPoint{};
        std::optional<int64_t> loyaltyPointsNeeded{};
        std::optional<double> loyaltyRewardValue{};
        std::optional<QString> loyaltyResetAt{};
        std::optional<bool> kotBeep{};
        std::optional<bool> kotAutoPrintHere{};
        std::optional<bool> parcelPreBill{};
        std::optional<QString> kotPrinterDeviceId{};
        std::optional<bool> deliveryUseGps{};
        std::optional<QString> ownerWhatsapp{};
        std::optional<bool> waShiftCloseReport{};
        std::optional<bool> waDayCloseReport{};
        std::optional<QStringList> channelVatMode{};
        std::optional<QStringList> customInventoryCategories{};
        std::optional<QStringList> customPaymentMethods{};
        std::optional<bool> waTillAutoOpen{};
    };
    // A new, unstored record with the given changes.
    RestaurantSettings copyWith(const Changes &changes) const;
    RestaurantSettings copyWith() const { return copyWith(Changes()); }

    // The settings map merged into the root document: the 56 shared keys, plus "voidPinHash"
    // set to `deleteMarker` (the cloud store's field-delete sentinel), since the hash lives in
    // the private security document.
    QVariantMap toMap(const QVariant &deleteMarker) const;
    // The 56 shared keys, in field order.
    static const QStringList &mapKeys();
    // Rebuilds the record from the root document's settings map. The device's own fields
    // (printers, printer kind and options, paper width) and the bill-number counters come
    // from `device`, the record the device held before; the caller merges the counters with
    // their cloud fields. `voidPinHash` is the hash taken from the security document.
    // Throws MapReadError for a value of the wrong kind.
    static RestaurantSettings fromMap(const QVariantMap &map, const RestaurantSettings &device,
                                      const std::optional<QString> &voidPinHash);
    // Takes the device's own fields (printers, paper width, kitchen-ticket options) from
    // `device`: the cloud never holds them.
    void copyDeviceFields(const RestaurantSettings &device);

    bool operator==(const RestaurantSettings &) const = default;
};

struct RestaurantSettingsAdapter {
    static constexpr uint8_t typeId = 4;
    static constexpr const char *name = "RestaurantSettings";
    static box::RecordBody write(const RestaurantSettings &settings);
    static RestaurantSettings read(const box::RecordBody &body);
};
