/*
 * Runs the first-start flow as three stacked pages: details, menu, done. The constructor builds
 * the pages and fills them from the stored settings; from then on the button handlers change a few
 * flags and call refresh(), which writes those flags into the widgets. Saving the details leads to
 * the menu page, and the sample menu can be loaded there before moving on. Both "Skip" and "Start
 * billing" end in finish(), which stores the done flag and goes to the cashier. The slow work runs
 * in coroutines, so a handler returns before its work is complete.
 */
#include "features/businesses/onboarding_screen.h"

#include "features/auth/auth_providers.h"
#include "features/businesses/businesses_log.h"
#include "features/businesses/businesses_providers.h"
#include "features/businesses/object_names.h"
#include "features/businesses/onboarding_model.h"
#include "features/businesses/sample_menu.h"
#include "features/businesses/widgets/text_button.h"
#include "features/menu/menu_providers.h"
#include "features/settings/settings_notifier.h"

#include "core/router/navigator.h"
#include "core/sound/haptics.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/utils/async.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/scroll_page.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace features::businesses {

using namespace onboarding;

// One dot per page: the current and earlier ones in the accent colour, the current one wide.
class ProgressDots : public QWidget {
    Q_OBJECT
public:
    // The width is one wide dot, two small ones and two gaps: 26 + 16 + 12 = 54. It is written out
    // for three pages and has to change together with kPageCount.
    explicit ProgressDots(QWidget *parent) : QWidget(parent) {
        setFixedSize(26 + 2 * 8 + 2 * 6, 8);
        animation_.setDuration(250);
        animation_.setStartValue(0.0);
        animation_.setEndValue(1.0);
        connect(&animation_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }
    // Remembers the page being left so that paintEvent() can blend the two widths. Calling it with
    // the current page does nothing, which matters because refresh() calls it each time and would
    // otherwise restart a running animation.
    void setCurrent(int page) {
        if (page == current_) return;
        previous_ = isVisible() ? current_ : page;  // nothing to animate off screen
        current_ = page;
        // Stopping first makes the animation start from 0 again when the page changes in the
        // middle of a run.
        animation_.stop();
        if (isVisible()) animation_.start();
        update();
    }

protected:
    // Draws the dots from left to right, each starting where the one before ended. While the page
    // changes, the old dot shrinks as the new one grows, so the row keeps its width: from page 0
    // to 1 at t = 0.5 the widths are 17, 17 and 8, which with the two gaps of 6 make 54.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // With no animation running the final widths apply, so a repaint at rest does not depend
        // on the value the animation last had.
        const double t = animation_.state() == QAbstractAnimation::Running ? animation_.currentValue().toDouble() : 1.0;
        double x = 0;
        for (int i = 0; i < kPageCount; ++i) {
            const double from = i == previous_ ? 26 : 8;
            const double to = i == current_ ? 26 : 8;
            const double w = from + (to - from) * t;
            p.setPen(Qt::NoPen);
            // The colour follows the new page at once; just the width is animated.
            p.setBrush(i <= current_ ? AppColors::neonGreen() : AppColors::surfaceBorder());
            p.drawRoundedRect(QRectF(x, 0, w, 8), 4, 4);
            x += w + 6;
        }
    }

private:
    QVariantAnimation animation_;
    int current_ = 0;
    int previous_ = 0;
};

// Order matters here: the step builders create the fields and buttons that the lines below fill
// and that refresh() writes to, so the pages have to exist before any text is set.
OnboardingScreen::OnboardingScreen(Navigator &navigator, QWidget *parent)
    : settings::WatchedWidget(navigator.container(), parent), navigator_(navigator) {
    setObjectName(QLatin1String(names::kOnboarding));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 16, 20, 20);

    auto *bar = new QHBoxLayout;
    dots_ = new ProgressDots(this);
    bar->addWidget(dots_, 0, Qt::AlignVCenter);
    bar->addStretch(1);
    QPushButton *skip = textButton(
        QStringLiteral("Skip"), [this] { finish(); }, this);
    skip->setObjectName(QLatin1String(names::kOnboardingSkip));
    bar->addWidget(skip);
    outer->addLayout(bar);

    // Pages move only by their buttons.
    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QLatin1String(names::kOnboardingPages));
    // The pages are added in the order of the Page enum, because goTo() uses the enum value as the
    // stack index.
    pages_->addWidget(stepDetails());
    pages_->addWidget(stepMenu());
    pages_->addWidget(stepDone());
    outer->addWidget(pages_, 1);

    // Stored values prefill the fields, so someone who runs the flow again does not type them
    // anew. Blank ones are passed over and leave the hint visible.
    const auto settings = watcher_->read(settingsProvider);
    if (settings && !settings->restaurantName.trimmed().isEmpty()) name_->setText(settings->restaurantName);
    if (settings && !settings->address.trimmed().isEmpty()) address_->setText(settings->address);
    // Read once here; afterwards loadSampleMenu() is what sets it. A menu that already has items
    // hides the sample button from the start.
    hasMenu_ = !watcher_->read(menu::menuItemsProvider).empty();
    watcher_->rebuild();
}

