/*
 * Shows the built-in payment methods beside the restaurant's own and lets the user add and remove
 * the latter. The constructor builds the fixed frame with two empty list layouts, and refresh()
 * fills them from the settings. add() and remove() do not touch the lists: they ask the settings
 * notifier for the change, and the changed settings bring refresh() back to redraw the rows. Both
 * wait in coroutines tied to this widget.
 */
#include "features/settings/payment_methods_screen.h"

#include "core/region/region_config.h"
#include "core/state/provider_watcher.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/layout_clear.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "features/settings/payment_methods_model.h"
#include "features/settings/settings_notifier.h"
#include "features/settings/settings_page.h"
#include "features/settings/settings_toast.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace features::settings {

namespace {

// The row's layout takes ownership of `end`, so clearing the list that holds the row disposes of
// both together.
QWidget *methodRow(const QString &name, QWidget *end) {
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    line->addWidget(styledLabel(name, AppTypography::headingSmall()), 1);
    line->addWidget(end);
    return row;
}
}  // namespace

PaymentMethodsScreen::PaymentMethodsScreen(state::ProviderContainer &container, QWidget *parent)
    : WatchedWidget(container, parent),
      builtIn_(new QVBoxLayout),
      own_(new QVBoxLayout),
      name_(new AppTextField(QString(), QStringLiteral("e.g. Bank Transfer"))) {
    setObjectName(QStringLiteral("paymentMethods"));
    SettingsPage *page = installPage(this, QStringLiteral("Payment Methods"));

    page->column()->addWidget(captionLabel(QStringLiteral("BUILT-IN")));
    auto *builtInCard = new AppCard;
    // This cast, and the one for the second card, is unchecked and relies on AppCard using a
    // QVBoxLayout.
    static_cast<QVBoxLayout *>(builtInCard->layout())->addLayout(builtIn_);
    page->column()->addWidget(builtInCard);

    page->column()->addWidget(captionLabel(QStringLiteral("YOUR METHODS")));
    auto *ownCard = new AppCard;
    auto *ownColumn = static_cast<QVBoxLayout *>(ownCard->layout());
    ownColumn->addLayout(own_);
    ownColumn->addWidget(dividerLine());
    auto *addRow = new QHBoxLayout;
    name_->setObjectName(QStringLiteral("paymentMethods.name"));
    name_->setKeyboardType(Qt::ImhNone);
    connect(name_->field(), &QLineEdit::returnPressed, this, [this] { add(); });
    connect(name_->field(), &QLineEdit::textEdited, this, [this] { name_->validate(); });  // clears the message
    addRow->addWidget(name_, 1);
    auto *addButton = AppButton::primary(QStringLiteral("ADD"), [this] { add(); });
    addButton->setObjectName(QStringLiteral("paymentMethods.add"));
    addRow->addWidget(addButton, 0, Qt::AlignTop);
    ownColumn->addLayout(addRow);
    page->column()->addWidget(ownCard);
    page->column()->addWidget(helpText(QStringLiteral(
        "Each method you add becomes a chip on the cashier's payment row and its own line on the dashboard, reports "
        "and the Z-report. The money is never counted as drawer cash at day-close — point it at a bank account in "
        "Payments & Bank and that balance tracks it.")));
    page->column()->addStretch(1);
    // Does the first filling of the two lists, so it has to come after their layouts are in place.
    watcher_->rebuild();
}

