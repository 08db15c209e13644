/*
 * Supplies the pieces that movement forms share: factories that create named widgets, and helpers
 * that bring existing widgets in line with a form's state. The factories connect no signals; that
 * is left to the form. The sync helpers can run at each state change: field text is compared
 * before it is written, and an error counts as new only when its text differs.
 */
#include "movements/form_parts.h"

#include "cash_api/formatting.h"
#include "ui/busy_focus.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/drop_down.h"
#include "ui/icons.h"
#include "ui/segmented_choice.h"
#include "ui/text_field.h"
#include "ui/text_line.h"
#include "ui/theme.h"

#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace ledravine {

QLabel* formTextLine(const QString& text, const QColor& color, QWidget* parent, QFont::Weight weight)
{
    QLabel* label = ui::textLine(text, color, 15, weight);
    label->setParent(parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QWidget* formTintedBox(const QString& name, const QColor& tint, const QList<QLabel*>& lines)
{
    auto* box = new QWidget;
    box->setObjectName(name);
    box->setAttribute(Qt::WA_StyledBackground);
    // The #name selector keeps the tint on the box itself rather than on the labels inside.
    // QColor::name() gives #rrggbb, so an alpha value in the tint is not carried over.
    box->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 12px; }").arg(name, tint.name()));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(4);
    // Adding a line to the layout makes the box its parent, so the labels are deleted with it.
    for (QLabel* line : lines)
        column->addWidget(line);
    return box;
}

ui::SegmentedChoice* modeChoice(const QList<std::pair<QString, QString>>& modes)
{
    auto* choice = new ui::SegmentedChoice;
    choice->setObjectName(QStringLiteral("mode"));
    QList<ui::SegmentedChoice::Segment> segments;
    for (const auto& [text, value] : modes)
        segments.append({text, value});
    choice->setSegments(segments);
    return choice;
}

ui::TextField* amountField(const QString& label)
{
    auto* field = new ui::TextField(label);
    field->setObjectName(QStringLiteral("amount"));
    field->setSuffix(QStringLiteral("F"));
    field->setKeyboard(ui::TextField::Keyboard::Decimal);
    return field;
}

ui::DropDown* methodChoice(const QStringList& codes)
{
    auto* choice = new ui::DropDown(QStringLiteral("Mode de paiement"));
    choice->setObjectName(QStringLiteral("method"));
    QList<ui::DropDown::Choice> methods;
    for (const QString& code : codes)
        methods.append({methodLabel(jsonText(code)), code});
    choice->setChoices(methods);
    return choice;
}

ui::Button* dateButton(const QString& text)
{
    auto* button = new ui::Button(ui::icons::calendarToday, text, ui::Button::Variant::Outlined);
    button->setObjectName(QStringLiteral("date"));
    return button;
}

std::unique_ptr<ui::BusyFocus> busyFocusOver(ui::Dialog& form, ui::Button* save)
{
    return std::make_unique<ui::BusyFocus>(form.card(), save);
}

void frameMovementForm(ui::Dialog& form, const QString& name)
{
    form.setObjectName(name);
    form.setDismissible(false);
    form.setCloseButtonVisible(true);
}

void fitFormCard(ui::Dialog& form, int maxHeight)
{
    // Whole-number arithmetic rounds down: a window 801 high gives 680. With a maximum of 740, a
    // window 1000 high would give 850 and is held to 740.
    form.setCardSize(560, std::min(maxHeight, form.height() * 85 / 100));
}

void syncFieldText(ui::TextField* field, const QString& text)
{
    if (field->text() != text)
        field->setText(text);
}

bool syncErrorLine(QLabel* line, const QString& error)
{
    // Taken before the text is replaced. Going from no text to an error gives true, the same error
    // again gives false, and clearing it gives false and hides the line.
    const bool newError = line->text() != error && !error.isEmpty();
    line->setText(error);
    line->setAccessibleName(error);
    line->setVisible(!error.isEmpty());
    return newError;
}

void scrollIntoView(QWidget* widget)
{
    // After the layout the error line has just changed: the viewport it
    // leaves the body is only known then.
    QTimer::singleShot(0, widget, [widget] {
        // Climbs to the nearest scroll area whose content holds the widget and stops there. The
        // timer is tied to the widget, so this does not run once it is deleted.
        for (QWidget* ancestor = widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
            auto* scroll = qobject_cast<QScrollArea*>(ancestor);
            if (scroll && scroll->widget() && scroll->widget()->isAncestorOf(widget)) {
                scroll->ensureWidgetVisible(widget);
                return;
            }
        }
    });
}

void syncSaveButton(ui::Button* button, ui::BusyFocus& focus, bool saving, const QString& text)
{
    // Qt takes the focus from a widget that gets disabled, so the guard acts before setEnabled().
    // On the way back the button is enabled first, since a disabled one cannot receive the focus.
    if (saving)
        focus.setBusy(true);
    button->setText(text);
    button->setAccessibleName(text);
    button->setEnabled(!saving);
    button->setBusy(saving);
    if (!saving)
        focus.setBusy(false);
}

}  // namespace ledravine
