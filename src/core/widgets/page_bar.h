#pragma once

#include "core/widgets/widgets_fwd.h"

#include <QWidget>

// The bar at the top of a page pushed over another: a back arrow that closes the page, the
// title (cut to fit, it never widens the page) and actions at the right, with the divider
// under it. The arrow is named "<name>.back", the title "<name>.title".
class PageBar : public QWidget {
    Q_OBJECT
public:
    PageBar(const QString &title, const QString &name, QWidget *parent = nullptr);
    QLabel *title() const { return title_; }
    void addAction(QWidget *action);

private:
    QLabel *title_;
    QHBoxLayout *actions_;
};
