#pragma once

#include "core/region/figure_bounds.h"
#include "core/widgets/widgets_fwd.h"

class RegionConfig;

namespace widgets {

// The field answers at once when its number passes the bound.
void limitToAmount(AppTextField *field, const RegionConfig &region);
void limitToQuantity(AppTextField *field, const RegionConfig &region);

}  // namespace widgets
