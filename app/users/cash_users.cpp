/*
 * Shows the cashier accounts in one dialog and asks for a name and password in another. A click
 * starts a detached task on CashUsersState, and the state's changed signal runs redraw(), which
 * copies the state back into the widgets. Cards are rebuilt only when the list of names differs
 * and are otherwise updated in place. The state receives a function that opens the credentials
 * dialog, so that dialog is reached through the state and not from the click handlers.
 */
#include "users/cash_users.h"

#include "seams/detached.h"
#include "ui/busy_focus.h"
#include "ui/button.h"
#include "ui/dialog_run.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/linear_progress.h"
#include "ui/switch.h"
#include "ui/text_field.h"
#include "ui/text_line.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace ledravine {

namespace {

// An account's name on one line, cut with an ellipsis where the row's
// controls begin: a long name must not push them out of the dialog. The
// whole name stays in the tooltip and the accessible name.
class NameLine final : public QLabel
{
public:
    explicit NameLine(const QString& name)
        : m_name(name)
    {
        setFont(ui::bodyFont(15, QFont::DemiBold));
        setStyleSheet(QStringLiteral("color: %1;").arg(ui::colors::navy.name()));
        setToolTip(name);
        setAccessibleName(name);
        // Its width is what the row leaves it, never what the name asks for.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setText(name);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        // Cuts from the full m_name and not from the shown text, so a row that grows wider gets
        // its letters back. The ignored width policy keeps the new text from asking for another
        // width.
        setText(ui::fitted(fontMetrics(), m_name, contentsRect().width()));
    }

private:
    QString m_name;
};

// `title` over `subtitle`, with `end` at the right.
QWidget* row(QLabel* title, QLabel* subtitle, const QList<QWidget*>& end)
{
    // Created without a parent: the caller's layout takes ownership of the row, as the row's own
    // layouts do of the labels and controls.
    auto* widget = new QWidget;
    auto* line = new QHBoxLayout(widget);
    line->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    line->addLayout(texts, 1);
    for (QWidget* item : end)
        line->addWidget(item);
    return widget;
}

QLabel* subtitleLine(const QString& text)
{
    return ui::textLine(text, ui::colors::muted, 13);
}

}  // namespace

// The credentials dialog opens over `parent`, the widget this dialog was itself given, not over
// this dialog. m_listLayout is built on m_list, so the header must declare m_list first.
CashUsers::CashUsers(CashApi& api, QWidget* parent)
    : ui::Dialog(QStringLiteral("Comptes caissiers"), parent)
    , m_state(std::make_unique<CashUsersState>(api, credentialsDialogOver(parent)))
    , m_error(ui::textLine(QString(), ui::colors::error))
    , m_progress(new ui::LinearProgress(2))
    , m_list(new QWidget)
    , m_listLayout(new QVBoxLayout(m_list))
{
    setObjectName(QStringLiteral("cashUsers"));
    // 24 is added on each side of 500 by 400, which makes 548 by 448.
    setCardSize(500 + 2 * 24, 400 + 2 * 24);
    QVBoxLayout* body = bodyLayout();
    body->addWidget(
        ui::textLine(QStringLiteral("Les caissiers utilisent une même caisse. Chaque opération conserve son "
                                    "auteur."),
                     ui::colors::navy));
    m_error->setObjectName(QStringLiteral("error"));
    body->addWidget(m_error);
    body->addWidget(m_progress);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(8);
    body->addWidget(m_list);
    body->addStretch(1);

    connect(ui::Dialog::addButton(QStringLiteral("Fermer"), ui::Button::Variant::Text), &ui::Button::clicked, this,
            &QDialog::reject);
    m_add = ui::Dialog::addButton(ui::icons::personAdd, QStringLiteral("Ajouter"), ui::Button::Variant::Filled);
    m_add->setObjectName(QStringLiteral("add"));
    connect(m_add, &ui::Button::clicked, this, [this] { startDetached(m_state->credentials()); });
    // Must follow the creation of m_add, which it is given.
    m_busyFocus = std::make_unique<ui::BusyFocus>(card(), m_add);
    connect(m_state.get(), &CashUsersState::changed, this, &CashUsers::redraw);
    // The first draw puts the widgets in step with the state without waiting for a signal.
    redraw();
}

CashUsers::~CashUsers() = default;

QList<QWidget*> CashUsers::accountCards() const
{
    // Cards replaced by buildCards() have lost their parent, so they are not found here even while
    // they wait for deletion.
    return m_list->findChildren<QWidget*>(QStringLiteral("account"), Qt::FindDirectChildrenOnly);
}

