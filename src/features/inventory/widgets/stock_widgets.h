#pragma once

// Small pieces the stock screens share: the bar's icon buttons, the category square, the
// sheets' handle, titles and save, the quantity fields with their digits-and-point filter and the PDF
// share.

#include "core/theme/icon.h"
#include "core/widgets/money_input_formatter.h"
#include "core/widgets/widgets_fwd.h"

#include <QColor>
#include <QCoroTask>
#include <QString>

#include <functional>

class RegionConfig;

namespace features::inventory {

// A 44 × 44 icon button with a tooltip, named `name`.
IconButton *barIconButton(const QString &name, Icon::Name icon, const QString &tip, QWidget *parent = nullptr);
// The category's icon on a square tinted in `colour`.
QLabel *categorySquare(const QString &category, int side, const QColor &colour);
// Shows the category's icon on a square made by categorySquare.
void setCategoryIcon(QLabel *square, const QString &category);
// A bold title in `colour`.
QLabel *sheetTitle(const QString &text, const QColor &colour);
// Only the digits 0 to 9 and ".".
InputFilter *quantityFilter(QWidget *parent);
// Makes `field` a stock quantity's: the filter above, the region's largest quantity and the
// number keyboard.
void takeQuantity(AppTextField *field, const RegionConfig &region);
// The orange of stock used.
QColor useColour();
// Awaits `sharing` while `screen` is open; a PDF that could not be made is logged as
// "<what> PDF failed: <cause>" and the screen says "Could not create PDF".
QCoro::Task<> sharePdfOn(QWidget *screen, QCoro::Task<> sharing, QString what);
// A sheet's save: the sheet is busy while `change` runs and a stored change closes it; a failure
// is logged as `failed` ("… %1", the cause), the sheet is no longer busy and says "Save failed —
// check the list before retrying.".
void storeFromSheet(QWidget *sheet, std::function<void(bool busy)> setBusy, std::function<QCoro::Task<>()> change,
                    QString failed);

}  // namespace features::inventory
