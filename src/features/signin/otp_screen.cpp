/*
 * Takes the code sent to a phone, has it verified and leads the owner on, with a name step in
 * between for a new one. Codes come from the boxes or from a provider, and both paths end in
 * check(); an instant verification skips it and joins at afterVerified(). refresh() copies
 * provider state into the screen and queues follow-up work, and render() draws everything from the
 * fields. verifying_ holds off a second check, verified_ selects the name step and completing_
 * guards its button.
 */
#include "features/signin/otp_screen.h"

#include "core/theme/app_colors.h"
#include "core/theme/icon.h"
#include "features/auth/auth_providers.h"
#include "features/auth/code_entry_model.h"
#include "features/auth/owner_landing.h"
#include "features/auth/phone_code_providers.h"
#include "features/signin/object_names.h"
#include "features/signin/screen_helpers.h"

#include "core/region/region_config.h"
#include "core/router/navigator.h"
#include "core/sound/haptics.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_typography.h"
#include "core/utils/async.h"
#include "core/utils/clock.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/pin_boxes.h"
#include "core/widgets/spinner.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace features::signin {

namespace {

// Both steps have such a label, and both are fed from the one error_ field; render() shows the one
// whose step is current.
QLabel *errorLabel(QWidget *parent, const char *name) {
    QLabel *label = styledLabel(QString(), AppTypography::bodyMedium(), parent);
    label->setObjectName(QLatin1String(name));
    label->setProperty("tone", QStringLiteral("error"));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; padding: 8px;")
                             .arg(cssColor(tinted(AppColors::error(), 20))));
    return label;
}

// Runs `fn` after the current frame, while `screen` lives.
void afterFrame(QWidget *screen, std::function<void()> fn) {
    // The call comes from the event loop, so what was true when it was queued may have changed by
    // then. Work passed in has to test its conditions again, as check() and onAutoVerified() do
    // with their flags.
    QPointer<QWidget> alive(screen);
    QTimer::singleShot(0, screen, [alive, fn = std::move(fn)] {
        if (alive) fn();
    });
}

}  // namespace

