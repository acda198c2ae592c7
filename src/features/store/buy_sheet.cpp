/*
 * Shows the purchase sheet and takes one order from the pay button to the payment page in the
 * browser. openBuySheet() fills in the address from the settings, step() changes the quantity, and
 * buy() checks the address and starts a detached coroutine that asks the gateway for an order. The
 * busy flag holds back a second order while one is under way. Since the sheet may close before the
 * answer comes, the coroutine works on copies and reaches the sheet through a QPointer.
 */
#include "features/store/buy_sheet.h"

#include "features/store/object_names.h"
#include "features/store/product_picture.h"
#include "features/store/store_widgets.h"
#include "features/store/store_log.h"
#include "features/store/store_providers.h"

#include "features/auth/auth_providers.h"
#include "features/settings/settings_notifier.h"

#include "core/state/provider_container.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/async.h"
#include "core/utils/result.h"
#include "core/widgets/app_button.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/route.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/text_style.h"
#include "platform/external_links.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace features::store {

namespace {

// Shown alike for no answer, an answer without a link and a link that isPaymentLink() turns down.
const QString kNoPayment = QStringLiteral("Could not start payment. Try again.");

// The button is sender and context of the connection, so `action` goes away with it. The actions
// passed in capture the sheet, which the button must not outlive.
QPushButton *quantityButton(const QString &sign, const char *name, std::function<void()> action) {
    auto *button = new QPushButton(sign);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(44, 44);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-size: 20px; font-weight: 700; border: 1px "
                                         "solid %2; border-radius: 8px; background: transparent; }")
                              .arg(cssColor(AppColors::neonGreen()), cssColor(AppColors::surfaceBorder())));
    QObject::connect(button, &QPushButton::clicked, button, std::move(action));
    return button;
}

// The window's snack bar; `anchor` may be gone by the time the server answers.
void snack(QWidget *anchor, const QString &text, int64_t ms) {
    if (anchor) showSnackBar(anchor, SnackBarMessage{.text = text, .durationMs = ms});
}

}  // namespace

// The product is moved into the sheet, but the container stays a reference and has to outlive it.
// `address` is just the starting text: buy() reads the field again.
BuySheet::BuySheet(ShopProduct product, QString address, state::ProviderContainer &container, QWidget *parent)
    : QWidget(parent), product_(std::move(product)), container_(container) {
    setObjectName(QLatin1String(names::buySheet));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 8, 20, 20);
    column->setSpacing(12);

    auto *head = new QHBoxLayout;
    const QStringList pictures = imagesOf(product_);
    // A product without pictures gets no placeholder, so its titles start at the left edge.
    if (!pictures.isEmpty()) head->addWidget(new ProductPicture(pictures.first(), 56, 56, this));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    QLabel *name = styledLabel(product_.value(QStringLiteral("name")).toString(), AppTypography::headingSmall(), this);
    name->setWordWrap(true);
    titles->addWidget(name);
    titles->addWidget(styledLabel(QStringLiteral("%1 each").arg(shopMoney(priceOf(product_))),
                                  AppTypography::bodyMedium(), this));
    head->addLayout(titles, 1);
    column->addLayout(head);

    auto *qtyRow = new QHBoxLayout;
    qtyRow->addWidget(styledLabel(QStringLiteral("Quantity"), AppTypography::bodyLarge(), this));
    qtyRow->addStretch(1);
    qtyRow->addWidget(quantityButton(QStringLiteral("−"), names::minus, [this] { step(-1); }));
    quantityLabel_ = styledLabel(QString(), AppTypography::headingSmall(), this);
    quantityLabel_->setObjectName(QLatin1String(names::quantity));
    // Room for two digits, so the buttons do not shift when the count goes from 9 to 10.
    quantityLabel_->setMinimumWidth(36);
    quantityLabel_->setAlignment(Qt::AlignCenter);
    qtyRow->addWidget(quantityLabel_);
    qtyRow->addWidget(quantityButton(QStringLiteral("+"), names::plus, [this] { step(+1); }));
    column->addLayout(qtyRow);

    column->addWidget(styledLabel(QStringLiteral("Delivery address"), AppTypography::label(), this));
    address_ = multiLineField(QStringLiteral("House / shop, street, city, pincode"), 3, this);
    address_->setObjectName(QLatin1String(names::address));
    address_->setPlainText(address);
    column->addWidget(address_);

    pay_ = AppButton::primary(QString(), [this] { buy(); }, this);
    pay_->setObjectName(QLatin1String(names::pay));
    pay_->setFillWidth();
    column->addWidget(pay_);
    QLabel *note = styledLabel(QStringLiteral("Secure payment via Razorpay. GST/delivery as applicable."),
                               AppTypography::bodySmall(), this);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(AppColors::textSecondary())));
    column->addWidget(note);
    column->addStretch(1);
    // Last, because it writes to quantityLabel_ and pay_, which were both made with empty text.
    showQuantity();
}

