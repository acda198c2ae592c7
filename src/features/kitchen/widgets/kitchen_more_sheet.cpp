/*
 * Builds a column of buttons, one per entry and in the order given, and opens it as a kitchen
 * sheet from the widget `from`. A press closes the sheet first and then runs the entry's action.
 */
#include "features/kitchen/widgets/kitchen_more_sheet.h"

#include "core/theme/app_colors.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/route.h"
#include "features/kitchen/widgets/kitchen_style.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace features::kitchen {

BottomSheet *openKitchenMoreSheet(QWidget *from, const std::vector<KitchenMoreEntry> &entries) {
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("kitchenMore"));
    fillKitchenBackground(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(8);
    for (const KitchenMoreEntry &entry : entries) {
        auto *row = new QPushButton(entry.label, content);
        row->setObjectName(entry.name);
        row->setIcon(Icon::icon(entry.icon, entry.colour, 22));
        row->setIconSize(QSize(22, 22));
        row->setMinimumHeight(52);
        row->setCursor(Qt::PointingHandCursor);
        row->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:1px solid %3;border-radius:12px;"
                                          "text-align:left;padding:0 14px;font-size:15px;}")
                               .arg(kitchenCss(kitchenCard()), kitchenCss(AppColors::kitchenText()),
                                    kitchenTint(AppColors::kitchenText(), 0.08)));
        QObject::connect(row, &QPushButton::clicked, row, [row, action = entry.action] {
            // Closing the sheet can delete the row, and with it this closure and the `action` it
            // holds. The copy lives on the stack, so it is all that may be used after close(). An
            // entry without an action just closes the sheet.
            const std::function<void()> run = action;  // the sheet goes before the control acts
            if (Route *route = Route::of(row)) route->close();
            if (run) run();
        });
        column->addWidget(row);
    }
    // Takes the spare height, so a few entries stay together at the top.
    column->addStretch(1);
    return openKitchenSheet(from, content, SheetOptions{0.5, true});
}

}  // namespace features::kitchen
