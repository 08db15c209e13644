#pragma once

#include "movements/movement_form_state.h"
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

// The dialog that enters one new movement: the fields of its kind, the
// client search or the document box of a payment, the method, the day, and
// "Retour" / "Enregistrer" in the footer. It draws a MovementFormState and
// forwards every edit and press to it.
//
// It is 560 wide and 85 % of the window high (at most 760). A click outside
// does not close it. Escape closes it like the cross while nothing has been
// typed or chosen and no save runs; otherwise only "Retour" or the cross
// leave, so that no single key press throws a filled form away. Enter runs
// the client search in its field and presses the focused button; it never
// saves from a text field. After a save the focus returns where it was.
//
// Closes with Accepted once a movement has been recorded, Rejected
// otherwise. Build it through openMovementForm() unless a test needs it.
class MovementForm final : public ui::Dialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MovementForm)

public:
    MovementForm(CashApi& api, QString kind, std::optional<JsonObject> doc, QWidget* parent = nullptr);
    // The form over a state its opener shares, so that a save still running
    // when the form closes can be followed to its end.
    MovementForm(std::shared_ptr<MovementFormState> state, QWidget* parent = nullptr);
    ~MovementForm() override;

    MovementFormState& state() const { return *m_state; }

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    // Brings every widget in line with the state.
    void sync();
    void showClients();
    void chooseClient(int index);

    std::shared_ptr<MovementFormState> m_state;
    std::unique_ptr<ui::BusyFocus> m_busyFocus;

    QWidget* m_documentBox = nullptr;
    QLabel* m_documentLine = nullptr;
    QLabel* m_balanceLine = nullptr;
    QLabel* m_notice = nullptr;
    QWidget* m_accountBlock = nullptr;
    ui::TextField* m_clientSearch = nullptr;
    QWidget* m_clientResults = nullptr;
    JsonList m_shownClients;
    ui::SegmentedChoice* m_mode = nullptr;
    ui::TextField* m_amount = nullptr;
    QLabel* m_settleLine = nullptr;
    ui::DropDown* m_method = nullptr;
    ui::Button* m_date = nullptr;
    ui::TextField* m_label = nullptr;
    ui::TextField* m_category = nullptr;
    ui::TextField* m_payee = nullptr;
    ui::TextField* m_reference = nullptr;
    ui::TextField* m_note = nullptr;
    QLabel* m_error = nullptr;
    ui::Button* m_back = nullptr;
    ui::Button* m_save = nullptr;
};

}  // namespace ledravine
