#pragma once

#include "core/widgets/widgets_fwd.h"

#include <QPointer>
#include <QWidget>

namespace platform {
class VideoPlayer;
}

namespace features::help {

// The player sheet: the title, the video (black with a spinner while it loads, the error text
// when it cannot) and "Got it". The player is let go when the sheet closes.
class DemoPlayerSheet : public QWidget {
    Q_OBJECT
public:
    DemoPlayerSheet(const QString &url, const QString &title, QWidget *parent = nullptr);
    ~DemoPlayerSheet() override;

    static inline const QString kLoadFailed = QStringLiteral("Could not load the video.");

private:
    void closeSheet();
    void showError();

    QWidget *area_;
    QStackedWidget *states_;
    QLabel *error_;
    QPointer<platform::VideoPlayer> player_;
    double aspect_ = 16.0 / 9.0;

protected:
    void resizeEvent(QResizeEvent *event) override;
};

}  // namespace features::help
