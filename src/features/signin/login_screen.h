#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/auth/tablet_sign_in_model.h"

#include <QWidget>

#include <optional>

class Navigator;
class PinBoxes;
class QVariantAnimation;
struct RegionConfig;

namespace features::signin {

// The sign-in of the devices staff carry ("/login"): the owner's phone code on the admin tab,
// the staff PIN on the waiter, kitchen and delivery tabs.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoginScreen(Navigator &navigator, QWidget *parent = nullptr);

    tablet_sign_in::LoginRole role() const { return role_; }
    void setRole(tablet_sign_in::LoginRole role);
    void setRegion(const RegionConfig &region);
    std::optional<QString> message() const { return error_; }
    bool loading() const { return loading_; }
    // The button of the role's form.
    void submit();

private:
    void refresh();
    const RegionConfig &region() const;
    QString mobile() const;
    void flash(const QString &message);
    void setError(std::optional<QString> message);
    void setLoading(bool loading);
    void submitAdmin();
    void submitStaff();
    void onPinCompleted();

    Navigator &navigator_;
    state::ProviderWatcher *watcher_;
    tablet_sign_in::LoginRole role_ = tablet_sign_in::LoginRole::admin;
    std::optional<QString> error_;
    bool loading_ = false;
    bool shake_ = false;
    QLabel *caption_;
    SegmentedSwitch *tabs_;
    QWidget *card_;
    QVBoxLayout *cardShake_;
    QToolButton *country_;
    QLineEdit *mobile_;
    QLabel *hint_;
    QWidget *pinSection_;
    PinBoxes *pins_;
    QWidget *errorBox_;
    QLabel *errorText_;
    AppButton *button_;
    QWidget *adminChip_;
    QVariantAnimation *shakeAnimation_;
};

}  // namespace features::signin
