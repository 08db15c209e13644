#pragma once

#include <QFont>
#include <QString>

class QColor;
class QLabel;
class QWidget;

namespace ledravine {

namespace ui {
class BusyFocus;
class Button;
class TextField;
}  // namespace ui

// What the movement forms draw alike.

// A wrapping, selectable line of body text.
QLabel* formTextLine(const QString& text, const QColor& color, QWidget* parent = nullptr,
                     QFont::Weight weight = QFont::Normal);

// A tinted box holding `lines` (each a formTextLine), named `name`.
QWidget* formTintedBox(const QString& name, const QColor& tint, const QList<QLabel*>& lines);

// Sets `field`'s text unless it already holds it (the cursor stays put).
void syncFieldText(ui::TextField* field, const QString& text);

// Shows `error` in the form's red line; a new error is scrolled into view
// once the body has been laid out again with it.
void syncErrorLine(QLabel* line, const QString& error, QWidget* form);

// The main button of a form while it saves or not; the focus is put in
// safety before the button is disabled and given back once it is enabled.
void syncSaveButton(ui::Button* button, ui::BusyFocus& focus, bool saving, const QString& text);

}  // namespace ledravine
