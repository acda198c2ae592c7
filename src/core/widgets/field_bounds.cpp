/*
 * Sets a text field's maximum together with the limit text for it, which is built for the region
 * passed in.
 */
#include "core/widgets/field_bounds.h"

#include "core/widgets/app_text_field.h"

namespace widgets {

void limitToAmount(AppTextField *field, const RegionConfig &region) {
    field->setMaximum(bounds::kMaxAmount, bounds::amountLimitText(region));
}

void limitToQuantity(AppTextField *field, const RegionConfig &region) {
    field->setMaximum(bounds::kMaxQuantity, bounds::quantityLimitText(region));
}

}  // namespace widgets
