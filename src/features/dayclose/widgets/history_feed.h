#pragma once

#include "core/widgets/keyed_rows.h"
#include "core/widgets/responsive_layout.h"
#include "core/widgets/widget_task.h"
#include "features/dayclose/widgets/history_page.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace features::dayclose {

// The list of a close history: its records loaded again on each reload (the rows shown stay
// while they load), a row per record kept with the width it was drawn for, and the empty text
// when there are none.
template <typename Record>
class HistoryFeed {
public:
    using Load = std::function<QCoro::Task<std::vector<Record>>()>;
    using Key = std::function<QString(const Record &)>;
    using Row = std::function<QWidget *(const Record &, bool compact)>;

    // `screen` owns the feed; `task` names its loads in the log.
    HistoryFeed(QWidget *screen, HistoryPage *page, QString task, QString emptyText, Load load, Key key, Row row)
        : screen_(screen),
          page_(page),
          task_(std::move(task)),
          emptyText_(std::move(emptyText)),
          load_(std::move(load)),
          key_(std::move(key)),
          rows_(page->rows(), [row = std::move(row)](const Shown &shown) { return row(shown.first, shown.second); }) {}

    void reload() {
        const uint64_t fetch = ++fetch_;
        if (!page_->showingRows()) page_->showLoading();
        widgets::start(screen_, task_, [this, fetch]() -> QCoro::Task<> {
            auto loading = load_();
            const std::vector<Record> records = co_await widgets::bound(screen_, std::move(loading));
            // Only the newest load is shown.
            if (fetch == fetch_) show(records);
        });
    }

private:
    using Shown = std::pair<Record, bool>;

    void show(const std::vector<Record> &records) {
        const bool compact = !ResponsiveLayout::isTablet(screen_);
        std::vector<std::pair<QString, Shown>> shown;
        QSet<QString> used;
        for (const Record &record : records) shown.push_back({historyKey(key_(record), used), {record, compact}});
        rows_.sync(shown);
        if (records.empty())
            page_->showEmpty(emptyText_);
        else
            page_->showRows();
    }

    QWidget *screen_;
    HistoryPage *page_;
    QString task_;
    QString emptyText_;
    Load load_;
    Key key_;
    widgets::KeyedRows<QString, Shown> rows_;
    uint64_t fetch_ = 0;
};

}  // namespace features::dayclose
