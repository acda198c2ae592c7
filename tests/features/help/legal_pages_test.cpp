// The terms, privacy and help pages: their sections in order, one "Last updated" line, and an
// online copy opened only where the platform can open it.
#include "features/help/help_support_screen.h"
#include "features/help/legal_screen.h"
#include "features/help/legal_texts.h"
#include "platform/external_links.h"

#include <QAbstractButton>
#include <QLabel>

#include <gtest/gtest.h>

using namespace features::help;

namespace {

// These tests build the terms, privacy and help screens without showing them, find their parts by
// object name and compare the texts with what the page functions and contacts give. textOf reads a
// label, and for a missing one returns a text naming it, so a comparison fails with the name in
// its message. The link handlers and the environment variables belong to the whole process, so the
// tests that change them put them back before they end.
QString textOf(const QWidget &page, const QString &name) {
    const auto *label = page.findChild<QLabel *>(name);
    return label ? label->text() : QStringLiteral("<no %1>").arg(name);
}

TEST(LegalPages, SectionsInOrderUnderOneLastUpdatedLine) {
    const std::vector<QString> termsHeadings = {
        "1. Acceptance of Terms",   "2. Description of Service", "3. Account Registration",
        "4. Data & Privacy",        "5. Acceptable Use",         "6. Limitation of Liability",
        "7. Changes to Terms",      "8. Contact"};
    const std::vector<QString> privacyHeadings = {
        "1. Information We Collect", "2. How We Use Your Information", "3. Data Storage",
        "4. Data Sharing",           "5. Data Retention",              "6. Your Rights",
        "7. Security",               "8. Children's Privacy",          "9. Changes to Policy",
        "10. Contact Us"};
    TermsScreen terms;
    PrivacyPolicyScreen privacy;
    // The name is also the prefix of the page's object names. The headings are held by reference,
    // so both vectors have to outlive this table.
    const struct {
        QWidget *page;
        QString name, title, link;
        const std::vector<QString> &headings;
    } pages[] = {{&terms, "terms", "Terms of Service", "/terms", termsHeadings},
                 {&privacy, "privacy", "Privacy Policy", "/privacy", privacyHeadings}};
    for (const auto &p : pages) {
        EXPECT_EQ(textOf(*p.page, p.name + ".title"), p.title);
        EXPECT_EQ(textOf(*p.page, p.name + ".lastUpdated"), "Last updated: April 2026");
        for (std::size_t i = 0; i < p.headings.size(); ++i) {
            // Object names count from 0 while the headings count from 1: terms.section.0.heading
            // reads "1. Acceptance of Terms".
            const QString section = QStringLiteral("%1.section.%2").arg(p.name).arg(i);
            EXPECT_EQ(textOf(*p.page, section + ".heading"), p.headings[i]);
            EXPECT_FALSE(textOf(*p.page, section + ".paragraph").trimmed().isEmpty()) << section.toStdString();
        }
        // The loop looks up just the expected headings, so a surplus section would pass unnoticed.
        // The index after the last must therefore be absent: with 8 terms headings,
        // terms.section.8.
        EXPECT_FALSE(p.page->findChild<QWidget *>(QStringLiteral("%1.section.%2").arg(p.name).arg(p.headings.size())));
    }
    EXPECT_TRUE(termsOfService().onlineLink.endsWith("/terms"));
    EXPECT_TRUE(privacyPolicy().onlineLink.endsWith("/privacy"));
    EXPECT_TRUE(termsOfService().onlineLink.startsWith("https://"));
}

TEST(LegalPages, TheOnlineCopyOpensOnlyWhereThePlatformCan) {
    QStringList opened;
    bool canOpen = false;
    // Records the link in place of opening a browser, and reports success.
    platform::setExternalLinkOpener([&](const QString &link) {
        opened << link;
        return true;
    });
    // Reads canOpen by reference, so changing the variable later changes the answer without
    // installing a new checker.
    platform::setExternalLinkChecker([&](const QString &) { return canOpen; });
    TermsScreen terms;
    auto *button = terms.findChild<QAbstractButton *>("legal.viewOnline");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), "View latest version online");
    button->click();
    EXPECT_TRUE(opened.isEmpty()) << "a platform that cannot open it: nothing happens";
    canOpen = true;
    // The same button, on a screen built while opening was impossible, now works: the platform is
    // asked at the press, not when the screen is built.
    button->click();
    // Comparing the whole list also shows that the second press opened the link once.
    EXPECT_EQ(opened, QStringList{termsOfService().onlineLink});
    // Both handlers hold references to locals of this test, so they are cleared before those go.
    // The checks below also need the checker gone, or it would answer true.
    platform::setExternalLinkOpener({});
    platform::setExternalLinkChecker({});
    // Without a handler of the system's, only web addresses are ever offered to it.
    EXPECT_FALSE(platform::canOpenExternalLink("file:///etc/passwd"));
    EXPECT_FALSE(platform::canOpenExternalLink("javascript:alert(1)"));
}