void CashUsers::redraw()
{
    const CashUsersState& state = *m_state;
    // Disabling the focused control would hand the focus down the list, and
    // the scroll area would follow it: while busy it rests on the card.
    if (state.busy())
        m_busyFocus->setBusy(true);
    m_error->setText(state.error());
    m_error->setAccessibleName(state.error());
    m_error->setVisible(!state.error().isEmpty());
    m_progress->setVisible(state.busy());
    m_add->setEnabled(!state.busy());

    QStringList names;
    for (const JsonObject& account : state.users())
        names << CashierAccount(account).username();
    QStringList drawn;
    for (const AccountCard& card : m_cards)
        drawn << card.name;
    // The order counts too: the same two names swapped cause a rebuild, while a changed status or
    // right does not. Afterwards m_cards and state.users() have the same length and order, which
    // the loop below needs to pair them by index.
    if (names != drawn)
        buildCards(names);
    // The switches show the state at every redraw, never a value the server
    // did not confirm.
    for (std::size_t index = 0; index < m_cards.size(); ++index) {
        const CashierAccount account(state.users()[index]);
        const AccountCard& card = m_cards[index];
        card.status->setText(accountStatus(account));
        card.status->setAccessibleName(card.status->text());
        // setChecked() emits toggled but not clicked. The handlers listen to clicked, so writing
        // the state into a switch sends no new request.
        card.active->setChecked(account.active());
        card.right->setChecked(account.canEditCashMovements());
        card.key->setEnabled(!state.busy());
        card.active->setEnabled(!state.busy());
        card.right->setEnabled(!state.busy());
    }
    // The focus is released only after the controls are enabled again, since a disabled widget
    // cannot take it.
    if (!state.busy())
        m_busyFocus->setBusy(false);
}

void CashUsers::buildCards(const QStringList& names)
{
    // A card may be the sender of the press being handled: it leaves the
    // dialog now and is deleted once that press is over.
    for (const AccountCard& card : m_cards) {
        card.card->hide();
        card.card->setParent(nullptr);
        card.card->deleteLater();
    }
    m_cards.clear();
    for (const QString& name : names) {
        auto* card = new QWidget(m_list);
        card->setObjectName(QStringLiteral("account"));
        card->setAttribute(Qt::WA_StyledBackground);
        // Bound to the object name, so that the labels and switches inside the card do not get its
        // border and background too.
        card->setStyleSheet(QStringLiteral("#account { background: white; border: 1px solid %1; border-radius: 12px; }")
                                .arg(ui::colors::outline.name()));
        card->setAccessibleName(name);
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(14, 10, 14, 10);
        column->setSpacing(8);

        auto* key = new ui::IconButton(ui::icons::key, QStringLiteral("Changer le mot de passe"));
        // The name is captured by value: `names` is gone by the time of a click, and an index
        // could point to another account after a reload.
        connect(key, &ui::IconButton::clicked, this, [this, name] { startDetached(m_state->credentials(name)); });
        auto* active = new ui::Switch(QStringLiteral("Actif : ") + name);
        active->setObjectName(QStringLiteral("active"));
        // `value` is the position the switch has just moved to. It stays on screen until the next
        // redraw() writes the account's state over it.
        connect(active, &ui::Switch::clicked, this,
                [this, name](bool value) { startDetached(m_state->enabled(name, value)); });
        // Left empty here because redraw() fills in the status right after buildCards() returns.
        QLabel* status = subtitleLine(QString());
        column->addWidget(row(new NameLine(name), status, {key, active}));

        auto* right = new ui::Switch(QStringLiteral("Modifier les versements : ") + name);
        right->setObjectName(QStringLiteral("editRight"));
        connect(right, &ui::Switch::clicked, this,
                [this, name](bool value) { startDetached(m_state->editRight(name, value)); });
        QLabel* rightTitle =
            ui::textLine(QStringLiteral("Modifier les versements"), ui::colors::navy, 15, QFont::DemiBold);
        column->addWidget(
            row(rightTitle, subtitleLine(QStringLiteral("Droit de correction des versements déjà saisis")), {right}));
        m_listLayout->addWidget(card);
        // Shown now rather than by the layout's queued call: a layout pass
        // in between would find the list empty and scroll it back to the top.
        card->show();
        m_cards.push_back({name, card, status, key, active, right});
    }
}

