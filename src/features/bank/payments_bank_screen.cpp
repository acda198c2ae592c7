/*
 * Shows the restaurant's money accounts with their balances, the account each payment method pays
 * into, and the card brands accepted. The constructor builds the fixed frame once, and refresh()
 * fills it from the watched accounts, balances and settings. Account tiles are synced by id,
 * method rows are rebuilt when their text changes, and brand tiles only have their ticks updated.
 * Taps open sheets or dialogs as tasks, and their results are written through the accounts
 * repository rather than into the widgets. The helpers for icons and colours are shared by the
 * screen and the sheet that picks an account for a method.
 */
#include "features/bank/payments_bank_screen.h"

#include "core/region/current/current_region.h"
#include "core/region/region_config.h"
#include "core/router/navigator.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/app_card.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/layout_clear.h"
#include "core/widgets/price_text.h"
#include "core/widgets/route.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/accounts/accounts_repository.h"
#include "features/accounts/card_brand_views.h"
#include "features/bank/account_editor_sheet.h"
#include "features/bank/bank_providers.h"
#include "features/bank/object_names.h"
#include "features/bank/payments_bank_model.h"
#include "features/settings/settings_notifier.h"
#include "features/settings/settings_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace features::bank {

namespace {

// Below this width a tile's balance stands under the account's name.
constexpr int kStackedBelow = 560;
// Set on the layout inside each tile that holds name and balance, so that resizeEvent() can find
// those layouts again without keeping a list of them.
const QString kTileSide = QStringLiteral("paymentsBank.tileSide");

// Only "cash" is green; any other type, including an unknown one, gets the card blue.
QColor kindColour(const QString &type) {
    return type == QLatin1String("cash") ? AppColors::cashGreen() : AppColors::cardBlue();
}

// A type that is neither cash nor partner falls through to the bank icon, so a new type still gets
// a picture.
Icon::Name kindIcon(const QString &type) {
    if (type == QLatin1String("cash")) return Icon::payments;
    if (type == QLatin1String("partner")) return Icon::person;
    return Icon::accountBalance;
}

// Compares against the exact spellings that accountMethodsForRegion() puts in the list. The
// restaurant's own methods match none of them and get the general account icon.
Icon::Name methodIcon(const QString &method) {
    if (method == QLatin1String("Cash")) return Icon::payments;
    if (method == QLatin1String("Card")) return Icon::creditCard;
    if (method == QLatin1String("UPI")) return Icon::qrCode;
    return Icon::accountBalance;
}

QLabel *tinted(const QString &text, const TextStyle &style, const QColor &colour) {
    QLabel *label = styledLabel(text, style);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(colour)));
    return label;
}

// A row that leads somewhere: the whole row is the button.
class TapRow : public QPushButton {
    Q_OBJECT
public:
    explicit TapRow(QWidget *parent = nullptr) : QPushButton(parent) {
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        // A floor for touch: a row whose layout needs less height still stays 52 pixels tall.
        setMinimumHeight(52);
        setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; background: transparent; }"));
    }
    // QPushButton works out its hint from its own text and icon and ignores a layout set on it.
    // These rows have no text of their own, so without the two overrides they would not grow with
    // the labels inside them.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QPushButton::sizeHint(); }
    QSize minimumSizeHint() const override {
        return layout() ? layout()->minimumSize() : QPushButton::minimumSizeHint();
    }
};

}  // namespace

