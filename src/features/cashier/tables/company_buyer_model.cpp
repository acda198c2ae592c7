/*
 * Holds the buyer rules as plain functions without widgets, so the dialog's error text, its SAVE
 * button and its final check agree. trnValid() is the one test of the tax number, and the others
 * build on it.
 */
#include "features/cashier/tables/company_buyer_model.h"

#include <QRegularExpression>

namespace features::cashier {

bool trnValid(const QString &trn, bool uae) {
    const QString text = trn.trimmed();
    if (!uae) return text.size() >= 8;
    static const QRegularExpression fifteenDigits(QStringLiteral("^[0-9]{15}$"));
    return fifteenDigits.match(text).hasMatch();
}

std::optional<QString> trnError(const QString &trn, bool uae) {
    // An empty number shows no error but still fails canSaveBuyer(), so SAVE stays off.
    if (trn.trimmed().isEmpty() || trnValid(trn, uae)) return std::nullopt;
    return uae ? QStringLiteral("TRN must be exactly 15 digits") : QStringLiteral("Enter a valid tax id");
}

bool canSaveBuyer(const QString &name, const QString &trn, bool uae) {
    return !name.trimmed().isEmpty() && trnValid(trn, uae);
}

QString cleanTrnInput(const QString &text) {
    QString digits;
    // Compares with ASCII digits, matching the [0-9] in trnValid(); QChar::isDigit() would also
    // let other scripts' digits through.
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
    return digits.left(kUaeTrnDigits);
}

QString trnHint(bool uae) {
    return uae ? QStringLiteral("Company TRN * (15 digits)") : QStringLiteral("Tax ID / GSTIN *");
}

B2bInfo buyerResult(const QString &name, const QString &trn, const QString &address) {
    return B2bInfo{address.trimmed(), name.trimmed(), trn.trimmed()};
}

}  // namespace features::cashier
