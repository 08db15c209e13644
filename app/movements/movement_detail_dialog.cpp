/*
 * Draws a prepared MovementDetail as a modal dialog and reports which button ended it. The
 * constructor makes one label per line and one button per offer; a click either records the action
 * and closes, or calls stayOpen and leaves the dialog up. showDetailDialog() awaits the end and
 * returns the chosen action, and detailDialogOver() wraps that coroutine as a DetailOpener bound
 * to a host widget.
 */
#include "movements/movement_detail_dialog.h"

#include "ui/button.h"
#include "ui/dialog_run.h"
#include "ui/theme.h"

#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <memory>

namespace ledravine {

namespace {

// There is no default case, so a compiler that checks enum switches can point out a newly added
// role.
QColor colorOf(DetailLine::Role role)
{
    switch (role) {
    case DetailLine::Role::Cancelled:
        return ui::colors::error;
    case DetailLine::Role::Reconciled:
        return ui::colors::success;
    case DetailLine::Role::History:
        return ui::colors::muted;
    case DetailLine::Role::Headline:
    case DetailLine::Role::Plain:
        break;
    }
    return ui::colors::navy;
}

// A wrapped line must not split an amount: "12 500,00 F" stays whole.
QString unbreakableAmounts(QString text)
{
    // The lookarounds match the space without consuming the digits beside it. In "1 234 567,00 F"
    // both inner spaces are therefore replaced in one pass, and the next pattern takes the one
    // before the F.
    static const QRegularExpression inner(QStringLiteral("(?<=\\d) (?=\\d)"));
    // The word boundary keeps this to a lone F: the space in "5 F" is replaced, the one in "5
    // Factures" is not.
    static const QRegularExpression currency(QStringLiteral("(?<=\\d) F\\b"));
    text.replace(inner, QStringLiteral("\u00A0"));
    text.replace(currency, QStringLiteral("\u00A0F"));
    return text;
}

ui::Icon iconOf(DetailAction action)
{
    switch (action) {
    case DetailAction::Pdf:
        return ui::icons::pictureAsPdf;
    case DetailAction::Excel:
        return ui::icons::gridOn;
    default:
        return ui::icons::none;
    }
}

}  // namespace

MovementDetailDialog::MovementDetailDialog(const MovementDetail& detail,
                                           const std::function<void(DetailAction)>& stayOpen, QWidget* parent)
    : ui::Dialog(detail.title, parent)
{
    // The lines get a column 480 wide inside the card's padding of 24.
    setCardSize(480 + 2 * 24);
    setAccessibleName(detail.title);
    auto* body = bodyLayout();
    for (const auto& line : detail.lines) {
        auto* label = new QLabel(unbreakableAmounts(line.text));
        // The accessible name keeps the text as it was given, without the no-break spaces put in
        // for display.
        label->setAccessibleName(line.text);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        const bool headline = line.role == DetailLine::Role::Headline;
        label->setFont(headline ? ui::bodyFont(20, QFont::DemiBold) : ui::bodyFont(15));
        label->setStyleSheet(QStringLiteral("color: %1;").arg(colorOf(line.role).name()));
        body->addWidget(label);
        m_lines.append(label);
    }

    // Up to seven buttons: the footer wraps them onto as many rows as they
    // need, so that they stay in sight however long the history is.
    for (const auto& offered : detail.buttons) {
        auto* button = addButton(iconOf(offered.action), offered.text,
                                 offered.danger ? ui::Button::Variant::DangerText : ui::Button::Variant::Text);
        m_buttons.append({offered.action, button});
        // Copied out of the loop because the handlers run after the constructor has returned, when
        // the caller's detail may no longer exist.
        const DetailAction action = offered.action;
        if (offered.closesDialog) {
            connect(button, &ui::Button::clicked, this, [this, action] {
                // Set before the dialog ends, so that chosen() already holds the answer for
                // whoever reads it once the dialog has finished.
                m_chosen = action;
                if (action == DetailAction::Close)
                    reject();
                else
                    accept();
            });
        } else {
            // The lambda holds its own copy of stayOpen; the parameter is a reference that need
            // not outlive the constructor.
            connect(button, &ui::Button::clicked, this, [stayOpen, action] { stayOpen(action); });
        }
    }
    if (auto* close = button(DetailAction::Close))
        close->setFocus();
}

MovementDetailDialog::~MovementDetailDialog() = default;

ui::Button* MovementDetailDialog::button(DetailAction action) const
{
    for (const auto& [offered, button] : m_buttons)
        if (offered == action)
            return button;
    return nullptr;
}

// The parameters are taken by value because they live in the coroutine's frame across the wait;
// references could dangle by the time it resumes.
QCoro::Task<DetailAction> showDetailDialog(QPointer<QWidget> host, MovementDetail detail,
                                           std::function<void(DetailAction)> stayOpen)
{
    if (!host)
        co_return DetailAction::Close;
    auto* dialog = new MovementDetailDialog(detail, stayOpen, host);
    const auto end = co_await ui::runDialogReading(dialog, &MovementDetailDialog::chosen, DetailAction::Close);
    co_return end.value;
}

DetailOpener detailDialogOver(QWidget* host)
{
    // The QPointer turns null if the host is destroyed between making the opener and calling it,
    // and showDetailDialog() tests for that. The detail is copied into the coroutine's parameter
    // during this call, so the caller's reference is not needed afterwards.
    return [host = QPointer<QWidget>(host)](const MovementDetail& detail, std::function<void(DetailAction)> stayOpen) {
        return showDetailDialog(host, detail, std::move(stayOpen));
    };
}

}  // namespace ledravine