// Creates each section once and in display order; afterwards refresh() only fills or hides parts.
// `accounts_` and `methods_` start as layouts without a parent and take their place when they are
// added to the column and the methods card.
PaymentsBankScreen::PaymentsBankScreen(state::ProviderContainer &container, QWidget *parent)
    : settings::WatchedWidget(container, parent),
      status_(wrappedLabel(QString(), AppTypography::bodyMedium(), QStringLiteral("secondary"))),
      body_(new QWidget),
      accounts_(new QVBoxLayout),
      methods_(new QVBoxLayout),
      cardsSection_(new QWidget),
      cards_(nullptr),
      cardHelp_(wrappedLabel(QString(), AppTypography::bodySmall(), QStringLiteral("secondary"))) {
    setObjectName(names::paymentsBank);
    settings::SettingsPage *page = settings::installPage(this, QStringLiteral("Payments & Bank"));
    auto *transfers = new QToolButton;
    transfers->setObjectName(names::paymentsBankTransfers);
    transfers->setIcon(Icon::icon(Icon::swapHoriz, AppColors::textPrimary(), 24));
    transfers->setIconSize(QSize(24, 24));
    transfers->setToolTip(QStringLiteral("Fund transfers"));
    transfers->setMinimumSize(44, 44);
    connect(transfers, &QToolButton::clicked, this, [] {
        // Does nothing when there is no root navigator.
        if (Navigator *navigator = rootNavigator()) navigator->push(QStringLiteral("/fund-transfer"));
    });
    page->addAction(transfers);

    status_->setAlignment(Qt::AlignCenter);
    page->column()->addWidget(status_);
    // Everything except the status line lives in `body_`, so refresh() can swap the whole content
    // for a message with one visibility switch.
    auto *column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    page->column()->addWidget(body_);

    column->addWidget(captionLabel(QStringLiteral("CASH & BANK ACCOUNTS")));
    accounts_->setSpacing(10);
    // Added before the tile rows are set up, so the card holds index 0 of `accounts_`. It stays
    // there for good and refresh() only shows or hides it.
    noAccounts_ = noAccountsCard();
    accounts_->addWidget(noAccounts_);
    // A tile per account with its balance, kept while both stay as they were.
    accountTiles_ = std::make_unique<widgets::KeyedRows<QString, ShownAccount>>(
        accounts_, [this](const ShownAccount &shown) { return accountTile(shown.first, shown.second); }, nullptr, 1);
    column->addLayout(accounts_);

    auto *newAccount = new AppCard;
    newAccount->setObjectName(names::paymentsBankNewAccount);
    newAccount->setColors(AppColors::neonGreen(), AppColors::railIndicator());
    // The cast, like the others on AppCard below, relies on the card having a QVBoxLayout. It is
    // unchecked, so a card with another kind of layout would make it undefined behaviour.
    auto *newColumn = static_cast<QVBoxLayout *>(newAccount->layout());
    auto *newRow = new QHBoxLayout;
    newRow->addWidget(Icon::label(Icon::addCircle, AppColors::neonGreen(), 28));
    auto *newTexts = new QVBoxLayout;
    newTexts->addWidget(tinted(QStringLiteral("+ New Account"), AppTypography::headingSmall(), AppColors::neonGreen()));
    newTexts->addWidget(wrappedLabel(QStringLiteral("Set up a cash, bank or partner account"), AppTypography::bodySmall(),
                                QStringLiteral("secondary")));
    newRow->addLayout(newTexts, 1);
    newColumn->addLayout(newRow);
    // Opens the editor without an account, which is the case of a new one; a tap on a tile passes
    // the account and its shown balance instead.
    newAccount->setOnTap([this] {
        widgets::start(this, QStringLiteral("Accounts"), [this]() -> QCoro::Task<> {
            auto editing = showAccountEditor(this, watcher_->container());
            co_await widgets::bound(this, std::move(editing));
        });
    });
    column->addWidget(newAccount);

    column->addWidget(captionLabel(QStringLiteral("WHERE SALES MONEY LANDS")));
    auto *methodsCard = new AppCard(nullptr, 8);
    static_cast<QVBoxLayout *>(methodsCard->layout())->addLayout(methods_);
    methods_->setSpacing(0);
    column->addWidget(methodsCard);
    column->addWidget(wrappedLabel(QStringLiteral("Cash sales grow the account you point Cash at — that is the drawer the "
                                             "day-close counts. Card and UPI settle into the bank you choose."),
                              AppTypography::bodySmall(), QStringLiteral("secondary")));

    auto *cardsColumn = new QVBoxLayout(cardsSection_);
    cardsColumn->setContentsMargins(0, 0, 0, 0);
    cardsColumn->setSpacing(10);
    cardsColumn->addWidget(captionLabel(QStringLiteral("CARDS YOU ACCEPT")));
    auto *tiles = new QWidget;
    tiles->setObjectName(names::paymentsBankCards);
    cards_ = new FlowLayout(tiles, 12, 12);
    cards_->setContentsMargins(0, 0, 0, 0);
    // One tile per known brand, in the order of allCardBrands(). refresh() pairs tile i with brand
    // i, so nothing else may be added to `cards_` and the order must not change.
    for (const auto &brand : accounts::allCardBrands()) {
        // Starts unselected, since the ticks depend on the account and are set by refresh(). The
        // id is copied into the handler, which outlives the loop variable.
        auto *tile = new accounts::CardBrandTile(brand, false, [this, id = brand.id] { toggleCardBrand(id); });
        tile->setObjectName(names::cardBrandTile(brand.id));
        cards_->addWidget(tile);
    }
    cardsColumn->addWidget(tiles);
    cardHelp_->setObjectName(names::paymentsBankCardHelp);
    cardsColumn->addWidget(cardHelp_);
    column->addWidget(cardsSection_);

    auto *counts = new AppCard;
    auto *countsColumn = static_cast<QVBoxLayout *>(counts->layout());
    countsColumn->addWidget(captionLabel(QStringLiteral("WHAT A BALANCE COUNTS")));
    countsColumn->addWidget(wrappedLabel(QStringLiteral("Sales, transfers, expenses, cash purchases, and Credit Book money "
                                                   "you recorded against an account — all from the moment you last "
                                                   "typed the balance."),
                                    AppTypography::bodySmall()));
    countsColumn->addWidget(wrappedLabel(QStringLiteral("NOT counted: a pay-later or delivery bill rung before that moment "
                                                   "but collected after (the bill keeps the day it was rung). After a "
                                                   "big collection, type the real balance again — it re-anchors to "
                                                   "today."),
                                    AppTypography::bodySmall()));
    column->addWidget(counts);
    page->column()->addStretch(1);
    // Comes last because the refresh it leads to uses the status line, the body, the tile rows and
    // the card section built above.
    watcher_->rebuild();
}

