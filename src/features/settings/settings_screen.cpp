/*
 * Shows the settings hub: a form with the restaurant's details, tax banner and logo, and below it
 * an index of pages, app info and account actions. The constructor builds the form once; refresh()
 * then updates fields, banner, logo row and index from the watched settings and session. Typed
 * text stays in the fields until save() passes it to the settings notifier. Saving, logo work and
 * the founder claim run as coroutines bound to the widget, with saving_ and logoBusy_ holding off
 * a second run.
 */
#include "features/settings/settings_screen.h"

#include "core/router/screen_builders.h"
#include "features/help/demo_help_button.h"

#include "core/region/current/current_region.h"
#include "core/router/route_session.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/chips.h"
#include "core/widgets/hand_tap.h"
#include "core/widgets/icon_heading.h"
#include "core/widgets/menu_item_image.h"
#include "core/widgets/spinner.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "core/widgets/scroll_page.h"
#include "features/settings/account_actions.h"
#include "features/settings/hub_navigation.h"
#include "features/settings/hub_services.h"
#include "features/settings/object_names.h"
#include "features/settings/receipt_logo.h"
#include "features/settings/settings_hub_model.h"
#include "features/settings/settings_log.h"
#include "features/settings/settings_notifier.h"
#include "features/settings/settings_toast.h"
#include "platform/file_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace features::settings {

