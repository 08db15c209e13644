#pragma once

#include "cash_api/json.h"
#include "seams/choice.h"

#include <QList>
#include <QString>

namespace ledravine {

class CashApi;

// The "Type" drop-down: "Tous" (no "type_doc"), then the four Sage types.
const QList<Choice>& typeChoices();
// The "Solde" drop-down: "Tous" (""), "Non soldés", "Soldés", "Montant à
// vérifier".
const QList<Choice>& statusChoices();

// "Dernière lecture Sage : " and meta's "synced_at" with its first "T" made
// a space and cut before its first "."; "" when "synced_at" is not a text.
QString lastReadingLine(const JsonObject& meta);

// "Soldé", "Montant à vérifier" or "Non soldé".
QString statusLabel(const JsonObject& document);
// "TTC lignes estimé …", "Net à payer non calculé dans Sage" or "Net …".
QString amountLabel(const JsonObject& document);
// "Reste à vérifier" for an unreliable amount, else "Reste " and the amount.
QString remainingLabel(const JsonObject& document);

// The texts of one document's card.
struct DocumentCardText
{
    // "type_label", " ", "piece".
    QString title;
    // The status chip; green when the document is fully paid, orange else.
    QString status;
    bool settled = false;
    // "client_code • client_name".
    QString client;
    // "date_doc   •   amount label   •   remaining label".
    QString amounts;
};

DocumentCardText documentCard(const JsonObject& document);

// One line of the document detail and how it is drawn.
struct DocumentLine
{
    enum class Role {
        Plain,
        Divider,  // a rule; no text
        Note,  // muted
        Balance,  // semi-bold
        Gap,  // space before the closing note; no text
    };

    QString text;
    Role role = Role::Plain;

    bool operator==(const DocumentLine&) const = default;
};

// What a button of the document detail does.
enum class DocumentAction {
    Close,
    Payments,
    RecordPayment,
};

struct DocumentButton
{
    DocumentAction action = DocumentAction::Close;
    QString text;
    bool filled = false;

    bool operator==(const DocumentButton&) const = default;
};

// Everything the detail dialog of one document shows.
struct DocumentDetail
{
    // "type_label piece".
    QString title;
    QList<DocumentLine> lines;
    QList<DocumentButton> buttons;
    // The detail record, for the payments and the new payment.
    JsonObject record;
};

// The detail's lines, top to bottom: customer, date, reference, divider,
// the origins that lead to this document, the amount label and its note,
// what Sage and the cash book hold, the balance unless unreliable, the gap
// and the reconciliation note.
QList<DocumentLine> documentLines(const JsonObject& detail);

// "Fermer", the payments button ("Modifier les versements" with the
// correction right, else "Voir les versements"), and "Enregistrer un
// versement" only when something remains to be paid.
QList<DocumentButton> documentButtons(const JsonObject& detail, bool canEditMovements);

DocumentDetail documentDetail(const JsonObject& detail, const CashApi& api);

// One entry of the linked payments dialog.
struct PaymentEntry  // NOLINT(bugprone-exception-escape): a null Json is made without throwing
{
    // "N° id • amount".
    QString first;
    // "operation_day • method" and " • Annulé" or " • Rapproché Sage".
    QString second;
    // A pencil (true) or a chevron.
    bool editable = false;
    JsonObject record;
};

// The payments dialog of one document.
struct PaymentsList
{
    // "Versements • piece".
    QString title;
    // "Ouvrez un versement pour le modifier." with the right and payments.
    QString hint;
    // The centred text when there is no payment; "" otherwise.
    QString empty;
    QList<PaymentEntry> entries;
};

PaymentsList paymentsList(const JsonObject& detail, const JsonList& payments, bool canEditMovements);

// The height of the payments dialog's content (the hint line and the list,
// or the text saying there is none) in a window this high: 55 % of it, at
// most 420.
int paymentsContentHeight(int windowHeight);

}  // namespace ledravine
