/*
 * Declares a widget that keeps the state of one code entry: progress flags, an optional error text
 * and a seconds counter. Callers read these through const getters and act through two public
 * methods, while the private methods are left to the class itself. The navigator is held by
 * reference, so it has to outlive the screen.
 */
#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"

#include <QWidget>

#include <optional>

class Navigator;
class PinBoxes;

namespace features::signin {

// The code entry ("/otp?phone=<national number>"): the six code boxes, the resend countdown,
// and the name step of a new owner.
class OtpScreen : public QWidget {
    Q_OBJECT
public:
    OtpScreen(Navigator &navigator, QString phone, QWidget *parent = nullptr);
    ~OtpScreen() override;

    bool verifying() const { return verifying_; }
    bool verified() const { return verified_; }
    int resendSecondsLeft() const { return countdown_; }
    std::optional<QString> error() const { return error_; }
    // The name step's button.
    void completeLogin();
    void resend();

private:
    void refresh();
    void render();
    void setError(std::optional<QString> error);
    void startCountdown();
    void tick();
    void fill(const QString &code);
    void check();
    void onAutoVerified();
    void afterVerified();

    Navigator &navigator_;
    QString phone_;
    // Has no initialiser, like the widget pointers further down, so nothing may read it before it
    // is assigned.
    state::ProviderWatcher *watcher_;
    bool verifying_ = false;
    bool verified_ = false;
    bool completing_ = false;
    // Empty means no error, which differs from an error whose text is empty.
    std::optional<QString> error_;
    int countdown_ = 30;
    quint64 timer_ = 0;
    bool hasVerificationId_ = false;
    QLabel *phoneLine_;
    QStackedWidget *steps_;
    PinBoxes *boxes_;
    QLabel *codeError_;
    AppButton *verify_;
    Spinner *verifySpinner_;
    QPushButton *resend_;
    AppTextField *name_;
    QLabel *nameError_;
    AppButton *getStarted_;
};

}  // namespace features::signin
