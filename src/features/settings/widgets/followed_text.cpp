/*
 * Tells typing apart from given values by comparing the field's text with the text it held when
 * last given one.
 */
#include "features/settings/widgets/followed_text.h"

#include "core/widgets/app_text_field.h"

namespace features::settings {

void FollowedText::follow(const QString &value) {
    // Compares with the value, not the text, so a field whose text differs in form from its value
    // is not rewritten.
    if (given_ && value == value_) return;
    if (!edited()) show(value);
}

void FollowedText::show(const QString &value) {
    if (!field_) return;
    // Equal text is not set again, which would move the cursor.
    if (field_->text() != value) field_->setText(value);
    shown_ = field_->text();  // as the field's filter kept it
    value_ = value;
    given_ = true;
}

void FollowedText::stored(const QString &value) {
    if (!field_) return;
    shown_ = field_->text();
    value_ = value;
    given_ = true;
}

bool FollowedText::edited() const {
    return given_ && field_ && field_->text() != shown_;
}

}  // namespace features::settings
