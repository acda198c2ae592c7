/*
 * Lets the owner's number be edited, stored and tried, and stores three report switches as they
 * are flipped. The constructor builds the cards and ends with a rebuild; refresh() then carries
 * the watched settings into the field and the switches. The number field is filled through
 * numberShown_, which leaves typed text alone. saveNumber() and sendTest() both work on the
 * field's current text, but only the first one stores it. Each store runs as a coroutine started
 * from its button or switch.
 */
#include "features/settings/whatsapp_reports_screen.h"

#include "core/region/region_config.h"
#include "core/router/route_session.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/settings/settings_notifier.h"
#include "features/settings/settings_page.h"
#include "features/settings/settings_toast.h"
#include "features/settings/whatsapp_reports_model.h"
#include "features/settings/widgets/settings_toggle_row.h"
#include "features/whatsapp/whatsapp_link.h"
#include "features/whatsapp/whatsapp_phone.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace features::settings {

namespace {
// Both the page's texts and the number check go through this, so they agree on the region for the
// stored country.
const RegionConfig &regionOf(const RestaurantSettings &settings) {
    return RegionConfig::fromCountry(settings.country);
}
}  // namespace

WhatsappReportSettingsScreen::WhatsappReportSettingsScreen(state::ProviderContainer &container, QWidget *parent)
    : WatchedWidget(container, parent) {
    setObjectName(QStringLiteral("whatsappReports"));
    const std::shared_ptr<RestaurantSettings> settings = watcher_->read(settingsProvider);
    const RegionConfig &region = regionOf(*settings);
    auto *page = installPage(this, QStringLiteral("WhatsApp Reports"));
    auto *holder = new QWidget;
    holder->setMaximumWidth(560);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // At most 560 wide, centred.
    auto *centre = new QHBoxLayout;
    // The side stretches have factor 0, so the holder gets the whole width until it reaches its
    // maximum, and only the surplus goes to the sides. In a row 800 wide that leaves about 120 on
    // each side.
    centre->addStretch(0);
    centre->addWidget(holder, 1);
    centre->addStretch(0);
    page->column()->addLayout(centre);

    auto *numberCard = new AppCard;
    auto *numberColumn = static_cast<QVBoxLayout *>(numberCard->layout());
    numberColumn->setSpacing(10);
    numberColumn->addWidget(styledLabel(QStringLiteral("Owner's WhatsApp number"), AppTypography::headingSmall()));
    numberColumn->addWidget(helpText(QStringLiteral("Close reports open in WhatsApp addressed to this number — one "
                                                    "tap sends. A bare local number gets +%1 automatically.")
                                         .arg(region.dialCode)));
    number_ =
        new AppTextField(QStringLiteral("WhatsApp number"), QStringLiteral("e.g. %1 5x xxx xxxx").arg(region.dialCode));
    number_->setObjectName(QStringLiteral("whatsappReports.number"));
    number_->setKeyboardType(Qt::ImhDialableCharactersOnly);
    // Digits, plus signs and spaces are accepted. The star also lets the field be empty, which is
    // needed to clear the number.
    number_->setInputFilter(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9+ ]*"))));
    // Attached after the filter is set, because show() reads the field's text back and remembers
    // it as the untouched state.
    numberShown_ = FollowedText(number_);
    numberShown_.follow(whatsappNumberPrefill(settings->ownerWhatsapp, watcher_->read(routeSessionProvider), region));
    numberColumn->addWidget(number_);
    auto *buttons = new QHBoxLayout;
    auto *save = AppButton::primary(QStringLiteral("Save"), [this] { saveNumber(); });
    save->setButtonIcon(Icon::icon(Icon::check, AppColors::background(), 18));
    save->setObjectName(QStringLiteral("whatsappReports.save"));
    auto *test = AppButton::outlined(QStringLiteral("Send test"), [this] { sendTest(); });
    test->setButtonIcon(Icon::icon(Icon::chat, AppColors::neonGreen(), 18));
    test->setObjectName(QStringLiteral("whatsappReports.test"));
    buttons->addWidget(save, 1);
    buttons->addWidget(test, 1);
    numberColumn->addLayout(buttons);
    column->addWidget(numberCard);

    auto *switches = new AppCard;
    auto *switchColumn = static_cast<QVBoxLayout *>(switches->layout());
    // The callback receives the key given to add(), and setSwitch() picks the setting by that key,
    // so the two have to use the same strings.
    const ToggleRows toggles(switchColumn, QStringLiteral("whatsappReports"), this,
                             [this](const QString &key, bool on) { setSwitch(key, on); });
    // For "AE" the first switch reads "Send on shift close", elsewhere "Send on day close". Only
    // the wording differs: key and setting are the same.
    const QString noun = (settings->country == QLatin1String("AE") ? QStringLiteral("Shift") : QStringLiteral("Day"));
    shiftClose_ = toggles.add(
        QStringLiteral("shiftClose"), QStringLiteral("Send on %1 close").arg(noun.toLower()),
        QStringLiteral("When a till %1 closes, WhatsApp opens with its Z-report summary.").arg(noun.toLower()));
    dayClose_ = toggles.add(QStringLiteral("dayClose"), QStringLiteral("Send on End of Day"),
                            QStringLiteral("The consolidated day report, after the final close."));
    tillAutoOpen_ =
        toggles.add(QStringLiteral("tillAutoOpen"), QStringLiteral("Also open WhatsApp on this till"),
                    QStringLiteral("OFF = rely on the automatic message from the Zerbano number alone. On a "
                                   "Windows till the open lands in a browser tab, so shops covered by the "
                                   "automatic send usually turn this off."));
    column->addWidget(switches);
    column->addWidget(
        helpText(QStringLiteral("The report can also be sent by hand from any Z-report screen "
                                "(\"WhatsApp to owner\") — including reprints.")));
    page->column()->addStretch(1);
    // Last, because refresh() dereferences the field and all three rows.
    watcher_->rebuild();
}

