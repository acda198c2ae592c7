/*
 * Builds a small dialog around one text field and offers it as an awaitable question. Add and
 * Enter share one closure that closes with the trimmed text, while Cancel closes without a value.
 */
#include "features/inventory/new_category_dialog.h"

#include "core/widgets/action_row.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/capitalised_words.h"
#include "features/inventory/object_names.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace features::inventory {

NewCategoryDialog::NewCategoryDialog(QWidget *parent)
    : DialogRoute(QStringLiteral("New category"), true, parent),
      field_(new AppTextField(QString(), QStringLiteral("e.g. Seafood, Bakery…"))) {
    setObjectName(names::newCategoryDialog);
    field_->setObjectName(names::newCategoryName);
    field_->setAutofocus(true);
    field_->field()->setInputMethodHints(Qt::ImhNoPredictiveText);
    capitaliseWordsAsTyped(field_->field());
    body()->addWidget(field_);
    auto *cancel = AppButton::outlined(QStringLiteral("Cancel"), [this] { close(); });
    // Nothing is checked here: an empty field closes with an empty text, so callers have to expect
    // one as well as no answer at all.
    auto add = [this] { close(field_->text().trimmed()); };
    body()->addLayout(actionRow({cancel, AppButton::primary(QStringLiteral("Add"), add)}));
    connect(field_->field(), &QLineEdit::returnPressed, this, add);
}

QCoro::Task<std::optional<QString>> promptNewCategory(QWidget *from) {
    return answerAs<QString>(from, new NewCategoryDialog);
}

}  // namespace features::inventory
