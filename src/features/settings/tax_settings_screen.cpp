/*
 * Builds a form that edits the tax rate behind a Save button and one switch that is stored as soon
 * as it is flipped. The constructor reads the settings once for labels and layout, and its closing
 * rebuild runs refresh(), which watches the same settings and brings later changes into the
 * widgets. The rate passes through percentShown_, so a change from elsewhere does not overwrite
 * text being typed. save() validates, hands the rate to the notifier, waits for the store and then
 * shows the stored rate in its normal form.
 */
#include "features/settings/tax_settings_screen.h"

#include "core/region/region_config.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/help/demo_help_button.h"
#include "features/settings/settings_notifier.h"
#include "features/settings/settings_page.h"
#include "features/settings/settings_toast.h"
#include "features/settings/tax_settings_model.h"
#include "features/settings/widgets/settings_switch.h"
#include "features/settings/widgets/settings_toggle_row.h"

#include <QLabel>
#include <QVBoxLayout>

namespace features::settings {

TaxSettingsScreen::TaxSettingsScreen(state::ProviderContainer &container, QWidget *parent)
    : WatchedWidget(container, parent) {
    setObjectName(QStringLiteral("taxSettings"));
    const std::shared_ptr<RestaurantSettings> settings = watcher_->read(settingsProvider);
    // The country is taken once, so the labels and the switch's visibility stay as they were when
    // the page was built; refresh() does not revisit them.
    const RegionConfig &region = RegionConfig::fromCountry(settings->country);
    auto *page = installPage(this, QStringLiteral("Tax Configuration"));
    page->addAction(new help::DemoHelpButton(QStringLiteral("settings"), watcher_->container()));
    save_ = AppButton::primary(QStringLiteral("Save"), [this] { save(); });
    save_->setObjectName(QStringLiteral("taxSettings.save"));
    page->addAction(save_);

    auto *card = new AppCard;
    // The cast is unchecked: it relies on AppCard creating its layout as a QVBoxLayout.
    auto *column = static_cast<QVBoxLayout *>(card->layout());
    column->setSpacing(12);
    percent_ = new AppTextField(QStringLiteral("%1 Percentage (%)").arg(region.taxName), QStringLiteral("e.g. 5"));
    percent_->setObjectName(QStringLiteral("taxSettings.percent"));
    percent_->setKeyboardType(Qt::ImhFormattedNumbersOnly);
    percent_->setSuffix(styledLabel(QStringLiteral("%"), AppTypography::bodyMedium()));
    // percentShown_ starts without a field and is attached here, because percent_ did not exist
    // earlier. The attachment has to come before follow(), which shows nothing while there is no
    // field.
    percentShown_ = FollowedText(percent_);
    percentShown_.follow(taxPercentFieldText(settings->gstPercentage));
    // The validator is run by Save only.
    percent_->setValidator([](const QString &text) { return taxPercentError(text).value_or(QString()); });
    column->addWidget(percent_);

    split_ = styledLabel(QString(), AppTypography::bodyMedium());
    split_->setObjectName(QStringLiteral("taxSettings.split"));
    split_->setWordWrap(true);
    auto *info = new AppCard(nullptr, 12);
    info->layout()->addWidget(split_);
    column->addWidget(info);
    // The line follows the typed text on each change, before anything is saved. The lambda keeps a
    // pointer to the region, so that object has to outlive the screen.
    connect(percent_, &AppTextField::textChanged, this,
            [this, region = &region](const QString &text) { split_->setText(taxSplitLine(*region, text)); });
    // The field got its first text before the connection above was made, so the line is filled
    // once by hand.
    split_->setText(taxSplitLine(region, percent_->text()));

    // The row is built in every region and only hidden where the tax is split, so refresh() can
    // set it without a null check.
    vatBox_ = new QWidget;
    auto *vatColumn = new QVBoxLayout(vatBox_);
    vatColumn->setContentsMargins(0, 0, 0, 0);
    vatColumn->addWidget(dividerLine());
    vatInclusive_ = new SettingsToggleRow(QStringLiteral("Prices include %1").arg(region.taxName), QString());
    vatInclusive_->setObjectName(QStringLiteral("taxSettings.vatInclusive"));
    vatInclusive_->toggle()->setObjectName(QStringLiteral("taxSettings.vatInclusive.switch"));
    connect(vatInclusive_, &SettingsToggleRow::switched, this, [this](bool on) { setVatInclusive(on); });
    vatColumn->addWidget(vatInclusive_);
    vatColumn->addWidget(
        helpText(QStringLiteral("Online partners (Talabat, Noon…) can override this per partner — Settings → Online "
                                "Channels → tap a partner.")));
    vatBox_->setVisible(!region.splitTax);
    column->addWidget(vatBox_);

    page->column()->addWidget(card);
    page->column()->addStretch(1);
    // Comes last because refresh() uses percentShown_ and vatInclusive_, and because its watch is
    // what makes the page follow later changes.
    watcher_->rebuild();
}

void TaxSettingsScreen::refresh() {
    const std::shared_ptr<RestaurantSettings> &settings = watcher_->watch(settingsProvider);
    percentShown_.follow(taxPercentFieldText(settings->gstPercentage));
    const bool inclusive = settings->vatInclusive;
    vatInclusive_->setOn(inclusive);
    vatInclusive_->setHelp(vatInclusiveSubtitle(inclusive));
}

void TaxSettingsScreen::save() {
    // A second press during a running store is dropped before the validator runs.
    if (saving_ || !percent_->validate()) return;
    saving_ = true;
    save_->setLoading(true);
    widgets::start(this, QStringLiteral("Settings"), [this]() -> QCoro::Task<> {
        SettingsNotifier &notifier = watcher_->notifier(settingsProvider);
        // The rate has to reach the notifier before save() is called on it. Validation has passed
        // by now, so the fallback of 5 is not expected to apply.
        notifier.updateGstPercentage(taxPercentOrDefault(percent_->text()));
        auto storing = notifier.save();
        const bool saved = (co_await widgets::bound(this, std::move(storing))).ok();
        saving_ = false;
        save_->setLoading(false);
        // After a successful store the field takes the stored rate's own form, so a typed "12.50"
        // becomes "12.5". After a failure the typed text stays for another try.
        if (saved) percentShown_.show(taxPercentFieldText(watcher_->read(settingsProvider)->gstPercentage));
        showToast(this, saved ? QStringLiteral("Saved") : QStringLiteral("Save failed"), saved);
    });
}

void TaxSettingsScreen::setVatInclusive(bool on) {
    widgets::start(this, QStringLiteral("Settings"), [this, on]() -> QCoro::Task<> {
        auto storing = watcher_->notifier(settingsProvider).setVatInclusive(on);
        (void)co_await widgets::bound(this, std::move(storing));  // the notifier logs a failure
    });
}

}  // namespace features::settings
