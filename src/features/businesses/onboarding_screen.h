/*
 * Declares the onboarding screen, whose public methods are the same steps its buttons trigger, so
 * the flow can also be driven from code.
 */
#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/settings/watched_widget.h"

#include <QWidget>

class Navigator;

namespace features::businesses {

// Defined in the .cpp with Q_OBJECT, which is why that file ends by including its own .moc.
class ProgressDots;

// The restaurant's first run: its name and address, an optional sample menu, then the cashier.
class OnboardingScreen : public settings::WatchedWidget {
    Q_OBJECT
public:
    explicit OnboardingScreen(Navigator &navigator, QWidget *parent = nullptr);
    int page() const;
    void goTo(int page);
    void saveDetails();
    void loadSampleMenu();
    void finish();

private:
    QWidget *stepScaffold(const QString &emoji, const QString &title, QLabel *subtitle, QWidget *content,
                          AppButton *main);
    QWidget *stepDetails();
    QWidget *stepMenu();
    QWidget *stepDone();
    AppTextField *field(const QString &label, const QString &hint, const char *objectName);
    void refresh() override;

    // Held by reference, so the navigator has to outlive the screen.
    Navigator &navigator_;
    ProgressDots *dots_;
    QStackedWidget *pages_;
    AppTextField *name_;
    AppTextField *address_;
    AppButton *continue_;
    QLabel *menuSubtitle_;
    QWidget *menuBox_;
    QLabel *menuBoxText_;
    AppButton *sample_;
    AppButton *menuNext_;
    // saving_ and loading_ each keep their own action from starting twice and turn into a
    // disabled, loading button in refresh().
    bool saving_ = false;
    bool loading_ = false;
    bool hasMenu_ = false;
    int countedItems_ = 0;
};

}  // namespace features::businesses
