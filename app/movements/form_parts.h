#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include <QObject>

#include <memory>
#include <utility>

class QColor;
class QLabel;
class QWidget;

namespace ledravine {

namespace ui {
class BusyFocus;
class Button;
class Dialog;
class DropDown;
class SegmentedChoice;
class TextField;
}  // namespace ui

// What the movement forms draw alike.

// A wrapping line of body text that can be selected (and copied).
QLabel* formTextLine(const QString& text, const QColor& color, QWidget* parent = nullptr,
                     QFont::Weight weight = QFont::Normal);

// A tinted box holding `lines` (each a formTextLine), named `name`.
QWidget* formTintedBox(const QString& name, const QColor& tint, const QList<QLabel*>& lines);

// The payment's mode control ("mode") with `modes` as (label, value).
ui::SegmentedChoice* modeChoice(const QList<std::pair<QString, QString>>& modes);

// An amount field ("amount") in francs, on a decimal keyboard.
ui::TextField* amountField(const QString& label);

// "Mode de paiement" ("method") offering `codes` by their labels.
ui::DropDown* methodChoice(const QStringList& codes);

// The outlined day button ("date") with its calendar icon.
ui::Button* dateButton(const QString& text);

// A form is 560 wide and 85 % of its window high, at most `maxHeight`; the
// dialog covers its window, so its height is the window's.
void fitFormCard(ui::Dialog& form, int maxHeight);

// What opening a movement form does alike, once `form` has built its body
// around `save`: the keyboard kept off the form while the save runs (the
// guard put in `busyFocus`, which `sync` uses), then the form drawn by
// `sync`, again at each change of `state`, and accepted once `state` tells
// `saved`.
std::unique_ptr<ui::BusyFocus> busyFocusOver(ui::Dialog& form, ui::Button* save);
template <typename Form, typename State>
void followFormState(Form* form, State* state, ui::Button* save, std::unique_ptr<ui::BusyFocus>& busyFocus,
                     void (Form::*sync)(), void (State::*saved)())
{
    busyFocus = busyFocusOver(*form, save);
    QObject::connect(state, &State::changed, form, sync);
    QObject::connect(state, saved, form, &Form::accept);
    (form->*sync)();
}

// A movement form's dialog frame: named `name`, closed only by its cross or
// its buttons, never by a tap outside.
void frameMovementForm(ui::Dialog& form, const QString& name);

// Sets `field`'s text unless it already holds it (the cursor stays put).
void syncFieldText(ui::TextField* field, const QString& text);

// Shows `error` in the form's red line, hidden when empty. True when an
// error appeared or changed.
bool syncErrorLine(QLabel* line, const QString& error);

// Once the form has been laid out again, scrolls the body holding `widget`
// so that it is in sight. Nothing for a widget outside a scrolling body.
void scrollIntoView(QWidget* widget);

// The main button of a form while it saves or not; the focus is put in
// safety before the button is disabled and given back once it is enabled.
void syncSaveButton(ui::Button* button, ui::BusyFocus& focus, bool saving, const QString& text);

}  // namespace ledravine