void CashUsers::done(int result)
{
    // In QDialog both accept() and reject() end in done(), so the state is closed on either path,
    // before the base class finishes the dialog.
    m_state->close();
    ui::Dialog::done(result);
}

void CashUsers::showEvent(QShowEvent* event)
{
    ui::Dialog::showEvent(event);
    if (m_loaded)
        return;
    // A dialog can be shown more than once. The flag is set before the task starts, so a second
    // show event does not start another load.
    m_loaded = true;
    startDetached(m_state->reload());
}

// The base class is initialised before m_username, so the title is chosen while `username` still
// holds its value. A given name means a password change, and none means a new account.
CredentialsDialog::CredentialsDialog(std::optional<QString> username, QWidget* parent)
    : ui::Dialog(username ? QStringLiteral("Nouveau mot de passe") : QStringLiteral("Ajouter un caissier"), parent)
    , m_username(std::move(username))
    , m_password(new ui::TextField(QStringLiteral("Mot de passe (8 caractères minimum)")))
{
    setObjectName(QStringLiteral("credentials"));
    setCardSize(360);
    QVBoxLayout* body = bodyLayout();
    if (m_username) {
        body->addWidget(ui::textLine(*m_username, ui::colors::navy, 15, QFont::DemiBold));
    } else {
        // m_identifier and m_right are created only for a new account, and credentials() relies on
        // this.
        m_identifier = new ui::TextField(QStringLiteral("Identifiant"));
        m_identifier->setObjectName(QStringLiteral("identifier"));
        body->addWidget(m_identifier);
    }
    m_password->setObjectName(QStringLiteral("password"));
    // Hidden characters, and the text exactly as typed: a line edit in
    // password mode replaces no quote or dash.
    m_password->setPasswordMode(true);
    body->addWidget(m_password);
    if (!m_username) {
        m_right = new QCheckBox(QStringLiteral("Modifier les versements"));
        m_right->setObjectName(QStringLiteral("right"));
        ui::styleCheckBox(*m_right);
        m_right->setFont(ui::bodyFont(15, QFont::DemiBold));
        m_right->setAccessibleName(m_right->text());
        m_right->setAccessibleDescription(QStringLiteral("Autorise la correction des versements existants."));
        body->addWidget(m_right);
        body->addWidget(
            ui::textLine(QStringLiteral("Autorise la correction des versements existants."), ui::colors::muted, 13));
    }
    connect(ui::Dialog::addButton(QStringLiteral("Annuler"), ui::Button::Variant::Text), &ui::Button::clicked, this,
            &QDialog::reject);
    connect(ui::Dialog::addButton(QStringLiteral("Enregistrer"), ui::Button::Variant::Filled), &ui::Button::clicked,
            this, &QDialog::accept);
}

CredentialsDialog::~CredentialsDialog() = default;

Credentials CredentialsDialog::credentials() const
{
    // m_identifier is read only when there is no fixed name, the case in which it was created. For
    // a password change the right is false: a fixed name "a" gives "a", the typed password and
    // false. Neither text is trimmed or checked here.
    return Credentials{m_username ? *m_username : m_identifier->text(), m_password->text(),
                       m_right && m_right->isChecked()};
}

namespace {

// The parameters are taken by value because a coroutine copies those into its frame, while
// references could dangle once it is suspended.
QCoro::Task<std::optional<Credentials>> askCredentials(QPointer<QWidget> host, std::optional<QString> username)
{
    // The host may have been destroyed since the asker was made; the answer is then the same as
    // for a cancelled dialog.
    if (!host)
        co_return std::nullopt;
    auto* dialog = new CredentialsDialog(std::move(username), host);
    // The dialog pointer is not used after the wait; the typed values come from `end`.
    const auto end = co_await ui::runDialogReading(dialog, &CredentialsDialog::credentials, Credentials());
    if (end.code != QDialog::Accepted)
        co_return std::nullopt;
    co_return end.value;
}

}  // namespace

CredentialsAsker credentialsDialogOver(QWidget* host)
{
    // Holds the host weakly, so the function may outlive it. Each call creates a dialog of its
    // own.
    return [host = QPointer<QWidget>(host)](std::optional<QString> username) {
        return askCredentials(host, std::move(username));
    };
}

QCoro::Task<> openCashUsers(CashApi& api, QWidget* host)
{
    if (!host)
        co_return;
    // The dialog keeps using `api` during the wait and the coroutine holds only a reference, so
    // the caller must keep it alive until the dialog has ended.
    co_await ui::runDialog(new CashUsers(api, host));
}

}  // namespace ledravine