PaymentsBankScreen::~PaymentsBankScreen() = default;

// The card shown in place of tiles while there is no active account. It is a hint without a tap
// action.
QWidget *PaymentsBankScreen::noAccountsCard() {
    auto *none = new AppCard;
    none->setObjectName(names::paymentsBankEmpty);
    auto *c = static_cast<QVBoxLayout *>(none->layout());
    c->addWidget(wrappedLabel(QStringLiteral("No accounts yet"), AppTypography::headingSmall()));
    c->addWidget(wrappedLabel(QStringLiteral("Add \"Cash in hand\" for the counter drawer, then your bank account. Point "
                                        "Cash sales at the drawer and Card sales at the bank, and every balance "
                                        "keeps itself."),
                         AppTypography::bodySmall(), QStringLiteral("secondary")));
    return none;
}

// Builds a finished tile with name and balance fixed in its labels; nothing updates it later. A
// changed account or balance therefore means a new tile, and the factory given to `accountTiles_`
// calls this for it.
QWidget *PaymentsBankScreen::accountTile(const MoneyAccount &account, double balance) {
    const QColor colour = kindColour(account.type);
    auto *tile = new AppCard(nullptr, 14);
    tile->setObjectName(names::accountTile(account.id));
    auto *row = new QHBoxLayout;
    auto *badge = Icon::label(kindIcon(account.type), colour, 24);
    badge->setFixedSize(44, 44);
    // The radius of 22 is half of the fixed 44 pixels, which makes the badge a circle. Its
    // background is the icon's own colour at alpha 36 of 255, about 14 percent.
    badge->setStyleSheet(
        QStringLiteral("QLabel { %1 color: %2; background: %3; border-radius: 22px; }")
            .arg(Icon::css(24), cssColor(colour), cssColor(QColor(colour.red(), colour.green(), colour.blue(), 36))));
    row->addWidget(badge, 0, Qt::AlignTop);
    // The name and the balance side by side, or the balance under the name on a phone.
    auto *side = new QBoxLayout(narrow_ ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // The name has to be set on every tile's layout, or a tile would keep the direction it was
    // built with when the window changes width.
    side->setObjectName(kTileSide);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *name = styledLabel(account.name, AppTypography::headingSmall());
    name->setWordWrap(true);
    texts->addWidget(name);
    texts->addWidget(wrappedLabel(account.subtitle(), AppTypography::bodySmall(), QStringLiteral("secondary")));
    // Left out for an account without methods, as an empty label would still take up a line's
    // height.
    if (!account.methods.isEmpty())
        texts->addWidget(wrappedLabel(methodsLine(account), AppTypography::bodySmall(), QStringLiteral("accent")));
    side->addLayout(texts, 1);
    auto *money = new QVBoxLayout;
    money->setSpacing(0);
    auto *amount = new PriceText(balance, AppTypography::priceMedium());
    amount->setObjectName(names::accountBalance(account.id));
    // Only a balance below zero turns red; exactly 0 keeps the colour of the account's kind.
    amount->setStyleSheet(
        QStringLiteral("color: %1;").arg(cssColor(balance < 0 ? AppColors::error() : colour)));
    amount->setAlignment(Qt::AlignRight);
    money->addWidget(amount);
    QLabel *word = wrappedLabel(QStringLiteral("balance"), AppTypography::bodySmall(), QStringLiteral("muted"));
    word->setAlignment(Qt::AlignRight);
    money->addWidget(word);
    side->addLayout(money);
    row->addLayout(side, 1);
    auto *remove = new QToolButton;
    remove->setObjectName(names::accountRemove(account.id));
    remove->setIcon(Icon::icon(Icon::deleteOutline, AppColors::error(), 22));
    remove->setIconSize(QSize(22, 22));
    remove->setToolTip(QStringLiteral("Remove"));
    remove->setMinimumSize(44, 44);
    remove->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(AppColors::error())));
    // Captures a copy of the account, since the reference passed in need not outlive this call
    // while the click comes much later.
    connect(remove, &QToolButton::clicked, this, [this, account] { confirmRemove(account); });
    row->addWidget(remove, 0, Qt::AlignVCenter);
    static_cast<QVBoxLayout *>(tile->layout())->addLayout(row);
    // The balance shown on the tile goes along with the account, so the editor is given the figure
    // the user just tapped and not the opening balance.
    tile->setOnTap([this, account, balance] {
        widgets::start(this, QStringLiteral("Accounts"), [this, account, balance]() -> QCoro::Task<> {
            auto editing = showAccountEditor(this, watcher_->container(), account, balance);
            co_await widgets::bound(this, std::move(editing));
        });
    });
    return tile;
}

