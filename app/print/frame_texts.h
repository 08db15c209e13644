#pragma once

#include "cash_api/json.h"

#include <QString>

namespace ledravine {

// The texts of the page frame every printed report shares, worked out from
// the company block the server sends ("societe") and the session. Each value
// of the block, whatever its JSON type, reads as text and is trimmed; an
// absent or null value is empty.
struct HeaderTexts
{
    // "raison", or the session's company when "raison" is blank.
    QString company;
    QString profession;
    // "adresse · complement · code_postal ville · pays", blanks left out.
    QString address;
    // "Tél. …   •   Fax …   •   email   •   site", blanks left out.
    QString contact;
    // "SIRET …   •   Identifiant …   •   APE …   •   Capital … F".
    QString legal;
};

HeaderTexts headerTexts(const JsonObject& company, const QString& sessionCompany);

// The footer's left text: the company ("raison" as received unless blank,
// else the session's company), "  •  Établi par " and the user name.
QString footerText(const JsonObject& company, const QString& sessionCompany, const QString& username);

// "Page 2/5".
QString pageLabel(int page, int pageCount);

// "Période : 01/03/2024", or "Période : du 01/03/2024 au 31/03/2024".
QString periodLine(const QString& firstDay, const QString& lastDay);

}  // namespace ledravine
