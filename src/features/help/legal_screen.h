#pragma once

#include "features/help/legal_texts.h"

#include <QWidget>

namespace features::help {

// A legal page: its title, the "Last updated" line, the sections and the button that opens the
// online copy. It reads and changes nothing.
class LegalScreen : public QWidget {
    Q_OBJECT
public:
    LegalScreen(const LegalPage &page, const QString &name, QWidget *parent = nullptr);
};

class TermsScreen : public LegalScreen {
    Q_OBJECT
public:
    explicit TermsScreen(QWidget *parent = nullptr);
};

class PrivacyPolicyScreen : public LegalScreen {
    Q_OBJECT
public:
    explicit PrivacyPolicyScreen(QWidget *parent = nullptr);
};

// A section: the heading in bold in the accent colour over its paragraph.
QWidget *legalSection(const LegalSection &section, const QString &name);

// The outlined button that opens `link` when the platform can, and does nothing otherwise.
QWidget *viewOnlineButton(const QString &link);

}  // namespace features::help