// Switches the tiles between the two arrangements when the width crosses the limit: at 559 the
// balance stands under the name, at 560 beside it.
void PaymentsBankScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const bool narrow = width() < kStackedBelow;
    // Resize events come in streams while a window is dragged; leaving early limits the search
    // through the children to the moment the limit is crossed.
    if (narrow == narrow_) return;
    // Stored as well as applied, because accountTile() reads it for tiles made later.
    narrow_ = narrow;
    for (QBoxLayout *side : findChildren<QBoxLayout *>(kTileSide))
        side->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

// Brings the whole screen in line with the watched data. It can run at any time and any number of
// times, as each part is either compared first or simply set again.
void PaymentsBankScreen::refresh() {
    const auto &list = watcher_->watch(accounts::moneyAccountsProvider);
    const auto &balances = watcher_->watch(accountBalancesProvider);
    const auto &settings = watcher_->watch(settingsProvider);
    // Null while there is no list, whether it is still loading or has failed; hasError() tells the
    // two apart for the message. The body is hidden but not emptied, so its tiles are still there
    // when data returns.
    const auto *accounts = list.valueOrNull();
    if (!accounts) {
        status_->setText(list.hasError() ? QStringLiteral("Could not load accounts") : QStringLiteral("Loading…"));
        status_->setVisible(true);
        body_->setVisible(false);
        return;
    }
    status_->setVisible(false);
    body_->setVisible(true);
    const std::vector<MoneyAccount> active = activeOnly(*accounts);

    noAccounts_->setVisible(active.empty());
    // Keyed by account id, with account and balance as the value to compare. The balance goes
    // through shownBalance(), so an account without an entry shows its opening balance.
    std::vector<std::pair<QString, ShownAccount>> tiles;
    for (const MoneyAccount &account : active)
        tiles.push_back({account.id, {account, shownBalance(account, balanceOf(balances, account.id))}});
    accountTiles_->sync(tiles);

    const QStringList methods =
        accountMethodsForRegion(active, settings->customPaymentMethods, region::of(*settings).upiEnabled);
    // The method rows are made again only when a method or the account it lands in changes.
    QStringList shownMethods;
    // Flattens what the rows display into method and account name by turns, for example Cash,
    // Till, Card and an empty name for a method nobody claims. Comparing this list with the last
    // one covers added, removed and reordered methods as well as renamed accounts.
    for (const QString &method : methods) {
        const MoneyAccount *owner = claimingAccount(active, method);
        shownMethods << method << (owner ? owner->name : QString());
    }
    // Skipping the rebuild keeps the existing buttons alive when only a balance has changed, so a
    // press in progress is not lost with its row.
    if (shownMethods != shownMethods_ || methods_->count() == 0) {
        shownMethods_ = shownMethods;
        clearLayout(methods_);
        for (int i = 0; i < methods.size(); ++i) {
            const QString &method = methods[i];
            // Dividers go between rows only, so the first row has none above it.
            if (i > 0) methods_->addWidget(dividerLine());
            auto *row = new TapRow;
            row->setObjectName(names::methodRow(method));
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(8, 6, 8, 6);
            line->addWidget(Icon::label(methodIcon(method), AppColors::textSecondary(), 22));
            line->addWidget(styledLabel(method, AppTypography::headingSmall()));
            line->addStretch(1);
            // The first account in list order that lists the method is the one named here, the
            // same rule as in the comparison above.
            const MoneyAccount *owner = claimingAccount(active, method);
            // A long account name is cut; its tile and the sheet show it whole.
            auto *target = new ElidedLabel(owner ? owner->name : QStringLiteral("Not tracked"));
            applyTextStyle(target, AppTypography::bodyMedium());
            if (owner)
                target->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(AppColors::neonGreen())));
            else
                target->setProperty("tone", QStringLiteral("muted"));
            target->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            line->addWidget(target, 1);
            line->addWidget(Icon::label(Icon::chevronRight, AppColors::textMuted(), 22));
            // Only the method is captured, by copy. The accounts are read again on the click, so a
            // row that was not rebuilt cannot act on old account data.
            connect(row, &QPushButton::clicked, this, [this, method] { pickAccountForMethod(method); });
            methods_->addWidget(row);
        }
    }

    // Brands belong to the account that takes card payments. With no such account there is nowhere
    // to store a choice, so the whole section is hidden and its ticks are left as they were.
    const MoneyAccount *card = cardAccount(active);
    cardsSection_->setVisible(card != nullptr);
    if (card) {
        // Matches tiles to brands by position, as the constructor created them. The ticks follow
        // the saved account, which also makes this the place where a tap on a brand becomes
        // visible.
        for (int i = 0; i < cards_->count(); ++i)
            if (auto *tile = qobject_cast<accounts::CardBrandTile *>(cards_->itemAt(i)->widget()))
                tile->setSelected(card->cardBrands.contains(accounts::allCardBrands()[i].id));
        // Counts the ids stored on the account; from two upwards the help text changes.
        cardHelp_->setText(cardBrandsHelp(int(card->cardBrands.size())));
    }
}