OtpScreen::OtpScreen(Navigator &navigator, QString phone, QWidget *parent)
    : QWidget(parent),
      navigator_(navigator),
      phone_(std::move(phone)),
      watcher_(new state::ProviderWatcher(
          this, [this] { refresh(); }, navigator.container())) {
    setObjectName(QLatin1String(names::kOtp));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The app bar.
    auto *bar = new QWidget(this);
    auto *barLine = new QHBoxLayout(bar);
    auto *back = new QPushButton(bar);
    back->setObjectName(QLatin1String(names::kOtpBack));
    back->setFlat(true);
    back->setMinimumSize(44, 44);
    back->setIcon(Icon::icon(Icon::arrowBack, AppColors::textPrimary()));
    back->setIconSize(QSize(24, 24));
    back->setToolTip(QStringLiteral("Back"));
    connect(back, &QPushButton::clicked, this, [this] { navigator_.pop(); });
    barLine->addWidget(back);
    barLine->addWidget(styledLabel(QStringLiteral("Verify OTP"), AppTypography::headingSmall(), bar), 1);
    outer->addWidget(bar);

    QVBoxLayout *column = nullptr;
    QWidget *columnWidget = centredScrollColumn(this, outer, 460, column);

    auto *phoneRow = new QHBoxLayout;
    phoneRow->addStretch(1);
    phoneRow->addWidget(Icon::label(Icon::smartphone, AppColors::textSecondary(), 20, columnWidget));
    const TextStyle mono{"otpPhone", AppTypography::moneyFamily(), 700, 16};
    phoneLine_ = styledLabel(QString(), mono, columnWidget);
    phoneLine_->setObjectName(QLatin1String(names::kOtpPhone));
    phoneRow->addWidget(phoneLine_);
    auto *edit = new QPushButton(columnWidget);
    edit->setObjectName(QLatin1String(names::kOtpEdit));
    edit->setFlat(true);
    edit->setMinimumSize(44, 44);
    edit->setIcon(Icon::icon(Icon::edit, AppColors::textSecondary(), 20));
    edit->setToolTip(QStringLiteral("Change the number"));
    // Leaves the page just like the back button: the number cannot be edited here, only on the
    // page underneath.
    connect(edit, &QPushButton::clicked, this, [this] { navigator_.pop(); });
    phoneRow->addWidget(edit);
    phoneRow->addStretch(1);
    column->addLayout(phoneRow);
    QLabel *sentence = styledLabel(QStringLiteral("Enter the 6-digit OTP sent to your number"),
                                   AppTypography::bodyMedium(), columnWidget);
    sentence->setProperty("tone", QStringLiteral("secondary"));
    sentence->setAlignment(Qt::AlignCenter);
    column->addWidget(sentence);

    steps_ = new QStackedWidget(columnWidget);
    column->addWidget(steps_);
    column->addStretch(1);

    // The code step.
    auto *codeStep = new QWidget(steps_);
    auto *codeColumn = new QVBoxLayout(codeStep);
    boxes_ = new PinBoxes(code_entry::kBoxes, false, codeStep);
    boxes_->setObjectName(QLatin1String(names::kOtpBoxes));
    QFont digit(AppTypography::moneyFamily());
    digit.setPixelSize(26);
    digit.setWeight(QFont::ExtraBold);
    for (int i = 0; i < code_entry::kBoxes; ++i) {
        QLineEdit *box = boxes_->box(i);
        box->setObjectName(QStringLiteral("otp.box.%1").arg(i));
        box->setFont(digit);
        box->setInputMethodHints(Qt::ImhDigitsOnly);
        box->setFixedSize(46, 58);  // six boxes fit a phone's width
    }
    // Every edit drops the previous error. The last digit starts the check by itself, provided the
    // code has been reported sent; otherwise refresh() starts it once the verification id arrives.
    connect(boxes_, &PinBoxes::codeChanged, this, [this](const QString &code) {
        setError(std::nullopt);
        if (code.size() == code_entry::kBoxes && hasVerificationId_) check();
        render();
    });
    codeColumn->addWidget(boxes_, 0, Qt::AlignHCenter);
    codeError_ = errorLabel(codeStep, names::kOtpError);
    codeColumn->addWidget(codeError_);
    verifySpinner_ = new Spinner(24, codeStep);
    codeColumn->addWidget(verifySpinner_, 0, Qt::AlignHCenter);
    verify_ = AppButton::primary(
        QStringLiteral("VERIFY OTP"), [this] { check(); }, codeStep);
    verify_->setObjectName(QLatin1String(names::kOtpVerify));
    verify_->setFillWidth();
    codeColumn->addWidget(verify_);
    auto *resendRow = new QHBoxLayout;
    resendRow->addStretch(1);
    resendRow->addWidget(styledLabel(QStringLiteral("Didn't receive? "), AppTypography::bodyMedium(), codeStep));
    resend_ = new QPushButton(codeStep);
    resend_->setObjectName(QLatin1String(names::kOtpResend));
    resend_->setFlat(true);
    resend_->setMinimumHeight(44);
    connect(resend_, &QPushButton::clicked, this, [this] { resend(); });
    resendRow->addWidget(resend_);
    resendRow->addStretch(1);
    codeColumn->addLayout(resendRow);
    steps_->addWidget(codeStep);

    // The name step of a new owner.
    auto *nameStep = new QWidget(steps_);
    auto *nameColumn = new QVBoxLayout(nameStep);
    nameColumn->addWidget(Icon::label(Icon::checkCircle, AppColors::neonGreen(), 44, nameStep), 0, Qt::AlignHCenter);
    QLabel *verifiedTitle = styledLabel(QStringLiteral("Phone Verified!"), AppTypography::headingMedium(), nameStep);
    verifiedTitle->setAlignment(Qt::AlignCenter);
    nameColumn->addWidget(verifiedTitle);
    QLabel *ask = styledLabel(QStringLiteral("What should we call you?"), AppTypography::bodyMedium(), nameStep);
    ask->setAlignment(Qt::AlignCenter);
    nameColumn->addWidget(ask);
    name_ = new AppTextField(QString(), QStringLiteral("Your Name"), nameStep);
    name_->setObjectName(QLatin1String(names::kOtpName));
    name_->field()->setAlignment(Qt::AlignCenter);
    // Typing removes the complaint about the name, and Enter in the field does the same as the
    // button.
    connect(name_, &AppTextField::textChanged, this, [this] { setError(std::nullopt); });
    connect(name_->field(), &QLineEdit::returnPressed, this, [this] { completeLogin(); });
    nameColumn->addWidget(name_);
    nameError_ = errorLabel(nameStep, "otp.nameError");
    nameColumn->addWidget(nameError_);
    getStarted_ = AppButton::primary(
        QStringLiteral("GET STARTED"), [this] { completeLogin(); }, nameStep);
    getStarted_->setButtonIcon(Icon::icon(Icon::arrowForward, AppColors::background(), 18));
    getStarted_->setObjectName(QLatin1String(names::kOtpGetStarted));
    getStarted_->setFillWidth();
    nameColumn->addWidget(getStarted_);
    steps_->addWidget(nameStep);

    // The first tick calls render(), which touches widgets of both steps, so the countdown cannot
    // start before they are built.
    startCountdown();
    watcher_->rebuild();
    // After the first frame: an instant verification or a code read earlier is taken up.
    afterFrame(this, [this] {
        // An instant verification takes precedence over a code that was read, as it needs no
        // check. If refresh() has already queued the same work, this pass finds verifying_ set or
        // the code provider emptied and does nothing more.
        state::ProviderContainer &c = navigator_.container();
        if (c.read(autoVerifiedProvider)) {
            onAutoVerified();
        } else if (const auto code = c.read(autoOtpProvider); code && code->size() == code_entry::kBoxes) {
            fill(*code);
        }
    });
    QPointer<PinBoxes> first = boxes_;
    afterFrame(this, [first] {
        if (first) first->box(0)->setFocus();
    });
}

