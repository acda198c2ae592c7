#pragma once

#include "core/widgets/widgets_fwd.h"
#include "features/reports/sales_report_inputs.h"

class RegionConfig;

namespace features::report_screens {

// The counter's own delivery orders of the period: the figures card and the takings per handler.
QWidget *deliverySectionView(const features::reports::DeliveryFigures &delivery, const RegionConfig &region);

}  // namespace features::report_screens
