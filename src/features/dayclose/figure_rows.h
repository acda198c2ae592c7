#pragma once

// The label-and-amount rows the cash screen and the Z report screen show, chosen and ordered
// by their models; the widgets only draw them.

#include "features/dayclose/close_history_model.h"
#include "features/dayclose/session_figures.h"
#include "models/keyed_amounts.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class RegionConfig;

namespace features::dayclose {

struct FigureRow {
    enum class Kind { amount, text, divider };
    Kind kind = Kind::amount;
    QString label;
    double amount = 0;
    QString text;  // the value of a text row
    bool bold = false;
    std::optional<VarianceTone> tone{};  // a variance text's colour

    static FigureRow money(QString label, double amount, bool bold = false) {
        return {Kind::amount, std::move(label), amount, {}, bold, std::nullopt};
    }
    static FigureRow plain(QString label, QString text, bool bold = false) {
        return {Kind::text, std::move(label), 0, std::move(text), bold, std::nullopt};
    }
    static FigureRow divider() { return {Kind::divider, {}, 0, {}, false, std::nullopt}; }
    bool operator==(const FigureRow &) const = default;
};
using FigureRows = std::vector<FigureRow>;

// "Talabat (settle)" and the rest: the partners in the fixed order with an amount above 0.
void addPartnerRows(FigureRows &rows, const KeyedAmounts<double> &aggregatorSales, const QString &suffix);
// The custom payment methods in stored order with an amount above 0.
void addCustomRows(FigureRows &rows, const KeyedAmounts<double> &customSales);

// The sales card, with `totalSales` as its total. `full` adds the card-tip and discount rows of a
// closed report.
FigureRows salesRows(const SessionSales &sales, double totalSales, const RegionConfig &region, bool full);

// "Balanced", "Over by <amount>" or "Short by <amount>" ("Over <amount>" without `by`).
QString varianceText(double variance, const RegionConfig &region, bool by = true);
FigureRow varianceRow(const QString &label, double variance, const RegionConfig &region, bool bold = false,
                      bool by = true);

}  // namespace features::dayclose
