/*
 * Shows the card on which a shift is opened: who opens it, the opening float and the start button.
 * Region and next shift number come in through refresh(), the last closing float through a
 * listener, and sign-in changes through a callback; showButton() brings them together with busy_
 * into the button's state. start() checks the amount, runs startShift() as a task and reports the
 * result in a message.
 */
#include "features/dayclose/start_shift_gate.h"

#include "core/region/region_config.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/icon_heading.h"
#include "core/widgets/price_text.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/dayclose/gate_card.h"
#include "features/dayclose/object_names.h"
#include "features/dayclose/screen_message.h"
#include "features/dayclose/shift_gate.h"
#include "features/dayclose/staff_shift_sign_in.h"
#include "features/settings/region_provider.h"

#include <QLabel>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace features::dayclose {

StartShiftGate::StartShiftGate(state::ProviderContainer &container, QWidget *parent)
    : settings::WatchedWidget(container, parent) {
    setObjectName(names::kStartGate);
    const RegionConfig &region = *container.read(regionProvider);
    AppCard *card = gateCard(this);
    auto *column = static_cast<QVBoxLayout *>(card->layout());
    column->setSpacing(14);
    auto *heading = new IconHeading(Icon::timer, AppColors::neonGreen(), startGateHeading(region),
                                    AppTypography::headingMedium());
    heading_ = heading->label();
    column->addWidget(heading);
    explainer_ = styledLabel(startGateExplainer(region), AppTypography::bodyMedium());
    explainer_->setWordWrap(true);
    explainer_->setProperty("tone", QStringLiteral("secondary"));
    column->addWidget(explainer_);

    // The callback uses start_, which is made further down. That holds because StaffShiftSignIn
    // reports only from a pick or a PIN change, not while it is being built.
    signIn_ = new StaffShiftSignIn([this] { showButton(); }, container);
    column->addWidget(signIn_);

    float_ = new AppTextField(QStringLiteral("Opening float"), QStringLiteral("0"));
    float_->setObjectName(names::kStartFloat);
    // Keeps out signs and letters but lets text such as "1.2.3" through, so start() still has to
    // parse the amount.
    float_->setInputFilter(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*"))));
    float_->setKeyboardType(Qt::ImhFormattedNumbersOnly);
    column->addWidget(float_);

    start_ = AppButton::primary(QString(), [this] { start(); });
    start_->setObjectName(names::kStartButton);
    start_->setFillWidth();
    column->addWidget(start_);

    using LastFloat = state::AsyncValue<std::optional<double>>;
    watcher_->listen(lastClosingFloatProvider,
                     state::Listener<LastFloat>([this](const LastFloat *, const LastFloat &value) {
                         // There are two layers of absence: the pointer is null while there is no
                         // value, and the optional it points to is empty when there is no float to
                         // suggest.
                         if (const auto *amount = value.valueOrNull()) prefill(*amount);
                     }),
                     true);
    watcher_->rebuild();
}

void StartShiftGate::refresh() {
    const RegionConfig &region = *watcher_->watch(regionProvider);
    heading_->setText(startGateHeading(region));
    explainer_->setText(startGateExplainer(region));
    const auto &next = watcher_->watch(nextShiftNumberProvider);
    // Without a value the number is none, and the label is made without waiting for it.
    nextNumber_ = next.valueOrNull() ? std::optional<int64_t>(*next.valueOrNull()) : std::nullopt;
    showButton();
}

void StartShiftGate::prefill(std::optional<double> lastClosingFloat) {
    const std::optional<QString> text = floatPrefill(lastClosingFloat, prefilled_, float_->text());
    if (!text) return;
    float_->setText(*text);
    // Set only after text was really written, so an early none doesn't use up the one prefill.
    // After 150 was filled in and the cashier cleared it, a later value leaves the field blank.
    prefilled_ = true;
}

void StartShiftGate::showButton() {
    // Uses read, not watch, because this also runs from clicks and from the task in start(),
    // outside refresh(). A region change still gets here through refresh().
    const RegionConfig &region = *watcher_->read(regionProvider);
    start_->setLabel(startButtonLabel(region, nextNumber_));
    start_->setLoading(busy_);
    // start() relies on this line for the sign-in condition; it tests only busy_ and the amount
    // itself.
    start_->setEnabled(!busy_ && signIn_->signedIn());
}

void StartShiftGate::start() {
    if (busy_) return;
    // Parsed before busy_ is set, so a rejected amount leaves the button usable for another try.
    const std::optional<double> amount = parseOpeningFloat(float_->text());
    if (!amount) {
        showScreenMessage(this, kInvalidFloatText);
        return;
    }
    // Set before the task begins, so a second click while the shift is being opened returns at the
    // top.
    busy_ = true;
    showButton();
    state::ProviderContainer *container = &watcher_->container();
    widgets::start(this, QStringLiteral("ShiftGate"), [this, container, amount = *amount]() -> QCoro::Task<> {
        auto opening = startShift(container, signIn_->staff(), amount);
        const std::optional<CashSession> shift = co_await widgets::bound(this, std::move(opening));
        // Cleared on success and on an empty result alike, so a shift that didn't start can be
        // tried again with the same entries.
        busy_ = false;
        showButton();
        // Read again after the wait, since the region may have changed in the meantime.
        const RegionConfig &region = *watcher_->read(regionProvider);
        // The number comes from the shift that was opened, not from nextNumber_, which is only the
        // forecast shown on the button.
        showScreenMessage(this, shift ? shiftStartedText(region, shift->shiftNumber, PriceText::format(amount))
                                      : shiftNotStartedText(region));
    });
}

}  // namespace features::dayclose
