#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/keyed_rows.h"
#include "core/widgets/widgets_fwd.h"
#include "models/menu.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <tuple>

class DialogRoute;

namespace features::kitchen {

// The kitchen's menu: switch an item off, ration its portions. Each change goes through the
// menu notifier, which stores it and pushes it to the cloud; the rows follow the reloaded list.
class KitchenMenuView : public QWidget {
    Q_OBJECT
public:
    explicit KitchenMenuView(state::ProviderContainer &container, QWidget *parent = nullptr);
    // Opens the stock dialog of `item`; its answer sets the count.
    DialogRoute *editStock(const MenuItem &item);

    ~KitchenMenuView() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // A category chip: its id, its label and whether it is the one chosen.
    using CategoryChip = std::tuple<QString, QString, bool>;
    // An item's row: the item, its category's name and the region's country code.
    using ShownItem = std::tuple<MenuItem, QString, QString>;

    void refresh();
    void setStock(const MenuItem &item, std::optional<int64_t> count);
    QWidget *row(const MenuItem &item, const QString &categoryName, const QString &country);

    state::ProviderWatcher *watcher_;
    QString search_;
    QString categoryId_;
    QLabel *counts_[3];
    QLineEdit *searchField_;
    QWidget *chips_;
    QVBoxLayout *column_;
    QVBoxLayout *list_;
    QWidget *empty_;
    std::unique_ptr<widgets::KeyedRows<QString, CategoryChip>> chipRows_;
    std::unique_ptr<widgets::KeyedRows<QString, ShownItem>> rows_;
};

}  // namespace features::kitchen
