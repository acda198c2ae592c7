#pragma once

#include "core/widgets/style_sheet_names.h"
#include "core/widgets/widgets_fwd.h"

#include <QMargins>
#include <QScrollArea>

// How wide a page's content stands on a desktop: one centred column at most kColumn wide; a page
// of tables that need the room may take kWide. On a phone the column is the screen's width.
namespace page_width {
inline constexpr int kColumn = 760;
inline constexpr int kWide = 1180;
inline constexpr int kWhole = QWIDGETSIZE_MAX;  // a sheet or a dialog: the sheet's own width decides
}  // namespace page_width

// A plain box that holds other widgets, as QWidget. A style sheet reads the style sheet property
// of a widget and of each of its parents, by name, whenever it works a widget's rules out; here
// it is named again, so that it is found at once rather than after QWidget's sixty others, for
// every widget the box holds.
class PlainBox : public QWidget {
    Q_OBJECT
    STYLE_SHEET_NAMES
public:
    using QWidget::QWidget;
};

// A page that scrolls up and down, never sideways: its content in one column centred in the
// width, at most `maxWidth` wide, inside the page's margins (16 at the sides unless set).
class ScrollPage : public QScrollArea {
    Q_OBJECT
    STYLE_SHEET_NAMES
public:
    explicit ScrollPage(QWidget *parent = nullptr, int maxWidth = page_width::kColumn);
    QVBoxLayout *column() const { return column_; }
    // The centred column, the widget `column()` lays out.
    QWidget *columnWidget() const { return holder_; }
    void setPageMargins(const QMargins &margins);
    void setColumnWidth(int maxWidth);

private:
    QWidget *holder_;
    QVBoxLayout *column_;
};

// `inner` centred in a strip the page's width, at most `maxWidth` wide inside the strip's
// `margins`: for a bar, or a page whose list scrolls on its own, that stands as a scroll page's
// column does.
QWidget *inPageColumn(QWidget *inner, const QMargins &margins = {}, int maxWidth = page_width::kColumn);
