#pragma once

// Small pieces the kitchen live sheet and the edit order sheet share.

class QLabel;
class QLayout;
class QString;
class QWidget;
struct SnackBarMessage;
struct TextStyle;

namespace features::cashier {

// A label of outside text (names, notes), never read as rich text.
QLabel *plainLabel(const QString &text, const TextStyle &style);
// A message on the snack bar of `window` (the root view's, which outlives the sheets).
void showOnWindow(QWidget *window, const SnackBarMessage &message);

}  // namespace features::cashier
