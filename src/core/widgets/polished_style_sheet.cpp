/*
 * Delays a style sheet until the widget's Polish event by means of a one-time event filter. A
 * widget whose first polish has passed gets the sheet directly, as there is nothing left to wait
 * for.
 */
#include "core/widgets/polished_style_sheet.h"

#include <QEvent>
#include <QString>
#include <QWidget>

namespace {

// Sets the sheet as the widget's polish begins, so that polish already takes it in.
class SheetOnPolish : public QObject {
public:
    // The widget is the parent, so a helper whose widget is never polished is deleted with it.
    SheetOnPolish(QWidget *widget, const QString &sheet) : QObject(widget), sheet_(sheet) { widget->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::Polish) return false;
        auto *widget = static_cast<QWidget *>(watched);
        // Taken off before the sheet is set, so that a polish caused by setStyleSheet cannot come
        // back here. The object is still running its own filter, hence deleteLater; returning
        // false lets the widget handle the event itself.
        widget->removeEventFilter(this);
        widget->setStyleSheet(sheet_);
        deleteLater();
        return false;
    }

private:
    QString sheet_;
};

}  // namespace

void setStyleSheetWhenPolished(QWidget *widget, const QString &sheet) {
    if (widget->testAttribute(Qt::WA_WState_Polished))
        widget->setStyleSheet(sheet);
    else
        new SheetOnPolish(widget, sheet);
}
