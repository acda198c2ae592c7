/*
 * Lists the saved customers in a bottom sheet with a search field and hands the tapped one back to
 * the awaiting caller. The constructor builds the widgets and starts the load; the full list stays
 * in all_, and redraw() derives shown_ from it and the search text, then syncs the row widgets to
 * shown_. A tap packs the customer into a QVariantMap that closes the route, and
 * showCustomerPicker() unpacks the same keys, so both ends must change together.
 */
#include "features/cashier/customers/customer_picker_sheet.h"

#include "core/theme/app_typography.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/hand_tap.h"
#include "core/widgets/spinner.h"
#include "core/widgets/text_style.h"
#include "core/widgets/widget_task.h"
#include "core/widgets/scroll_page.h"
#include "features/cashier/customers/customer_dialog_model.h"
#include "features/cashier/customers/object_names.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace features::cashier {

namespace names = customer_names;

CustomerPickerSheet::CustomerPickerSheet(LoadCustomers load, QWidget *parent) : QWidget(parent) {
    setObjectName(names::picker);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 4, 16, 16);
    layout->setSpacing(10);
    layout->addWidget(styledLabel(QStringLiteral("Saved customers"), AppTypography::headingSmall()));
    search_ = new AppTextField(QString(), QStringLiteral("Name, mobile or address"));
    search_->setObjectName(names::pickerSearch);
    search_->field()->setObjectName(names::pickerSearch + QStringLiteral(".input"));
    search_->setAutofocus(true);
    layout->addWidget(search_);
    loading_ = new Spinner(22);
    loading_->setObjectName(names::pickerLoading);
    layout->addWidget(loading_, 0, Qt::AlignHCenter);
    empty_ = styledLabel(QString(), AppTypography::bodyMedium());
    empty_->setObjectName(names::pickerEmpty);
    empty_->setProperty("tone", QStringLiteral("secondary"));
    empty_->setWordWrap(true);
    empty_->setAlignment(Qt::AlignCenter);
    layout->addWidget(empty_);
    auto *scroll = new ScrollPage(nullptr, page_width::kWhole);
    scroll->setPageMargins(QMargins());
    rows_ = scroll->column();
    rows_->setSpacing(0);
    rows_->addStretch(1);
    // A row per customer (with the line above it), kept while a search narrows and widens the list.
    customerRows_ = std::make_unique<widgets::KeyedRows<QString, SavedCustomer>>(
        rows_, [this](const SavedCustomer &c) { return customerRow(c); });
    layout->addWidget(scroll, 1);
    connect(search_, &AppTextField::textChanged, this, [this] { redraw(); });
    // Needs customerRows_, which redraw() syncs. In this first pass the list is empty but the
    // spinner is not hidden, so the empty text stays away.
    redraw();
    // The parameter hides the method of the same name, hence the explicit this.
    this->load(std::move(load));
}

// Fills all_ in a task started on this sheet. Without a loader nothing is pending, so the spinner
// goes at once and the empty text shows.
void CustomerPickerSheet::load(LoadCustomers load) {
    if (!load) {
        loading_->hide();
        redraw();
        return;
    }
    widgets::start(this, QStringLiteral("cashier"), [this, load]() -> QCoro::Task<> {
        try {
            auto loading = load();
            all_ = co_await widgets::bound(this, std::move(loading));
        } catch (const widgets::WidgetGone &) {
            // Has its own handler ahead of the catch-all, which would swallow it and go on to
            // touch the members of a sheet that is gone.
            throw;
        } catch (...) {
            all_.clear();  // the cashier types the number instead
        }
        // Hidden before redraw(), which holds back the empty text until then. isHidden() reports
        // explicit hiding, so this also works before the sheet is on screen.
        loading_->hide();
        redraw();
    });
}

CustomerPickerSheet::~CustomerPickerSheet() = default;

