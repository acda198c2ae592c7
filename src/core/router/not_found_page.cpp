/*
 * Lays out one centred column in the constructor: the logo, a title, the address that was asked
 * for and a button. The page keeps no state and knows nothing of the router. The button simply
 * runs the callback the caller handed in.
 */
#include "core/router/not_found_page.h"

#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_button.h"
#include "core/widgets/text_style.h"

#include <QLabel>
#include <QVBoxLayout>

NotFoundPage::NotFoundPage(const QString &address, std::function<void()> goHome, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("notFound"));
    setProperty("page", true);
    // Without this attribute a QWidget subclass does not paint a background given by a style
    // sheet.
    setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    // One part of the spare height goes here and two parts below the button, so 300 spare pixels
    // split into 100 above and 200 below and the block sits above the middle.
    column->addStretch(1);

    auto *logo = new QLabel(this);
    logo->setPixmap(AppTheme::logo(72));
    logo->setAlignment(Qt::AlignCenter);
    column->addWidget(logo);
    column->addSpacing(8);

    QLabel *title = styledLabel(QStringLiteral("Page not found"), AppTypography::headingMedium(), this);
    title->setObjectName(QStringLiteral("notFound.title"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);

    QLabel *path = styledLabel(address, AppTypography::billNumber(), this);
    path->setObjectName(QStringLiteral("notFound.address"));
    path->setAlignment(Qt::AlignCenter);
    path->setProperty("tone", QStringLiteral("secondary"));
    // A long address may break over lines instead of forcing the page wider.
    path->setWordWrap(true);
    column->addWidget(path);

    QLabel *hint = styledLabel(QStringLiteral("There is nothing at this address yet."), AppTypography::bodyMedium(), this);
    hint->setAlignment(Qt::AlignCenter);
    hint->setProperty("tone", QStringLiteral("secondary"));
    column->addWidget(hint);
    column->addSpacing(12);

    auto *home = AppButton::primary(QStringLiteral("Go to start"), std::move(goHome), this);
    home->setObjectName(QStringLiteral("notFound.home"));
    column->addWidget(home, 0, Qt::AlignHCenter);
    column->addStretch(2);
}