// The countdown's pending tick finds the screen gone and stops (cancelling it here would drop
// its guard while the screen is being destroyed).
OtpScreen::~OtpScreen() = default;

// Copies the providers into the screen and queues whatever follows from them. The follow-ups wait
// for the event loop because they write to providers being watched here and start checks, which
// should not happen in the middle of a redraw.
void OtpScreen::refresh() {
    hasVerificationId_ = watcher_->watch(verificationIdProvider).has_value();
    const std::optional<QString> authError = watcher_->watch(authErrorProvider);
    const std::optional<QString> autoCode = watcher_->watch(autoOtpProvider);
    const bool autoVerified = watcher_->watch(autoVerifiedProvider);
    const RegionConfig *region = watcher_->watch(loginCountryProvider);
    // phone_ holds the number without a dial code; the country chosen at sign-in supplies it, with
    // India when there is none.
    phoneLine_->setText(code_entry::phoneLine(region ? region->dialCode : RegionConfig::india().dialCode, phone_));

    // The code is captured by value, since fill() empties the provider it came from.
    if (autoCode && autoCode->size() == code_entry::kBoxes && !verified_ && !verifying_)
        afterFrame(this, [this, code = *autoCode] { fill(code); });
    if (autoVerified && !verified_ && !verifying_) afterFrame(this, [this] { onAutoVerified(); });
    // A refusal of the code request reaches the screen here and is handed over.
    if (authError && !error_ && !verified_)
        afterFrame(this, [this] {
            // Several refreshes can queue this before it runs. The first one takes the error and
            // clears the provider, so later ones find nothing pending or a message already on
            // display and leave.
            const auto pending = navigator_.container().read(authErrorProvider);
            if (!pending || error_ || verified_) return;
            setError(pending);
            navigator_.container().notifier(authErrorProvider).setState(std::nullopt);
        });
    // Six digits typed before the code was reported sent: checked once it is.
    if (hasVerificationId_ && boxes_->code().size() == code_entry::kBoxes && !verifying_ && !verified_)
        afterFrame(this, [this] {
            // The digits may have been edited or a check begun since this was queued, so all
            // conditions are tested once more.
            if (!verifying_ && !verified_ && boxes_->code().size() == code_entry::kBoxes) check();
        });
    render();
}

