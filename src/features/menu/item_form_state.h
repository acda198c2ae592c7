#pragma once

#include "models/menu.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct RestaurantSettings;

namespace features::menu {

// The working state of one open item form, read and changed by the form and by the online
// prices sheet. Every field is held as the text typed into it; the fields of a size or an
// extra are found by its id, channel prices of a row by chKey(id, channel).
struct ItemFormState {
    std::optional<MenuItem> editing{};  // none while adding

    QString nameCtrl{};
    QString nameArCtrl{};
    QString shortCodeCtrl{};
    QString counterCtrl{};
    QString priceCtrl{};
    QString parcelCtrl{};
    QString selectedCategoryId{};
    bool isVeg = true;
    bool isPopular = false;
    bool isAvailable = true;
    bool trackStock = false;
    QString stockCtrl{};
    QStringList mealTimes = MenuItem::defaultMealTimes();
    std::optional<QString> imagePath{};
    bool saving = false;

    std::vector<MenuVariation> variations{};
    QHash<QString, QString> varNameCtrls{}, varPriceCtrls{}, varParcelCtrls{};
    std::vector<AddOn> addOns{};
    QHash<QString, QString> addOnNameCtrls{}, addOnPriceCtrls{}, addOnParcelCtrls{};

    std::vector<MenuItem> menuAtOpen{};
    QStringList partnerChannels{};
    QHash<QString, double> commissions{};  // commissionFor of each partner channel at open
    QHash<QString, QString> channelCtrls{};  // by channel id
    QHash<QString, QString> varChannelCtrls{}, addOnChannelCtrls{};  // by chKey

    bool isCombo = false;
    QStringList comboIds{};
    QStringList suggestedIds{};
    bool upsellOn = false;

    bool adding() const { return !editing.has_value(); }
    double commissionFor(const QString &channel) const { return commissions.value(channel, 0.0); }
};

// "<id>|<channel>": the key of a size's or an extra's channel price field.
QString chKey(const QString &id, const QString &channel);

// An amount for an input field: no decimals when whole (200), else exactly two (199.50).
QString moneyText(double amount);
// A field's text, trimmed, as a decimal number; 0 when it does not read as one.
double num0(const QString &text);
// The same for a field that may be missing.
double num0(const std::optional<QString> &text);

// The settings' enabled channels that are online partners, in the settings' order.
QStringList partnerChannelsOf(const RestaurantSettings &settings);

// The form's start: for `item` (none: a new item), the given categories, the menu now and
// the settings now.
ItemFormState openItemForm(const std::optional<MenuItem> &item, const std::vector<Category> &categories,
                           const std::vector<MenuItem> &menu, const RestaurantSettings &settings);

}  // namespace features::menu
