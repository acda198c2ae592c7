/*
 * Builds the sign-in page for the four roles and runs both ways in. The admin role has a code sent
 * to the number and opens the code page; the other roles sign in with number and PIN in a
 * coroutine. setRole(), setLoading() and refresh() turn the role, the busy state, the typed number
 * and the chosen country into what the widgets show, while flash() reports a refused entry. The
 * country lives in a shared provider rather than in the screen, so the code page reads the same
 * choice.
 */
#include "features/signin/login_screen.h"

#include "features/auth/auth_providers.h"
#include "features/auth/staff_pin_sign_in.h"
#include "features/signin/object_names.h"
#include "features/signin/screen_helpers.h"

#include "core/region/region_config.h"
#include "core/router/navigator.h"
#include "core/sound/haptics.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/utils/async.h"
#include "core/utils/clock.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/chips.h"
#include "core/widgets/pin_boxes.h"
#include "core/widgets/segmented_switch.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace features::signin {

using namespace tablet_sign_in;

namespace {

// fromRgba() keeps the alpha byte of the stored colour, which the plain QColor(QRgb) constructor
// would ignore.
QColor accentOf(LoginRole role) {
    return QColor::fromRgba(lookOf(role).accent);
}

}  // namespace

// The watcher exists before the widgets do, yet its callback refresh() writes to them. The widget
// pointers have no default value, so the first setRole() and rebuild() have to stay at the end of
// this constructor.
LoginScreen::LoginScreen(Navigator &navigator, QWidget *parent)
    : QWidget(parent),
      navigator_(navigator),
      watcher_(new state::ProviderWatcher(
          this, [this] { refresh(); }, navigator.container())) {
    setObjectName(QLatin1String(names::kLogin));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout *column = nullptr;
    QWidget *columnWidget = centredScrollColumn(this, outer, 448, column);
    column->setSpacing(12);
    // This stretch and the one before the footer share the spare height equally, which keeps logo
    // and card in the middle of the space above the footer.
    column->addStretch(1);

    // The logo section: the brand and the role's caption.
    auto *logo = new QLabel(columnWidget);
    logo->setPixmap(AppTheme::logo(80));
    logo->setAlignment(Qt::AlignCenter);
    column->addWidget(logo);
    QLabel *brand = new QLabel(columnWidget);
    brand->setAlignment(Qt::AlignCenter);
    applyTextStyle(brand, AppTypography::headingLarge());
    // Rich text is needed for the coloured span that refresh() writes into this label. refresh()
    // finds the label by its object name, as no member holds it.
    brand->setTextFormat(Qt::RichText);  // our own fixed words only
    brand->setObjectName(QStringLiteral("login.brand"));
    column->addWidget(brand);
    caption_ = styledLabel(QString(), AppTypography::label(), columnWidget);
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setProperty("tone", QStringLiteral("secondary"));
    column->addWidget(caption_);

    // The card: role toggle and the role's form.
    auto *shakeHolder = new QWidget(columnWidget);
    cardShake_ = new QVBoxLayout(shakeHolder);
    cardShake_->setContentsMargins(8, 0, 8, 0);
    auto *card = new AppCard(shakeHolder, 14);
    card_ = card;
    cardShake_->addWidget(card);
    column->addWidget(shakeHolder);
    // The cast is unchecked: it relies on AppCard having a QVBoxLayout as its layout.
    auto *form = static_cast<QVBoxLayout *>(card->layout());
    form->setSpacing(10);
    // Tabs are added in the order of kRoles and a tab change is read back as kRoles[index], while
    // setRole() selects the tab int(role). The order of kRoles therefore has to match the enum's
    // values, or a tab would open another role's form.
    QStringList tabLabels;
    for (LoginRole r : kRoles) tabLabels << lookOf(r).tab;
    tabs_ = new SegmentedSwitch(tabLabels, card);
    tabs_->setObjectName(QLatin1String(names::kLoginTabs));
    for (int i = 0; i < 4; ++i) {
        tabs_->segment(i)->setObjectName(QStringLiteral("login.tab.") + lookOf(kRoles[i]).objectKey);
        // Four tabs share a phone's width: each may shrink below its text there.
        tabs_->segment(i)->setMinimumWidth(1);
    }
    connect(tabs_, &SegmentedSwitch::currentChanged, this, [this](int index) { setRole(kRoles[index]); });
    form->addWidget(tabs_);

    form->addWidget(styledLabel(QStringLiteral("MOBILE NUMBER"), AppTypography::label(), card));
    auto *numberRow = new QHBoxLayout;
    country_ = new QToolButton(card);
    country_->setObjectName(QLatin1String(names::kLoginCountry));
    country_->setToolTip(QStringLiteral("Country"));
    country_->setMinimumHeight(44);
    // The drop-down mark after the dial code.
    country_->setLayoutDirection(Qt::RightToLeft);
    country_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    country_->setIcon(Icon::icon(Icon::arrowDropDown, AppColors::textSecondary(), 20));
    auto *menu = new QMenu(country_);
    // The actions capture the pointer, not a copy of the region, so the regions listed here have
    // to outlive the menu.
    for (const RegionConfig *r : {&RegionConfig::india(), &RegionConfig::uae()}) {
        QAction *choice = menu->addAction(QStringLiteral("%1  +%2  %3").arg(flagOf(*r), r->dialCode, regionName(*r)));
        choice->setObjectName(names::loginCountryChoice(r->country));
        connect(choice, &QAction::triggered, this, [this, r] { setRegion(*r); });
    }
    // Popped up rather than run as the button's own menu, which would hold the tap until it closes.
    connect(country_, &QToolButton::clicked, menu,
            [this, menu] { menu->popup(country_->mapToGlobal(QPoint(0, country_->height()))); });
    numberRow->addWidget(country_);
    mobile_ = new QLineEdit(card);
    mobile_->setMinimumWidth(0);
    mobile_->setObjectName(QLatin1String(names::kLoginMobile));
    mobile_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // textEdited fires for the user's edits and not for setText(), so writing the cleaned number
    // back does not call this handler again. The text is replaced only when cleaning changed it,
    // because setText() moves the cursor to the end. refresh() is called by hand since the number
    // is not held in a provider.
    connect(mobile_, &QLineEdit::textEdited, this, [this](const QString &typed) {
        const RegionConfig &r = region();
        const QString number = numberAsTyped(typed, r.dialCode, r.mobileDigits);
        if (number != typed) mobile_->setText(number);
        setError(std::nullopt);
        refresh();
    });
    numberRow->addWidget(mobile_, 1);
    form->addLayout(numberRow);
    hint_ = styledLabel(QString(), AppTypography::bodySmall(), card);
    hint_->setObjectName(QLatin1String(names::kLoginHint));
    hint_->setWordWrap(true);
    form->addWidget(hint_);

    pinSection_ = new QWidget(card);
    auto *pinColumn = new QVBoxLayout(pinSection_);
    pinColumn->setContentsMargins(0, 0, 0, 0);
    pinColumn->addWidget(styledLabel(QStringLiteral("4-DIGIT PIN"), AppTypography::label(), pinSection_));
    pins_ = new PinBoxes(4, true, pinSection_);
    pins_->setObjectName(QLatin1String(names::kLoginPins));
    for (int i = 0; i < 4; ++i) {
        pins_->box(i)->setObjectName(QStringLiteral("login.pin.%1").arg(i));
        pins_->box(i)->setFixedSize(56, 64);
    }
    // The last PIN digit can submit the form by itself; onPinCompleted() decides whether it does.
    connect(pins_, &PinBoxes::completed, this, [this] { onPinCompleted(); });
    pinColumn->addWidget(pins_, 0, Qt::AlignHCenter);
    form->addWidget(pinSection_);

    errorBox_ = new QFrame(card);
    errorBox_->setObjectName(QStringLiteral("login.errorBox"));
    // The dot of the object name is escaped, or the style sheet would read ".errorBox" as a class
    // selector. Selecting by name also keeps the background and the rounding off the icon and text
    // inside the box.
    errorBox_->setStyleSheet(QStringLiteral("#login\\.errorBox { background: %1; border-radius: 10px; }")
                                 .arg(cssColor(tinted(AppColors::signInRed(), 24))));
    auto *errorLine = new QHBoxLayout(errorBox_);
    QLabel *errorIcon = Icon::label(Icon::errorOutline, AppColors::signInRed(), 20, errorBox_);
    errorText_ = styledLabel(QString(), AppTypography::bodyMedium(), errorBox_);
    errorText_->setObjectName(QLatin1String(names::kLoginMessage));
    errorText_->setWordWrap(true);
    errorText_->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(AppColors::signInRed())));
    errorLine->addWidget(errorIcon, 0, Qt::AlignTop);
    errorLine->addWidget(errorText_, 1);
    form->addWidget(errorBox_);

    // The label starts empty because it depends on the role and the busy state; setLoading() fills
    // it in during the first setRole().
    button_ = AppButton::primary(
        QString(), [this] { submit(); }, card);
    button_->setObjectName(QLatin1String(names::kLoginSubmit));
    button_->setFillWidth();
    button_->setMinimumHeight(56);
    form->addWidget(button_);
    adminChip_ = new QWidget(card);
    auto *chipRow = new QHBoxLayout(adminChip_);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(4);
    chipRow->addWidget(Icon::label(Icon::shield, AppColors::textMuted(), 16, adminChip_));
    chipRow->addWidget(new Pill(QStringLiteral("Real SMS OTP sent to your number"), QStringLiteral("muted"), adminChip_));
    form->addWidget(adminChip_, 0, Qt::AlignHCenter);

    column->addStretch(1);
    QLabel *footer = styledLabel(QStringLiteral("Zerbano POS v3.0"), AppTypography::bodySmall(), columnWidget);
    footer->setProperty("tone", QStringLiteral("muted"));
    footer->setAlignment(Qt::AlignCenter);
    column->addWidget(footer);

    // The card shakes sideways once (8 each way, 6 times a second) when a message flashes.
    shakeAnimation_ = new QVariantAnimation(this);
    shakeAnimation_->setStartValue(0.0);
    shakeAnimation_->setEndValue(1.0);
    shakeAnimation_->setDuration(400);
    // The value runs from 0 to 1 over 0.4 seconds, which makes 2.4 swings. At 0.1 the sine is near
    // 1, so dx is 8 and the margins become 16 and 0; at 0.25 dx is -5 and they become 3 and 13.
    // The two margins add up to 16 throughout, so the card moves without changing its width.
    connect(shakeAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const int dx = int(std::lround(8 * std::sin(v.toDouble() * 0.4 * 6 * 2 * M_PI)));
        cardShake_->setContentsMargins(8 + dx, 0, 8 - dx, 0);
    });
    // The 2.4 swings do not end at rest: at value 1 dx is 5, leaving margins of 13 and 3. This
    // puts the card back in the middle.
    connect(shakeAnimation_, &QVariantAnimation::finished, this,
            [this] { cardShake_->setContentsMargins(8, 0, 8, 0); });

    // The role equals role_ already, so there is no haptic click, but the call still selects the
    // tab, hides the PIN section and gives the button its text and colour.
    setRole(LoginRole::admin);
    watcher_->rebuild();
}

