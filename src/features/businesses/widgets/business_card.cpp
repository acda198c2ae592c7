/*
 * Builds two kinds of list card, each as one horizontal row placed inside the layout that AppCard
 * brings. All content is set in the constructors and not updated later, so a changed business
 * needs a new card.
 */
#include "features/businesses/widgets/business_card.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/chips.h"
#include "core/widgets/text_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace features::businesses {

BusinessCard::BusinessCard(const BusinessRow &row, bool bold, QWidget *parent) : AppCard(parent, 14) {
    auto *layout = new QHBoxLayout;
    // The row is nested in the card's existing layout, since a widget can have only one top-level
    // layout.
    static_cast<QBoxLayout *>(this->layout())->addLayout(layout);
    layout->setSpacing(12);
    layout->addWidget(
        Icon::label(Icon::storefront, row.active ? AppColors::neonGreen() : AppColors::textMuted(), 24, this));
    QLabel *name = styledLabel(QString(), bold ? AppTypography::headingSmall() : AppTypography::bodyLarge(), this);
    // Set before the text, so a name containing something like "<b>" is shown as typed and not
    // read as markup.
    name->setTextFormat(Qt::PlainText);
    // Measured with the label's own font, so the font must be set first. A name wider than 260
    // pixels ends in an ellipsis, and the tooltip holds it in full.
    name->setText(name->fontMetrics().elidedText(row.business.name, Qt::ElideRight, 260));
    name->setToolTip(row.business.name);
    layout->addWidget(name, 1);
    if (row.active) {
        auto *pill = new Pill(QStringLiteral("ACTIVE"), {}, this);
        pill->setObjectName(QStringLiteral("businessCard.active"));
        layout->addWidget(pill);
        setColors(AppColors::neonGreen(), AppColors::railIndicator());
    } else {
        layout->addWidget(Icon::label(Icon::swapHoriz, AppColors::textSecondary(), 24, this));
    }
}

ActionCard::ActionCard(Icon::Name icon, const QString &title, const QString &line, bool arrow, QWidget *parent)
    : AppCard(parent, 14) {
    auto *layout = new QHBoxLayout;
    static_cast<QBoxLayout *>(this->layout())->addLayout(layout);
    layout->setSpacing(12);
    layout->addWidget(Icon::label(icon, AppColors::neonGreen(), 24, this));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(styledLabel(title, AppTypography::headingSmall(), this));
    // An empty line adds no label, so no blank row is left under the title.
    if (!line.isEmpty()) {
        QLabel *sub = styledLabel(line, AppTypography::bodySmall(), this);
        sub->setProperty("tone", QStringLiteral("secondary"));
        texts->addWidget(sub);
    }
    // The texts take the spare width, which pushes the arrow to the right edge.
    layout->addLayout(texts, 1);
    if (arrow) layout->addWidget(Icon::label(Icon::chevronRight, AppColors::textSecondary(), 24, this));
}

}  // namespace features::businesses