namespace {

// The picker used when the constructor is given none.
QCoro::Task<std::optional<QString>> fileDialogPick(QWidget *parent) {
    return platform::pickFile(parent, QStringLiteral("Choose a logo"),
                              QStringLiteral("Images (*.png *.jpg *.jpeg *.webp)"));
}

QVBoxLayout *cardColumn(AppCard *card) {
    // The cast is unchecked: it holds only as long as AppCard lays itself out with a QVBoxLayout.
    return static_cast<QVBoxLayout *>(card->layout());
}

QWidget *sectionHeader(const QString &title, QWidget *parent) {
    QLabel *label = styledLabel(title, AppTypography::headingSmall(), parent);
    label->setContentsMargins(4, 12, 0, 0);
    return label;
}

// The icon of a hub page, by its path.
Icon::Name hubIcon(const QString &path) {
    namespace p = hub_paths;
    // The pairs refer to the path constants, so no string is copied per call. A page without an
    // entry here gets the general settings icon at the end.
    const std::pair<const QString &, Icon::Name> icons[] = {
        {p::dayClose, Icon::pointOfSale},
        {p::whatsappReports, Icon::chat},
        {p::paymentsBank, Icon::accountBalance},
        {p::paymentMethods, Icon::payments},
        {p::tax, Icon::percent},
        {p::kot, Icon::receiptLong},
        {p::printer, Icon::print},
        {p::bill, Icon::receipt},
        {p::security, Icon::lock},
        {p::printerStore, Icon::storefront},
        {p::founderDemoVideos, Icon::playArrow},
        {p::founderProducts, Icon::inventory},
        {p::terms, Icon::description},
        {p::privacy, Icon::shield},
        {p::help, Icon::supportAgent},
        {p::staff, Icon::group},
        {p::tables, Icon::tableRestaurant},
        {p::parcelQr, Icon::qrCode},
        {p::deliveryQr, Icon::qrCode},
        {p::delivery, Icon::deliveryDining},
        {p::businessHours, Icon::schedule},
        {p::loyalty, Icon::loyalty},
        {p::loyaltyMembers, Icon::cardGiftcard},
        {p::inventory, Icon::inventory},
        {p::businesses, Icon::storefront},
        {p::onlineChannels, Icon::publicGlobe},
    };
    for (const auto &[known, icon] : icons)
        if (known == path) return icon;
    return Icon::settings;
}

// A tappable row: the page's icon, the label and a chevron.
QWidget *navRow(const QString &label, const QString &objectName, Icon::Name icon, std::function<void()> onTap,
                QWidget *parent) {
    auto *row = new QWidget(parent);
    row->setObjectName(objectName);
    row->setMinimumHeight(48);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(4, 8, 4, 8);
    line->setSpacing(12);
    line->addWidget(Icon::label(icon, AppColors::neonGreen(), 22, row));
    // The label takes all the stretch, which keeps the chevron at the right edge whatever the
    // text's length.
    line->addWidget(styledLabel(label, AppTypography::bodyLarge(), row), 1);
    line->addWidget(Icon::label(Icon::chevronRight, AppColors::textMuted(), 24, row));
    HandTap::on(row, {.onTap = std::move(onTap)});
    return row;
}

QWidget *infoRow(const QString &label, const QString &value, QWidget *parent) {
    auto *row = new QWidget(parent);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(4, 10, 4, 10);
    line->addWidget(styledLabel(label, AppTypography::bodyLarge(), row), 1);
    QLabel *shown = styledLabel(value, AppTypography::bodyMedium(), row);
    shown->setProperty("tone", QStringLiteral("muted"));
    line->addWidget(shown);
    return row;
}

// A card of rows separated by dividers.
AppCard *rowsCard(const std::vector<QWidget *> &rows, QWidget *parent) {
    auto *card = new AppCard(parent, 8);
    auto *column = cardColumn(card);
    column->setContentsMargins(8, 0, 8, 0);
    column->setSpacing(0);
    for (size_t i = 0; i < rows.size(); ++i) {
        // A divider goes before every row but the first, so three rows get two dividers. The rows
        // may arrive with another parent; adding them to the column moves them into the card.
        if (i > 0) column->addWidget(dividerLine(card));
        column->addWidget(rows[i]);
    }
    return card;
}

AppCard *pageCard(const HubRow &row, QWidget *parent) {
    auto *card = new AppCard(parent);
    card->setObjectName(names::row(row.path));
    auto *line = new QHBoxLayout;
    cardColumn(card)->addLayout(line);
    auto *tile = new QLabel(Icon::glyph(hubIcon(row.path)), card);
    tile->setFixedSize(40, 40);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(
        QStringLiteral("QLabel { background: %1; border-radius: 10px; color: %2; %3 }")
            .arg(cssColor(AppColors::railIndicator()), cssColor(AppColors::neonGreen()), Icon::css(24)));
    line->addWidget(tile);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLine = new QHBoxLayout;
    titleLine->addWidget(styledLabel(row.title, AppTypography::headingSmall(), card));
    if (row.chipOn) titleLine->addWidget(new Pill(QStringLiteral("ON"), {}, card));
    titleLine->addStretch(1);
    texts->addLayout(titleLine);
    QLabel *subtitle = styledLabel(row.subtitle, AppTypography::bodySmall(), card);
    subtitle->setProperty("tone", QStringLiteral("muted"));
    subtitle->setWordWrap(true);
    texts->addWidget(subtitle);
    line->addLayout(texts, 1);
    line->addWidget(Icon::label(Icon::chevronRight, AppColors::textMuted(), 24, card));
    // Copied because the tap handler outlives `row`, which belongs to an index that is local to
    // rebuildIndex().
    const QString path = row.path;
    card->setOnTap([path] { pushPage(path); });
    return card;
}

AppTextField *field(const QString &label, const QString &hint, const QString &objectName, QWidget *parent) {
    auto *f = new AppTextField(label, hint, parent);
    f->setObjectName(objectName);
    // The wrapper and the input inside it get separate names, so each can be looked up by itself.
    f->field()->setObjectName(objectName + QStringLiteral(".field"));
    return f;
}

}  // namespace