void WhatsappReportSettingsScreen::refresh() {
    const RestaurantSettings &s = *watcher_->watch(settingsProvider);
    // The session is read, not watched, so a change of the session alone does not run this method.
    // While no number is stored, the field may hold the suggested phone, and a number stored later
    // replaces it if nothing was typed.
    numberShown_.follow(whatsappNumberPrefill(s.ownerWhatsapp, watcher_->read(routeSessionProvider), regionOf(s)));
    shiftClose_->setOn(s.waShiftCloseReport);
    dayClose_->setOn(s.waDayCloseReport);
    tillAutoOpen_->setOn(s.waTillAutoOpen);
}

// Stores the trimmed text. A number with too few digits is refused before anything starts, while
// an empty one passes and clears the stored number.
void WhatsappReportSettingsScreen::saveNumber() {
    const QString typed = number_->text().trimmed();
    if (const std::optional<QString> refusal =
            whatsappNumberRefusal(typed, regionOf(*watcher_->read(settingsProvider)))) {
        showSnack(this, *refusal);
        return;
    }
    widgets::start(this, QStringLiteral("Settings"), [this, typed]() -> QCoro::Task<> {
        auto storing = watcher_->notifier(settingsProvider).setOwnerWhatsapp(typed);
        // Done before the wait, so a refresh during the store already finds the field untouched.
        // The text stays as typed: when refresh() brings this same value, follow() returns at
        // once. After clearing, for example, the field can stay empty although the prefill offers
        // the session's phone.
        numberShown_.stored(whatsappNumberPrefill(watcher_->read(settingsProvider)->ownerWhatsapp,
                                                  watcher_->read(routeSessionProvider),
                                                  regionOf(*watcher_->read(settingsProvider))));
        const utils::Result<> saved = co_await widgets::bound(this, std::move(storing));
        if (!saved)
            showToast(this, saved.message(), false);
        else
            showSnack(this, typed.isEmpty() ? QStringLiteral("Number cleared") : QStringLiteral("Owner number saved"));
    });
}

// Tries the number in the field without storing it, so it can be checked before Save.
void WhatsappReportSettingsScreen::sendTest() {
    const std::shared_ptr<RestaurantSettings> settings = watcher_->read(settingsProvider);
    const QString typed = number_->text().trimmed();
    const RegionConfig &region = regionOf(*settings);
    // Stricter than saving: the number has to normalise to something, since there must be
    // somewhere to send the message.
    if (whatsapp::normalizeWhatsAppPhone(typed, region).isEmpty()) {
        showSnack(this, QStringLiteral("Enter a valid number first"));
        return;
    }
    widgets::start(this, QStringLiteral("Settings"),
                   [this, typed, name = settings->restaurantName, region = &region]() -> QCoro::Task<> {
                       // The name and number were copied into the lambda, but the region is held
                       // by pointer and has to outlive the opening.
                       auto opening = whatsapp::openWhatsApp(this, typed, whatsappTestMessage(name), region);
                       co_await widgets::bound(this, std::move(opening));
                   });
}

void WhatsappReportSettingsScreen::setSwitch(const QString &key, bool on) {
    // A refused store is not reported on this page; the notifier logs it.
    widgets::start(this, QStringLiteral("Settings"), [this, key, on]() -> QCoro::Task<> {
        // The key is turned into a pointer to the matching member. Any key other than the first
        // two lands on waTillAutoOpen, so a further switch needs a branch of its own before that.
        SettingsNotifier &notifier = watcher_->notifier(settingsProvider);
        auto storing = notifier.setSwitch(key == QLatin1String("shiftClose") ? &RestaurantSettings::waShiftCloseReport
                                          : key == QLatin1String("dayClose") ? &RestaurantSettings::waDayCloseReport
                                                                             : &RestaurantSettings::waTillAutoOpen,
                                          on);
        (void)co_await widgets::bound(this, std::move(storing));  // the notifier logs a failure
    });
}

}  // namespace features::settings
