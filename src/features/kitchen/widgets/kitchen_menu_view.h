#pragma once

#include "models/menu.h"

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QVBoxLayout;
class DialogRoute;
namespace state {
class ProviderWatcher;
}

namespace features::kitchen {

// The kitchen's menu: switch an item off, ration its portions. Each change goes through the
// menu notifier, which stores it and pushes it to the cloud; the rows follow the reloaded list.
class KitchenMenuView : public QWidget {
    Q_OBJECT
public:
    explicit KitchenMenuView(QWidget *parent = nullptr);
    // Opens the stock dialog of `item`; its answer sets the count.
    DialogRoute *editStock(const MenuItem &item);

private:
    void refresh();
    void setStock(const MenuItem &item, std::optional<int64_t> count);
    QWidget *row(const MenuItem &item, const QString &categoryName);

    state::ProviderWatcher *watcher_;
    QString search_;
    QString categoryId_;
    QLabel *counts_[3];
    QLineEdit *searchField_;
    QWidget *chips_;
    QVBoxLayout *list_;
};

}  // namespace features::kitchen
