#pragma once

#include "core/utils/clock.h"
#include "core/widgets/snack_bar_message.h"

#include <QFrame>

#include <deque>

class QLabel;
class QPushButton;

// The floating bar itself ("snackBar", its text "snackBar.text", its action "snackBar.action").
class SnackBar : public QFrame {
    Q_OBJECT
public:
    explicit SnackBar(QWidget *parent);
    void present(const SnackBarMessage &message);
    QLabel *textLabel() const { return text_; }
    QPushButton *actionButton() const { return action_; }

signals:
    void actionPressed();

private:
    QLabel *icon_;
    QLabel *text_;
    QPushButton *action_;
};

// Shows snack bars over the bottom of a window, one at a time: a new message waits until the one
// shown has had its time (or was closed). Timing runs on the injectable clock.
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
    bool isShowing() const { return showing_; }
    int waiting() const { return int(queue_.size()); }
    SnackBar *bar() const { return bar_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void next();
    void place();

    QWidget *window_;
    SnackBar *bar_;
    std::deque<SnackBarMessage> queue_;
    std::function<void()> action_;
    Clock::TimerId timer_ = 0;
    bool showing_ = false;
    int bottomInset_ = 0;
};

// Shows `message` over the window `from` sits in; nothing without `from`.
void showSnackBar(QWidget *from, SnackBarMessage message);