// Draws the whole screen from its fields and changes none of them, so it can be called after any
// change. Page 0 is the code step and page 1 the name step, in the order they were added to the
// stack.
void OtpScreen::render() {
    steps_->setCurrentIndex(verified_ ? 1 : 0);
    codeError_->setText(error_.value_or(QString()));
    codeError_->setVisible(error_.has_value() && !verified_);
    nameError_->setText(error_.value_or(QString()));
    nameError_->setVisible(error_.has_value() && verified_);
    verifySpinner_->setVisible(verifying_);
    verify_->setVisible(!verifying_);
    // A full code is not enough: without a verification id there is nothing to check it against
    // yet.
    verify_->setEnabled(boxes_->code().size() == code_entry::kBoxes && hasVerificationId_);
    resend_->setText(code_entry::resendText(countdown_));
    resend_->setEnabled(countdown_ <= 0);
    resend_->setProperty("tone", countdown_ <= 0 ? QStringLiteral("accent") : QStringLiteral("muted"));
    getStarted_->setLoading(completing_);
}

// Redraws even when the error stays the same. Callers rely on that: check() sets verifying_ first
// and then clears the error, and this one call also swaps the button for the spinner.
void OtpScreen::setError(std::optional<QString> error) {
    error_ = std::move(error);
    render();
}

void OtpScreen::startCountdown() {
    // A tick still pending from the previous countdown is cancelled, or two chains would count
    // down together and the wait would pass twice as fast. A timer_ of 0 means that no tick is
    // pending.
    if (timer_) Clock::instance().cancel(timer_);
    countdown_ = code_entry::kResendSeconds;
    timer_ = 0;
    tick();
}

// Draws the current count and schedules the next step a second later, until the count reaches
// zero. Starting from 3 it draws 3, 2, 1 and 0, with three waits between them, and the last draw
// enables the resend button.
void OtpScreen::tick() {
    render();
    if (countdown_ <= 0) return;
    // The scheduled callback can outlive the screen, so it holds a guarded pointer and stops when
    // that is null.
    QPointer<OtpScreen> self(this);
    timer_ = Clock::instance().schedule(1'000, [self] {
        if (!self) return;
        self->timer_ = 0;
        --self->countdown_;
        self->tick();
    });
}

// Enters a code that was read for the user. The provider is emptied so that the next refresh does
// not fill in the same code again, for example over digits typed after a refusal.
void OtpScreen::fill(const QString &code) {
    boxes_->setCode(code);
    for (int i = 0; i < code_entry::kBoxes; ++i) boxes_->box(i)->clearFocus();
    setError(std::nullopt);
    navigator_.container().notifier(autoOtpProvider).setState(std::nullopt);
    // Without a verification id the code stays in the boxes and refresh() checks it later. If
    // setCode() has already started a check through codeChanged, this call returns at once because
    // verifying_ is set.
    if (hasVerificationId_) check();
}

// Returns silently on an incomplete code or while a check is running. verifying_ is set before the
// coroutine starts, so a button press, the last digit and a filled-in code cannot each send a
// request.
void OtpScreen::check() {
    const QString code = boxes_->code();
    if (code.size() != code_entry::kBoxes || verifying_) return;
    verifying_ = true;
    setError(std::nullopt);
    widgets::start(this, QStringLiteral("Auth"), [this, code]() -> QCoro::Task<> {
        // Named, not a temporary: GCC 12 may destroy a co_awaited temporary twice when it is ready at once.
        auto checking = widgets::bound(this, navigator_.container().notifier(authProvider).verifyOtp(code));
        const utils::Result<> accepted = co_await checking;
        if (accepted) {
            // verifying_ stays true on success: the landing is still to be worked out, and another
            // check must not begin in the meantime.
            afterVerified();
            co_return;
        }
        verifying_ = false;
        // The boxes are emptied before the message is set, because the codeChanged handler clears
        // the error; in the reverse order an emitted change would wipe the message.
        boxes_->clear();
        boxes_->box(0)->setFocus();
        setError(accepted.message());
    });
}

// The phone has been verified without a typed code, so verifyOtp() is skipped. It takes the same
// verifying_ flag as check(), which keeps the two paths from both reaching afterVerified().
void OtpScreen::onAutoVerified() {
    if (verified_ || verifying_) return;
    verifying_ = true;
    setError(std::nullopt);
    afterVerified();
}

