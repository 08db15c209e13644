/*
 * Turns document and payment records into the French texts, buttons and drop-down choices of the
 * list, the detail and the payments dialog. No state is kept between calls: a text depends on the
 * record and the rights passed in. Two fields of a record steer most cases: its status decides
 * whether a balance may be shown, and its amount source decides how the net amount is worded. The
 * card and the detail share amountLabel, so both word the amount the same way.
 */
#include "documents/document_texts.h"

#include "cash_api/cash_api.h"
#include "cash_api/formatting.h"
#include "cash_api/records.h"

#include <algorithm>

namespace ledravine {

namespace {

// Status codes compared with the records and also sent as filter values by statusChoices, so one
// spelling serves both. They carry no accents, unlike the labels.
const QString kSettled = QStringLiteral("soldee");
const QString kUncertain = QStringLiteral("indetermine");

// A Sage type read from a link: 1 order, 3 delivery note, anything else an
// invoice.
QString originLabel(const Json& type)
{
    // A type that is missing or not a number counts as 0 and so ends as an invoice; integerOf is
    // reached only with a number.
    const qint64 code = type.is_number() ? integerOf(type) : 0;
    if (code == 1)
        return QStringLiteral("Bon de commande");
    if (code == 3)
        return QStringLiteral("Bon de livraison");
    return QStringLiteral("Facture");
}

qint64 centsOrZero(const Json& value)
{
    // Lets an amount that is not a number be compared like any other: it counts as nothing due.
    return value.is_number() ? integerOf(value) : 0;
}

}  // namespace

const QList<Choice>& typeChoices()
{
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid.
    static const QList<Choice> choices{
        {QStringLiteral("Tous"), QString()},
        {QStringLiteral("Commandes"), QStringLiteral("1")},
        {QStringLiteral("Livraisons"), QStringLiteral("3")},
        {QStringLiteral("Factures"), QStringLiteral("6")},
        {QStringLiteral("Factures compt."), QStringLiteral("7")},
    };
    return choices;
}

const QList<Choice>& statusChoices()
{
    // The empty value of "Tous" is still sent as "status" by DocumentsSection::query, whereas an
    // empty type is left out of the query.
    static const QList<Choice> choices{
        {QStringLiteral("Tous"), QString()},
        {QStringLiteral("Non soldés"), QStringLiteral("non_soldee")},
        {QStringLiteral("Soldés"), kSettled},
        {QStringLiteral("Montant à vérifier"), kUncertain},
    };
    return choices;
}

QString lastReadingLine(const JsonObject& meta)
{
    const Json& synced = valueAt(meta, "synced_at");
    if (!synced.is_string())
        return {};
    // Works on the text alone, with no change of time zone: an ending "T08:15:30.25" becomes "
    // 08:15:30". Without a dot nothing is cut, so whatever follows the seconds stays.
    QString text = textOf(synced);
    const qsizetype t = text.indexOf(QLatin1Char('T'));
    if (t >= 0)
        text[t] = QLatin1Char(' ');
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        text.truncate(dot);
    return QStringLiteral("Dernière lecture Sage : ") + text;
}

QString statusLabel(const JsonObject& document)
{
    // Any status other than the two tested, an unknown or empty one included, reads as unpaid.
    const QString status = DocumentRecord(document).status();
    if (status == kSettled)
        return QStringLiteral("Soldé");
    if (status == kUncertain)
        return QStringLiteral("Montant à vérifier");
    return QStringLiteral("Non soldé");
}

QString amountLabel(const JsonObject& document)
{
    const DocumentRecord record(document);
    // The source tells how far the net amount can be relied on: a sum of the lines is announced as
    // an estimate, an unavailable one shows no figure, and any other source gives the plain net.
    const QString source = record.amountSource();
    if (source == QLatin1String("lignes_ttc"))
        return QStringLiteral("TTC lignes estimé ") + displayAmount(record.netCents());
    if (source == QLatin1String("indisponible"))
        return QStringLiteral("Net à payer non calculé dans Sage");
    return QStringLiteral("Net ") + displayAmount(record.netCents());
}

QString remainingLabel(const JsonObject& document)
{
    const DocumentRecord record(document);
    if (record.status() == kUncertain)
        return QStringLiteral("Reste à vérifier");
    return QStringLiteral("Reste ") + displayAmount(record.remainingCents());
}

DocumentCardText documentCard(const JsonObject& document)
{
    const DocumentRecord record(document);
    DocumentCardText card;
    card.title = record.typeLabel() + QLatin1Char(' ') + record.piece();
    card.status = statusLabel(document);
    // Taken from the status code and not from the label, so rewording the label cannot change the
    // chip's colour.
    card.settled = record.status() == kSettled;
    card.client = record.clientCode() + QStringLiteral(" • ") + record.clientName();
    const QString separator = QStringLiteral("   •   ");
    card.amounts = record.dateDoc() + separator + amountLabel(document) + separator + remainingLabel(document);
    return card;
}

QList<DocumentLine> documentLines(const JsonObject& detail)
{
    using Role = DocumentLine::Role;
    const DocumentRecord record(detail);
    QList<DocumentLine> lines{
        {record.clientCode() + QStringLiteral(" • ") + record.clientName(), Role::Plain},
        {QStringLiteral("Date : ") + record.dateDoc(), Role::Plain},
        {QStringLiteral("Référence : ") + record.reference(), Role::Plain},
        {QString(), Role::Divider},
    };
    for (const JsonObject& link : record.documentLinks()) {
        // A link that leads to another document says nothing of this one.
        if (textAt(link, "target_doc_key") != record.docKey())
            continue;
        // A link of source type 3 and piece "BL12" gives "Issu de : Bon de livraison BL12". Each
        // link that passes the test adds its own line, so a document may show several origins.
        lines.append({QStringLiteral("Issu de : ") + originLabel(valueAt(link, "source_type_doc")) + QLatin1Char(' ')
                          + textAt(link, "source_piece"),
                      Role::Plain});
    }
    lines.append({amountLabel(detail), Role::Plain});
    // This test and the next look for different values of one field, so at most one of the two
    // notes follows the amount.
    if (record.amountSource() == QLatin1String("lignes_ttc"))
        lines.append({QStringLiteral("L’en-tête Sage indique 0. Ce montant provient de la somme TTC des lignes et peut "
                                     "différer du net à payer réel. Vérifiez dans Sage avant un versement."),
                      Role::Note});
    if (record.amountSource() == QLatin1String("indisponible"))
        lines.append({QStringLiteral("Le pont n’a pas reçu de montant exploitable. Vérifiez le document dans Sage."),
                      Role::Note});
    lines.append({QStringLiteral("Réglé dans Sage : ") + displayAmount(record.sagePaidCents()), Role::Plain});
    lines.append({QStringLiteral("Versements LEDRAVINE non rapprochés : ") + displayAmount(record.unreconciledCents()),
                  Role::Plain});
    // With an uncertain status a figure would look more reliable than it is, so the line is left
    // out, just as remainingLabel gives no figure on the card.
    if (record.status() != kUncertain)
        lines.append({QStringLiteral("Solde estimé : ") + displayAmount(record.remainingCents()), Role::Balance});
    lines.append({QString(), Role::Gap});
    lines.append(
        {QStringLiteral("Rapprochez le versement avec Sage après sa saisie dans Sage pour éviter de le compter "
                        "deux fois."),
         Role::Note});
    return lines;
}

QList<DocumentButton> documentButtons(const JsonObject& detail, bool canEditMovements)
{
    // The right changes only the wording here: both texts carry the same action, and paymentsList
    // decides entry by entry what can be edited.
    QList<DocumentButton> buttons{
        {DocumentAction::Close, QStringLiteral("Fermer"), false},
        {DocumentAction::Payments,
         canEditMovements ? QStringLiteral("Modifier les versements") : QStringLiteral("Voir les versements"), false},
    };
    // The test is on the amount and not on the status. One cent left is enough for the button;
    // zero, a negative amount or a value that is not a number leaves only the first two.
    if (centsOrZero(DocumentRecord(detail).remainingCents()) > 0)
        buttons.append({DocumentAction::RecordPayment, QStringLiteral("Enregistrer un versement"), true});
    return buttons;
}

DocumentDetail documentDetail(const JsonObject& detail, const CashApi& api)
{
    // The correction right is read from the api when the detail is built, so the button texts hold
    // the answer of that moment.
    const DocumentRecord record(detail);
    return DocumentDetail{record.typeLabel() + QLatin1Char(' ') + record.piece(), documentLines(detail),
                          documentButtons(detail, api.canEditMovements()), detail};
}

PaymentsList paymentsList(const JsonObject& detail, const JsonList& payments, bool canEditMovements)
{
    const DocumentRecord document(detail);
    PaymentsList list;
    list.title = QStringLiteral("Versements • ") + document.piece();
    // Without payments the hint stays empty too, since there is nothing to open; a settled
    // document gets its own text, so that the missing payments do not look like a missing
    // settlement.
    if (payments.empty()) {
        list.empty = document.status() == kSettled
            ? QStringLiteral("Cette pièce est soldée dans Sage. Aucun versement LEDRAVINE lié à corriger.")
            : QStringLiteral("Aucun versement LEDRAVINE lié à cette pièce.");
        return list;
    }
    if (canEditMovements)
        list.hint = QStringLiteral("Ouvrez un versement pour le modifier.");
    for (const JsonObject& payment : payments) {
        const MovementRecord record(payment);
        PaymentEntry entry;
        entry.first =
            QStringLiteral("N° ") + record.idText() + QStringLiteral(" • ") + displayAmount(record.amountCents());
        entry.second = record.operationDay() + QStringLiteral(" • ") + methodLabel(jsonText(textOf(record.method())));
        // Voided wins: a payment both voided and reconciled shows only " • Annulé".
        if (record.voided())
            entry.second += QStringLiteral(" • Annulé");
        else if (record.reconciled())
            entry.second += QStringLiteral(" • Rapproché Sage");
        // Needs both the right and a payment that is still open; with either missing the entry is
        // still listed, but not as editable.
        entry.editable = canEditMovements && record.isOpen();
        // The dialog is given nothing but this list, so the entry carries the whole payment for
        // the choice to hand back.
        entry.record = payment;
        list.entries.append(entry);
    }
    return list;
}

int paymentsContentHeight(int windowHeight)
{
    // Multiplying before dividing matters, as 55 / 100 alone is 0 in integers. A window of 600
    // gives 330; from 764 up the result stays at 420.
    return std::min(420, windowHeight * 55 / 100);
}

}  // namespace ledravine
