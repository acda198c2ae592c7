#include "features/businesses/widgets/business_card.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/chips.h"
#include "core/widgets/text_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace features::businesses {

BusinessCard::BusinessCard(const BusinessRow &row, bool bold, QWidget *parent) : AppCard(parent, 14) {
    auto *layout = new QHBoxLayout;
    static_cast<QBoxLayout *>(this->layout())->addLayout(layout);
    layout->setSpacing(12);
    QLabel *icon = styledLabel(QStringLiteral("🏪"), AppTypography::headingSmall(), this);
    icon->setProperty("tone", row.active ? QStringLiteral("accent") : QStringLiteral("muted"));
    layout->addWidget(icon);
    QLabel *name = styledLabel(QString(), bold ? AppTypography::headingSmall() : AppTypography::bodyLarge(), this);
    name->setTextFormat(Qt::PlainText);
    name->setText(name->fontMetrics().elidedText(row.business.name, Qt::ElideRight, 260));
    name->setToolTip(row.business.name);
    layout->addWidget(name, 1);
    if (row.active) {
        auto *pill = new Pill(QStringLiteral("ACTIVE"), {}, this);
        pill->setObjectName(QStringLiteral("businessCard.active"));
        layout->addWidget(pill);
        setColors(AppColors::neonGreen(), AppColors::railIndicator());
    } else {
        QLabel *swap = styledLabel(QStringLiteral("⇄"), AppTypography::headingSmall(), this);
        swap->setProperty("tone", QStringLiteral("secondary"));
        layout->addWidget(swap);
    }
}

ActionCard::ActionCard(const QString &icon, const QString &title, const QString &line, bool arrow, QWidget *parent)
    : AppCard(parent, 14) {
    auto *layout = new QHBoxLayout;
    static_cast<QBoxLayout *>(this->layout())->addLayout(layout);
    layout->setSpacing(12);
    layout->addWidget(styledLabel(icon, AppTypography::headingSmall(), this));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(styledLabel(title, AppTypography::headingSmall(), this));
    if (!line.isEmpty()) {
        QLabel *sub = styledLabel(line, AppTypography::bodySmall(), this);
        sub->setProperty("tone", QStringLiteral("secondary"));
        texts->addWidget(sub);
    }
    layout->addLayout(texts, 1);
    if (arrow) layout->addWidget(styledLabel(QStringLiteral("›"), AppTypography::headingMedium(), this));
}

}  // namespace features::businesses
