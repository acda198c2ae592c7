#pragma once

#include "features/businesses/business_list_model.h"

#include "core/theme/icon.h"
#include "core/widgets/app_card.h"

namespace features::businesses {

// A business in a list: the storefront (accent for the active one), the name, and the pill
// "ACTIVE" or a swap mark.
class BusinessCard : public AppCard {
    Q_OBJECT
public:
    BusinessCard(const BusinessRow &row, bool bold, QWidget *parent = nullptr);
};

// A card of one action: an icon, a title, an optional line and a forward arrow.
class ActionCard : public AppCard {
    Q_OBJECT
public:
    ActionCard(Icon::Name icon, const QString &title, const QString &line, bool arrow, QWidget *parent = nullptr);
};

}  // namespace features::businesses
