#pragma once

#include "core/database/box/box_value.h"
#include "core/utils/date_time.h"
#include "models/clearable.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <optional>
#include <vector>

// Price per online partner channel, keyed by channel id ("talabat", "deliveroo", ...).
using ChannelPrices = QMap<QString, double>;

// A size or variant of a menu item, chosen by its name.
struct MenuVariation {
    QString id{};
    QString name{};
    double price = 0;
    std::optional<double> parcelPrice{};  // none: same as price
    ChannelPrices channelPrice{};

    // Every key always present ("parcelPrice" null, "channelPrice" empty when unset).
    QVariantMap toMap() const;
    // "id" and "name" must be texts; the prices follow the add-on rules.
    static MenuVariation fromMap(const QVariantMap &map);

    bool operator==(const MenuVariation &) const = default;
};

// An extra that can be added to an item; also travels inside bill and order lines.
struct AddOn {
    QString id{};
    QString name{};
    double price = 0;
    std::optional<double> parcelPrice{};
    ChannelPrices channelPrice{};

    // "channelPrice" only when there are channel prices.
    QVariantMap toMap() const;
    // "id" and "name" may be any plain value, taken as text.
    static AddOn fromMap(const QVariantMap &map);

    bool operator==(const AddOn &) const = default;
};

// A dish or product that can be sold.
struct MenuItem {
    QString id{};
    QString name{};
    std::optional<QString> nameAr{};
    double price = 0;
    std::optional<double> parcelPrice{};
    QString categoryId{};
    bool isVeg = false;
    bool isPopular = false;
    bool isActive = true;
    bool isAvailable = true;
    std::optional<int64_t> stock{};  // none: not tracked; 0: out of stock
    DateTime createdAt = DateTime::now();
    DateTime updatedAt = DateTime::now();
    QStringList mealTimes = defaultMealTimes();
    std::optional<QString> imagePath{};
    int64_t sortOrder = 0;
    std::vector<MenuVariation> variations{};
    std::vector<AddOn> addOns{};
    bool isCombo = false;
    QStringList comboItemIds{};
    std::optional<QString> shortCode{};
    QStringList suggestedItemIds{};
    bool upsellEnabled = false;
    std::optional<QString> counter{};  // kitchen station; overrides the category's
    ChannelPrices channelPrice{};

    box::Link boxLink{};

    static QStringList defaultMealTimes() { return {"Tiffin", "Lunch", "Dinner"}; }

    // Fields a copy may replace; not given keeps the old value. id, isActive, createdAt and
    // sortOrder are always kept; updatedAt becomes now.
    struct Changes {
        std::optional<QString> name{};
        Clearable<QString> nameAr{};
        std::optional<double> price{};
        Clearable<double> parcelPrice{};
        std::optional<QString> categoryId{};
        std::optional<bool> isVeg{};
        std::optional<bool> isPopular{};
        std::optional<bool> isAvailable{};
        Clearable<int64_t> stockCount{};
        std::optional<QStringList> mealTimes{};
        Clearable<QString> imagePath{};
        std::optional<std::vector<MenuVariation>> variations{};
        std::optional<std::vector<AddOn>> addOns{};
        std::optional<bool> isCombo{};
        std::optional<QStringList> comboItemIds{};
        Clearable<QString> shortCode{};
        std::optional<QStringList> suggestedItemIds{};
        std::optional<bool> upsellEnabled{};
        Clearable<QString> counter{};
        std::optional<ChannelPrices> channelPrice{};
    };
    MenuItem copyWith(const Changes &changes) const;

    bool hasAddOns() const { return !addOns.empty(); }
    bool hasVariations() const { return !variations.empty(); }
    // Active, available and not out of stock.
    bool sellable() const;
    // The item's own station, else the category's, both trimmed; none when both are blank.
    std::optional<QString> stationWith(const std::optional<QString> &categoryCounter) const;

    // The cloud document; times are not written.
    QVariantMap toMap() const;
    static const QStringList &mapKeys();
    // A missing "id" gives `documentId`; the times are the time of reading.
    static MenuItem fromMap(const QVariantMap &map, const QString &documentId = {});

    bool operator==(const MenuItem &) const = default;
};

// A group of menu items with their kitchen station and preset kitchen notes.
struct Category {
    QString id{};
    QString name{};
    QString emoji{};
    int64_t sortOrder = 0;
    bool isActive = true;
    std::optional<QString> counter{};
    QStringList instructions{};

    box::Link boxLink{};

    static QString defaultEmoji() { return QStringLiteral("🍽"); }

    // Replaces all four; a counter given as none clears it.
    Category copyWith(const QString &newName, const QString &newEmoji, const std::optional<QString> &newCounter,
                      const QStringList &newInstructions) const;

    QVariantMap toMap() const;
    static const QStringList &mapKeys();
    static Category fromMap(const QVariantMap &map, const QString &documentId = {});

    bool operator==(const Category &) const = default;
};

struct CategoryAdapter {
    static constexpr uint8_t typeId = 0;
    static constexpr const char *name = "Category";
    static box::RecordBody write(const Category &category);
    static Category read(const box::RecordBody &body);
};

struct MenuItemAdapter {
    static constexpr uint8_t typeId = 1;
    static constexpr const char *name = "MenuItem";
    static box::RecordBody write(const MenuItem &item);
    static MenuItem read(const box::RecordBody &body);
};

struct MenuVariationAdapter {
    static constexpr uint8_t typeId = 5;
    static constexpr const char *name = "MenuVariation";
    static box::RecordBody write(const MenuVariation &variation);
    static MenuVariation read(const box::RecordBody &body);
};

struct AddOnAdapter {
    static constexpr uint8_t typeId = 14;
    static constexpr const char *name = "AddOn";
    static box::RecordBody write(const AddOn &addOn);
    static AddOn read(const box::RecordBody &body);
};
