#pragma once

#include "core/widgets/dialogs.h"
#include "core/widgets/keyed_rows.h"
#include "core/widgets/widgets_fwd.h"
#include "models/menu.h"

#include <QCoroTask>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace features::loyalty {

// The menu picker of the loyalty page: a search over the menu and a list of items, each with a
// tick box (several) or a radio mark (one). Several: "DONE" answers the picked ids in the order
// they were picked. One: a tap answers that item at once. Cancel or a tap outside answers nothing.
class LoyaltyItemPicker : public DialogRoute {
    Q_OBJECT
public:
    struct Texts {
        QString title;
        QString help;
        bool several = false;
    };
    LoyaltyItemPicker(const Texts &texts, std::vector<MenuItem> menu, QStringList picked);
    ~LoyaltyItemPicker() override;

    static QCoro::Task<std::optional<QStringList>> choose(QWidget *from, Texts texts, std::vector<MenuItem> menu,
                                                          QStringList picked);

private:
    void fill(const QString &search);
    QWidget *itemRow(const QString &id, const QString &name);

    bool several_;
    std::vector<MenuItem> menu_;
    QStringList picked_;
    QVBoxLayout *rows_;
    QLabel *none_;
    // A row per item (its id and name), kept while a search narrows and widens the list.
    std::unique_ptr<widgets::KeyedRows<QString, std::pair<QString, QString>>> itemRows_;
};

LoyaltyItemPicker::Texts earnPickerTexts();
LoyaltyItemPicker::Texts rewardPickerTexts();

// The earning items: several, answered with DONE.
QCoro::Task<std::optional<QStringList>> pickEarnItems(QWidget *from, std::vector<MenuItem> menu, QStringList picked);
// The free reward: one item, answered by its tap.
QCoro::Task<std::optional<QString>> pickReward(QWidget *from, std::vector<MenuItem> menu,
                                               std::optional<QString> picked);

}  // namespace features::loyalty
