#pragma once

#include "core/widgets/widgets_fwd.h"
#include "features/menu/item_form_state.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>

class RegionConfig;

namespace features::menu {

// Edits the open item form's partner channel prices, one channel at a time; stores nothing
// itself (the form's save does).
class OnlinePricesSheet : public QWidget {
    Q_OBJECT
public:
    // `region`: whose currency symbol stands before the prices.
    OnlinePricesSheet(std::shared_ptr<ItemFormState> form, const RegionConfig &region, QWidget *parent = nullptr);

    // Opens the sheet over the window of `from`; completes when it closes.
    static QCoro::Task<> show(QWidget *from, std::shared_ptr<ItemFormState> form, const RegionConfig *region);

    const QString &channel() const { return channel_; }

private:
    void redraw();
    void updateRowLines();

    std::shared_ptr<ItemFormState> form_;
    const RegionConfig &region_;
    QString channel_;
    QVBoxLayout *body_;
};

}  // namespace features::menu