// Lets the user choose which account a method pays into and then saves only the accounts that
// pointMethodAt() returns as changed.
void PaymentsBankScreen::pickAccountForMethod(const QString &method) {
    // A copy rather than a reference, because the task below keeps using the list while the sheet
    // is open.
    const auto active = watcher_->read(accounts::activeAccountsProvider);
    if (active.empty()) {
        showSnackBar(this, {.text = QStringLiteral("Add an account first")});
        return;
    }
    widgets::start(this, QStringLiteral("Accounts"), [this, method, active]() -> QCoro::Task<> {
        auto asking = askAccountForMethod(this, method, active);
        const std::optional<QString> chosen = co_await widgets::bound(this, std::move(asking));
        // The list as it stands now, not as it stood when the sheet opened.
        const auto current = watcher_->read(accounts::activeAccountsProvider);
        watcher_->read(accounts::accountsRepositoryProvider).saveAccounts(pointMethodAt(current, method, chosen));
    });
}

// Asks first and then deactivates the account, which stays on record. refresh() shows only active
// accounts, so the tile goes once the list carries this one as inactive.
void PaymentsBankScreen::confirmRemove(const MoneyAccount &account) {
    widgets::start(this, QStringLiteral("Accounts"), [this, account]() -> QCoro::Task<> {
        const ConfirmText question{
            .title = QStringLiteral("Remove %1?").arg(account.name),
            .message = QStringLiteral("Past transfers keep showing it, and its balance stops being tracked. Nothing is "
                                      "deleted from your history."),
            .confirmLabel = QStringLiteral("REMOVE"),
            .cancelLabel = QStringLiteral("CANCEL"),
            .destructive = true,
        };
        auto asking = showConfirmDialog(this, question);
        const bool confirmed = co_await widgets::bound(this, std::move(asking));
        // Anything but a clear yes ends here, before the repository is touched.
        if (!confirmed) co_return;
        watcher_->read(accounts::accountsRepositoryProvider).deactivateAccount(account);
        showSnackBar(this, {.text = QStringLiteral("%1 removed").arg(account.name)});
    });
}

