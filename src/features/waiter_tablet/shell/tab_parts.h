#pragma once

// The pieces the three waiter tabs share: the decorative layers behind a tab and the empty state.

#include <QString>

class QWidget;

namespace features::waiter_tablet {

// BgOrbs and GridPattern behind everything of `tab`.
void addBackdrop(QWidget *tab);
// Stretches the backdrop over the tab again (call from resizeEvent).
void fitBackdrop(QWidget *tab);
// An icon over a title and a line, centred.
QWidget *emptyState(const QString &objectName, const QString &icon, const QString &title, const QString &line,
                    QWidget *parent);

}  // namespace features::waiter_tablet
