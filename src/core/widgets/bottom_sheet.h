#pragma once

#include "core/widgets/modal_route.h"

#include <QCoroTask>

struct SheetOptions {
    double heightShare = 0.6;  // of the window's height
    bool dismissible = true;   // a click on the scrim, Escape or a drag down closes it
    int maxWidth = 720;        // a sheet on a wide till keeps a readable width; 0: the whole window
};

// A sheet rising from the bottom of the window, over whatever is shown (another sheet too):
// a drag handle, then the content. Its answer is the value it is closed with.
class BottomSheet : public ModalRoute {
    Q_OBJECT
public:
    BottomSheet(QWidget *content, SheetOptions options, QWidget *parent = nullptr);
    QWidget *content() const { return content_; }
    const SheetOptions &options() const { return options_; }

protected:
    void placeSurface() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *content_;
    QFrame *handle_;
    SheetOptions options_;
    int dragStartY_ = -1;
    int dragOffset_ = 0;
};

// Opens `content` in a sheet over the window of `from`; the sheet is shown at once.
BottomSheet *openBottomSheet(QWidget *from, QWidget *content, SheetOptions options = {});
// The answer `route` is closed with (an invalid QVariant when dismissed); ask it while the route
// is still open.
QCoro::Task<QVariant> answerOf(Route *route);
// The same as openBottomSheet, yielding the sheet's answer.
QCoro::Task<QVariant> showBottomSheet(QWidget *from, QWidget *content, SheetOptions options = {});
