#pragma once

#include "core/widgets/widgets_fwd.h"
#include "models/menu.h"

#include <QWidget>

#include <optional>
#include <vector>

namespace features::cashier {

// The grid's rail: "Popular" and "All" (fixed), a divider, then the categories, which a long
// press drags to a new place.
class CategoryRail : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTabletWidth = 132;
    static constexpr int kPhoneWidth = 98;

    explicit CategoryRail(QWidget *parent = nullptr);
    void setState(const std::vector<Category> &rail, const std::optional<QString> &selection, bool tablet);

signals:
    // The tile tapped: kPopularSelection, none for All, else the category id.
    void tileTapped(const std::optional<QString> &tile);
    // A category tile dropped: its old position and the slot it was dropped into.
    void categoryMoved(int oldIndex, int newSlot);

private:
    void select(const std::optional<QString> &selection);

    QListWidget *fixed_;
    QListWidget *categories_;
    QWidget *divider_;
    std::vector<Category> rail_;
    std::optional<QString> selection_;
};

}  // namespace features::cashier
