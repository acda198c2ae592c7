/*
 * Builds the whole help page in the constructor: a contact card on top and the question cards
 * under it. The wording comes from makerContacts() and frequentQuestions() and is put into labels
 * once, so a changed setting shows only when the page is built again. Small helpers make the rows
 * and cards without a parent, and the layout they are added to takes them over. Object names are
 * made from the page name and an index, so the order of contacts and questions is part of those
 * names.
 */
#include "features/help/help_support_screen.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_card.h"
#include "core/widgets/line_icons.h"
#include "core/widgets/text_style.h"
#include "features/help/legal_texts.h"
#include "features/help/object_names.h"
#include "features/help/scrolling_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace features::help {

namespace {

// The label is fixed to the size asked of the pixmap, so a layout cannot stretch it and the
// captions beside the icons line up.
QLabel *iconLabel(LineIcon kind, int size, QWidget *parent) {
    auto *icon = new QLabel(parent);
    icon->setPixmap(lineIcon(kind, AppColors::neonGreen(), size).pixmap(size, size));
    icon->setFixedSize(size, size);
    return icon;
}

QWidget *contactTile(LineIcon kind, const QString &label, const QString &value, const QString &name) {
    auto *row = new QWidget;
    row->setObjectName(name);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(12);
    layout->addWidget(iconLabel(kind, 22, row));
    QLabel *caption = styledLabel(label, AppTypography::label(), row);
    layout->addWidget(caption);
    // The stretch takes the spare width, which keeps the caption at the left and the value at the
    // right edge.
    layout->addStretch(1);
    QLabel *shown = styledLabel(value, AppTypography::bodyMedium(), row);
    shown->setProperty("tone", QStringLiteral("accent"));
    shown->setObjectName(name + QStringLiteral(".value"));
    // Lets the user select a number or address with the mouse to copy it; the row has no click
    // action of its own.
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(shown);
    return row;
}

QWidget *faqCard(const Faq &faq, const QString &name) {
    auto *card = new AppCard;
    card->setObjectName(name);
    // The cast relies on AppCard's layout being a QVBoxLayout; with another layout class the calls
    // below would be undefined behaviour.
    auto *column = static_cast<QVBoxLayout *>(card->layout());
    column->setSpacing(6);
    QLabel *question = styledLabel(faq.question, AppTypography::headingSmall(), card);
    question->setWordWrap(true);
    QLabel *answer = styledLabel(faq.answer, AppTypography::bodyMedium(), card);
    answer->setProperty("tone", QStringLiteral("secondary"));
    answer->setWordWrap(true);
    column->addWidget(question);
    column->addWidget(answer);
    return card;
}

}  // namespace

HelpSupportScreen::HelpSupportScreen(QWidget *parent) : QWidget(parent) {
    const QString name = names::helpSupport;
    QVBoxLayout *column = scrollingPage(this, QStringLiteral("Help & Support"), name);

    auto *card = new AppCard(this, 20);
    card->setColors(AppColors::neonGreen(), AppColors::background());
    auto *inCard = static_cast<QVBoxLayout *>(card->layout());
    inCard->setSpacing(4);
    inCard->addWidget(iconLabel(LineIcon::supportAgent, 48, card), 0, Qt::AlignHCenter);
    QLabel *title = styledLabel(QStringLiteral("Need Help?"), AppTypography::headingMedium(), card);
    title->setAlignment(Qt::AlignHCenter);
    inCard->addWidget(title);
    QLabel *subtitle = styledLabel(QStringLiteral("We're here to help 24/7"), AppTypography::bodyMedium(), card);
    subtitle->setProperty("tone", QStringLiteral("secondary"));
    subtitle->setAlignment(Qt::AlignHCenter);
    inCard->addWidget(subtitle);
    inCard->addSpacing(12);
    // The order of this array fixes the numbers in the row names. With only the e-mail and web
    // site set, the card gets helpSupport.contact.1 and helpSupport.contact.2.
    const MakerContacts maker = makerContacts();
    const struct {
        LineIcon icon;
        const char *label;
        QString value;
    } contacts[] = {{LineIcon::phone, "Call Us", maker.phone},
                    {LineIcon::email, "Email", maker.email},
                    {LineIcon::globe, "Website", maker.website},
                    {LineIcon::chat, "WhatsApp", maker.whatsapp}};
    // A row names its contact by its place, so an unset one leaves a gap in the numbers only.
    for (int n = 0; n < 4; ++n)
        if (!contacts[n].value.isEmpty())
            inCard->addWidget(contactTile(contacts[n].icon, QLatin1String(contacts[n].label), contacts[n].value,
                                          QStringLiteral("%1.contact.%2").arg(name).arg(n)));
    // The card is added even when no contact has a value; it then shows just the icon, title and
    // subtitle.
    column->addWidget(card);

    column->addSpacing(24);
    column->addWidget(styledLabel(QStringLiteral("FAQ"), AppTypography::headingMedium(), this));
    column->addSpacing(12);
    const std::vector<Faq> questions = frequentQuestions();
    for (std::size_t i = 0; i < questions.size(); ++i) {
        column->addWidget(faqCard(questions[i], QStringLiteral("%1.faq.%2").arg(name).arg(i)));
        column->addSpacing(10);
    }
    // The scrolling column has no bottom margin, so this gap keeps the last card off the edge, and
    // the stretch takes any leftover height.
    column->addSpacing(30);
    column->addStretch(1);
}

}  // namespace features::help