SettingsScreen::SettingsScreen(state::ProviderContainer &container, QWidget *parent, LogoPicker picker)
    : WatchedWidget(container, parent), picker_(picker ? std::move(picker) : LogoPicker(fileDialogPick)) {
    setObjectName(names::screen);
    // A copy, so the values used to build the form stay the same even if the state is replaced
    // meanwhile.
    const RestaurantSettings settings = *watcher_->read(settingsProvider);
    const RegionConfig &region = region::of(settings);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *titleBar = new QHBoxLayout;
    titleBar->setContentsMargins(16, 12, 16, 8);
    titleBar->addWidget(styledLabel(QStringLiteral("Settings"), AppTypography::headingMedium(), this), 1);
    titleBar->addWidget(new help::DemoHelpButton(QStringLiteral("settings"), watcher_->container(), this));
    save_ = AppButton::primary(
        QStringLiteral("Save"), [this] { save(); }, this);
    save_->setObjectName(names::save);
    titleBar->addWidget(save_);
    column->addLayout(titleBar);

    auto *scroll = new ScrollPage(this);
    scroll->setPageMargins(QMargins(16, 0, 16, 24));
    QWidget *body = scroll->columnWidget();
    QVBoxLayout *content = scroll->column();
    content->setSpacing(10);
    column->addWidget(scroll, 1);

    // 1. The tax-number banner.
    auto *bannerCard = new AppCard(body);
    bannerCard->setColors(AppColors::warning(), tinted(AppColors::warning(), 0x1F));
    bannerCard->setObjectName(names::taxBanner);
    QVBoxLayout *bannerColumn = cardColumn(bannerCard);
    auto *bannerHeading = new IconHeading(Icon::warning, AppColors::warning(), QString(), AppTypography::headingSmall(),
                                          bannerCard);
    // Title and text start empty. refreshBanner() fills them or hides the whole card.
    bannerTitle_ = bannerHeading->label();
    bannerText_ = styledLabel(QString(), AppTypography::bodyMedium(), bannerCard);
    bannerText_->setWordWrap(true);
    bannerColumn->addWidget(bannerHeading);
    bannerColumn->addWidget(bannerText_);
    banner_ = bannerCard;
    content->addWidget(banner_);

    // 2. Restaurant Details.
    content->addWidget(sectionHeader(QStringLiteral("Restaurant Details"), body));
    auto *details = new AppCard(body);
    QVBoxLayout *form = cardColumn(details);
    form->setSpacing(10);
    name_ = field(QStringLiteral("Restaurant Name *"), QStringLiteral("e.g. Velka Hotel"), names::name, details);
    // An empty result means valid. A name of spaces only fails, since save() trims it before
    // storing and nothing would be left.
    name_->setValidator(
        [](const QString &text) { return text.trimmed().isEmpty() ? QStringLiteral("Required") : QString(); });
    nameAr_ = field(QStringLiteral("Arabic name (اختياري)"), QStringLiteral("مطعم فيلكا"), names::nameAr, details);
    address_ = field(QStringLiteral("Address"), QStringLiteral("e.g. Main Road, Tirunelveli"), names::address, details);
    phone_ = field(QStringLiteral("Phone Number"), QStringLiteral("e.g. 9876543210"), names::phone, details);
    phone_->setKeyboardType(Qt::ImhDialableCharactersOnly);
    // The label, the example and the visibility of the UPI field are chosen from the region here,
    // while the form is built; refresh() deals with the texts only.
    const bool uae = region.country == QLatin1String("AE");
    taxNumber_ =
        field(region.taxIdLabel, uae ? QStringLiteral("e.g. 100123456700003") : QStringLiteral("e.g. 33AABCT1234F1ZX"),
              names::taxNumber, details);
    // The pattern also admits the empty text and every shorter one, so that typing can begin and a
    // number can be deleted. Whether the finished number is acceptable is decided by
    // taxNumberError() when saving.
    taxNumber_->setInputFilter(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9]{0,15}"))));
    upi_ = field(QStringLiteral("UPI ID (payment QR on bills)"), QStringLiteral("e.g. yourname@okaxis"), names::upi,
                 details);
    upi_->setKeyboardType(Qt::ImhEmailCharactersOnly);
    upi_->setInputFilter(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9@._-]{0,60}"))));
    upi_->setVisible(region.upiEnabled);
    for (AppTextField *f : {name_, nameAr_, address_, phone_, taxNumber_, upi_}) form->addWidget(f);
    // Pairs each field with the record member it shows, so followDetails() can treat them all in
    // one loop. The fields must exist by now. A new detail needs a pair here, a line in save() and
    // one in fillEmptyFields().
    details_ = {{FollowedText(name_), &RestaurantSettings::restaurantName},
                {FollowedText(nameAr_), &RestaurantSettings::restaurantNameAr},
                {FollowedText(address_), &RestaurantSettings::address},
                {FollowedText(phone_), &RestaurantSettings::phone},
                {FollowedText(taxNumber_), &RestaurantSettings::gstin},
                {FollowedText(upi_), &RestaurantSettings::upiId}};
    followDetails(settings, true);
    // Connected after the first fill, so that fill does not yet reach the banner; the refresh() at
    // the end brings it up to date. From then on every keystroke in the tax field does.
    connect(taxNumber_, &AppTextField::textChanged, this, [this] { refreshBanner(); });
    // An empty holder for now; refreshLogoRow() fills it and replaces its content later.
    logoRow_ = new QWidget(details);
    form->addWidget(logoRow_);
    content->addWidget(details);

    // A layout of its own, so rebuildIndex() can swap the whole index without touching the form
    // above it.
    indexHolder_ = new QVBoxLayout;
    indexHolder_->setSpacing(10);
    content->addLayout(indexHolder_);
    content->addStretch(1);

    // A restore that finishes after the screen opened fills the fields left empty.
    watcher_->listen(settingsProvider, state::Listener<std::shared_ptr<RestaurantSettings>>(
                                           [this](const std::shared_ptr<RestaurantSettings> *,
                                                  const std::shared_ptr<RestaurantSettings> &) { fillEmptyFields(); }));
    // The answer comes later, so the index may first appear without the founder's pages and is
    // rebuilt once they are granted. A failed query counts as "no".
    widgets::whenDone(this, QStringLiteral("settings"), services()->isFounder(),
                      [this](const utils::Result<bool> &founder) {
                          if (!founder.valueOr(false)) return;
                          founderUnlocked_ = true;
                          rebuildIndex();
                      });
    // Has to come last: it uses the banner, the fields, the logo row and the index holder made
    // above.
    refresh();
}

