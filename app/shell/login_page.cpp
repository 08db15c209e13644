/*
 * Lays out the login form as one scrollable column and keeps it in step with a LoginPageState,
 * which holds the field texts and runs the bridge search and the login. Typed text goes into the
 * state without causing a redraw; the state's changed() signal brings its results back through
 * redraw(), which also refreshes the bridge chips. The constructor fills the fields, connects the
 * signals and draws once before it starts the search, so the first changed() of that search finds
 * a complete page.
 */
#include "shell/login_page.h"

#include "shell/login_page_state.h"
#include "ui/badge.h"
#include "ui/busy_focus.h"
#include "ui/button.h"
#include "ui/choice_chip.h"
#include "ui/flow_layout.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ledravine {

namespace {

constexpr int kColumnWidth = 420;
// The "lan" glyph of the icon font.
constexpr ui::Icon kBridgeIcon{0xeb2f};

QLabel* paragraph(const QString& text, const QColor& color, int pixelSize = 14)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setFont(ui::bodyFont(pixelSize));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

}  // namespace

LoginPage::LoginPage(CashApi& api, std::function<void()> onLoggedIn, QWidget* parent)
    : QWidget(parent)
    , m_state(new LoginPageState(api, std::move(onLoggedIn), this))
{
    setObjectName(QStringLiteral("loginScreen"));
    setAccessibleName(QStringLiteral("Connexion"));

    // The frame first, then its contents: each widget is created inside the
    // window it will be shown in, so its font and style are settled once
    // instead of again when a finished tree is attached.
    // Centred column, scrollable when the window is too small.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    outer->addWidget(scroll);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    ui::styleScrollBars(*scroll);
    auto* page = new QWidget;
    scroll->setWidget(page);
    auto* centring = new QHBoxLayout(page);
    centring->setContentsMargins(20, 0, 20, 0);
    // The column has stretch 1 and the spacers 0, so it takes the width first, up to its maximum;
    // the spacers share the rest. In a 600-pixel viewport, 560 remain inside the margins: 420 for
    // the column and 70 on each side.
    centring->addStretch();
    auto* column = new QWidget;
    centring->addWidget(column, 1);
    centring->addStretch();
    column->setMaximumWidth(kColumnWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 32, 0, 32);
    layout->setSpacing(14);

    auto* badge = new ui::Badge(ui::icons::pointOfSale, ui::colors::navy, Qt::white, 64, ui::Badge::Shape::Square);
    badge->setAccessibleName(QStringLiteral("LEDRAVINE"));
    layout->addWidget(badge, 0, Qt::AlignHCenter);

    auto* title = new QLabel(QStringLiteral("LEDRAVINE"));
    title->setFont(ui::condensedFont(44, QFont::Bold));
    title->setAlignment(Qt::AlignHCenter);
    layout->addWidget(title);
    auto* subtitle = paragraph(QStringLiteral("Versements, dépenses et clôture de caisse"), ui::colors::muted, 16);
    subtitle->setAlignment(Qt::AlignHCenter);
    layout->addWidget(subtitle);
    layout->addSpacing(10);

    m_address = new ui::TextField(QStringLiteral("Adresse du serveur"));
    m_address->setKeyboard(ui::TextField::Keyboard::Address);
    layout->addWidget(m_address);

    auto* bridgeRow = new QWidget;
    m_bridgeRow = new ui::FlowLayout(bridgeRow, 8);
    m_detect = new ui::Button(ui::icons::travelExplore, QStringLiteral("Détecter le pont local"),
                              ui::Button::Variant::Outlined);
    m_bridgeRow->addWidget(m_detect);
    layout->addWidget(bridgeRow);

    m_info = paragraph(QString(), ui::colors::muted);
    layout->addWidget(m_info);

    m_user = new ui::TextField(QStringLiteral("Compte caisse"));
    layout->addWidget(m_user);
    m_password = new ui::TextField(QStringLiteral("Mot de passe"));
    m_password->setPasswordMode(true);
    layout->addWidget(m_password);

    m_error = paragraph(QString(), ui::colors::error);
    m_error->setAccessibleName(QStringLiteral("Erreur"));
    layout->addWidget(m_error);

    m_login = new ui::Button(QStringLiteral("Se connecter"));
    m_login->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(m_login);

    layout->addWidget(
        paragraph(QStringLiteral("Activez LEDRAVINE dans le bridge Windows QUENTARIUM. Sur le même réseau, "
                                 "les pièces Sage sont lues en local ; le journal reste sur le cloud."),
                  ui::colors::muted, 13));
    // Takes the spare height of a tall window, so the form keeps its spacing and stays at the top.
    layout->addStretch();

    // Filled before the signals are connected, so these first texts are not sent back to the state
    // they come from.
    m_address->setText(m_state->addressField());
    m_user->setText(m_state->userField());
    connect(m_address, &ui::TextField::textChanged, m_state, &LoginPageState::setAddressField);
    connect(m_user, &ui::TextField::textChanged, m_state, &LoginPageState::setUserField);
    connect(m_password, &ui::TextField::textChanged, m_state, &LoginPageState::setPasswordField);
    // Return does not pass through the login button, so disabling that button is not enough: the
    // busy check here keeps a second login from starting while one runs.
    connect(m_password, &ui::TextField::returnPressed, m_state, [this] {
        if (!m_state->busy())
            m_state->login();
    });
    connect(m_login, &ui::Button::clicked, m_state, [this] { m_state->login(); });
    connect(m_detect, &ui::Button::clicked, m_state, [this] { m_state->detect(); });
    connect(m_state, &LoginPageState::changed, this, &LoginPage::redraw);

    // Must exist before the redraw() below, which calls it even when nothing is busy.
    m_busyFocus = std::make_unique<ui::BusyFocus>(this, m_password);

    setTabOrder(m_address, m_detect);
    setTabOrder(m_detect, m_user);
    setTabOrder(m_user, m_password);
    setTabOrder(m_password, m_login);

    redraw();
    // The search starts with the screen: its first paint already shows it.
    m_state->detect();
    m_user->setFocus();
}

