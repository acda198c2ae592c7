#pragma once

#include "core/state/provider_container.h"

#include <QCoroTask>
#include <QString>

#include <vector>

namespace features::businesses {

struct SampleCategory {
    QString name;
    QString emoji;
};

struct SampleItem {
    QString name;
    QString category;
    double price = 0;
    bool isVeg = false;
};

// The sample menu of a new restaurant, the same in every region (prices in its currency).
const std::vector<SampleCategory> &sampleCategories();
const std::vector<SampleItem> &sampleItems();

// Creates the three categories, then the eight items, each in the earliest active category of
// its name; awaited one by one through the menu notifiers. A failure midway reaches the caller
// and keeps what was made.
QCoro::Task<> loadSampleMenu(state::ProviderContainer &container);

}  // namespace features::businesses
