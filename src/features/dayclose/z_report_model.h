#pragma once

// What the Z report screen shows of its inputs: the title, the header lines and the rows of
// its cards. Pure; the screen computes nothing else.

#include "features/dayclose/close_history_model.h"
#include "features/dayclose/figure_rows.h"

#include <QString>

#include <vector>

class RegionConfig;
struct RestaurantSettings;

namespace features::dayclose {

struct ShiftBlock {
    QString label;
    QString when;
    FigureRows rows;
};

struct ZReportView {
    QString title;
    QString headline;
    QString counterLine;  // empty: no counter line
    QString whenLine;
    FigureRows sales;
    FigureRows drawer;
    QString moneyOutHeading;  // empty: no money-out card
    FigureRows moneyOut;
    std::vector<ShiftBlock> shifts;  // the shift breakup; empty: none
    QString note;                    // empty: no note card
};

ZReportView zReportViewOf(const ZReportInputs &in, const RegionConfig &region);
// The report as the text sent to the owner on WhatsApp.
QString zReportText(const ZReportInputs &in, const RestaurantSettings &settings);

inline const QString kMoneyOutNote =
    QStringLiteral("Only what was marked \"paid out of the till\" is in expected cash above.");
inline const QString kZReportSentText = QStringLiteral("Z-Report sent to the printer");
inline const QString kOwnerNumberMissingText =
    QStringLiteral("Set the owner's WhatsApp number in Settings → WhatsApp Reports");

}  // namespace features::dayclose
