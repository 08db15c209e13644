#pragma once

#include "users/cash_users_state.h"
#include "ui/dialog.h"

#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace ledravine {

namespace ui {
class BusyFocus;
class Button;
class IconButton;
class LinearProgress;
class Switch;
class TextField;
}  // namespace ui

// "Comptes caissiers": the accounts of the cash register, each with its
// status, a key button for a new password, a switch that activates it and
// one for the correction right; "Ajouter" adds one. It draws a
// CashUsersState, which loads the list when the dialog is first shown. A
// name too long for its row is cut with an ellipsis, whole in its tooltip
// and accessible name. A change redraws the cards where they are: the list
// keeps its scroll position and the focus stays on the control pressed.
class CashUsers final : public ui::Dialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CashUsers)

public:
    // `api` must outlive the dialog.
    CashUsers(CashApi& api, QWidget* parent = nullptr);
    ~CashUsers() override;

    CashUsersState& state() const { return *m_state; }
    ui::Button* addButton() const { return m_add; }
    // The card of each listed account, in order.
    QList<QWidget*> accountCards() const;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // One account's card and what a redraw changes in it.
    struct AccountCard
    {
        QString name;
        QWidget* card;
        QLabel* status;
        ui::IconButton* key;
        ui::Switch* active;
        ui::Switch* right;
    };

    void redraw();
    void buildCards(const QStringList& names);

    std::unique_ptr<CashUsersState> m_state;
    QLabel* m_error;
    ui::LinearProgress* m_progress;
    QWidget* m_list;
    QVBoxLayout* m_listLayout;
    ui::Button* m_add;
    std::unique_ptr<ui::BusyFocus> m_busyFocus;
    std::vector<AccountCard> m_cards;
    bool m_loaded = false;
};

// The credentials dialog: "Ajouter un caissier" with the identifier, the
// password and the correction-right tick box, or "Nouveau mot de passe" for
// one account.
class CredentialsDialog final : public ui::Dialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CredentialsDialog)

public:
    CredentialsDialog(std::optional<QString> username, QWidget* parent = nullptr);
    ~CredentialsDialog() override;

    Credentials credentials() const;
    ui::TextField* identifierField() const { return m_identifier; }
    ui::TextField* passwordField() const { return m_password; }
    QCheckBox* rightBox() const { return m_right; }

private:
    const std::optional<QString> m_username;
    ui::TextField* m_identifier = nullptr;
    ui::TextField* m_password;
    QCheckBox* m_right = nullptr;
};

// Shows the credentials dialog over `host`.
CredentialsAsker credentialsDialogOver(QWidget* host);

// Opens the accounts dialog over `host` and completes when it has closed.
QCoro::Task<> openCashUsers(CashApi& api, QWidget* host);

}  // namespace ledravine
