#pragma once

#include <QString>

#include <vector>

// The maker's legal and help wording, supplied with the product as a resource.
namespace features::help {

struct LegalSection {
    QString heading;
    QString paragraph;  // line breaks and "• " bullets where it lists things
};

struct LegalPage {
    QString title;
    QString onlineLink;  // the online copy on the maker's web host
    QString lastUpdated;  // "Last updated: April 2026"
    std::vector<LegalSection> sections;
};

// The maker's contacts: what the product ships with, each replaced by its setting when one is
// given (ZERBANO_SUPPORT_PHONE, ZERBANO_SUPPORT_EMAIL, ZERBANO_SUPPORT_WEBSITE,
// ZERBANO_SUPPORT_WHATSAPP). The numbers ship empty: a contact without a value is not shown.
struct MakerContacts {
    QString phone;
    QString email;
    QString website;
    QString whatsapp;
};

struct Faq {
    QString question;
    QString answer;
};

LegalPage termsOfService();  // headings numbered "1. Acceptance of Terms", ...
LegalPage privacyPolicy();
MakerContacts makerContacts();
std::vector<Faq> frequentQuestions();

}  // namespace features::help
