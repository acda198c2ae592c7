#pragma once

#include "models/menu.h"

#include <QAbstractListModel>

#include <cstdint>
#include <functional>
#include <vector>

class RegionConfig;

namespace features::cashier {

struct CurrentOrder;

// One card of the cashier's grid: the item and the two values it takes from the cart.
struct MenuCard {
    MenuItem item;
    QString emoji;  // the category's, the plate without one
    bool hasPicture = false;
    int64_t quantity = 0;  // in the active parcel set
    double price = 0;      // the cart's price of the item without a variation
    QString priceText;
};

// The grid's cards. A new menu view replaces them; a cart change signals only the cards whose
// own quantity or price changed, so only those repaint.
class MenuCardListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // Whether a local picture file exists (the run's FileExistsCache by default).
    using FileCheck = std::function<bool(const QString &path)>;

    explicit MenuCardListModel(QObject *parent = nullptr);
    void setFileCheck(FileCheck check) { exists_ = std::move(check); }

    // The cards of `items` (emojis from `categories`), valued from `cart`. The same items as
    // shown keep their cards and only take the cart's values.
    void setItems(const std::vector<MenuItem> &items, const std::vector<Category> &categories, const CurrentOrder &cart,
                  const RegionConfig &region);
    // Rows whose quantity or price changed; each is signalled on its own.
    std::vector<int> setCart(const CurrentOrder &cart, const RegionConfig &region);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    const MenuCard &card(int row) const { return cards_.at(std::size_t(row)); }
    int count() const { return int(cards_.size()); }

private:
    bool sameItems(const std::vector<MenuItem> &items) const;

    std::vector<MenuCard> cards_;
    FileCheck exists_;
};

}  // namespace features::cashier
