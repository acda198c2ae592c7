/*
 * Asks for a company buyer and, when a valid one is saved, writes it to the cart's order side.
 * openCompanyBuyerDialog() starts askBuyer() without waiting for it; that reads the region and the
 * present buyer and awaits showCompanyBuyerDialog(). The answer travels as a QVariantMap from
 * save() through the route's close() and is turned back into a B2bInfo there. Each edit of the
 * name or tax number runs refresh(), which applies the same canSaveBuyer() rule that save() tests
 * again.
 */
#include "features/cashier/tables/company_buyer_dialog.h"

#include "core/sound/haptics.h"
#include "core/state/provider_container.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/async.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/text_style.h"
#include "features/cashier/tables/company_buyer_model.h"
#include "features/cashier/tables/object_names.h"
#include "features/settings/settings_notifier.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <QValidator>

namespace features::cashier {

namespace {

// The UAE tax field keeps only digits, at most 15, whatever is typed or pasted.
class TrnDigitsFilter final : public QValidator {
public:
    // Rewrites the text in place and accepts it at any length; whether the number is complete is
    // left to trnError() and canSaveBuyer(). The caret moves back by the number of characters
    // removed and is held inside the new text: "12-34" with the caret at 3 becomes "1234" with the
    // caret at 2.
    State validate(QString &input, int &pos) const override {
        const QString cleaned = cleanTrnInput(input);
        if (cleaned != input) {
            pos = std::min(int(cleaned.size()), std::max(0, pos - int(input.size() - cleaned.size())));
            input = cleaned;
        }
        return Acceptable;
    }
};

constexpr int kMaxWidth = 420;

}  // namespace

CompanyBuyerDialog::CompanyBuyerDialog(const std::optional<B2bInfo> &current, bool uae)
    : DialogRoute(QStringLiteral("Company Bill — Tax Invoice"), true), uae_(uae) {
    setObjectName(names::kCompanyBuyer);
    setTitleIcon(Icon::business);
    setMaxWidth(kMaxWidth);
    QLabel *sub =
        styledLabel(QStringLiteral("Buyer details print on the FULL tax invoice"), AppTypography::bodySmall());
    sub->setProperty("tone", QStringLiteral("secondary"));
    body()->addWidget(sub);

    name_ = new AppTextField(QString(), QStringLiteral("Company name *"));
    name_->setObjectName(names::kCompanyBuyerName);
    name_->setAutofocus(true);
    body()->addWidget(name_);

    trn_ = new AppTextField(QString(), trnHint(uae_));
    trn_->setObjectName(names::kCompanyBuyerTrn);
    // The field expects a string, so "no error" is passed on as an empty one.
    trn_->setValidator([this](const QString &text) { return trnError(text, uae_).value_or(QString()); });
    if (uae_) {
        trn_->setInputFilter(new TrnDigitsFilter);
        trn_->setKeyboardType(Qt::ImhDigitsOnly);
    }
    body()->addWidget(trn_);

    address_ = new AppTextField(QString(), QStringLiteral("Company address (optional)"));
    address_->setObjectName(names::kCompanyBuyerAddress);
    body()->addWidget(address_);

    // The stored buyer is filled in before textChanged is connected. refresh() uses save_, which
    // does not exist yet at this point.
    if (current) {
        name_->setText(current->name);
        // A stored number may hold separators that the digits-only field would not keep: "1002-34"
        // is shown as "100234".
        trn_->setText(uae_ ? cleanTrnInput(current->trn) : current->trn);
        address_->setText(current->address);
    }
    // Enter moves on; only SAVE closes.
    connect(name_->field(), &QLineEdit::returnPressed, trn_->field(), qOverload<>(&QWidget::setFocus));
    connect(trn_->field(), &QLineEdit::returnPressed, address_->field(), qOverload<>(&QWidget::setFocus));
    connect(name_, &AppTextField::textChanged, this, [this] { refresh(); });
    connect(trn_, &AppTextField::textChanged, this, [this] { refresh(); });

    auto *actions = new QHBoxLayout;
    actions->setSpacing(10);
    AppButton *cancel = AppButton::outlined(QStringLiteral("CANCEL"), [this] { close(); });
    cancel->setObjectName(names::kCompanyBuyerCancel);
    save_ = AppButton::primary(QStringLiteral("SAVE"), [this] { save(); });
    save_->setButtonIcon(Icon::icon(Icon::check, AppColors::background(), 18));
    save_->setObjectName(names::kCompanyBuyerSave);
    actions->addWidget(cancel, 1);
    actions->addWidget(save_, 2);
    body()->addLayout(actions);
    // Sets the first state of SAVE, since the texts filled in above did not trigger a refresh.
    refresh();
}

void CompanyBuyerDialog::refresh() {
    trn_->validate();
    save_->setEnabled(canSaveBuyer(name_->text(), trn_->text(), uae_));
    // Comes after validate(), because an error text that appears or goes can change the height the
    // dialog needs.
    placeSurface();
}

void CompanyBuyerDialog::save() {
    // The rule is tested here too, so that no path to save() can return an incomplete buyer.
    if (!canSaveBuyer(name_->text(), trn_->text(), uae_)) return;
    haptics::selectionClick();
    const B2bInfo buyer = buyerResult(name_->text(), trn_->text(), address_->text());
    // The keys must match those read in showCompanyBuyerDialog(); a key missing there would
    // silently give an empty text.
    close(QVariantMap{{QStringLiteral("address"), buyer.address},
                      {QStringLiteral("name"), buyer.name},
                      {QStringLiteral("trn"), buyer.trn}});
}

// `current` is taken by value because the coroutine may outlive the caller's object. Without a
// `from` or an overlay host around it, the result is none and no dialog is made.
QCoro::Task<std::optional<B2bInfo>> showCompanyBuyerDialog(QWidget *from, std::optional<B2bInfo> current, bool uae) {
    OverlayHost *host = from ? OverlayHost::of(from) : nullptr;
    if (!host) co_return std::nullopt;
    auto *dialog = new CompanyBuyerDialog(current, uae);
    host->push(dialog);
    auto answering = answerOf(dialog);
    const QVariant answer = co_await std::move(answering);
    // Only save() closes with a map; CANCEL closes without a value, and that arrives here as an
    // invalid QVariant.
    if (!answer.isValid()) co_return std::nullopt;
    const QVariantMap map = answer.toMap();
    co_return B2bInfo{map.value(QStringLiteral("address")).toString(), map.value(QStringLiteral("name")).toString(),
                      map.value(QStringLiteral("trn")).toString()};
}

namespace {

// The widget is held by QPointer because the task may run on after the caller returns. The
// container is a plain pointer and has to outlive the dialog.
QCoro::Task<> askBuyer(QPointer<QWidget> from, state::ProviderContainer *container) {
    const bool uae = container->read(settingsProvider)->country == QLatin1String("AE");
    auto asking = showCompanyBuyerDialog(from, container->read(orderSideProvider).b2bInfo, uae);
    const std::optional<B2bInfo> buyer = co_await std::move(asking);
    if (buyer) setOrderSide(container->notifier(orderSideProvider), &OrderSide::b2bInfo, *buyer);
}

}  // namespace

void openCompanyBuyerDialog(QWidget *from, state::ProviderContainer &container) {
    if (!from) return;
    async::fireAndForget(askBuyer(from, &container), QStringLiteral("cashier"));
}

}  // namespace features::cashier