int OnboardingScreen::page() const {
    return pages_->currentIndex();
}

// Builds a text field that capitalises the first letter of each word while the user types: "main
// road" becomes "Main Road". Other letters stay as typed, so "KFC corner" becomes "KFC Corner".
AppTextField *OnboardingScreen::field(const QString &label, const QString &hint, const char *objectName) {
    auto *f = new AppTextField(label, hint);
    f->setObjectName(QLatin1String(objectName));
    f->field()->setObjectName(QLatin1String(objectName) + QStringLiteral(".input"));
    // textEdited reports typing but not setText(), so the setText() below does not call this
    // handler again, and prefilled text keeps its own spelling.
    connect(f->field(), &QLineEdit::textEdited, this, [edit = f->field()](const QString &text) {
        QString shaped = text;
        for (int i = 0; i < shaped.size(); ++i)
            if ((i == 0 || shaped.at(i - 1).isSpace()) && shaped.at(i).isLower()) shaped[i] = shaped.at(i).toUpper();
        if (shaped == text) return;
        // setText() puts the cursor at the end, which would disturb an edit in the middle of the
        // text. The old position still fits, since letters are replaced one for one and the length
        // stays the same.
        const int cursor = edit->cursorPosition();
        edit->setText(shaped);
        edit->setCursorPosition(cursor);
    });
    // The Continue button depends on the name, so a text change has to pass through refresh().
    connect(f, &AppTextField::textChanged, this, [this] { refresh(); });
    return f;
}

// Gives the steps one shape: emoji, title, subtitle and content in a scrolling column, with the
// main button below it. The subtitle comes in without a parent and gets one here; the content may
// be null, as on the last step. It returns the page for the caller to put into the stack.
QWidget *OnboardingScreen::stepScaffold(const QString &emoji, const QString &title, QLabel *subtitle, QWidget *content,
                                        AppButton *main) {
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 24, 0, 0);
    column->setSpacing(12);
    // The step scrolls above its button, as wide as the page.
    auto *scroll = new ScrollPage(page, page_width::kWhole);
    scroll->setPageMargins(QMargins());
    QWidget *inner = scroll->columnWidget();
    QVBoxLayout *innerColumn = scroll->column();
    innerColumn->addWidget(glyphLabel(emoji, 56, inner));
    innerColumn->addWidget(styledLabel(title, AppTypography::headingLarge(), inner));
    subtitle->setParent(inner);
    applyTextStyle(subtitle, AppTypography::bodyMedium());
    subtitle->setProperty("tone", QStringLiteral("secondary"));
    subtitle->setWordWrap(true);
    innerColumn->addWidget(subtitle);
    innerColumn->addSpacing(12);
    if (content) innerColumn->addWidget(content);
    // The stretch takes up the spare height, so a short step stays at the top instead of spreading
    // out.
    innerColumn->addStretch(1);
    // The scroll area takes the remaining height and the button sits outside it, so the button
    // stays in view when the content is taller than the window.
    column->addWidget(scroll, 1);
    main->setFillWidth();
    main->setMinimumHeight(56);
    column->addWidget(main);
    return page;
}

