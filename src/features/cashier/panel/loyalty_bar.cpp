/*
 * Links a loyalty customer to the current order and redeems rewards, with a dialog for finding the
 * customer. The bar has two faces, a prompt button and a linked box, and render() picks one from
 * the cart it is given. Clicks change the order through its notifier and do not repaint the bar
 * themselves. attach() waits for the dialog's text, resolves it to a card key, stores that key in
 * the cart and may go straight on to redeem(). The dialog works on its own copy of the cards.
 */
#include "features/cashier/panel/loyalty_bar.h"

#include "core/region/region_config.h"
#include "core/sound/haptics.h"
#include "core/state/provider_container.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/action_row.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/cashier/panel/loyalty_bar_model.h"
#include "features/cashier/panel/object_names.h"
#include "features/cashier/panel/panel_style.h"
#include "features/loyalty/loyalty_providers.h"
#include "features/menu/menu_providers.h"
#include "features/settings/settings_notifier.h"
#include "models/settings_rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace features::cashier {

using features::loyalty::CardMap;
using features::loyalty::LoyaltyCard;

namespace {
QCoro::Task<std::optional<QString>> typedOf(LoyaltyAttachDialog *dialog) {
    // Cancel closes without a value, which becomes nullopt here. ADD on an empty field still sends
    // a valid, empty string, so that case goes on to resolveAttach().
    const QVariant answer = co_await dialog->result();
    if (!answer.isValid()) co_return std::nullopt;
    co_return answer.toString();
}
}  // namespace

// Builds both faces and hides neither. render() has to run before the bar shows a sensible state.
LoyaltyBar::LoyaltyBar(state::ProviderContainer &container, QWidget *parent) : QFrame(parent), container_(container) {
    setObjectName(names::kLoyaltyBar);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    prompt_ = new QPushButton(this);
    prompt_->setObjectName(names::kLoyaltyAttach);
    prompt_->setCursor(Qt::PointingHandCursor);
    panel_style::look(prompt_, "outline");
    panel_style::setIcon(prompt_, Icon::cardGiftcard, panel_style::Ink::accent);
    connect(prompt_, &QPushButton::clicked, this, [this] { attach(); });
    layout->addWidget(prompt_);

    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("loyaltyLinked"));
    panel_style::tintBox(box, panel_style::Ink::accent);
    linked_ = box;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(10, 4, 4, 4);
    row->setSpacing(8);
    row->addWidget(Icon::label(Icon::cardGiftcard, panel_style::colourOf(panel_style::Ink::accent), 20, box));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    phone_ = panel_style::inkLabel(QString(), panel_style::Ink::primary, true, box);
    status_ = panel_style::inkLabel(QString(), panel_style::Ink::secondary, false, box);
    status_->setObjectName(names::kLoyaltyStatus);
    texts->addWidget(phone_);
    texts->addWidget(status_);
    row->addLayout(texts, 1);
    redeem_ = new QPushButton(QStringLiteral("REDEEM"), box);
    redeem_->setObjectName(names::kLoyaltyRedeem);
    panel_style::chipLook(redeem_, panel_style::Ink::accent, true);
    connect(redeem_, &QPushButton::clicked, this, [this] {
        haptics::lightImpact();
        redeem();
    });
    row->addWidget(redeem_);
    auto *close = new QPushButton(box);
    close->setObjectName(names::kLoyaltyClose);
    panel_style::closeButton(close);
    connect(close, &QPushButton::clicked, this, [this] { unlink(); });
    row->addWidget(close);
    layout->addWidget(box);
}

// Shows the prompt or the linked box, depending on whether the cart holds a loyalty phone. The
// labels of the hidden face keep their old text until that face is shown again.
void LoyaltyBar::render(const CurrentOrder &cart, const RestaurantSettings &settings,
                        const std::optional<LoyaltyCard> &card) {
    const bool isLinked = cart.loyaltyPhone.has_value();
    prompt_->setVisible(!isLinked);
    linked_->setVisible(isLinked);
    if (!isLinked) {
        prompt_->setText(loyaltyPrompt(settings));
        return;
    }
    // The phone has a value here, since the unlinked case has already returned.
    phone_->setText(maskedPhone(*cart.loyaltyPhone));
    status_->setText(loyaltyStatus(settings, card, cart));
    // REDEEM disappears when this card and cart do not allow it, but redeem() still makes its own
    // plan at the click.
    redeem_->setVisible(canRedeem(card, cart));
}