void PaymentMethodsScreen::refresh() {
    const auto &settings = watcher_->watch(settingsProvider);
    // The country decides whether UPI is listed, so a change of country can alter the built-in
    // list while the restaurant's own methods stay the same. That is why both lists take part in
    // the comparison below.
    const QStringList builtIn = builtInPaymentMethods(RegionConfig::fromCountry(settings->country).upiEnabled);
    const QStringList &methods = settings->customPaymentMethods;
    // Both lists are made again only when their methods change, not on every settings change.
    if (shownLists_ && *shownLists_ == std::pair{builtIn, methods}) return;
    // Holds copies to compare with the next settings. It is empty before the first run, which
    // therefore goes on to build the lists.
    shownLists_ = std::pair{builtIn, methods};
    clearLayout(builtIn_);
    for (int i = 0; i < builtIn.size(); ++i) {
        if (i > 0) builtIn_->addWidget(dividerLine());
        QLabel *always = styledLabel(QStringLiteral("Always on"), AppTypography::bodySmall());
        always->setProperty("tone", QStringLiteral("secondary"));
        builtIn_->addWidget(methodRow(builtIn[i], always));
    }

    clearLayout(own_);
    if (methods.isEmpty()) {
        QLabel *empty = helpText(QStringLiteral("Nothing yet — add \"Bank Transfer\", \"Cheque\", or any way your "
                                                "customers pay that isn't listed above."));
        empty->setObjectName(QStringLiteral("paymentMethods.empty"));
        own_->addWidget(empty);
    }
    for (int i = 0; i < methods.size(); ++i) {
        if (i > 0) own_->addWidget(dividerLine());
        // The button carries the method's name and not its position, so it removes the right
        // method whatever the order of the list is by then.
        auto *removeButton = AppButton::outlined(QStringLiteral("Remove"), [this, name = methods[i]] { remove(name); });
        // Numbered by position from 0, so the names move up after a removal: with three methods,
        // removing the first makes the former "remove.1" the new "remove.0".
        removeButton->setObjectName(QStringLiteral("paymentMethods.remove.%1").arg(i));
        removeButton->setColor(AppColors::error());
        removeButton->setToolTip(QStringLiteral("Remove"));
        QWidget *row = methodRow(methods[i], removeButton);
        row->setObjectName(QStringLiteral("paymentMethods.method.%1").arg(i));
        own_->addWidget(row);
    }
}

void PaymentMethodsScreen::add() {
    const QString name = name_->text().trimmed();
    auto &notifier = watcher_->notifier(settingsProvider);
    // Checked before anything is started, so a refused name stays in the field for correction and
    // nothing is saved.
    if (const auto error = notifier.paymentMethodNameError(name)) {
        // This validator ignores the text it is given and returns the fixed message, so the
        // validate() call after it displays the notifier's objection in the field.
        name_->setValidator([message = *error](const QString &) { return message; });
        name_->validate();
        // Taken off again at once. The message stays until the next validate(), which then has
        // nothing to object to, so the user's next edit clears it.
        name_->setValidator({});
        return;
    }
    widgets::start(this, QStringLiteral("Settings"), [this, name]() -> QCoro::Task<> {
        auto adding = watcher_->notifier(settingsProvider).addPaymentMethod(name);
        // If the screen goes away during the save, bound() ends the task here, and the lines below
        // do not touch name_ after its destruction.
        const bool added = (co_await widgets::bound(this, std::move(adding))).ok();
        name_->setText(QString());
        // QLineEdit sends textEdited only for the user's own edits, not for text set by code, so
        // the field has to be validated by hand here.
        name_->validate();
        if (added)
            showSnack(this, QStringLiteral("\"%1\" added — it is now on the cashier screen").arg(name));
        else
            showToast(this, QStringLiteral("Could not save"), false);
    });
}

// `name` refers to a string held by the tapped button's lambda, and that button goes when
// refresh() redraws the list. The task therefore captures its own copy.
void PaymentMethodsScreen::remove(const QString &name) {
    widgets::start(this, QStringLiteral("Settings"), [this, name]() -> QCoro::Task<> {
        const ConfirmText question{
            .title = QStringLiteral("Remove \"%1\"?").arg(name),
            .message = QStringLiteral("Bills already paid by it keep the name and still show on reports — only the "
                                      "cashier chip goes away."),
            .confirmLabel = QStringLiteral("Remove"),
        };
        auto asking = showConfirmDialog(this, question);
        // Without a confirmation the task ends here, before anything has changed.
        if (!co_await widgets::bound(this, std::move(asking))) co_return;
        auto removing = watcher_->notifier(settingsProvider).removePaymentMethod(name);
        (void)co_await widgets::bound(this, std::move(removing));  // the notifier logs a failure
    });
}

}  // namespace features::settings