QWidget *OnboardingScreen::stepDetails() {
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    name_ = field(QStringLiteral("Restaurant name"), QStringLiteral("e.g. Velka Hotel"), names::kOnboardingName);
    address_ = field(QStringLiteral("Location / address"), QStringLiteral("e.g. Main Road, Madurai"),
                     names::kOnboardingAddress);
    // Return in the address field does what the button does. It does not go through the button's
    // enabled state, so saveDetails() checks the name and the running save itself.
    connect(address_->field(), &QLineEdit::returnPressed, this, [this] { saveDetails(); });
    column->addWidget(name_);
    column->addWidget(address_);
    continue_ = AppButton::primary(QStringLiteral("Continue"), [this] { saveDetails(); });
    continue_->setObjectName(QLatin1String(names::kOnboardingContinue));
    return stepScaffold(QStringLiteral("👋"), QStringLiteral("Welcome to Zerbano!"),
                        new QLabel(QStringLiteral("Let's set up your restaurant in 30 seconds.")), content, continue_);
}

// Builds the menu step with both of its states in place, the box for a menu with items and the
// button that loads a sample. refresh() shows one and hides the other according to hasMenu_.
QWidget *OnboardingScreen::stepMenu() {
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto *box = new AppCard(content, 16);
    box->setObjectName(QLatin1String(names::kOnboardingMenuBox));
    box->setColors(AppColors::neonGreen(), AppColors::railIndicator());
    auto *boxRow = new QHBoxLayout;
    // The cast is not checked at run time, so it relies on the card's layout being a QBoxLayout.
    static_cast<QBoxLayout *>(box->layout())->addLayout(boxRow);
    boxRow->addWidget(Icon::label(Icon::checkCircle, AppColors::neonGreen(), 24, box));
    // The text here, the subtitle and the label of the button below start empty, because refresh()
    // fills them in from hasMenu_ and countedItems_.
    menuBoxText_ = styledLabel(QString(), AppTypography::bodyLarge(), box);
    menuBoxText_->setWordWrap(true);
    boxRow->addWidget(menuBoxText_, 1);
    menuBox_ = box;
    column->addWidget(box);
    sample_ = AppButton::outlined(
        QStringLiteral("Load a sample menu"), [this] { loadSampleMenu(); }, content);
    sample_->setButtonIcon(Icon::icon(Icon::autoAwesome, AppColors::neonGreen(), 20));
    sample_->setObjectName(QLatin1String(names::kOnboardingSample));
    sample_->setFillWidth();
    column->addWidget(sample_);
    menuSubtitle_ = new QLabel;
    menuSubtitle_->setObjectName(QStringLiteral("onboarding.menuSubtitle"));
    menuNext_ = AppButton::primary(QString(), [this] { goTo(int(Page::done)); });
    menuNext_->setObjectName(QLatin1String(names::kOnboardingMenuNext));
    return stepScaffold(QStringLiteral("🍽️"), QStringLiteral("Add your menu"), menuSubtitle_, content, menuNext_);
}

QWidget *OnboardingScreen::stepDone() {
    auto *start = AppButton::primary(QStringLiteral("Start billing"), [this] { finish(); });
    start->setObjectName(QLatin1String(names::kOnboardingStart));
    return stepScaffold(QStringLiteral("🚀"), QStringLiteral("You're all set!"),
                        new QLabel(QStringLiteral("Take your first order in the Cashier and print a bill.")), nullptr,
                        start);
}

// Brings the widgets in line with saving_, loading_, hasMenu_, countedItems_ and the current page.
// Code that changes one of these has to call it afterwards, directly or through goTo(), or the
// screen keeps showing the old state.
void OnboardingScreen::refresh() {
    watcher_->watch(settingsProvider);
    watcher_->watch(menu::menuItemsProvider);
    continue_->setEnabled(canContinue(name_->text(), saving_));
    continue_->setLoading(saving_);
    menuSubtitle_->setText(menuSubtitle(hasMenu_));
    menuNext_->setText(menuButtonLabel(hasMenu_));
    menuBox_->setVisible(hasMenu_);
    menuBoxText_->setText(menuReadyText(countedItems_));
    sample_->setVisible(!hasMenu_);
    sample_->setEnabled(!loading_);
    sample_->setLoading(loading_);
    sample_->setText(loading_ ? QStringLiteral("Adding…") : QStringLiteral("Load a sample menu"));
    // Taking the page from the stack keeps the dots and the visible page from drifting apart.
    dots_->setCurrent(pages_->currentIndex());
}