void LoyaltyBar::unlink() {
    auto &cart = container_.notifier(currentOrderProvider);
    // The reward goes first, while the customer it was granted to is still linked; dropping just
    // the phone would not by itself ask the order to cancel the reward.
    cart.cancelLoyaltyReward();
    cart.attachLoyaltyCustomer(std::nullopt);
}

void LoyaltyBar::redeem() {
    const auto settings = container_.read(settingsProvider);
    // Planning and applying are separate steps: a refused plan shows its message and returns
    // before the cart's notifier is used.
    const RedeemPlan plan = planRedeem(container_.read(currentOrderProvider), *settings,
                                       container_.read(features::menu::menuItemsProvider));
    if (plan.kind == RedeemPlan::Kind::refused) {
        panel_style::showMessage(this, plan.message);
        return;
    }
    applyRedeem(container_.notifier(currentOrderProvider), plan);
}

// Runs the whole linking flow, from opening the dialog to an automatic redeem. Nothing is written
// to the cart unless the typed text resolves to a key.
void LoyaltyBar::attach() {
    // Stops a second click from opening another dialog while the first is still waiting for its
    // answer.
    if (attaching_) return;
    attaching_ = true;
    widgets::start(this, QStringLiteral("Loyalty"), [this]() -> QCoro::Task<> {
        // A copy, used for the dialog's list, for resolving the text and for the lookup at the
        // end. All three see the same cards even if the provider changes during the wait.
        const CardMap cards = container_.read(features::loyalty::loyaltyCardsProvider);
        const auto settings = container_.read(settingsProvider);
        auto typing = typedOf(LoyaltyAttachDialog::open(this, isPointsScheme(*settings), cards));
        const std::optional<QString> typed = co_await widgets::bound(this, std::move(typing));
        // Released as soon as the dialog has answered, so every exit below leaves the prompt
        // button usable.
        attaching_ = false;
        if (!typed) co_return;
        // Read again, because the settings may have changed while the dialog was open.
        const auto now = container_.read(settingsProvider);
        const AttachOutcome outcome = resolveAttach(*typed, cards, RegionConfig::fromCountry(now->country));
        if (!outcome.key) {
            panel_style::showMessage(this, outcome.message);
            co_return;
        }
        // The stored phone is always the key, never the typed text.
        auto &cart = container_.notifier(currentOrderProvider);
        cart.attachLoyaltyCustomer(*outcome.key);
        // The key may have no card in this copy; the card is then passed on as nullopt.
        const auto found = cards.find(*outcome.key);
        const std::optional<LoyaltyCard> card =
            found != cards.end() ? std::optional<LoyaltyCard>(found->second) : std::nullopt;
        // The cart is read after the customer was attached, so the decision is made on the linked
        // order. redeem() then takes the same path as the button, including the message for a
        // refusal.
        if (redeemsOnAttach(container_.read(currentOrderProvider), *now, card)) redeem();
    });
}

// ---- the attach dialog ------------------------------------------------------------------------