TEST(HelpSupport, ContactsShowAsSetAndNoNumberShipsWithTheProduct) {
    // The machine running the tests may have these set, so they are cleared before the shipped
    // defaults are read.
    for (const char *name : {"ZERBANO_SUPPORT_PHONE", "ZERBANO_SUPPORT_EMAIL", "ZERBANO_SUPPORT_WEBSITE",
                             "ZERBANO_SUPPORT_WHATSAPP"})
        qunsetenv(name);
    {
        // Without settings: the shipped e-mail and site; no phone or WhatsApp row, none in the texts.
        HelpSupportScreen help;
        const MakerContacts maker = makerContacts();
        EXPECT_TRUE(maker.phone.isEmpty());
        EXPECT_TRUE(maker.whatsapp.isEmpty());
        // A contact keeps its index whether or not the others are shown: 0 phone, 1 e-mail, 2
        // website, 3 WhatsApp. A missing phone leaves a gap and doesn't move the e-mail up to 0.
        EXPECT_FALSE(help.findChild<QWidget *>("helpSupport.contact.0"));
        EXPECT_EQ(textOf(help, "helpSupport.contact.1.value"), maker.email);
        EXPECT_EQ(textOf(help, "helpSupport.contact.2.value"), maker.website);
        EXPECT_FALSE(help.findChild<QWidget *>("helpSupport.contact.3"));
        EXPECT_EQ(termsOfService().sections.back().paragraph,
                  QStringLiteral("Questions about these terms: %1, %2.").arg(maker.email, maker.website));
    }
    // The spaces around the number check trimming: the row below expects it without them.
    qputenv("ZERBANO_SUPPORT_PHONE", " +971 4 555 0100 ");
    qputenv("ZERBANO_SUPPORT_WHATSAPP", "+971 50 555 0100");
    qputenv("ZERBANO_SUPPORT_EMAIL", "help@example.com");
    qputenv("ZERBANO_SUPPORT_WEBSITE", "example.com");
    // A new screen, built after the variables are set; the one above ended with its block.
    HelpSupportScreen help;
    const QString values[] = {"+971 4 555 0100", "help@example.com", "example.com", "+971 50 555 0100"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(textOf(help, QStringLiteral("helpSupport.contact.%1.value").arg(i)), values[i]);
    // With a phone set, the sentence grows from two contacts to three, the phone standing between
    // e-mail and website. The WhatsApp number isn't part of it.
    EXPECT_EQ(privacyPolicy().sections.back().paragraph,
              "Questions about your privacy: help@example.com, +971 4 555 0100, example.com.");
    // Cleared again so that later tests in the same process don't see these values.
    for (const char *name : {"ZERBANO_SUPPORT_PHONE", "ZERBANO_SUPPORT_EMAIL", "ZERBANO_SUPPORT_WEBSITE",
                             "ZERBANO_SUPPORT_WHATSAPP"})
        qunsetenv(name);

    EXPECT_EQ(frequentQuestions().size(), 5u);
    EXPECT_EQ(frequentQuestions().front().question, "How do I add menu items?");
    // Five questions take the indexes 0 to 4, so 5 must be absent.
    EXPECT_TRUE(help.findChild<QWidget *>("helpSupport.faq.4"));
    EXPECT_FALSE(help.findChild<QWidget *>("helpSupport.faq.5"));
}

}  // namespace
