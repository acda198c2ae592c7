/*
 * Asks for a phone number, then opens WhatsApp with the bill's text. showWhatsAppBillDialog shows
 * the dialog and starts a coroutine that waits for its result. SEND closes the dialog with the
 * typed number only if it passes the phone check, and Cancel closes it without a value, which the
 * coroutine answers with nullopt. With a number, the coroutine updates its copy of the bill, saves
 * it and then opens WhatsApp.
 */
#include "features/whatsapp/whatsapp_bill_dialog.h"

#include "features/whatsapp/object_names.h"
#include "features/whatsapp/whatsapp_bill_model.h"
#include "features/whatsapp/whatsapp_link.h"
#include "features/whatsapp/whatsapp_phone.h"
#include "features/whatsapp/whatsapp_providers.h"
#include "features/whatsapp/whatsapp_texts.h"

#include "core/region/current/current_region.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/action_row.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/line_icons.h"
#include "core/widgets/money_input_formatter.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/text_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace features::whatsapp {

namespace names = object_names;

namespace {

const QColor whatsAppGreen = AppColors::whatsAppGreen();

}  // namespace

WhatsAppBillDialog::WhatsAppBillDialog(const Bill &bill, const RegionConfig &region, QWidget *parent)
    : DialogRoute(QString(), true, parent), region_(region) {
    setObjectName(names::billDialog);
    setMaxWidth(420);
    const WhatsAppBillTexts texts = whatsAppBillTexts(bill, region);
    invalid_ = texts.invalid;

    body()->addWidget(iconTitle(LineIcon::chat, whatsAppGreen, QStringLiteral("WhatsApp Bill"), names::billTitle));
    QLabel *prompt = styledLabel(texts.prompt, AppTypography::bodySmall());
    prompt->setObjectName(names::billPrompt);
    prompt->setWordWrap(true);
    prompt->setProperty("tone", QStringLiteral("secondary"));
    body()->addWidget(prompt);

    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(styledLabel(texts.prefix, AppTypography::bodyLarge()));
    phone_ = new AppTextField(QString(), texts.hint);
    phone_->setObjectName(names::billPhone);
    phone_->setInputFilter(new DigitsOnlyValidator(12));
    phone_->setKeyboardType(Qt::ImhDialableCharactersOnly);
    phone_->setAutofocus(true);
    // The known number is filled in before textChanged is connected, because the handler writes to
    // error_, which is created further down. A bill without a number starts with an empty field.
    phone_->setText(bill.customerPhone.value_or(QString()));
    // Any edit clears the last error, so the message never stands beside a number it was not
    // about.
    connect(phone_, &AppTextField::textChanged, this, [this] { showError(QString()); });
    row->addWidget(phone_, 1);
    body()->addLayout(row);

    error_ = styledLabel(QString(), AppTypography::bodySmall());
    error_->setObjectName(names::billError);
    error_->setProperty("tone", QStringLiteral("error"));
    error_->setVisible(false);
    body()->addWidget(error_);

    auto *cancel = AppButton::outlined(QStringLiteral("Cancel"), [this] { close(); });
    cancel->setObjectName(names::billCancel);
    auto *sendButton = AppButton::primary(QStringLiteral("SEND"), [this] { send(); });
    sendButton->setObjectName(names::billSend);
    sendButton->setColor(whatsAppGreen);
    sendButton->setButtonIcon(lineIcon(LineIcon::send, AppColors::background(), 16));
    body()->addLayout(actionRow({cancel, sendButton}));
}

void WhatsAppBillDialog::send() {
    const QString typed = phone_->text().trimmed();
    // The normalized number serves only as a check here, an empty result meaning invalid; the
    // dialog answers with the trimmed text as it was typed.
    if (normalizeWhatsAppPhone(typed, region_).isEmpty()) {
        showError(invalid_);
        return;
    }
    close(typed);
}

void WhatsAppBillDialog::showError(const QString &error) {
    error_->setText(error);
    error_->setVisible(!error.isEmpty());
    // Showing or hiding the error line changes the height the content needs, so the surface is
    // placed again.
    placeSurface();
}

WhatsAppBillDialog *WhatsAppBillDialog::open(QWidget *from, const Bill &bill, const RegionConfig &region) {
    // The dialog is created without a parent and handed to the overlay host. The call returns at
    // once, and the answer comes later through result().
    auto *dialog = new WhatsAppBillDialog(bill, region);
    OverlayHost::of(from)->push(dialog);
    return dialog;
}

namespace {

// The bill, settings and saver are taken by value so that they live in the coroutine across the
// waits, after the caller's own objects may be gone. The QPointer turns null if the widget is
// destroyed while the dialog is open.
QCoro::Task<std::optional<QString>> sendWhenAnswered(QPointer<QWidget> from, WhatsAppBillDialog *dialog, Bill bill,
                                                     RestaurantSettings settings, BillPhoneSaver saver) {
    const QVariant answer = co_await dialog->result();
    if (!answer.isValid()) co_return std::nullopt;
    const QString phone = answer.toString();
    bill.customerPhone = phone;
    // Saving comes before the wait for WhatsApp, so the number is handed to the saver whether or
    // not WhatsApp opens.
    saver(bill);
    co_await openWhatsApp(from, phone, buildBillText(bill, settings), &region::of(settings));
    co_return phone;
}

}  // namespace

QCoro::Task<std::optional<QString>> showWhatsAppBillDialog(QWidget *from, Bill bill, RestaurantSettings settings,
                                                           state::ProviderContainer &container) {
    // The dialog is opened while bill and settings are still whole, since the next statement moves
    // them into the coroutine. The saver is read from the container there too, so the coroutine
    // holds no reference to the container while it waits.
    WhatsAppBillDialog *dialog = WhatsAppBillDialog::open(from, bill, region::of(settings));
    return sendWhenAnswered(from, dialog, std::move(bill), std::move(settings), container.read(billPhoneSaverProvider));
}

}  // namespace features::whatsapp
