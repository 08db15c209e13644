/*
 * Builds a fixed list of detail buttons for tests, pairing each action with its label and deriving
 * two flags from the action.
 */
#pragma once

#include "movements/movement_detail.h"

namespace ledravine::testsupport {

// Every button a movement's detail can offer, in the order it offers them:
// the fullest footer.
inline QList<DetailButton> everyDetailButton()
{
    // The row order here becomes the order of the returned list, so moving a row changes the
    // result.
    const QList<std::pair<DetailAction, QString>> offered{{DetailAction::Close, QStringLiteral("Fermer")},
                                                          {DetailAction::Pdf, QStringLiteral("PDF")},
                                                          {DetailAction::Excel, QStringLiteral("Excel")},
                                                          {DetailAction::Edit, QStringLiteral("Modifier")},
                                                          {DetailAction::Reconcile, QStringLiteral("Rapprocher Sage")},
                                                          {DetailAction::Reallocate, QStringLiteral("Réaffecter")},
                                                          {DetailAction::Reverse, QStringLiteral("Annuler")}};
    QList<DetailButton> buttons;
    // Values go in by position, so they must follow the member order of DetailButton. The first
    // flag is false just for Pdf and Excel, the second true just for Reverse: Close gives true,
    // false; Pdf false, false; Reverse true, true. An action added above gets true, false unless
    // these conditions name it.
    for (const auto& [action, text] : offered)
        buttons.append({action, text, action != DetailAction::Pdf && action != DetailAction::Excel,
                        action == DetailAction::Reverse});
    return buttons;
}

}  // namespace ledravine::testsupport