// Defined here because the header only forward-declares BusyFocus, and the unique_ptr needs the
// complete type to delete it.
LoginPage::~LoginPage() = default;

void LoginPage::redraw()
{
    // Typing has already stored its text in the state, so the two normally differ only after a
    // search or a pressed chip has set another address. Skipping equal texts leaves the field
    // alone while the user edits it.
    if (m_address->text() != m_state->addressField())
        m_address->setText(m_state->addressField());

    const bool detecting = m_state->detecting();
    const bool busy = m_state->busy();
    m_detect->setText(detecting ? QStringLiteral("Détection…") : QStringLiteral("Détecter le pont local"));
    m_detect->setAccessibleName(m_detect->text());
    m_detect->setBusy(detecting);
    // A login or a running search blocks a new search. The login button below depends on the login
    // alone, so the user need not wait for the search to end.
    m_detect->setEnabled(!busy && !detecting);
    m_detect->updateGeometry();
    rebuildChips();
    // The button's text and the chips may have changed width, so the row has to be wrapped again.
    m_bridgeRow->invalidate();

    m_info->setText(m_state->info());
    m_info->setVisible(!m_state->info().isEmpty());
    m_error->setText(m_state->error());
    m_error->setVisible(!m_state->error().isEmpty());

    // The focus is put in safety before the buttons are disabled, and given
    // back once they are enabled again.
    if (busy)
        m_busyFocus->setBusy(true);
    m_login->setText(busy ? QStringLiteral("Connexion…") : QStringLiteral("Se connecter"));
    m_login->setAccessibleName(m_login->text());
    m_login->setEnabled(!busy);
    if (!busy)
        m_busyFocus->setBusy(false);
}

// Compares the labels on show with the wanted ones and recreates the chips only when they differ.
// This matters when a chip is pressed: chooseBridge() emits changed() and leads back here while
// the chip is still sending its click. The list of bridges is unchanged then, so the chip is not
// deleted inside its own signal.
void LoginPage::rebuildChips()
{
    const QList<LanBridge> bridges = m_state->chipBridges();
    QStringList labels;
    for (const LanBridge& bridge : bridges)
        labels << LoginPageState::chipLabel(bridge);
    QStringList shown;
    // A chip already destroyed reads as an empty text, which differs from a non-empty label and so
    // causes a rebuild.
    for (const auto& chip : m_chips)
        shown << (chip ? static_cast<ui::ChoiceChip*>(chip.data())->text() : QString());
    if (shown != labels) {
        for (const auto& chip : std::as_const(m_chips))
            delete chip.data();
        m_chips.clear();
        for (qsizetype index = 0; index < bridges.size(); ++index) {
            auto* chip = new ui::ChoiceChip(labels.at(index), kBridgeIcon);
            chip->setAccessibleName(chip->text());
            chip->setCheckable(true);
            // Chips outlive a search that finds the same companies at other
            // addresses: the bridge is looked up when pressed, not kept.
            connect(chip, &ui::ChoiceChip::clicked, m_state, [this, index] {
                // The position is checked against the current list: a press on index 2 when only
                // two bridges are listed does nothing.
                const QList<LanBridge> listed = m_state->chipBridges();
                if (index < listed.size())
                    m_state->chooseBridge(listed.at(index));
            });
            m_bridgeRow->addWidget(chip);
            m_chips.append(chip);
        }
    }
    const std::optional<LanBridge>& chosen = m_state->chosenBridge();
    // Runs for kept chips too, since a bridge's address, the busy state and the choice can change
    // under the same labels. Chips and bridges have the same length and order here, because they
    // were either just rebuilt or matched label by label, so one index serves both.
    for (qsizetype index = 0; index < m_chips.size(); ++index) {
        auto* chip = static_cast<ui::ChoiceChip*>(m_chips.at(index).data());
        chip->setToolTip(bridges.at(index).toString());
        chip->setEnabled(!m_state->busy());
        // Set on each redraw because a press toggles a checkable chip by itself: pressing the
        // chosen one again would otherwise leave it unchecked. No chip is checked when the chosen
        // bridge lies beyond those listed.
        chip->setChecked(chosen && *chosen == bridges.at(index));
    }
}

}  // namespace ledravine