void CustomerPickerSheet::redraw() {
    shown_ = pickerResults(all_, search_->text());
    // all_ rather than shown_ decides the wording: an empty address book reads differently from a
    // search without hits.
    empty_->setText(pickerEmptyText(all_.empty()));
    empty_->setVisible(shown_.empty() && loading_->isHidden());
    // The phone is the key a row widget is kept under, and the loop below finds the row by the
    // same key.
    customerRows_->sync(widgets::keyedBy(shown_, &SavedCustomer::phone));
    // Named by their place; the first has no line above it.
    for (int i = 0; i < int(shown_.size()); ++i) {
        QWidget *holder = customerRows_->row(shown_[size_t(i)].phone);
        if (!holder) continue;
        // customerRow() gives each holder a child of exactly this name, which is what lets the
        // result be used directly.
        holder->findChild<QWidget *>(QStringLiteral("customerPicker.line"))->setVisible(i > 0);
        if (auto *row = holder->property("row").value<QWidget *>())
            row->setObjectName(names::pickerRowPrefix + QString::number(i));
    }
}

// Builds a holder with a divider above the tappable frame. The frame is published as the holder's
// "row" property so that redraw() can rename it when its place changes.
QWidget *CustomerPickerSheet::customerRow(const SavedCustomer &c) {
    auto *holder = new QWidget;
    auto *stack = new QVBoxLayout(holder);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    QWidget *line = dividerLine();
    line->setObjectName(QStringLiteral("customerPicker.line"));
    stack->addWidget(line);
    auto *row = new QFrame;
    holder->setProperty("row", QVariant::fromValue<QWidget *>(row));
    HandTap::Handlers tap;
    // Captured by value: the row outlives the vector element it was built from, as each redraw()
    // replaces shown_.
    tap.onTap = [this, c] { choose(c); };
    HandTap::on(row, tap);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(4, 10, 4, 10);
    column->setSpacing(2);
    auto *top = new QHBoxLayout;
    QLabel *title = styledLabel(pickerTitle(c), AppTypography::bodyLarge());
    // Stops QLabel from detecting markup in a saved name and rendering it as rich text.
    title->setTextFormat(Qt::PlainText);
    top->addWidget(title, 1);
    if (const QString orders = pickerOrders(c); !orders.isEmpty()) {
        QLabel *count = styledLabel(orders, AppTypography::bodySmall());
        count->setProperty("tone", QStringLiteral("secondary"));
        top->addWidget(count);
    }
    column->addLayout(top);
    QLabel *detail = styledLabel(pickerDetail(c), AppTypography::bodySmall());
    detail->setTextFormat(Qt::PlainText);
    detail->setWordWrap(true);
    // Two text lines plus 2 pixels: a line spacing of 16 gives 2 * 16 + 2 = 34. Longer text is cut
    // off.
    detail->setMaximumHeight(2 * detail->fontMetrics().lineSpacing() + 2);
    detail->setProperty("tone", QStringLiteral("secondary"));
    column->addWidget(detail);
    stack->addWidget(row);
    return holder;
}

void CustomerPickerSheet::choose(const SavedCustomer &c) {
    Route *route = Route::of(this);
    // Outside a route there is nobody to answer, so the tap does nothing.
    if (!route) return;
    route->close(QVariantMap{{QStringLiteral("phone"), c.phone},
                             {QStringLiteral("name"), c.name},
                             {QStringLiteral("address"), c.address},
                             {QStringLiteral("orderCount"), qlonglong(c.orderCount)}});
}

QCoro::Task<std::optional<SavedCustomer>> showCustomerPicker(QWidget *from, LoadCustomers load) {
    auto *sheet = new CustomerPickerSheet(std::move(load));
    const QVariant answer = co_await showBottomSheet(from, sheet, SheetOptions{0.85, true});
    // An invalid answer means the sheet closed without a choice.
    if (!answer.isValid()) co_return std::nullopt;
    const QVariantMap map = answer.toMap();
    SavedCustomer c;
    c.phone = map.value(QStringLiteral("phone")).toString();
    c.name = map.value(QStringLiteral("name")).toString();
    c.address = map.value(QStringLiteral("address")).toString();
    c.orderCount = map.value(QStringLiteral("orderCount")).toLongLong();
    co_return c;
}

}  // namespace features::cashier
