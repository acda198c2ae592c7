#pragma once

#include <QAbstractListModel>

#include <cstddef>
#include <utility>
#include <vector>

class RegionConfig;

namespace features::parties {

// A list model over rows set all at once, drawn with the money of `region`.
template <typename Row>
class RegionListModel : public QAbstractListModel {
public:
    explicit RegionListModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    void setRows(std::vector<Row> rows, const RegionConfig &region) {
        beginResetModel();
        rows_ = std::move(rows);
        region_ = &region;
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    const Row &row(int index) const { return rows_[std::size_t(index)]; }
    const RegionConfig &region() const { return *region_; }

private:
    std::vector<Row> rows_;
    const RegionConfig *region_ = nullptr;
};

}  // namespace features::parties
