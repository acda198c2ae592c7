#pragma once

#include "core/widgets/dialogs.h"
#include "core/widgets/widgets_fwd.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace features::businesses {

// "Add Restaurant": one name field; "Create" answers the text as typed, anything else none.
class BusinessNameDialog : public DialogRoute {
    Q_OBJECT
public:
    explicit BusinessNameDialog(QWidget *parent = nullptr);
    AppTextField *field() const { return field_; }

private:
    AppTextField *field_;
};

BusinessNameDialog *openBusinessNameDialog(QWidget *from);
QCoro::Task<std::optional<QString>> promptBusinessName(QWidget *from);

}  // namespace features::businesses
