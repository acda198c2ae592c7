#pragma once

#include "core/utils/clock.h"
#include "core/widgets/snack_bar_message.h"
#include "core/widgets/widgets_fwd.h"

#include <QFrame>
#include <QPointer>

#include <deque>

// The floating bar itself ("snackBar", its text "snackBar.text", its action "snackBar.action",
// the close mark of a message shown until dismissed "snackBar.close").
class SnackBar : public QFrame {
    Q_OBJECT
public:
    explicit SnackBar(QWidget *parent);
    void present(const SnackBarMessage &message);
    QLabel *textLabel() const { return text_; }
    QPushButton *actionButton() const { return action_; }
    IconButton *closeButton() const { return close_; }

signals:
    void actionPressed();
    void closePressed();

private:
    QLabel *icon_;
    QLabel *text_;
    QPushButton *action_;
    IconButton *close_;
};

// Shows snack bars over the bottom of a window, one at a time: a new message waits until the one
// shown has had its time (or was closed), and replaces at once one shown until dismissed. A swipe
// sideways closes the bar. Timing runs on the injectable clock.
//
// The bar stands clear of an open sheet's surface and of the areas kept clear (a panel's action
// buttons): beside them when it fits there, else above them.
class SnackBarHost : public QObject {
    Q_OBJECT
public:
    explicit SnackBarHost(QWidget *window);
    ~SnackBarHost() override;

    // The snack bars of the window `from` sits in, made there on first use; null without `from`.
    static SnackBarHost *of(QWidget *from);

    void show(SnackBarMessage message);
    // Closes the message shown now; the next one, if any, follows.
    void hideCurrent();
    // Drops every waiting message and closes the one shown.
    void clear();
    // Room kept free under the snack bars: a phone's bottom navigation stays tappable.
    void setBottomInset(int pixels);
    // Marks `area` as one the snack bars of its window never cover while no sheet is open over
    // it; the bar moves again when the area shows, hides, moves or changes size.
    static void keepClear(QWidget *area);
    // Places the bar again now, or once on the next turn of the event loop (an open sheet or an
    // area kept clear changed).
    void place();
    void placeSoon();
    bool isShowing() const { return showing_; }
    int waiting() const { return int(queue_.size()); }
    SnackBar *bar() const { return bar_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void next();
    void watchOverlays();

    QWidget *window_;
    SnackBar *bar_;
    std::deque<SnackBarMessage> queue_;
    std::function<void()> action_;
    Clock::TimerId timer_ = 0;
    bool showing_ = false;
    bool untilDismissed_ = false;
    bool placing_ = false;
    int bottomInset_ = 0;
    double swiped_ = 0;
    QPointer<QWidget> watchedOverlays_;
};

// Shows `message` over the window `from` sits in; nothing without `from`.
void showSnackBar(QWidget *from, SnackBarMessage message);
// Shows `text` for `durationMs` over the window `from` sits in, red when `error`; nothing without
// `from`.
void showSnackBarText(QWidget *from, const QString &text, int64_t durationMs = 4'000, bool error = false);
