#pragma once

#include "cloud/value/error.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace cloud::engine {

// What a sale's numbers may be, as the server stores an order or a bill.
namespace sale_bounds {
constexpr double kMaxPrice = 10'000'000;  // a line's price, an add-on's, a charge
constexpr double kMaxAmount = 100'000'000'000.0;  // a total: the most lines at the highest price
constexpr qint64 kMaxQuantity = 9'999;
}  // namespace sale_bounds

// Why the numbers of an order ("waiter_orders") or a bill ("bills") at `path` cannot be stored:
// invalid-argument naming the value (a number that is not finite anywhere in it, a price or a
// charge past its bounds, a line's quantity not a whole 1 to 9,999, a coordinate off the globe);
// nullopt when they hold or the path is no order or bill.
std::optional<Error> saleAmountsProblem(const QString &path, const QVariantMap &data);

}  // namespace cloud::engine