// Shows a page by index, clamped to the valid range: -1 gives page 0 and 7 gives page 2. The page
// changes at once and the slide is decoration on top, so page() is right as soon as this returns.
void OnboardingScreen::goTo(int page) {
    const int from = pages_->currentIndex();
    const int to = std::clamp(page, 0, kPageCount - 1);
    pages_->setCurrentIndex(to);
    // It has to follow setCurrentIndex(), since the dots read the index from the stack.
    refresh();
    // No slide when the page stays the same or when the stack is not visible.
    if (from == to || !pages_->isVisible()) return;
    // The new page slides in from the side it lies on.
    QWidget *shown = pages_->currentWidget();
    // The page is the animation's parent, so a slide cut short by the destruction of the page goes
    // with it; one that ends deletes itself.
    auto *slide = new QPropertyAnimation(shown, "pos", shown);
    slide->setDuration(300);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    // Going forward from page 0 to 1 starts one width to the right, going back starts one width to
    // the left; both end at 0.
    slide->setStartValue(QPoint(to > from ? pages_->width() : -pages_->width(), 0));
    slide->setEndValue(QPoint(0, 0));
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

// Stores name, address and country, then moves on to the menu step. A blank name or a save already
// running makes it return without any change.
void OnboardingScreen::saveDetails() {
    const QString name = name_->text().trimmed();
    if (name.isEmpty() || saving_) return;
    // Set before the coroutine starts, so that a second press or Return during the save is turned
    // away by the check above.
    saving_ = true;
    if (QWidget *focused = focusWidget()) focused->clearFocus();
    refresh();
    widgets::start(this, QStringLiteral("onboarding details"), [this, name]() -> QCoro::Task<> {
        state::ProviderContainer &container = watcher_->container();
        SettingsNotifier &settings = container.notifier(settingsProvider);
        // The texts and the country are set before save() is called, and the page changes after
        // the save has been awaited.
        settings.updateText(&RestaurantSettings::restaurantName, name);
        settings.updateText(&RestaurantSettings::address, address_->text().trimmed());
        const QString country = countryToStore(container.read(authProvider));
        auto storingCountry = widgets::bound(this, settings.setCountry(country));
        co_await storingCountry;
        auto saving = widgets::bound(this, settings.save());
        co_await saving;
        saving_ = false;
        goTo(int(Page::menu));
    });
}

// Loads the sample menu into the shared container and then switches this step to its "has items"
// state. A press during a load is ignored.
void OnboardingScreen::loadSampleMenu() {
    if (loading_) return;
    loading_ = true;
    refresh();
    // The load runs on when the screen is gone; only its closing changes need the screen.
    QPointer<OnboardingScreen> self(this);
    // Taken while the screen surely exists, because the coroutine needs the container even after
    // self has become null. The container therefore has to outlive the load.
    state::ProviderContainer *container = &watcher_->container();
    // The lambda takes its values as parameters and captures nothing: parameters are copied into
    // the coroutine frame, while captures would die with this temporary lambda at the first
    // suspension.
    async::fireAndForget(
        [](QPointer<OnboardingScreen> self, state::ProviderContainer *container) -> QCoro::Task<> {
            try {
                // The full name is needed, since the plain one would find the member function of
                // the same name.
                auto loading = features::businesses::loadSampleMenu(*container);
                co_await loading;
            } catch (...) {
                // A failed load makes the button usable again so the user can retry; the exception
                // then goes on to fireAndForget.
                if (self) {
                    self->loading_ = false;
                    self->refresh();
                }
                throw;
            }
            if (!self) co_return;
            self->hasMenu_ = true;
            // Read after the load, so that the new items are in it; the number is the size of the
            // whole menu.
            self->countedItems_ = int(container->read(menu::menuItemsProvider).size());
            haptics::mediumImpact();
            self->loading_ = false;
            self->refresh();
        }(self, container),
        QStringLiteral("Businesses"));
}

// Ends the flow from "Skip" as well as from "Start billing". It does not save the details page, so
// text typed there without "Continue" is not stored.
void OnboardingScreen::finish() {
    widgets::start(this, QStringLiteral("onboarding finish"), [this]() -> QCoro::Task<> {
        const DeviceFlags flags = watcher_->read(deviceFlagsProvider);
        auto storing = widgets::bound(this, flags.set(QString::fromLatin1(kOnboardingDone)));
        // A flag not kept (logged) only brings this step back on the next start.
        static_cast<void>(co_await storing);
        // Leaving comes after the awaited write, because the write is bound to this screen.
        navigator_.go(QStringLiteral("/cashier"));
    });
}

}  // namespace features::businesses

#include "onboarding_screen.moc"
