#pragma once

#include "movements/edit_movement_form_state.h"
#include "ui/dialog.h"

#include <memory>

class QLabel;

namespace ledravine {

namespace ui {
class BusyFocus;
class Button;
class DropDown;
class SegmentedChoice;
class TextField;
}  // namespace ui

// The dialog that corrects one customer payment: the closed-day warning, the
// document box or the client line, the reason, the amount or its
// calculation notice, the method, the day, the label, reference and note,
// and "Retour" / "Enregistrer la correction" in the footer. It draws an
// EditMovementFormState and forwards every edit and press to it.
//
// It is 560 wide and 85 % of the window high (at most 740). Neither a click
// outside nor Escape closes it: only "Retour" or the cross, so that a typed
// reason is never lost to one key. Closes with Accepted once the correction
// was accepted, Rejected otherwise.
class EditMovementForm final : public ui::Dialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EditMovementForm)

public:
    // The form over a state its opener shares, so that a save still running
    // when the form closes can be followed to its end.
    EditMovementForm(std::shared_ptr<EditMovementFormState> state, QWidget* parent = nullptr);
    ~EditMovementForm() override;

    EditMovementFormState& state() const { return *m_state; }

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    // Brings every widget in line with the state.
    void sync();

    std::shared_ptr<EditMovementFormState> m_state;
    std::unique_ptr<ui::BusyFocus> m_busyFocus;
    QWidget* m_closedBox = nullptr;
    ui::TextField* m_reason = nullptr;
    ui::SegmentedChoice* m_mode = nullptr;
    ui::TextField* m_amount = nullptr;
    QLabel* m_settleNotice = nullptr;
    ui::DropDown* m_method = nullptr;
    ui::Button* m_date = nullptr;
    ui::TextField* m_label = nullptr;
    ui::TextField* m_reference = nullptr;
    ui::TextField* m_note = nullptr;
    QLabel* m_error = nullptr;
    ui::Button* m_save = nullptr;
};

}  // namespace ledravine
