/*
 * Asks for a parcel's customer name and turns the way the dialog closes into an optional string.
 * The constructor wires each button and Enter to close() with its answer, while show() pushes the
 * dialog on the overlay and suspends until that answer arrives.
 */
#include "features/waiter_tablet/menu/parcel_customer_dialog.h"

#include "core/theme/app_typography.h"
#include "core/widgets/app_button.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/text_style.h"
#include "features/waiter_tablet/object_names.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace features::waiter_tablet {

ParcelCustomerDialog::ParcelCustomerDialog() : DialogRoute(QStringLiteral("📦  Parcel — Customer Name"), true) {
    setObjectName(names::kParcelDialog);
    QLabel *sub = styledLabel(QStringLiteral("Kitchen will call this name out at pickup"), AppTypography::bodySmall());
    sub->setProperty("tone", QStringLiteral("secondary"));
    body()->addWidget(sub);
    field_ = new QLineEdit;
    field_->setObjectName(names::kParcelName);
    field_->setPlaceholderText(QStringLiteral("e.g. Counter…"));
    field_->setMinimumHeight(44);
    body()->addWidget(field_);
    connect(field_, &QLineEdit::returnPressed, this, [this] { close(field_->text().trimmed()); });
    auto *actions = new QHBoxLayout;
    // Closes with an empty string rather than no value, so that show() can tell a deliberate skip
    // from a dismissal.
    AppButton *skip = AppButton::outlined(QStringLiteral("SKIP"), [this] { close(QString()); });
    skip->setObjectName(names::kParcelSkip);
    AppButton *save = AppButton::primary(QStringLiteral("✓  SAVE NAME"), [this] { close(field_->text().trimmed()); });
    save->setObjectName(names::kParcelSave);
    actions->addWidget(skip, 1);
    actions->addWidget(save, 2);
    body()->addLayout(actions);
}

void ParcelCustomerDialog::showEvent(QShowEvent *event) {
    DialogRoute::showEvent(event);
    // The zero timer puts off the focus request until control returns to the event loop, after the
    // show event is finished. The field may be gone by then, hence the QPointer and the field as
    // the timer's context.
    QTimer::singleShot(0, field_, [field = QPointer<QLineEdit>(field_)] {
        if (field) field->setFocus();
    });
}

QCoro::Task<std::optional<QString>> ParcelCustomerDialog::show(QWidget *from) {
    auto *dialog = new ParcelCustomerDialog;
    OverlayHost::of(from)->push(dialog);
    RouteResult answer = dialog->result();
    const QVariant value = co_await answer;
    // A QVariant holding an empty or null QString is still valid, so SKIP yields an engaged
    // optional with no text; an invalid variant becomes nullopt.
    if (!value.isValid()) co_return std::nullopt;
    co_return value.toString();
}

}  // namespace features::waiter_tablet
