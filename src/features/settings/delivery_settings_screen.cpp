/*
 * Lets the user set up online delivery: three switches, the restaurant's position and four
 * delivery rates. The constructor builds the widgets, and refresh() fills them from the settings
 * as those change. Switches and the detected position are stored at once; the rates wait for the
 * save button, and until then refreshExample() works from the typed texts. Each store runs as a
 * coroutine bound to the page and reports a failure in a toast. charges_ ties each rate field to
 * its settings member, which lets one loop handle all four.
 */
#include "features/settings/delivery_settings_screen.h"

#include "core/region/region_config.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/settings/delivery_position.h"
#include "features/settings/delivery_settings_model.h"
#include "features/settings/settings_notifier.h"
#include "features/settings/settings_page.h"
#include "features/settings/settings_toast.h"
#include "features/settings/widgets/settings_switch.h"
#include "features/settings/widgets/settings_toggle_row.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace features::settings {

namespace {

QLabel *sectionTitle(const QString &text) {
    return styledLabel(text, AppTypography::headingSmall());
}

}  // namespace

DeliverySettingsScreen::DeliverySettingsScreen(state::ProviderContainer &container, QWidget *parent)
    : WatchedWidget(container, parent) {
    setObjectName(QStringLiteral("deliverySettings"));
    auto *page = installPage(this, QStringLiteral("Delivery Settings"));
    QVBoxLayout *column = page->column();
    // read() takes the settings once for building; the subscription comes from watch() in
    // refresh().
    const std::shared_ptr<RestaurantSettings> settings = watcher_->read(settingsProvider);

    column->addWidget(sectionTitle(QStringLiteral("Online ordering")));
    auto *switches = new AppCard;
    auto *switchColumn = static_cast<QVBoxLayout *>(switches->layout());
    // The key given to add() comes back in the callback, and setSwitch() chooses the setting by
    // it.
    const ToggleRows toggles(switchColumn, QStringLiteral("deliverySettings"), this,
                             [this](const QString &key, bool on) { setSwitch(key, on); });
    online_ = toggles.add(QStringLiteral("online"), QStringLiteral("Accept online orders"),
                          QStringLiteral("Off = the customer order link shows \"Closed\" (overrides business hours)."));
    otp_ = toggles.add(
        QStringLiteral("otp"), QStringLiteral("Require delivery OTP"),
        QStringLiteral("On = the rider verifies a 4-digit code on delivery. Off = deliver without a code."));
    gps_ = toggles.add(
        QStringLiteral("gps"), QStringLiteral("Ask for customer location (GPS)"),
        QStringLiteral("On = the phone shares its location quietly while they they type their address, so "
                       "the rider gets a map pin. Off = the typed address only, and the browser never asks."));
    column->addWidget(switches);

    column->addWidget(sectionTitle(QStringLiteral("Restaurant location")));
    column->addWidget(helpText(QStringLiteral(
        "Used as the start point to measure the delivery distance to each customer. Set it once, standing at your "
        "restaurant.")));
    auto *positionBox = new AppCard(nullptr, 12);
    auto *positionRow = new QHBoxLayout;
    positionRow->setSpacing(8);
    positionIcon_ = Icon::label(Icon::place, AppColors::neonGreen(), 20);
    positionRow->addWidget(positionIcon_);
    position_ = styledLabel(QString(), AppTypography::bodyMedium());
    position_->setObjectName(QStringLiteral("deliverySettings.position"));
    positionRow->addWidget(position_, 1);
    static_cast<QBoxLayout *>(positionBox->layout())->addLayout(positionRow);
    column->addWidget(positionBox);
    // No text yet; refresh() sets it by whether a position is stored.
    locate_ = AppButton::outlined(QString(), [this] { detectLocation(); });
    locate_->setObjectName(QStringLiteral("deliverySettings.locate"));
    locate_->setFillWidth();
    column->addWidget(locate_);
    auto *warning = new AppCard(nullptr, 12);
    warning->setColors(AppColors::warning(), tinted(AppColors::warning(), 0x1F));
    QLabel *warningText = styledLabel(
        QStringLiteral("Blank here does NOT mean no charge. Your customer ordering site uses the location and rates "
                       "saved in the cloud — which may still be set. Tap Detect my location and SAVE to make this "
                       "screen the truth."),
        AppTypography::bodySmall());
    warningText->setWordWrap(true);
    warning->layout()->addWidget(warningText);
    warning_ = warning;
    warning_->setObjectName(QStringLiteral("deliverySettings.warning"));
    column->addWidget(warning_);

    column->addWidget(sectionTitle(QStringLiteral("Delivery charge (per km)")));
    column->addWidget(helpText(QStringLiteral("Charge = base + (distance − free km) × per-km. Set 0 to disable.")));
    const QString symbol = RegionConfig::fromCountry(settings->country).currencySymbol.trimmed();
    base_ = rateField(QStringLiteral("base"), QStringLiteral("Base charge"),
                      symbol + QStringLiteral(" added to every delivery"), true, settings->deliveryBaseCharge);
    perKm_ = rateField(QStringLiteral("perKm"), QStringLiteral("Per-km charge"),
                       QStringLiteral("per km beyond the free radius"), false, settings->deliveryPerKm);
    freeRadius_ =
        rateField(QStringLiteral("freeRadius"), QStringLiteral("Free radius (km)"),
                  QStringLiteral("no per-km charge within this distance"), false, settings->deliveryFreeRadiusKm);
    flat_ = rateField(QStringLiteral("flat"), QStringLiteral("Counter delivery charge (flat)"),
                      QStringLiteral("for cashier / phone orders (no GPS)"), true, settings->deliveryFlatCharge);
    for (AppTextField *field : {base_, perKm_, freeRadius_, flat_}) column->addWidget(field);
    // Each FollowedText is made from a field pointer, so the four fields must exist before this.
    // The member pointer beside it is what followCharges() reads, so a field paired with the wrong
    // member would show another rate's amount.
    charges_ = {{FollowedText(base_), &RestaurantSettings::deliveryBaseCharge},
                {FollowedText(perKm_), &RestaurantSettings::deliveryPerKm},
                {FollowedText(freeRadius_), &RestaurantSettings::deliveryFreeRadiusKm},
                {FollowedText(flat_), &RestaurantSettings::deliveryFlatCharge}};
    // These are the same settings rateField() took its numbers from, so the texts match what the
    // fields already show. That matters here: the example label does not exist yet, and a changed
    // text would call refreshExample(), which writes to it.
    followCharges(*settings, true);

    auto *example = new AppCard(nullptr, 12);
    example->layout()->addWidget(styledLabel(QStringLiteral("Example"), AppTypography::label()));
    exampleRows_ = styledLabel(QString(), AppTypography::bodyMedium());
    exampleRows_->setObjectName(QStringLiteral("deliverySettings.exampleRows"));
    example->layout()->addWidget(exampleRows_);
    example_ = example;
    example_->setObjectName(QStringLiteral("deliverySettings.example"));
    column->addWidget(example_);

    save_ = AppButton::primary(QStringLiteral("SAVE CHARGES"), [this] { save(); });
    save_->setObjectName(QStringLiteral("deliverySettings.save"));
    save_->setFillWidth();
    column->addWidget(save_);
    column->addStretch(1);
    refreshExample();
    watcher_->rebuild();
}

