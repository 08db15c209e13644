#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace ledravine {

// A yes-or-no question: its title and text, the button that answers no and
// the main button that answers yes.
struct Confirmation
{
    QString title;
    QString text;
    QString yes;
    QString no = QStringLiteral("Retour");
};

// Asks `question`; true only for an explicit yes (a tap outside, Escape or
// the no button answer false). Screens pass a dialog; tests pass an answer.
using Confirmer = std::function<QCoro::Task<bool>(const Confirmation& question)>;

// A question answered by a line of text.
struct TextRequest
{
    QString title;
    // A tinted notice above the field; none when empty.
    QString notice;
    QString fieldLabel;
    QString confirm;
    QString back = QStringLiteral("Retour");
    // A text above the field; none when empty.
    QString text = {};
    // What the field holds when the dialog opens.
    QString initial = {};
    // The field asks for a numeric keyboard with decimals.
    bool decimal = false;
    // A line under the field worked out from what is typed, "" for none.
    std::function<QString(const QString& typed)> liveLine = {};
    // A text button under the field that works out what to write in it (a
    // calculator): its label, and what it does; the text it gives replaces
    // the field's, nothing leaves the field as it was. None without `help`.
    QString helpLabel = {};
    std::function<QCoro::Task<std::optional<QString>>()> help = {};
};

// Asks `request`; the text exactly as typed (not trimmed), or nothing when
// the user went back or tapped outside.
using TextAsker = std::function<QCoro::Task<std::optional<QString>>(const TextRequest& request)>;

}  // namespace ledravine
