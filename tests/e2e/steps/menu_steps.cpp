// The owner gives a sample dish a short code, two sizes and an add-on in the Menu tab, so the
// counter's first sale goes through the search by code and both pickers.
#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/day_steps.h"
#include "steps/navigation.h"

#include "features/menu/object_names.h"

namespace e2e {

namespace menu = features::menu::names;

namespace {

// The visible fields of the form's option rows whose names start with `rowPrefix` and end
// with `.<field>`, in the form's order.
QStringList optionFields(Device &owner, const QString &rowPrefix, const QString &field) {
    QStringList names;
    for (const Control &c : owner.shownStartingWith(rowPrefix))
        if (c.name.endsWith(QLatin1Char('.') + field)) names.append(c.name);
    return names;
}

// Adds one option row by its "Add" button and fills its name and dine price.
void addOption(Device &owner, const QString &addButton, const QString &rowPrefix, const QString &name,
               const QString &price) {
    const qsizetype before = optionFields(owner, rowPrefix, QStringLiteral("name")).size();
    owner.click(addButton);
    QStringList names;
    if (!waitUntil(
            [&] {
                names = optionFields(owner, rowPrefix, QStringLiteral("name"));
                return names.size() == before + 1;
            },
            Device::kWaitMs))
        throw DriverError(QStringLiteral("the item form shows no new row for \"%1\"").arg(name));
    const QStringList prices = optionFields(owner, rowPrefix, QStringLiteral("price"));
    owner.type(names.last(), name);
    owner.type(prices.last(), price);
}

}  // namespace

void ownerGivesADishChoices(DayRun &run) {
    Device &owner = run.owner();
    run.step(QStringLiteral("owner gives Chicken 65 a short code, a half and a full plate and an add-on"), [&] {
        openTab(owner, QStringLiteral("menu"));
        owner.clickItem(menu::grid, kChoiceDish.name);
        owner.waitFor(menu::itemForm);
        owner.type(menu::itemShortCode, kChoiceDish.shortCode);
        const QString variations = QStringLiteral("itemForm.variation.");
        addOption(owner, menu::itemAddVariation, variations, QStringLiteral("Half"), QStringLiteral("100"));
        addOption(owner, menu::itemAddVariation, variations, kChoiceDish.variation, kChoiceDish.variationPrice);
        addOption(owner, menu::itemAddAddOn, QStringLiteral("addon_"), kChoiceDish.addOn, kChoiceDish.addOnPrice);
        owner.click(menu::itemSave);
        owner.waitGone(menu::itemForm);
    });
}

}  // namespace e2e
