/*
 * Holds the grid's cards as ready-to-paint values, so painting needs neither the cart nor the
 * region. setItems either resets the list or, for the same items, updates emojis in place and
 * passes on to setCart, which revalues the cards and signals the rows that differ. The delegate
 * reads the cards through card(), past the item roles.
 */
#include "features/cashier/screen/menu_card_list_model.h"

#include "core/region/region_config.h"
#include "features/cashier/order/current_order.h"
#include "features/cashier/screen/menu_grid_model.h"
#include "platform/file_exists_cache.h"

namespace features::cashier {

namespace {
// Web addresses count as shown without a check; the file check is asked only about other non-empty
// paths.
bool pictureShown(const std::optional<QString> &path, const MenuCardListModel::FileCheck &exists) {
    if (!path || path->isEmpty()) return false;
    if (path->startsWith(QLatin1String("http://")) || path->startsWith(QLatin1String("https://"))) return true;
    return exists(*path);
}
}  // namespace

MenuCardListModel::MenuCardListModel(QObject *parent)
    : QAbstractListModel(parent), exists_([](const QString &path) { return FileExistsCache::shared().exists(path); }) {}

// Compares item by item in order, so two swapped items already count as a new list.
bool MenuCardListModel::sameItems(const std::vector<MenuItem> &items) const {
    if (items.size() != cards_.size()) return false;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!(items[i] == cards_[i].item)) return false;
    return true;
}

void MenuCardListModel::setItems(const std::vector<MenuItem> &items, const std::vector<Category> &categories,
                                 const CurrentOrder &cart, const RegionConfig &region) {
    if (sameItems(items)) {
        // Category emojis may have changed without the items.
        for (std::size_t i = 0; i < cards_.size(); ++i) {
            const QString emoji = categoryEmoji(cards_[i].item.categoryId, categories);
            if (emoji == cards_[i].emoji) continue;
            cards_[i].emoji = emoji;
            emit dataChanged(index(int(i)), index(int(i)));
        }
        setCart(cart, region);
        return;
    }
    // A reset makes the view lay out everything again, so it is kept for lists that differ. The
    // file checks run on this path alone.
    beginResetModel();
    cards_.clear();
    cards_.reserve(items.size());
    for (const MenuItem &item : items) {
        MenuCard card;
        card.item = item;
        card.emoji = categoryEmoji(item.categoryId, categories);
        card.hasPicture = pictureShown(item.imagePath, exists_);
        card.quantity = quantityInActiveSet(cart, item.id);
        card.price = cart.unitPriceFor(item);
        card.priceText = region.money(card.price).trimmed();
        cards_.push_back(std::move(card));
    }
    endResetModel();
}

std::vector<int> MenuCardListModel::setCart(const CurrentOrder &cart, const RegionConfig &region) {
    std::vector<int> changed;
    for (std::size_t i = 0; i < cards_.size(); ++i) {
        MenuCard &card = cards_[i];
        const int64_t quantity = quantityInActiveSet(cart, card.item.id);
        const double price = cart.unitPriceFor(card.item);
        // Exact comparison of the doubles is enough: it asks whether the price came out different,
        // and an unchanged card should not repaint.
        if (quantity == card.quantity && price == card.price) continue;
        card.quantity = quantity;
        if (price != card.price) {
            card.price = price;
            card.priceText = region.money(price).trimmed();
        }
        changed.push_back(int(i));
    }
    // Signalled after the loop, so a listener finds all cards already revalued. If just one item
    // goes from 2 to 3, one row is sent and returned.
    for (int row : changed) emit dataChanged(index(row), index(row));
    return changed;
}

// The list is flat: a card has no children, so a valid parent gives 0.
int MenuCardListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(cards_.size());
}

QVariant MenuCardListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= int(cards_.size())) return {};
    const MenuCard &card = cards_[std::size_t(index.row())];
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return card.item.name;
    if (role == Qt::ToolTipRole) return card.item.name;
    return {};
}

}  // namespace features::cashier
