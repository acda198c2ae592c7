/*
 * Passes a text and its duration on as a snack bar's options.
 */
#include "features/kitchen/kitchen_messages.h"

#include "core/widgets/snack_bar.h"

#include <QWidget>

namespace features::kitchen {

void showKitchenMessage(QWidget *from, const QString &text, int64_t durationMs) {
    showSnackBar(from, {.text = text, .durationMs = durationMs});
}

}  // namespace features::kitchen