LoyaltyAttachDialog::LoyaltyAttachDialog(bool points, CardMap cards, QWidget *parent)
    : DialogRoute(points ? QStringLiteral("Points") : QStringLiteral("Stamp card"), true, parent),
      cards_(std::move(cards)) {
    setObjectName(names::kLoyaltyDialog);
    setMaxWidth(340);
    panel_style::useStyle(this);
    field_ = new AppTextField(QStringLiteral("Mobile (or last 4 digits)"), QStringLiteral("0076"));
    field_->setObjectName(names::kLoyaltyField);
    field_->setKeyboardType(Qt::ImhDialableCharactersOnly);
    field_->setAutofocus(true);
    body()->addWidget(field_);
    header_ = captionLabel(QString());
    body()->addWidget(header_);
    rows_ = new QVBoxLayout;
    rows_->setSpacing(2);
    // A row per card, kept while the typed number narrows and widens the list.
    cardRows_ = std::make_unique<widgets::KeyedRows<QString, LoyaltyCard>>(
        rows_, [this](const LoyaltyCard &card) { return cardRow(card); });
    body()->addLayout(rows_);

    auto *cancel = AppButton::outlined(QStringLiteral("Cancel"), [this] { close(); });
    cancel->setObjectName(names::kLoyaltyCancel);
    auto *add = AppButton::primary(QStringLiteral("ADD"), [this] { close(field_->text()); });
    add->setObjectName(names::kLoyaltyAdd);
    body()->addLayout(actionRow({cancel, add}));

    // Narrows the list with each keystroke; the first fill is the direct call below.
    connect(field_, &AppTextField::textChanged, this, [this] { refreshList(); });
    connect(field_->field(), &QLineEdit::returnPressed, this, [this] { close(field_->text()); });
    refreshList();
}

LoyaltyAttachDialog *LoyaltyAttachDialog::open(QWidget *from, bool points, CardMap cards) {
    auto *dialog = new LoyaltyAttachDialog(points, std::move(cards));
    OverlayHost::of(from)->push(dialog);
    return dialog;
}

LoyaltyAttachDialog::~LoyaltyAttachDialog() = default;

// Rebuilds the list for the current text. With a digit in the field it shows search matches,
// otherwise recent cards, so an empty field or a lone "+" still offers the regulars.
void LoyaltyAttachDialog::refreshList() {
    const QString text = field_->text();
    bool hasDigits = false;
    // Counts ASCII digits only; other Unicode digits do not switch the list to searching.
    for (QChar c : text) hasDigits = hasDigits || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
    std::vector<LoyaltyCard> list =
        hasDigits ? features::loyalty::searchCards(cards_, text) : features::loyalty::recentCards(cards_);
    header_->setText(hasDigits ? QStringLiteral("MATCHES") : QStringLiteral("REGULARS"));
    header_->setVisible(!list.empty());
    // At most six rows are shown. With nine matches, the last three are dropped and typing further
    // digits is the way to reach them.
    if (list.size() > 6) list.resize(6);
    const auto rows = widgets::keyedBy(list, &LoyaltyCard::key);
    cardRows_->sync(rows);
    // Names follow the position, not the card. A row that is kept can move when the list changes,
    // so the names are set again after every sync.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (QWidget *row = cardRows_->row(rows[i].first)) row->setObjectName(names::loyaltyRow(static_cast<int>(i)));
    // The number of rows may have changed, and with it the height the dialog needs.
    placeSurface();
}

// Builds the button for one card. Its text is fixed at this point, which suits the dialog because
// its copy of the cards is not updated while it is open.
QWidget *LoyaltyAttachDialog::cardRow(const LoyaltyCard &card) {
    const QString right =
        card.isFull() ? QStringLiteral("REWARD READY") : QStringLiteral("%1 / %2").arg(card.count).arg(card.target);
    auto *row = new QPushButton;
    row->setFlat(true);
    row->setCursor(Qt::PointingHandCursor);
    row->setMinimumHeight(34);
    panel_style::look(row, "rowButton");
    // The masked number on the left, the card's progress at the right.
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(4, 0, 4, 0);
    for (QLabel *label :
         {panel_style::inkLabel(maskedPhone(card.key), panel_style::Ink::primary, false, row),
          panel_style::inkLabel(right, card.isFull() ? panel_style::Ink::accent : panel_style::Ink::secondary,
                                card.isFull(), row)}) {
        // Lets clicks on the text pass through to the button underneath, so the whole row can be
        // pressed.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(label);
    }
    // The argument is an index, not a stretch factor: the gap goes between the two labels and
    // pushes the progress to the right edge.
    line->insertStretch(1);
    // Copied because card is a reference that need not live until the click. The dialog closes
    // with the full key, which attach() resolves just like typed text.
    const QString key = card.key;
    connect(row, &QPushButton::clicked, this, [this, key] { close(key); });
    return row;
}

}  // namespace features::cashier
