/*
 * Answers questions about a movement kind from a single table, which findKind() searches by code.
 * Each caller of findKind() settles an unknown code in its own way, so a code added by the server
 * still gets a label, a direction and methods.
 */
#include "cash_api/movement_kinds.h"

namespace ledravine {

const QStringList& allMethods()
{
    static const QStringList all{methods::cash, methods::mobileMoney, methods::card, methods::transfer,
                                 methods::cheque};
    return all;
}

// Built on the first call and kept until the program ends, which keeps the pointers from
// findKind() valid.
const QList<MovementKind>& movementKinds()
{
    // Deposits and withdrawals move notes and coins: cash only.
    static const QList<MovementKind> table{
        {kinds::payment, QStringLiteral("Versement"), true, allMethods()},
        {kinds::expense, QStringLiteral("Dépense"), false, allMethods()},
        {kinds::deposit, QStringLiteral("Fond de caisse"), true, {methods::cash}},
        {kinds::withdrawal, QStringLiteral("Sortie de caisse"), false, {methods::cash}},
    };
    return table;
}

const MovementKind* findKind(const QString& code)
{
    // Codes are compared exactly, case included: "versement" is found, "Versement" is not.
    for (const MovementKind& kind : movementKinds())
        if (kind.code == code)
            return &kind;
    return nullptr;
}

QString kindLabel(const QString& code)
{
    const MovementKind* kind = findKind(code);
    return kind ? kind->label : code;
}

bool isEntryKind(const QString& code)
{
    const MovementKind* kind = findKind(code);
    return kind && kind->entry;
}

QStringList methodsFor(const QString& code)
{
    const MovementKind* kind = findKind(code);
    return kind ? kind->methods : allMethods();
}

}  // namespace ledravine