// Changes the stored account and not the tile; the tick moves when refresh() sees the new list.
// The account is looked up at the moment of the tap, and if none takes cards any more the tap has
// no effect.
void PaymentsBankScreen::toggleCardBrand(const QString &brandId) {
    const auto active = watcher_->read(accounts::activeAccountsProvider);
    if (const MoneyAccount *card = cardAccount(active))
        watcher_->read(accounts::accountsRepositoryProvider).saveAccount(toggledCardBrand(*card, brandId));
}

// Shows a sheet with one row per account and one for no account, and waits for the choice. The
// parameters are values because the coroutine is suspended while the sheet is open and must not
// depend on the caller's variables.
QCoro::Task<std::optional<QString>> askAccountForMethod(QWidget *from, QString method,
                                                        std::vector<MoneyAccount> active) {
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("methodSheet"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 8, 20, 20);
    column->setSpacing(4);
    column->addWidget(styledLabel(QStringLiteral("%1 sales land in…").arg(method), AppTypography::headingSmall()));
    // Closes the route around the sheet with the chosen id as its result, and that result is what
    // the co_await below receives. Copies of this lambda go into the row handlers, so it captures
    // only the content pointer.
    auto answer = [content](const QString &value) {
        if (Route *route = Route::of(content)) route->close(value);
    };
    for (const MoneyAccount &account : active) {
        auto *row = new TapRow;
        row->setObjectName(names::methodSheetAccount(account.id));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(4, 6, 4, 6);
        line->addWidget(Icon::label(kindIcon(account.type), kindColour(account.type), 22));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(styledLabel(account.name, AppTypography::bodyLarge()));
        texts->addWidget(wrappedLabel(account.subtitle(), AppTypography::bodySmall(), QStringLiteral("secondary")));
        line->addLayout(texts, 1);
        // Marks each account that lists the method. If several do, several are ticked here, while
        // the screen names only the first.
        if (account.methods.contains(method)) line->addWidget(Icon::label(Icon::check, AppColors::neonGreen(), 22));
        // `content` is the context object, so the connection ends with the sheet and `answer`
        // never runs on a deleted one. The id is copied out of the loop variable.
        QObject::connect(row, &QPushButton::clicked, content, [answer, id = account.id] { answer(id); });
        column->addWidget(row);
    }
    auto *none = new TapRow;
    none->setObjectName(names::methodSheetNotTracked);
    auto *line = new QHBoxLayout(none);
    line->setContentsMargins(4, 6, 4, 6);
    line->addWidget(Icon::label(Icon::block, AppColors::error(), 22));
    line->addWidget(styledLabel(QStringLiteral("Not tracked"), AppTypography::bodyLarge()), 1);
    // Answers with an empty id, which is returned as no account; pointMethodAt() then takes the
    // method off each account that lists it.
    QObject::connect(none, &QPushButton::clicked, content, [answer] { answer(QString()); });
    column->addWidget(none);
    column->addStretch(1);
    const QVariant chosen = co_await showBottomSheet(from, content);
    const QString id = chosen.toString();
    if (!chosen.isValid() || id.isEmpty()) co_return std::nullopt;
    co_return id;
}

}  // namespace features::bank

#include "payments_bank_screen.moc"
