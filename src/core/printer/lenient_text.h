#pragma once

#include <QString>

// Tickets without a drawn form (day-close reports, stickers, the plain test page) must still
// print when a name holds a character the printer's text mode cannot show: each such
// character becomes "?", and the ticket logs it once.
class LenientText {
public:
    explicit LenientText(QString ticket) : ticket_(std::move(ticket)) {}
    // `text` with every character the text conversion refuses replaced by "?".
    QString operator()(const QString &text);

private:
    QString ticket_;
    bool logged_ = false;
};
