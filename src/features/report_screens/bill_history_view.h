#pragma once

#include "core/widgets/widgets_fwd.h"
#include "models/bill.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class RegionConfig;

namespace features::report_screens {

class BillHistoryListModel;

// The bill history's rows (as tall as they need, the report list scrolls them), "Load more" and
// the all-shown note. A tap on a row asks to open that bill.
class BillHistoryView : public QWidget {
    Q_OBJECT
public:
    explicit BillHistoryView(QWidget *parent = nullptr);
    void setBills(std::vector<std::shared_ptr<Bill>> bills, int64_t shown, const RegionConfig &region);
    void setOnOpen(std::function<void(std::shared_ptr<Bill>)> onOpen) { onOpen_ = std::move(onOpen); }
    void setOnLoadMore(std::function<void()> onLoadMore) { onLoadMore_ = std::move(onLoadMore); }
    BillHistoryListModel *model() const { return model_; }
    QListView *list() const { return list_; }

private:
    void fitHeight();

    BillHistoryListModel *model_;
    QListView *list_;
    QWidget *empty_;
    QPushButton *loadMore_;
    QLabel *allShown_;
    std::function<void(std::shared_ptr<Bill>)> onOpen_;
    std::function<void()> onLoadMore_;
};

}  // namespace features::report_screens