// Reads the country at the time of the call and falls back to India while none has been chosen.
// refresh() applies the same fallback, so the checks on submit agree with the hint on display.
const RegionConfig &LoginScreen::region() const {
    const RegionConfig *r = navigator_.container().read(loginCountryProvider);
    return r ? *r : RegionConfig::india();
}

QString LoginScreen::mobile() const {
    return mobile_->text().trimmed();
}

// Redraws what depends on the country, the number and the role's accent. It runs as the watcher's
// callback and is also called directly after an edit or a role change, so it has to give the same
// result however often it runs.
void LoginScreen::refresh() {
    const RegionConfig *chosen = watcher_->watch(loginCountryProvider);
    const RegionConfig &r = chosen ? *chosen : RegionConfig::india();
    const QColor accent = accentOf(role_);
    country_->setText(QStringLiteral("%1 +%2").arg(flagOf(r), r.dialCode));
    mobile_->setPlaceholderText(placeholderOf(r));
    const QString number = mobile();
    // No hint hides the label altogether; a hint that is an error turns red, others stay muted.
    const std::optional<MobileHint> hint = mobileHint(number, r);
    hint_->setVisible(hint.has_value());
    hint_->setText(hint ? hint->text : QString());
    hint_->setStyleSheet(QStringLiteral("color: %1;").arg(
        cssColor(hint && hint->error ? AppColors::signInRed() : AppColors::textMuted())));
    // A complete number lights the field's frame in the accent.
    const bool complete = number.size() == r.mobileDigits;
    mobile_->setStyleSheet(complete ? QStringLiteral("QLineEdit { border: 1.5px solid %1; }").arg(accent.name())
                                    : QString());
    if (auto *brand = findChild<QLabel *>(QStringLiteral("login.brand")))
        brand->setText(QStringLiteral("Zerbano <span style=\"color:%1\">POS</span>").arg(accent.name()));
}

