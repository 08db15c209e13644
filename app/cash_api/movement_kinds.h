#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace ledravine {

// The kind codes of the server ("kind" of a movement).
namespace kinds {
inline const QString payment = QStringLiteral("versement");
inline const QString expense = QStringLiteral("depense");
inline const QString deposit = QStringLiteral("fonds");
inline const QString withdrawal = QStringLiteral("sortie");
}  // namespace kinds

// The payment-method codes, in the order the forms offer them.
namespace methods {
inline const QString cash = QStringLiteral("especes");
inline const QString mobileMoney = QStringLiteral("mobile_money");
inline const QString card = QStringLiteral("carte");
inline const QString transfer = QStringLiteral("virement");
inline const QString cheque = QStringLiteral("cheque");
}  // namespace methods

// How a payment on a document counts: a part of what remains, or all of it.
namespace paymentMode {
inline const QString partial = QStringLiteral("partiel");
inline const QString settle = QStringLiteral("solde");
}  // namespace paymentMode

// The five methods, in that order.
const QStringList& allMethods();

// One kind of cash movement: what every screen and report knows of it.
struct MovementKind
{
    QString code;
    QString label;
    // Money in (true) or out.
    bool entry = false;
    // The payment methods a new movement of this kind may use, in order.
    QStringList methods;
};

// The four kinds, in the order they are offered: customer payment, expense,
// float deposit, cash withdrawal.
const QList<MovementKind>& movementKinds();

// The kind of `code`, or null for a code the table does not hold.
const MovementKind* findKind(const QString& code);

// The label of a kind; an unknown code is returned unchanged.
QString kindLabel(const QString& code);

// Known entries bring money in; every other code, unknown ones included,
// takes money out.
bool isEntryKind(const QString& code);

// The methods offered for `code`; the five methods for an unknown code.
QStringList methodsFor(const QString& code);

}  // namespace ledravine
