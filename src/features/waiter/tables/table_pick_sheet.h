#pragma once

// The sheets that point at a table, then at a seat of it: the common step of every move and
// merge. They follow the live floor while open, answer the choice and change nothing.

#include "core/state/state_fwd.h"
#include "core/widgets/keyed_rows.h"
#include "core/widgets/widgets_fwd.h"
#include "features/waiter/tables/floor_tile.h"
#include "features/waiter/tables/pick_sheets_model.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace features::waiter {

class TablePickSheet : public QWidget {
    Q_OBJECT
public:
    TablePickSheet(QString title, QString subtitle, TablePickOptions options, state::ProviderContainer &container);
    ~TablePickSheet() override;
    const std::vector<int64_t> &chosen() const { return chosen_; }

private:
    void refresh();
    void tap(int64_t table);
    // A zone's heading and its tiles, from the heading then each table's number and caption.
    QWidget *section(const QStringList &tiles);

    TablePickOptions options_;
    std::vector<int64_t> chosen_;
    QVBoxLayout *list_;
    std::unique_ptr<widgets::KeyedRows<QString, QStringList>> sections_;
    QHash<int64_t, QPointer<FloorTile>> tiles_;
    AppButton *merge_ = nullptr;
    state::ProviderWatcher *watcher_;
};

class SeatPickSheet : public QWidget {
    Q_OBJECT
public:
    SeatPickSheet(int64_t table, QString title, QString subtitle, SeatPickOptions options,
                  state::ProviderContainer &container);
    ~SeatPickSheet() override;

private:
    void refresh();
    FloorTile *seatChip(int64_t seat);

    int64_t table_;
    SeatPickOptions options_;
    std::unique_ptr<widgets::KeyedRows<int64_t, int64_t, FlowLayout>> chips_;
    state::ProviderWatcher *watcher_;
};

// The chosen tables (one in single choice, in the order tapped in multi choice), or none when
// the sheet closed without a choice.
QCoro::Task<std::optional<std::vector<int64_t>>> showTablePickSheet(QWidget *from, state::ProviderContainer &container,
                                                                    QString title, QString subtitle,
                                                                    TablePickOptions options = {});
QCoro::Task<std::optional<int64_t>> showSeatPickSheet(QWidget *from, state::ProviderContainer &container, int64_t table,
                                                      QString title, QString subtitle, SeatPickOptions options = {});

}  // namespace features::waiter
