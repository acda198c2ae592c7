/*
 * Turns a LegalPage into widgets: bar and heading, the update line, one block for each section and
 * the online button at the end. TermsScreen and PrivacyPolicyScreen differ only in the texts and
 * the object name they hand to LegalScreen, whose constructor does all the building. The page data
 * is needed only while that constructor runs.
 */
#include "features/help/legal_screen.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_button.h"
#include "core/widgets/line_icons.h"
#include "core/widgets/text_style.h"
#include "features/help/object_names.h"
#include "features/help/scrolling_page.h"
#include "platform/external_links.h"

#include <QLabel>
#include <QVBoxLayout>

namespace features::help {

QWidget *legalSection(const LegalSection &section, const QString &name) {
    auto *block = new QWidget;
    block->setObjectName(name);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    QLabel *heading = styledLabel(section.heading, AppTypography::headingSmall(), block);
    heading->setProperty("tone", QStringLiteral("accent"));
    heading->setWordWrap(true);
    heading->setObjectName(name + QStringLiteral(".heading"));
    QLabel *paragraph = styledLabel(section.paragraph, AppTypography::bodyMedium(), block);
    paragraph->setProperty("tone", QStringLiteral("secondary"));
    paragraph->setWordWrap(true);
    paragraph->setObjectName(name + QStringLiteral(".paragraph"));
    column->addWidget(heading);
    column->addWidget(paragraph);
    return block;
}

// The link is captured by value because the button outlives the LegalPage it came from; a
// reference would dangle by the time of a click. Both legal pages give the button the same object
// name, so a search for it should start from the page.
QWidget *viewOnlineButton(const QString &link) {
    AppButton *button = AppButton::outlined(QStringLiteral("View latest version online"), [link] {
        // A platform that cannot open it: nothing happens, and nothing is said.
        if (platform::canOpenExternalLink(link)) platform::openExternalLink(link);
    });
    button->setIcon(lineIcon(LineIcon::openInNew, AppColors::neonGreen(), 18));
    button->setObjectName(names::viewOnline);
    return button;
}

LegalScreen::LegalScreen(const LegalPage &page, const QString &name, QWidget *parent) : QWidget(parent) {
    QVBoxLayout *column = scrollingPage(this, page.title, name);
    QLabel *heading = styledLabel(page.title, AppTypography::headingLarge(), this);
    heading->setWordWrap(true);
    column->addWidget(heading);
    QLabel *updated = styledLabel(page.lastUpdated, AppTypography::bodySmall(), this);
    updated->setProperty("tone", QStringLiteral("muted"));
    updated->setObjectName(name + QStringLiteral(".lastUpdated"));
    column->addWidget(updated);
    column->addSpacing(20);
    // Block names count from 0 while the headings of the terms count from 1, so the heading
    // numbered 1 sits in terms.section.0.
    for (std::size_t i = 0; i < page.sections.size(); ++i) {
        column->addWidget(legalSection(page.sections[i], QStringLiteral("%1.section.%2").arg(name).arg(i)));
        column->addSpacing(18);
    }
    column->addWidget(viewOnlineButton(page.onlineLink), 0, Qt::AlignLeft);
    column->addSpacing(40);
    column->addStretch(1);
}

// The temporary LegalPage lives until the base constructor has finished, so passing it by
// reference is enough.
TermsScreen::TermsScreen(QWidget *parent) : LegalScreen(termsOfService(), names::terms, parent) {}

PrivacyPolicyScreen::PrivacyPolicyScreen(QWidget *parent) : LegalScreen(privacyPolicy(), names::privacy, parent) {}

}  // namespace features::help
