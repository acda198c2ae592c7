#pragma once

#include <vector>

namespace pdf {

// The columns of a table `width` wide starting at `left`, each as wide as its share of the weights.
struct TableColumns {
    std::vector<double> lefts;
    std::vector<double> widths;
};

inline TableColumns tableColumns(const std::vector<double> &weights, double left, double width) {
    double weightSum = 0;
    for (double w : weights) weightSum += w;
    TableColumns columns;
    double x = left;
    for (double w : weights) {
        columns.lefts.push_back(x);
        columns.widths.push_back(w * width / weightSum);
        x += columns.widths.back();
    }
    return columns;
}

}  // namespace pdf
