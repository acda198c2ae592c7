#pragma once

#include "core/widgets/dialogs.h"
#include "core/widgets/widgets_fwd.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace features::inventory {

// "New category": one field; "Add" (or Enter) answers its trimmed text, "Cancel" nothing.
class NewCategoryDialog : public DialogRoute {
    Q_OBJECT
public:
    explicit NewCategoryDialog(QWidget *parent = nullptr);
    AppTextField *field() const { return field_; }

private:
    AppTextField *field_;
};

QCoro::Task<std::optional<QString>> promptNewCategory(QWidget *from);

}  // namespace features::inventory
