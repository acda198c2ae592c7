/*
 * Spells keys for messages, where integer 7 and text "7" look alike.
 */
#include "core/database/box/box_key.h"

namespace box {

QString Key::toString() const {
    return isText() ? text() : QString::number(integer());
}

}  // namespace box