// The one place that changes quantity_ after its start at 1, so the limits of steppedQuantity()
// hold for the count sent with an order.
void BuySheet::step(int by) {
    quantity_ = steppedQuantity(quantity_, by);
    showQuantity();
}

// Both texts come from quantity_ in one call, so the count and the pay label cannot drift apart.
void BuySheet::showQuantity() {
    quantityLabel_->setText(QString::number(quantity_));
    pay_->setLabel(payLabel(product_, quantity_));
}

// Sets the flag together with the button's look. buy() is public and can be called without a
// click, so a disabled button alone would not hold back a second order.
void BuySheet::setBusy(bool busy) {
    busy_ = busy;
    pay_->setLoading(busy);
    pay_->setEnabled(!busy);
}

void BuySheet::buy() {
    if (busy_) return;
    // Trimmed before the check, so an address of nothing but spaces or line breaks counts as
    // empty. The trimmed text is what gets sent.
    const QString address = address_->toPlainText().trimmed();
    if (address.isEmpty()) {
        snack(this, QStringLiteral("Enter a delivery address"), 4000);
        return;
    }
    // Without a session the order is still placed, with an empty name and phone.
    const std::optional<AuthSession> session = container_.read(authProvider);
    // Set before the coroutine starts, so a second call finds the flag already up. From here on,
    // each way out that leaves the sheet open has to clear it again.
    setBusy(true);
    const QString productId = product_.value(QStringLiteral("id")).toString();
    QPointer<BuySheet> self(this);
    // Taken now, while the sheet is still in place: the closing message needs an anchor that
    // outlasts the sheet.
    QPointer<QWidget> window(this->window());
    // Not bound to the sheet: an order under way still opens its payment page when the sheet
    // was closed, only without messages.
    async::fireAndForget(
        [](std::shared_ptr<const ShopGateway> gateway, QPointer<BuySheet> self, QPointer<QWidget> window, QString address, QString name, QString phone,
           QString productId, qint64 qty) -> QCoro::Task<> {
            // What is needed after the await came in as parameters, which are copied into the
            // coroutine's frame. Captures would be gone with the temporary lambda at the end of
            // the statement.
            try {
                auto placing = gateway->createOrder(address, name, phone, productId, qty);
                const std::optional<QVariantMap> answer = co_await placing;
                // No answer and an answer without "paymentUrl" both give an empty link, which ends
                // in the refusal below.
                const QString link = answer ? answer->value(QStringLiteral("paymentUrl")).toString() : QString();
                if (!isPaymentLink(link)) {
                    // An empty link is a plain failure; one that is filled but refused is logged,
                    // without its text.
                    if (!link.isEmpty()) storeLog(QStringLiteral("payment link refused: not a web address"));
                    if (self) snack(self, kNoPayment, 4000);
                } else {
                    // Runs before the check of `self`, so the payment page opens even when the
                    // sheet is gone.
                    platform::openExternalLink(link);
                    if (self) {
                        // Cleared before closing, since the co_return below skips the reset at the
                        // end.
                        self->setBusy(false);
                        if (Route *route = Route::of(self)) route->close();
                        // Anchored on the window, because the sheet is closing and could take the
                        // message with it.
                        snack(window, QStringLiteral("Complete the payment in your browser. Your order shows in \"My Orders\"."),
                              5000);
                        co_return;
                    }
                }
            } catch (...) {
                storeLog(QStringLiteral("order failed: %1").arg(utils::currentCause()));
                if (self) snack(self, QStringLiteral("Order failed. Try again."), 4000);
            }
            // Reached after a refused link or an exception with the sheet still open: the address
            // and quantity stay, and the user can pay again.
            if (self) self->setBusy(false);
        }(container_.read(shopGatewayProvider), self, window, address, session ? session->name : QString(), session ? session->phone : QString(), productId,
          quantity_),
        QStringLiteral("Store"));
}

// The address starts empty when the settings have no value yet. An edit in the sheet goes into the
// order; buy() does not write it back to the settings.
void openBuySheet(QWidget *from, const ShopProduct &product, state::ProviderContainer &container) {
    QString address;
    if (const auto &current = container.read(settingsProvider)) address = current->address;
    openBottomSheet(from, new BuySheet(product, address, container), SheetOptions{.heightShare = 0.75});
}

}  // namespace features::store