// Works out where a verified owner goes. A new owner gets the name step and a failure returns to
// the code step with its message. With a route the page is left, and verifying_ stays set so
// nothing starts on the way out.
void OtpScreen::afterVerified() {
    haptics::heavyImpact();
    widgets::start(this, QStringLiteral("Auth"), [this]() -> QCoro::Task<> {
        QPointer<OtpScreen> self(this);
        state::ProviderContainer &container = navigator_.container();
        auto landing_ =
            widgets::bound(this, owner_landing::afterVerified(container, container.read(signInServicesProvider), phone_,
                                                              [self] { return !self.isNull(); }));
        const owner_landing::Landing landing = co_await landing_;
        using Kind = owner_landing::Landing::Kind;
        if (landing.kind == Kind::nameStep) {
            // Both flags change before render(), so the name page is the current one when its
            // field takes the focus.
            verifying_ = false;
            verified_ = true;
            render();
            name_->field()->setFocus();
            co_return;
        }
        if (landing.kind == Kind::failed) {
            verifying_ = false;
            // verified_ is still false here, so the message appears under the code boxes.
            setError(landing.message);
            co_return;
        }
        if (landing.kind != Kind::route) co_return;
        // What is needed after the navigation is taken into locals first, as this screen may be on
        // its way out once go() has been called.
        const bool offerSwitcher = landing.offerSwitcher;
        Navigator *navigator = &navigator_;
        navigator->go(landing.route);
        // The code entry leaves with this navigation (deleted later), so the switcher opens
        // over the dashboard after the frame, on the navigator, while it still shows that page.
        if (offerSwitcher)
            afterFrame(navigator, [navigator, route = landing.route] {
                if (navigator->location() == route) owner_landing::openBusinessSwitcher(navigator->container());
            });
    });
}

// Finishes the sign-up of a new owner. A name of nothing but spaces is trimmed to an empty one and
// refused before any request is made.
void OtpScreen::completeLogin() {
    if (completing_) return;
    const QString name = name_->text().trimmed();
    if (name.isEmpty()) {
        setError(QStringLiteral("Enter your name"));
        return;
    }
    // Set before the coroutine starts, so pressing Enter and then the button makes one request. It
    // stays set when a route comes back, since the page is being left.
    completing_ = true;
    setError(std::nullopt);
    name_->field()->clearFocus();
    widgets::start(this, QStringLiteral("Auth"), [this, name]() -> QCoro::Task<> {
        QPointer<OtpScreen> self(this);
        auto completing = widgets::bound(this, owner_landing::completeNewOwner(navigator_.container(), name, phone_,
                                                                               [self] { return !self.isNull(); }));
        const owner_landing::Landing landing = co_await completing;
        if (landing.kind == owner_landing::Landing::Kind::route) {
            navigator_.go(landing.route);
            co_return;
        }
        completing_ = false;
        // An empty message becomes no error at all, or render() would show an empty coloured box.
        // The button works again either way.
        setError(landing.message.isEmpty() ? std::nullopt : std::optional<QString>(landing.message));
    });
}

// The button is disabled during the countdown and this test holds the same rule for the method
// itself.
void OtpScreen::resend() {
    if (countdown_ > 0) return;
    state::ProviderContainer &c = navigator_.container();
    // What the previous request left behind is cleared before the new one is sent. Done
    // afterwards, this could erase the new request's own answers; left out, an old code or error
    // could be taken up as if it were new.
    c.notifier(authErrorProvider).setState(std::nullopt);
    c.notifier(autoOtpProvider).setState(std::nullopt);
    c.notifier(autoVerifiedProvider).setState(false);
    boxes_->clear();
    boxes_->box(0)->setFocus();
    setError(std::nullopt);
    async::fireAndForget(c.notifier(authProvider).sendOtp(phone_, true), QStringLiteral("Auth"));
    // The wait begins when the request is made, without waiting for its answer, so a quick second
    // tap is already held back.
    startCountdown();
    const RegionConfig *region = c.read(loginCountryProvider);
    showSnack(this, QStringLiteral("OTP resent to ") +
                        code_entry::phoneLine(region ? region->dialCode : RegionConfig::india().dialCode, phone_));
}

}  // namespace features::signin
