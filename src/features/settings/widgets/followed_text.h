#pragma once

#include "core/widgets/widgets_fwd.h"

#include <QString>

namespace features::settings {

// A settings field that shows the stored value and keeps following it until the person types
// in it: a change saved on another device shows in an untouched field, typed text is never
// overwritten.
class FollowedText {
public:
    explicit FollowedText(AppTextField *field = nullptr) : field_(field) {}

    // A new stored value: shown when the field still holds what it was last given (or was never
    // given one); the same value again changes nothing.
    void follow(const QString &value);
    // Shows `value` whatever was typed: after the person's text was stored.
    void show(const QString &value);
    // The field's text, as typed, was stored as `value`: it counts as untouched again.
    void stored(const QString &value);
    // True once the person changed the text from what the field was last given.
    bool edited() const;

private:
    AppTextField *field_;
    QString shown_;  // the field's text when it was last given a value
    QString value_;  // that value
    bool given_ = false;
};

}  // namespace features::settings
