/*
 * Draws the businesses list into a layout the caller owns, and skips the work when the result
 * would look the same. The wanted state is worked out first and compared with the caller's
 * ShownBusinessList; a difference empties the layout and builds it again. The caller must pass the
 * same record with the same layout each time, as nothing else remembers what the layout holds.
 */
#include "features/businesses/business_list_view.h"

#include "features/businesses/widgets/business_card.h"

#include "core/theme/app_typography.h"
#include "core/widgets/layout_clear.h"
#include "core/widgets/spinner.h"
#include "core/widgets/text_style.h"

#include <QLabel>
#include <QLayoutItem>
#include <QVBoxLayout>

namespace features::businesses {

bool fillBusinessList(QVBoxLayout *list, const state::AsyncValue<std::vector<BusinessInfo>> &businesses,
                      const QString &activeId, const QString &prefix, const QString &errorText, bool bold,
                      std::function<void(const BusinessRow &)> tap, ShownBusinessList &shown) {
    using State = ShownBusinessList::State;
    ShownBusinessList next;
    // An error wins over a value. Rows stay empty unless the state is rows, so a second error in a
    // row compares equal and the first text stays.
    if (businesses.hasError())
        next.state = State::error;
    else if (!businesses.hasValue())
        next.state = State::loading;
    else
        next = {State::rows, businessRows(businesses.value(), activeId)};
    if (next == shown) return false;
    shown = std::move(next);
    clearLayout(list);
    QWidget *owner = list->parentWidget();
    if (businesses.hasError()) {
        QLabel *message = styledLabel(errorText, AppTypography::bodyMedium(), owner);
        message->setObjectName(prefix + QStringLiteral(".error"));
        message->setAlignment(Qt::AlignCenter);
        message->setProperty("tone", QStringLiteral("secondary"));
        list->addWidget(message);
        return true;
    }
    if (!businesses.hasValue()) {
        auto *spinner = new Spinner(28, owner);
        spinner->setObjectName(prefix + QStringLiteral(".loading"));
        list->addWidget(spinner, 0, Qt::AlignHCenter);
        return true;
    }
    int index = 0;
    for (const BusinessRow &row : shown.rows) {
        auto *card = new BusinessCard(row, bold, owner);
        card->setObjectName(prefix + QStringLiteral(".%1").arg(index++));
        // The row is copied into the handler because shown.rows is replaced by the next differing
        // fill.
        card->setOnTap([tap, row] { tap(row); });
        list->addWidget(card);
    }
    return true;
}

}  // namespace features::businesses
