#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

namespace screens {

// What the layout check finds wrong in a drawn window, reachable from the layer on top (the top
// dialog or sheet, else the page):
//   "cut text"     a label or button whose text needs more room than it got (a button's text wider
//                  than its content rect; word-wrapped labels need their height for their width); a
//                  label that cuts its text on purpose says so with the property elides=true and
//                  shows the full text elsewhere or in its tooltip
//   "clipped"      a control or label partly or wholly cut off by a parent that does not scroll
//                  (off the window's edge, outside its card, beyond a scroll area's side that has
//                  no scroll bar; a ChipRow, or an area with the property scrollsWithoutBar=true,
//                  scrolls by swipe and wheel)
//   "covered"      a control whose middle is under another widget
//   "small target" on a touch form, a control under 44x44 px, or a tab of a tab bar less than 44 px
//                  tall (wide, for tabs down a side)
//   "sideways"     a scroll area that shows a sideways scroll bar: its content is wider than the
//                  area (a ChipRow, an area with scrollsWithoutBar=true, or one with
//                  scrollsSideways=true that is meant to be read by scrolling across, is not)
//   "back control" a page pushed over another without a back control, or any page with two; a back
//                  control is named "<name>.back" (the page bar's arrow) or has backControl=true
struct LayoutBreach {
    QString kind;
    QString object;  // the object name, or the class under the nearest named parent
    QRect geometry;  // in the window
    QString detail;  // the text, what it needs
    QString describe() const;
};

// Where a picture is drawn: touch forms are the phone and tablet sizes and the till's touch
// screens (the counter, the kitchen display, the waiter's tablet) at every size.
bool isTouchForm(const QString &entry, const QSize &size);

// Every breach in `window` as drawn now.
QList<LayoutBreach> checkLayout(QWidget &window, bool touch);

// The back controls of `page`, the screen the window shows under any dialog or sheet: exactly one
// when the page is pushed over another, at most one otherwise.
QList<LayoutBreach> checkBackControls(QWidget &window, const QWidget &page, bool pushed);

// Whether the short list of known exceptions holds a breach of `entry` (each with its reason in
// layout_check.cpp).
bool isKnownException(const QString &entry, const LayoutBreach &breach);

}  // namespace screens