void SettingsScreen::openRow(const QString &path) {
    const auto hub = services();
    // The printer store opens through the hub's own function when one is set. Without it, the path
    // is pushed like that of any other row.
    if (path == hub_paths::printerStore && hub->openPrinterStore)
        hub->openPrinterStore(this, watcher_->container());
    else
        pushPage(path);
}

std::shared_ptr<const HubServices> SettingsScreen::services() const {
    // Read and not watched: the services are fetched afresh for each use, and a change of them
    // does not refresh the screen by itself.
    return watcher_->read(hubServicesProvider);
}

void SettingsScreen::refresh() {
    // The two watch() calls here subscribe the screen to the settings and the session; the helpers
    // below only read. The fields come first because refreshBanner() looks at the text in the tax
    // field, not at the record.
    followDetails(*watcher_->watch(settingsProvider), true);
    watcher_->watch(routeSessionProvider);
    refreshBanner();
    refreshLogoRow();
    rebuildIndex();
}

void SettingsScreen::fillEmptyFields() {
    const RestaurantSettings &s = *watcher_->read(settingsProvider);
    // The name field stands for the whole form: once it holds text, nothing is filled, even if the
    // address is still empty. A stored record without a name is passed over too.
    if (s.restaurantName.isEmpty() || !name_->text().isEmpty()) return;
    name_->setText(s.restaurantName);
    auto fill = [](AppTextField *f, const QString &value) {
        // Text already typed into one of the other fields stays.
        if (f->text().isEmpty()) f->setText(value);
    };
    fill(nameAr_, s.restaurantNameAr);
    fill(address_, s.address);
    fill(phone_, s.phone);
    fill(taxNumber_, s.gstin);
    fill(upi_, s.upiId);
}