// The provider receives the address of the region, so `r` must outlive its use there; a temporary
// would leave a dangling pointer. The widgets are not redrawn here: that is left to the watcher.
void LoginScreen::setRegion(const RegionConfig &r) {
    navigator_.container().notifier(loginCountryProvider).setState(&r);
    setError(std::nullopt);
}

// Switches the form while keeping the typed number; PIN and message belong to the previous role
// and are dropped. role_ is assigned before setLoading() and refresh(), since both read it to
// choose the button's text and the accent.
void LoginScreen::setRole(LoginRole role) {
    if (role != role_) haptics::selectionClick();
    // The second test covers the first call, where the role is unchanged but its tab may not be
    // selected yet.
    if (role != role_ || !tabs_->segment(int(role))->isChecked()) tabs_->setCurrentIndex(int(role));
    role_ = role;
    pins_->clear();
    setError(std::nullopt);
    const RoleLook &look = lookOf(role);
    caption_->setText(look.caption);
    pinSection_->setVisible(role != LoginRole::admin);
    adminChip_->setVisible(role == LoginRole::admin);
    button_->setColor(accentOf(role));
    // Passing the current state changes nothing about loading, it only rewrites the button's text
    // for the new role. A switch during a sign-in thus shows the new role's busy text.
    setLoading(loading_);
    refresh();
}

