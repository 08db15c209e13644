#pragma once

#include "movements/movement_detail.h"
#include "ui/dialog.h"

#include <QList>

#include <functional>

class QLabel;

namespace ledravine {

// The detail of one movement: its lines in a scrolling column 480 wide and
// its buttons in order, in the fixed footer. "Fermer", a tap outside and Escape close it with
// DetailAction::Close; the four operations close it with their action; the
// prints run `stayOpen` and leave it open. Built once: it does not follow
// later changes of the record.
class MovementDetailDialog final : public ui::Dialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MovementDetailDialog)

public:
    MovementDetailDialog(const MovementDetail& detail, const std::function<void(DetailAction)>& stayOpen,
                         QWidget* parent = nullptr);
    ~MovementDetailDialog() override;

    // The button that closed the dialog; Close until then.
    DetailAction chosen() const { return m_chosen; }

    const QList<QLabel*>& lineLabels() const { return m_lines; }
    // The button for `action`, or null when it is not offered.
    ui::Button* button(DetailAction action) const;

private:
    DetailAction m_chosen = DetailAction::Close;
    QList<QLabel*> m_lines;
    QList<std::pair<DetailAction, ui::Button*>> m_buttons;
};

// The detail dialog over `host`, as the seam showing a movement takes.
// Answers Close at once when `host` is gone.
DetailOpener detailDialogOver(QWidget* host);

}  // namespace ledravine
