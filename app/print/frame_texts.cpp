/*
 * Builds the header, footer, page and period texts from the company block and session values
 * passed in. Header fields are trimmed first, labelled only when something is left, and joined
 * last, so a blank field leaves neither a dangling label nor a doubled separator. The functions
 * here keep no state between calls.
 */
#include "print/frame_texts.h"

#include "cash_api/formatting.h"

#include <QStringList>

#include <cmath>

namespace ledravine {

namespace {

const QString kItemSeparator = QStringLiteral("   •   ");

QString trimmedAt(const JsonObject& company, std::string_view key)
{
    return textOf(valueAt(company, key)).trimmed();
}

// The non-empty texts of `parts` joined by `separator`.
QString joined(const QStringList& parts, const QString& separator)
{
    QStringList kept;
    for (const QString& part : parts)
        if (!part.isEmpty())
            kept << part;
    return kept.join(separator);
}

// `prefix` and `value`, or "" when the value is empty.
QString labelled(const QString& prefix, const QString& value)
{
    return value.isEmpty() ? QString() : prefix + value;
}

// "Capital 1500000 F" for a number above 0, rounded and written without
// grouping; "" for anything else, a text included.
QString capitalItem(const Json& capital)
{
    if (!capital.is_number())
        return {};
    const double value = capital.get<double>();
    // Written as !(value > 0) so that NaN, which fails every ordered comparison, is turned away
    // together with zero and negatives; isfinite then stops infinity.
    if (!(value > 0) || !std::isfinite(value))
        return {};
    // Halves round away from zero, so 1500000.5 gives "1500001"; format 'f' keeps large amounts
    // out of exponent notation.
    return QStringLiteral("Capital ") + QString::number(std::round(value), 'f', 0) + QStringLiteral(" F");
}

}  // namespace

HeaderTexts headerTexts(const JsonObject& company, const QString& sessionCompany)
{
    HeaderTexts texts;
    texts.company = trimmedAt(company, "raison");
    if (texts.company.isEmpty())
        texts.company = sessionCompany;
    texts.profession = trimmedAt(company, "profession");
    // Joined with a space beforehand so that postcode and town count as one part of the address:
    // "75001" and "Paris" give "75001 Paris", and if both are blank the outer join drops the empty
    // result.
    const QString locality =
        joined({trimmedAt(company, "code_postal"), trimmedAt(company, "ville")}, QStringLiteral(" "));
    texts.address =
        joined({trimmedAt(company, "adresse"), trimmedAt(company, "complement"), locality, trimmedAt(company, "pays")},
               QStringLiteral(" · "));
    texts.contact = joined({labelled(QStringLiteral("Tél. "), trimmedAt(company, "telephone")),
                            labelled(QStringLiteral("Fax "), trimmedAt(company, "telecopie")),
                            trimmedAt(company, "email"), trimmedAt(company, "site")},
                           kItemSeparator);
    texts.legal =
        joined({labelled(QStringLiteral("SIRET "), trimmedAt(company, "siret")),
                labelled(QStringLiteral("Identifiant "), trimmedAt(company, "identifiant")),
                labelled(QStringLiteral("APE "), trimmedAt(company, "ape")), capitalItem(valueAt(company, "capital"))},
               kItemSeparator);
    return texts;
}

QString footerText(const JsonObject& company, const QString& sessionCompany, const QString& username)
{
    // The name as received: the footer does not trim it, the header does.
    const QString raison = textOf(valueAt(company, "raison"));
    // Trimming serves only the blank test: "  " falls back to sessionCompany, while " ABC " is
    // printed with its spaces.
    const QString name = raison.trimmed().isEmpty() ? sessionCompany : raison;
    return name + QStringLiteral("  •  Établi par ") + username;
}

QString pageLabel(int page, int pageCount)
{
    return QStringLiteral("Page %1/%2").arg(page).arg(pageCount);
}

QString periodLine(const QString& firstDay, const QString& lastDay)
{
    // The days are compared as received, before shortDay formats them; equal texts give the
    // single-date form.
    if (firstDay == lastDay)
        return QStringLiteral("Période : ") + shortDay(firstDay);
    return QStringLiteral("Période : du ") + shortDay(firstDay) + QStringLiteral(" au ") + shortDay(lastDay);
}

}  // namespace ledravine