// A message and the visible box go together: nullopt empties the text and hides the whole box,
// icon included.
void LoginScreen::setError(std::optional<QString> message) {
    error_ = std::move(message);
    errorText_->setText(error_.value_or(QString()));
    errorBox_->setVisible(error_.has_value());
}

// Changes the text but does not disable the button. Repeated taps are stopped by the loading_
// tests in submit(), submitStaff() and onPinCompleted().
void LoginScreen::setLoading(bool loading) {
    loading_ = loading;
    const RoleLook &look = lookOf(role_);
    button_->setText(loading ? look.busy : look.button);
}

void LoginScreen::flash(const QString &message) {
    haptics::heavyImpact();
    setError(message);
    shake_ = true;
    // start() does nothing on a running animation, so it is stopped first to let a second message
    // shake the card from the beginning.
    shakeAnimation_->stop();
    shakeAnimation_->start();
    QPointer<LoginScreen> self(this);
    Clock::instance().schedule(500, [self] {
        if (self) self->shake_ = false;
    });
}

void LoginScreen::submit() {
    if (loading_) return;
    if (role_ == LoginRole::admin)
        submitAdmin();
    else
        submitStaff();
}

// Only the length is checked before the request. The route carries the number without the dial
// code, which the code page adds from the country provider.
void LoginScreen::submitAdmin() {
    const QString number = mobile();
    const RegionConfig &r = region();
    if (number.size() != r.mobileDigits) {
        flash(adminLengthMessage(r.mobileDigits));
        return;
    }
    setLoading(true);
    setError(std::nullopt);
    // The code entry opens at once; the request's answers reach it through the providers.
    async::fireAndForget(navigator_.container().notifier(authProvider).sendOtp(number, false), QStringLiteral("Auth"));
    setLoading(false);
    navigator_.push(QStringLiteral("/otp?phone=") + number);
}

// A complete PIN with an incomplete number does nothing and shows no message, so someone who fills
// in the PIN first is not interrupted. The button still reports the missing digits.
void LoginScreen::onPinCompleted() {
    if (loading_ || role_ == LoginRole::admin) return;
    if (mobile().size() == region().mobileDigits) submitStaff();
}

// The number is checked before the PIN, so its message wins when both are incomplete. Number, PIN
// and role are copied before the coroutine starts, because fields and tabs stay usable while it
// waits.
void LoginScreen::submitStaff() {
    if (loading_) return;
    const QString number = mobile();
    const QString pin = pins_->code();
    const RegionConfig &r = region();
    if (number.size() != r.mobileDigits) {
        flash(staffLengthMessage(r.mobileDigits));
        return;
    }
    if (pin.size() != 4) {
        flash(kStaffPinMessage);
        return;
    }
    const LoginRole role = role_;  // the sign-in keeps the role it started with
    setLoading(true);
    widgets::start(this, QStringLiteral("Auth"), [this, role, number, pin]() -> QCoro::Task<> {
        QPointer<LoginScreen> self(this);
        state::ProviderContainer &container = navigator_.container();
        // Named, not a temporary: GCC 12 may destroy a co_awaited temporary twice when it is ready at once.
        auto signingIn =
            widgets::bound(this, staff_pin_sign_in::signIn(container, container.read(signInServicesProvider), role,
                                                           number, pin, [self] { return !self.isNull(); }));
        const SignInOutcome outcome = co_await signingIn;
        // Loading ends before the outcome is looked at, so each of the three ways out leaves a
        // usable button.
        setLoading(false);
        if (outcome.route) {
            haptics::mediumImpact();
            navigator_.go(*outcome.route);
            co_return;
        }
        // An outcome with neither route nor message ends quietly and leaves the PIN in place.
        if (!outcome.message) co_return;
        flash(*outcome.message);
        // A refused PIN has to be typed afresh, while the number stays for the next try.
        pins_->clear();
        pins_->box(0)->setFocus();
    });
}

}  // namespace features::signin
