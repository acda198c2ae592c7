#pragma once

#include "core/widgets/widgets_fwd.h"
#include "features/auth/desktop_sign_in.h"

#include <QWidget>

class Navigator;

namespace features::signin {

// The billing desktop's sign-in ("/windows-login"): the owner's pairing code, or a cashier's
// or manager's mobile and PIN.
class WindowsLoginScreen : public QWidget {
    Q_OBJECT
public:
    explicit WindowsLoginScreen(Navigator &navigator, QWidget *parent = nullptr);

    desktop_sign_in::Mode mode() const { return mode_; }
    bool busy() const { return busy_; }
    void setMode(desktop_sign_in::Mode mode);
    // The main button and Enter.
    void submit();

private:
    void setBusy(bool busy);
    void setMessage(const std::optional<QString> &message);
    void run(bool pairing);

    Navigator &navigator_;
    desktop_sign_in::Mode mode_ = desktop_sign_in::Mode::owner;
    bool busy_ = false;
    SegmentedSwitch *switch_;
    QWidget *ownerForm_;
    QWidget *staffForm_;
    AppTextField *code_;
    AppTextField *mobile_;
    AppTextField *pin_;
    QWidget *messageRow_;
    QLabel *message_;
    AppButton *button_;
    QLabel *note_;
};

}  // namespace features::signin
