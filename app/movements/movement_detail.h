#pragma once

#include "cash_api/json.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace ledravine {

class CashApi;

// One text line of the movement detail and how it is drawn.
struct DetailLine
{
    enum class Role {
        Headline,  // day and amount, large and semi-bold
        Plain,
        Cancelled,  // red
        Reconciled,  // green
        History,  // secondary colour
    };

    QString text;
    Role role = Role::Plain;

    bool operator==(const DetailLine&) const = default;
};

// What a button of the movement detail does.
enum class DetailAction {
    Close,
    Pdf,
    Excel,
    Edit,
    Reconcile,
    Reallocate,
    Reverse,
};

struct DetailButton
{
    DetailAction action = DetailAction::Close;
    QString text;
    // "Fermer" and the four operations close the dialog; the two prints run
    // while it stays open.
    bool closesDialog = true;
    // Drawn in red ("Annuler").
    bool danger = false;

    bool operator==(const DetailButton&) const = default;
};

// Everything the detail dialog of one movement shows.
struct MovementDetail
{
    // kindLabel + " N° " + id.
    QString title;
    QList<DetailLine> lines;
    QList<DetailButton> buttons;
    // The record with its fetched histories, for the operations.
    JsonObject record;
};

// The dialog title: kindLabel + " N° " + id.
QString detailTitle(const JsonObject& movement);

// The body lines, top to bottom: day and amount, method, label, the optional
// fields that hold a non-empty text, the cancellation and reconciliation
// marks, then every correction ("edit_history") before every reallocation
// ("allocation_history"), each in list order.
QList<DetailLine> detailLines(const JsonObject& movement);

// The buttons offered for the movement, in order; a button not offered is
// absent. Reads the session's correction right and locked day.
QList<DetailButton> detailButtons(const JsonObject& movement, const CashApi& api);

// Title, lines, buttons and the record together.
MovementDetail movementDetail(const JsonObject& movement, const CashApi& api);

// What showing a movement is handed: opens the detail until it closes and
// completes with the button that closed it (a tap outside or Escape is
// DetailAction::Close). `stayOpen` runs the buttons that leave it open.
using DetailOpener =
    std::function<QCoro::Task<DetailAction>(const MovementDetail& detail, std::function<void(DetailAction)> stayOpen)>;

}  // namespace ledravine