void SettingsScreen::followDetails(const RestaurantSettings &settings, bool typed) {
    // The flag chooses the call for each pair: the constructor and refresh() use follow(), while
    // save() uses show() once the record is stored.
    for (auto &[shown, member] : details_) {
        if (typed)
            shown.follow(settings.*member);
        else
            shown.show(settings.*member);
    }
}

void SettingsScreen::refreshBanner() {
    // Judged by the text in the field, so the banner reacts while the number is typed, before
    // anything is saved.
    const std::optional<TaxBanner> banner =
        taxBanner(region::of(*watcher_->read(settingsProvider)), taxNumber_->text());
    banner_->setVisible(banner.has_value());
    if (!banner) return;
    bannerTitle_->setText(banner->title);
    bannerText_->setText(banner->text);
}

void SettingsScreen::refreshLogoRow() {
    const std::optional<QString> &url = watcher_->read(settingsProvider)->logoUrl;
    const bool hasLogo = url && !url->isEmpty();
    // Made again only when the logo or the upload's busy state changes.
    const std::pair<QString, bool> shown{hasLogo ? *url : QString(), logoBusy_};
    if (shownLogo_ == shown) return;
    shownLogo_ = shown;
    // A widget takes a new layout only after the old one is gone. Deleting a layout leaves its
    // widgets in place, so the direct children are deleted separately; their own children go with
    // them.
    delete logoRow_->layout();
    qDeleteAll(logoRow_->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    auto *line = new QHBoxLayout(logoRow_);
    line->setContentsMargins(0, 6, 0, 0);
    if (hasLogo) {
        line->addWidget(new MenuItemImage(*url, 48, 48, logoRow_));
    } else {
        line->addWidget(Icon::label(Icon::image, AppColors::textMuted(), 48, logoRow_));
    }
    auto *texts = new QVBoxLayout;
    texts->addWidget(styledLabel(QStringLiteral("Receipt Logo"), AppTypography::headingSmall(), logoRow_));
    QLabel *subtitle = styledLabel(hasLogo ? QStringLiteral("Prints at the top of every bill")
                                           : QStringLiteral("Optional — prints above your name"),
                                   AppTypography::bodySmall(), logoRow_);
    subtitle->setProperty("tone", QStringLiteral("muted"));
    subtitle->setWordWrap(true);
    texts->addWidget(subtitle);
    line->addLayout(texts, 1);
    // While work on the logo runs, the spinner takes the place of both buttons, so neither action
    // can be started from the row.
    if (logoBusy_) {
        auto *spinner = new Spinner(20, logoRow_);
        spinner->setObjectName(names::logoBusy);
        line->addWidget(spinner);
        return;
    }
    auto *pick = AppButton::outlined(
        QStringLiteral("Pick logo"), [this] { pickLogo(); }, logoRow_);
    pick->setObjectName(names::logoPick);
    pick->setToolTip(QStringLiteral("Pick logo"));
    line->addWidget(pick);
    if (hasLogo) {
        auto *remove = AppButton::outlined(
            QStringLiteral("Remove logo"), [this] { removeLogo(); }, logoRow_);
        remove->setObjectName(names::logoRemove);
        remove->setToolTip(QStringLiteral("Remove logo"));
        remove->setColor(AppColors::error());
        line->addWidget(remove);
    }
}

void SettingsScreen::rebuildIndex() {
    const RestaurantSettings &settings = *watcher_->read(settingsProvider);
    const std::optional<AuthSession> session = watcher_->read(routeSessionProvider);
    // The rows depend on the session, the settings and the founder flag, and hasScreen is the
    // filter's test. A page therefore needs a registered screen as well as an index entry to show
    // up.
    const HubIndex hub = builtPagesOnly(hubIndex(session, settings, founderUnlocked_), hasScreen);
    const AccountLines account = accountLines(session, region::of(settings));
    // Made again only when its rows, cards or buttons change; the account's lines are set in place.
    QString shape = QStringLiteral("%1|%2|").arg(isAdmin(session)).arg(services()->website);
    for (const HubSection &section : hub.sections) {
        shape += QStringLiteral("S:") + section.title;
        for (const HubRow &row : section.rows) shape += QLatin1Char('|') + row.title + QLatin1Char('>') + row.path;
        shape += QLatin1Char('\n');
    }
    for (const HubRow &card : hub.cards)
        shape += QStringLiteral("C:%1|%2|%3|%4\n").arg(card.title, card.subtitle, card.path).arg(card.chipOn);
    // On the first call there is no index yet, so it is built whatever the shape.
    if (index_ && shape == indexShape_) {
        accountName_->setText(account.name);
        accountPhone_->setText(account.phone);
        return;
    }
    indexShape_ = shape;
    // Deleted later and not at once, because a rebuild can follow from a tap on the version row,
    // which lies inside this very widget.
    if (index_) index_->deleteLater();
    index_ = new QWidget(this);
    auto *column = new QVBoxLayout(index_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // App Info follows Configuration, or leads when no Configuration page is built.
    const auto addAppInfo = [this, column] {
        column->addWidget(sectionHeader(QStringLiteral("App Info"), index_));
        QWidget *version = infoRow(QStringLiteral("Version"), kAppVersion, index_);
        version->setObjectName(names::version);
        version->setMinimumHeight(44);  // taps count towards the founder's claim
        HandTap::on(version, {.onTap = [this] { tapVersion(); }});
        column->addWidget(rowsCard({version, infoRow(QStringLiteral("Powered by"), QStringLiteral("Zerbano"), index_),
                                    infoRow(QStringLiteral("Website"), services()->website, index_)},
                                   index_));
    };
    // This looks at the first section only, while the loop below reacts to the title anywhere. App
    // Info appears exactly once as long as a Configuration section, if there is one, comes first.
    const bool configuration = !hub.sections.empty() && hub.sections.front().title == QLatin1String("Configuration");
    if (!configuration) addAppInfo();
    for (const HubSection &section : hub.sections) {
        column->addWidget(sectionHeader(section.title, index_));
        std::vector<QWidget *> rows;
        for (const HubRow &row : section.rows) {
            // Copied for the handler, since `hub` ends with this call and the row stays.
            const QString path = row.path;
            rows.push_back(navRow(
                row.title, names::row(path), hubIcon(path), [this, path] { openRow(path); }, index_));
        }
        column->addWidget(rowsCard(rows, index_));
        if (section.title == QLatin1String("Configuration")) addAppInfo();
    }

    column->addWidget(sectionHeader(QStringLiteral("Account"), index_));
    auto *accountCard = new AppCard(index_);
    auto *accountLine = new QHBoxLayout;
    cardColumn(accountCard)->addLayout(accountLine);
    auto *accountTexts = new QVBoxLayout;
    QLabel *name = styledLabel(account.name, AppTypography::headingSmall(), accountCard);
    name->setObjectName(names::accountName);
    QLabel *phone = styledLabel(account.phone, AppTypography::bodyMedium(), accountCard);
    phone->setObjectName(names::accountPhone);
    phone->setProperty("tone", QStringLiteral("secondary"));
    accountTexts->addWidget(name);
    accountTexts->addWidget(phone);
    // Kept so that a later call with the same shape can set the texts in place. They are replaced
    // with every rebuild and so belong to the current index_.
    accountName_ = name;
    accountPhone_ = phone;
    accountLine->addLayout(accountTexts, 1);
    accountLine->addWidget(new Pill(QStringLiteral("Active"), {}, accountCard));
    column->addWidget(accountCard);

    for (const HubRow &card : hub.cards) column->addWidget(pageCard(card, index_));

    auto *logout = AppButton::outlined(
        QStringLiteral("LOGOUT"), [this] { showLogoutDialog(this, services()); }, index_);
    logout->setObjectName(names::logout);
    logout->setColor(AppColors::error());
    logout->setFillWidth();
    column->addSpacing(8);
    column->addWidget(logout);
    // The role is part of the shape above, so these two buttons come and go when the session
    // changes to or from an admin.
    if (isAdmin(session)) {
        // The action is `auto` because every lambda has a type of its own.
        auto textButton = [this](const QString &label, const QString &objectName, bool underline, auto action) {
            auto *button = new QToolButton(index_);
            button->setObjectName(objectName);
            button->setText(label);
            button->setAutoRaise(true);
            button->setMinimumHeight(44);
            button->setCursor(Qt::PointingHandCursor);
            QFont font = AppTypography::bodySmall().font();
            font.setUnderline(underline);
            button->setFont(font);
            connect(button, &QToolButton::clicked, this, action);
            return button;
        };
        column->addWidget(textButton(QStringLiteral("Clear bill history"), names::clearBills, false,
                                     [this] { showClearBillsDialog(this, services()); }),
                          0, Qt::AlignHCenter);
        column->addWidget(textButton(QStringLiteral("Delete my account"), names::deleteAccount, true,
                                     [this] { showDeleteAccountDialog(this, services()); }),
                          0, Qt::AlignHCenter);
    }
    indexHolder_->addWidget(index_);
}

void SettingsScreen::save() {
    // Set only after the checks below have passed, so a refused save leaves the button usable.
    // While a save is running, further taps do nothing.
    if (saving_) return;
    if (!name_->validate()) return;
    const RegionConfig &region = region::of(*watcher_->read(settingsProvider));
    if (const std::optional<QString> error = taxNumberError(region, taxNumber_->text())) {
        showSnack(this, *error, 4'000);
        return;
    }
    const std::shared_ptr<const HubServices> hub = services();
    // Asked before saving, because afterwards settings exist and the first save could no longer be
    // told from later ones.
    const bool firstSave = !hub->hasSettings();
    saving_ = true;
    save_->setLoading(true);
    SettingsNotifier &notifier = watcher_->notifier(settingsProvider);
    // These calls change the state only, one new record each; the single save() below stores them
    // together.
    notifier.updateText(&RestaurantSettings::restaurantName, name_->text().trimmed());
    notifier.updateNameAr(nameAr_->text().trimmed());
    notifier.updateText(&RestaurantSettings::address, address_->text().trimmed());
    notifier.updateText(&RestaurantSettings::phone, phone_->text().trimmed());
    notifier.updateText(&RestaurantSettings::gstin, taxNumber_->text().trimmed());
    // Without UPI in the region the field is hidden, so its text is not written and the stored id
    // stays as it is.
    if (region.upiEnabled) notifier.updateUpiId(upi_->text().trimmed());
    widgets::start(this, QStringLiteral("settings"), [this, firstSave]() -> QCoro::Task<> {
        // When the screen goes away during the wait, bound() ends the coroutine with WidgetGone,
        // so the lines after it run only while the members still exist.
        const utils::Result<> saved = co_await widgets::bound(this, watcher_->notifier(settingsProvider).save());
        // Cleared before the result is looked at, so that after a failure the user can try again
        // with the text still in the fields.
        saving_ = false;
        save_->setLoading(false);
        if (!saved) {
            showToast(this, saved.message(), false);
            co_return;
        }
        // Hands the fields the stored texts, which were trimmed on the way: " Main Road " went in
        // as "Main Road".
        followDetails(*watcher_->read(settingsProvider), false);
        showToast(this, QStringLiteral("Settings saved"), true);
        // Only the save that created the settings leads on to the cashier; later saves stay on
        // this screen.
        if (firstSave) goTo(QStringLiteral("/cashier"));
    });
}

void SettingsScreen::setLogoBusy(bool busy) {
    logoBusy_ = busy;
    // The flag is not watched by anything, so the row has to be brought up to date by hand.
    refreshLogoRow();
}

void SettingsScreen::pickLogo() {
    if (logoBusy_) return;
    widgets::start(this, QStringLiteral("settings"), [this]() -> QCoro::Task<> {
        const std::optional<QString> picked = co_await widgets::bound(this, picker_(this));
        // Checked again because a removal may have started while the picker was open. Picking
        // nothing ends here without a message.
        if (!picked || logoBusy_) co_return;
        co_await whileLogoBusy(uploadLogo(*picked));
    });
}

void SettingsScreen::removeLogo() {
    if (logoBusy_) return;
    widgets::start(this, QStringLiteral("settings"),
                   [this]() -> QCoro::Task<> { co_await whileLogoBusy(deleteLogo()); });
}

// Shows the spinner for as long as `work` runs and takes it away on success and failure alike.
// uploadLogo() and deleteLogo() both run through here, which is why neither touches logoBusy_
// itself.
QCoro::Task<> SettingsScreen::whileLogoBusy(QCoro::Task<> work) {
    setLogoBusy(true);
    std::exception_ptr failure;
    try {
        co_await widgets::bound(this, std::move(work));
    } catch (const widgets::WidgetGone &) {
        // The widget no longer exists, so its members must not be touched: this leaves at once,
        // without clearing the flag.
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    setLogoBusy(false);
    // The failure was held back until the row was usable again, and now goes on to whoever started
    // the work.
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> SettingsScreen::uploadLogo(QString picked) {
    const std::shared_ptr<const HubServices> hub = services();
    // Stays empty when shrinking fails or yields nothing; the picked file is then uploaded in its
    // place.
    std::optional<QString> shrunk;
    try {
        shrunk = co_await widgets::bound(this, clampLogoFile(picked));
    } catch (const widgets::WidgetGone &) {
        // Must not be taken for a failed shrink, or the upload would go on for a screen that is
        // gone.
        throw;
    } catch (...) {
        // A picture that cannot be shrunk goes up as picked.
        settingsLog(QStringLiteral("logo not shrunk: %1").arg(utils::currentCause()));
    }
    QCoro::Task<utils::Result<QString>> upload = hub->uploadLogo(shrunk.value_or(picked));
    const utils::Result<QString> link = co_await widgets::bound(this, std::move(upload));
    if (!link) {
        showSnack(this, link.message());
        co_return;
    }
    // Reached only when the upload gave a link, so a failed upload leaves both the current link
    // and the printed copy alone.
    co_await widgets::bound(this, hub->forgetPrintedLogo());
    QCoro::Task<utils::Result<>> storing = watcher_->notifier(settingsProvider).setLogoUrl(link.value());
    // The state holds the link either way; the notifier logs a failed store.
    (void)co_await widgets::bound(this, std::move(storing));
    showSnack(this, QStringLiteral("Logo saved — prints on the next bill"));
}

QCoro::Task<> SettingsScreen::deleteLogo() {
    const std::shared_ptr<const HubServices> hub = services();
    // The link is cleared last. If one of the two calls before it throws, the settings still name
    // the logo and its row keeps the remove button for another try.
    co_await widgets::bound(this, hub->deleteLogo());
    co_await widgets::bound(this, hub->forgetPrintedLogo());
    QCoro::Task<utils::Result<>> clearing = watcher_->notifier(settingsProvider).setLogoUrl(std::nullopt);
    (void)co_await widgets::bound(this, std::move(clearing));  // the notifier logs a failure
}

void SettingsScreen::tapVersion() {
    // versionTap() decides from the count so far and the unlocked flag. It returns the new count,
    // a message that may be empty, and whether this tap makes the claim.
    const VersionTap tap = versionTap(versionTaps_, founderUnlocked_);
    versionTaps_ = tap.taps;
    if (!tap.message.isEmpty()) showToast(this, tap.message, true);
    if (!tap.claim) return;
    widgets::start(this, QStringLiteral("settings"), [this]() -> QCoro::Task<> {
        const utils::Result<> granted = co_await widgets::bound(this, services()->claimFounder());
        if (granted) {
            showToast(this, QStringLiteral("Founder tools unlocked ✓"), true);
            founderUnlocked_ = true;
            // The unlocked flag lives in this widget and not in a watched provider, so the index
            // must be rebuilt by hand for the new pages to appear.
            rebuildIndex();
        } else {
            showToast(this, granted.message(), false);
        }
    });
}

}  // namespace features::settings