// Builds one rate field holding the stored number; `key` completes its object name, and `currency`
// puts the country's symbol in front. The caller adds it to the page.
AppTextField *DeliverySettingsScreen::rateField(const QString &key, const QString &label, const QString &hint,
                                                bool currency, double stored) {
    auto *field = new AppTextField(label.toUpper(), hint);
    field->setObjectName(QStringLiteral("deliverySettings.") + key);
    field->setKeyboardType(Qt::ImhFormattedNumbersOnly);
    // Allows digits and points only, so no minus sign can be typed. Texts such as "1.2.3" still
    // pass, and deliveryFieldNumber() reads them as 0.
    field->setInputFilter(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*"))));
    if (currency) {
        // The currency symbol inside the field, before the digits.
        const QString symbol = RegionConfig::fromCountry(watcher_->read(settingsProvider)->country).currencySymbol;
        QLabel *prefix = styledLabel(symbol.trimmed(), AppTypography::bodyMedium());
        prefix->setObjectName(QStringLiteral("deliverySettings.") + key + QStringLiteral(".prefix"));
        auto *row = new QHBoxLayout(field->field());
        row->setContentsMargins(12, 0, 0, 0);
        row->addWidget(prefix);
        row->addStretch(1);
        // sizeHint() depends on the font, and a style sheet takes effect at polishing, so this has
        // to come first. A symbol 10 pixels wide then gives a left text margin of 16.
        prefix->ensurePolished();
        field->field()->setTextMargins(prefix->sizeHint().width() + 6, 0, 0, 0);
    }
    // Filled before the signal is connected: refreshExample() reads three rate fields and writes
    // to the example card, which are not all built at this point.
    field->setText(deliveryFieldText(stored));
    connect(field, &AppTextField::textChanged, this, [this] { refreshExample(); });
    return field;
}

void DeliverySettingsScreen::refresh() {
    // watch() subscribes the page, so this runs again when the settings change.
    const RestaurantSettings &s = *watcher_->watch(settingsProvider);
    followCharges(s, true);
    online_->setOn(s.onlineOrderingEnabled);
    otp_->setOn(s.deliveryOtpRequired);
    gps_->setOn(s.deliveryUseGps);
    const std::optional<QString> position = restaurantPositionText(s);
    position_->setText(position ? *position : QStringLiteral("Not set yet"));
    positionIcon_->setText(Icon::glyph(position ? Icon::place : Icon::locationOff));
    positionIcon_->setStyleSheet(
        QStringLiteral("QLabel { %1 color: %2; background: transparent; }")
            .arg(Icon::css(20), cssColor(position ? AppColors::neonGreen() : AppColors::textMuted())));
    // Fixed-width digits for the coordinates, the page's own font for the words.
    position_->setFont(position ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : font());
    locate_->setText(position ? QStringLiteral("Update location") : QStringLiteral("Detect my location"));
    warning_->setVisible(!position);
}

// Hands the stored rates to the fields. With `typed` set they go through follow(), as on building
// and refresh; without it through show(), as after a successful save.
void DeliverySettingsScreen::followCharges(const RestaurantSettings &settings, bool typed) {
    for (auto &[shown, member] : charges_) {
        if (typed)
            shown.follow(deliveryFieldText(settings.*member));
        else
            shown.show(deliveryFieldText(settings.*member));
    }
}

// Shows what the typed rates would charge, before they are saved. Base "20", per km "10" and free
// radius "2" give 20 for 2 km, 50 for 5 km and 100 for 10 km. The flat charge plays no part, and
// with base and per km both 0 or blank the card is hidden.
void DeliverySettingsScreen::refreshExample() {
    const RegionConfig &region = RegionConfig::fromCountry(watcher_->read(settingsProvider)->country);
    const QStringList rows =
        deliveryExampleRows(region, deliveryFieldNumber(base_->text()), deliveryFieldNumber(perKm_->text()),
                            deliveryFieldNumber(freeRadius_->text()));
    exampleRows_->setText(rows.join(QLatin1Char('\n')));
    example_->setVisible(!rows.isEmpty());
}

// Stores the switch at once, without the save button. Success is silent; a failure gives a toast.
void DeliverySettingsScreen::setSwitch(const QString &key, bool on) {
    widgets::start(this, QStringLiteral("Settings"), [this, key, on]() -> QCoro::Task<> {
        SettingsNotifier &notifier = watcher_->notifier(settingsProvider);
        // Any key other than "online" and "otp" means the GPS setting, so a new switch needs its
        // own branch here.
        auto storing = notifier.setSwitch(key == QLatin1String("online") ? &RestaurantSettings::onlineOrderingEnabled
                                          : key == QLatin1String("otp")  ? &RestaurantSettings::deliveryOtpRequired
                                                                         : &RestaurantSettings::deliveryUseGps,
                                          on);
        const utils::Result<> saved = co_await widgets::bound(this, std::move(storing));
        if (!saved) showToast(this, saved.message(), false);
    });
}

void DeliverySettingsScreen::detectLocation() {
    if (locating_) return;
    locating_ = true;
    locate_->setLoading(true);
    widgets::start(this, QStringLiteral("Settings"), [this]() -> QCoro::Task<> {
        auto locating = watcher_->read(devicePositionProvider)();
        // A page closed meanwhile stores nothing.
        const std::optional<Position> position = co_await widgets::bound(this, std::move(locating));
        // The button is released before the result is checked, so a failed lookup can be tried
        // again.
        locating_ = false;
        locate_->setLoading(false);
        if (!position) {
            showSnack(this, QStringLiteral("Could not get location. Enable GPS + grant location permission."));
            co_return;
        }
        // Stored straight away, apart from the rates. The changed settings bring refresh(), which
        // updates the position line, the button's label and the warning.
        auto storing = watcher_->notifier(settingsProvider).setRestaurantLocation(position->lat, position->lng);
        const utils::Result<> saved = co_await widgets::bound(this, std::move(storing));
        if (saved)
            showSnack(this, QStringLiteral("Restaurant location saved"));
        else
            showToast(this, saved.message(), false);
    });
}

void DeliverySettingsScreen::save() {
    // saving_ refuses a second save while one runs, and the coroutine clears it on success and
    // failure alike.
    if (saving_) return;
    saving_ = true;
    save_->setEnabled(false);
    widgets::start(this, QStringLiteral("Settings"), [this]() -> QCoro::Task<> {
        // The arguments go base, flat, free radius, per km, which is not the order of the fields
        // on the page. All four are plain numbers, so a swap would compile unnoticed. A blank or
        // unreadable field is sent as 0.
        auto storing =
            watcher_->notifier(settingsProvider)
                .setDeliveryCharges(deliveryFieldNumber(base_->text()), deliveryFieldNumber(flat_->text()),
                                    deliveryFieldNumber(freeRadius_->text()), deliveryFieldNumber(perKm_->text()));
        const utils::Result<> saved = co_await widgets::bound(this, std::move(storing));
        saving_ = false;
        save_->setEnabled(true);
        // Read again after the store so the fields get the stored form: "40.0" typed is sent as
        // 40, and its field text is then "40". A failed save skips this and leaves the typed texts
        // for another try.
        if (saved) followCharges(*watcher_->read(settingsProvider), false);
        if (saved)
            showSnack(this, QStringLiteral("Delivery charges saved"));
        else
            showToast(this, saved.message(), false);
    });
}

}  // namespace features::settings
