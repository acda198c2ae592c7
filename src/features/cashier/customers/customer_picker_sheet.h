#pragma once

#include "core/widgets/keyed_rows.h"
#include "core/widgets/widgets_fwd.h"
#include "features/cashier/order/saved_customer.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace features::cashier {

using LoadCustomers = std::function<QCoro::Task<std::vector<SavedCustomer>>()>;

// "Saved customers": a search over every saved customer by name, mobile or address; a tap on a
// row closes the sheet with that customer.
class CustomerPickerSheet : public QWidget {
    Q_OBJECT
public:
    explicit CustomerPickerSheet(LoadCustomers load, QWidget *parent = nullptr);
    ~CustomerPickerSheet() override;
    int rowCount() const { return int(shown_.size()); }

private:
    void load(LoadCustomers load);
    void redraw();
    void choose(const SavedCustomer &customer);
    QWidget *customerRow(const SavedCustomer &customer);

    std::vector<SavedCustomer> all_;
    std::vector<SavedCustomer> shown_;
    AppTextField *search_;
    Spinner *loading_;
    QLabel *empty_;
    QVBoxLayout *rows_;
    std::unique_ptr<widgets::KeyedRows<QString, SavedCustomer>> customerRows_;
};

QCoro::Task<std::optional<SavedCustomer>> showCustomerPicker(QWidget *from, LoadCustomers load);

}  // namespace features::cashier
