/*
 * Shows a new movement as a dialog while MovementFormState holds the values and does the work.
 * build() creates the widgets and wires their edits to the state's setters; sync() goes the other
 * way and copies the state into the widgets. The client results are the one part rebuilt while the
 * form is open. Closing by any route that reaches done() tells the state first. The state is
 * shared, so it can outlive the form while a save is still running.
 */
#include "movements/movement_form.h"

#include "movements/form_parts.h"

#include "cash_api/formatting.h"
#include "cash_api/movement_kinds.h"
#include "seams/detached.h"
#include "ui/busy_focus.h"
#include "ui/button.h"
#include "ui/date_choosers.h"
#include "ui/drop_down.h"
#include "ui/icon_button.h"
#include "ui/pressable.h"
#include "ui/segmented_choice.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <memory>

namespace ledravine {

namespace {

// The height limit handed to fitFormCard() at each resize.
constexpr int kMaxHeight = 760;

// One result of the client search: a compact line that chooses the client
// when pressed (mouse, Enter or Space).
class ClientLine final : public ui::Pressable
{
public:
    ClientLine(const QString& text, QWidget* parent)
        : ui::Pressable(parent)
    {
        setText(text);
        setAccessibleName(text);
        setFont(ui::bodyFont(15));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // The 24 is the 12 pixels that paintEvent() leaves free on each side of the text, so a line at
    // its hinted width shows its text whole.
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) + 24, 40}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // Drawn one pixel inside the widget, so that the antialiased edge is not cut off at its
        // border.
        shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
        paintStateLayer(painter, shape, ui::colors::navy);
        paintFocusRing(painter, shape);
        painter.setPen(ui::colors::navy);
        const QRect content = rect().adjusted(12, 0, -12, 0);
        painter.drawText(content, Qt::AlignVCenter | Qt::AlignLeft,
                         fontMetrics().elidedText(text(), Qt::ElideRight, content.width()));
    }
};

}  // namespace

// For callers that do not need the state afterwards; openMovementForm() makes its own and uses the
// other constructor, because it reads the saver after the form has closed.
MovementForm::MovementForm(CashApi& api, QString kind, std::optional<JsonObject> doc, QWidget* parent)
    : MovementForm(std::make_shared<MovementFormState>(api, std::move(kind), std::move(doc)), parent)
{
}

// Reading the title here and moving the pointer below is sound because the base class is
// initialized before the members.
MovementForm::MovementForm(std::shared_ptr<MovementFormState> state, QWidget* parent)
    : ui::Dialog(state->title(), parent)
    , m_state(std::move(state))
{
    frameMovementForm(*this, QStringLiteral("movementForm"));
    build();
    // Must come after build(), which creates the save button passed here.
    followFormState(this, m_state.get(), m_save, m_busyFocus, &MovementForm::sync, &MovementFormState::recorded);
}

MovementForm::~MovementForm() = default;

// Runs once, from the constructor. The order in which widgets join the body is their order on
// screen, and since they are created in that same order it also gives the initial tab order.
void MovementForm::build()
{
    QVBoxLayout* body = bodyLayout();
    const MovementFormState& state = *m_state;

    m_documentLine = formTextLine(QString(), ui::colors::navy, nullptr, QFont::DemiBold);
    m_balanceLine = formTextLine(QString(), ui::colors::navy);
    m_documentBox = formTintedBox(QStringLiteral("documentBox"), ui::colors::tintBlue, {m_documentLine, m_balanceLine});
    body->addWidget(m_documentBox);

    m_notice = formTextLine(state.estimateNotice(), ui::colors::muted, nullptr);
    m_notice->setObjectName(QStringLiteral("estimateNotice"));
    body->addWidget(m_notice);

    // One container for the heading, the search field and the results, so that a single
    // setVisible() hides the whole block when no client is needed.
    m_accountBlock = new QWidget;
    m_accountBlock->setObjectName(QStringLiteral("accountBlock"));
    auto* account = new QVBoxLayout(m_accountBlock);
    account->setContentsMargins(0, 0, 0, 0);
    account->setSpacing(8);
    account->addWidget(
        formTextLine(QStringLiteral("Compte client Sage"), ui::colors::navy, m_accountBlock, QFont::Bold));
    m_clientSearch = new ui::TextField(state.clientSearchLabel(), 1, m_accountBlock);
    m_clientSearch->setObjectName(QStringLiteral("clientSearch"));
    ui::IconButton* search = m_clientSearch->addTrailingButton(ui::icons::search, QStringLiteral("Rechercher"));
    search->setObjectName(QStringLiteral("clientSearchButton"));
    account->addWidget(m_clientSearch);
    m_clientResults = new QWidget(m_accountBlock);
    m_clientResults->setObjectName(QStringLiteral("clientResults"));
    auto* results = new QVBoxLayout(m_clientResults);
    results->setContentsMargins(0, 0, 0, 0);
    results->setSpacing(0);
    account->addWidget(m_clientResults);
    body->addWidget(m_accountBlock);
    // The state is the receiver of these connections, so Qt drops them if either side is
    // destroyed. Enter in the field and the search button lead to the same slot.
    connect(m_clientSearch, &ui::TextField::textChanged, m_state.get(), &MovementFormState::setClientSearchField);
    connect(m_clientSearch, &ui::TextField::returnPressed, m_state.get(), &MovementFormState::searchClient);
    connect(search, &ui::IconButton::clicked, m_state.get(), &MovementFormState::searchClient);

    m_mode = modeChoice(state.modes());
    body->addWidget(m_mode, 0, Qt::AlignLeft);
    connect(m_mode, &ui::SegmentedChoice::valueChanged, m_state.get(), &MovementFormState::setMode);

    m_amount = amountField(QStringLiteral("Montant"));
    body->addWidget(m_amount);
    connect(m_amount, &ui::TextField::textChanged, m_state.get(), &MovementFormState::setAmountField);

    m_settleLine = formTextLine(state.settleLine(), ui::colors::navy, nullptr, QFont::DemiBold);
    m_settleLine->setObjectName(QStringLiteral("settleLine"));
    body->addWidget(m_settleLine);

    m_method = methodChoice(state.methods());
    body->addWidget(m_method);
    connect(m_method, &ui::DropDown::valueChosen, m_state.get(), &MovementFormState::setMethod);

    m_date = dateButton(state.dateButtonText());
    body->addWidget(m_date, 0, Qt::AlignLeft);
    // The day chooser opens over this form, and the click handler returns at once while it waits
    // for a day.
    connect(m_date, &ui::Button::clicked, this,
            [this] { startDetached(m_state->chooseDate(ui::dayChooserOver(this))); });

    // Creates a text field, appends it to the body and ties its edits to one setter of the state.
    // The setter is a member pointer, so a wrong signature fails at compile time.
    const auto field = [this, body](const QString& label, const QString& name, int lines,
                                    void (MovementFormState::*setter)(const QString&)) {
        auto* text = new ui::TextField(label, lines);
        text->setObjectName(name);
        body->addWidget(text);
        connect(text, &ui::TextField::textChanged, m_state.get(), setter);
        return text;
    };
    m_label = field(state.labelFieldLabel(), QStringLiteral("label"), 1, &MovementFormState::setLabelField);
    m_category =
        field(QStringLiteral("Catégorie *"), QStringLiteral("category"), 1, &MovementFormState::setCategoryField);
    m_payee = field(QStringLiteral("Bénéficiaire"), QStringLiteral("payee"), 1, &MovementFormState::setPayeeField);
    m_reference = field(QStringLiteral("Référence du justificatif"), QStringLiteral("reference"), 1,
                        &MovementFormState::setReferenceField);
    m_note = field(QStringLiteral("Note"), QStringLiteral("note"), 3, &MovementFormState::setNoteField);

    m_error = formTextLine(QString(), ui::colors::error, nullptr);
    m_error->setObjectName(QStringLiteral("error"));
    body->addWidget(m_error);
    // Takes up spare height below the error line, so a short form keeps its fields together at the
    // top.
    body->addStretch(1);

    m_back = addButton(QStringLiteral("Retour"), ui::Button::Variant::Text);
    m_back->setObjectName(QStringLiteral("back"));
    // Goes through reject() like any other cancellation; unlike Escape, it does not look at
    // unsaved input or a running save.
    connect(m_back, &ui::Button::clicked, this, &QDialog::reject);
    m_save = addButton(state.saveButtonText(), ui::Button::Variant::Filled);
    m_save->setObjectName(QStringLiteral("save"));
    connect(m_save, &ui::Button::clicked, m_state.get(), &MovementFormState::save);

    // What does not depend on the state's later changes is set once.
    m_documentBox->setVisible(state.doc().has_value());
    m_documentLine->setText(state.documentLine());
    m_balanceLine->setText(state.balanceLine());
    // An empty notice is hidden rather than left as a blank line taking up space.
    m_notice->setVisible(!state.estimateNotice().isEmpty());
    m_accountBlock->setVisible(state.needsClient());
    m_mode->setVisible(state.doc().has_value());
    // The category and the payee belong to expenses alone. For other kinds the fields exist but
    // stay hidden, so sync() can fill them without testing the kind.
    const bool expense = state.kind() == kinds::expense;
    m_category->setVisible(expense);
    m_payee->setVisible(expense);
}

// Copies the state's present values into the widgets, whichever of them changed. It has to stay
// cheap and repeatable, and must not assume that a particular field caused the call.
void MovementForm::sync()
{
    const MovementFormState& state = *m_state;
    m_clientSearch->setLabel(state.clientSearchLabel());
    syncFieldText(m_clientSearch, state.clientSearchField());
    // The lines are rebuilt only when the client list differs from the one shown. Rebuilding on
    // each call would destroy the line that has the keyboard focus whenever some other field
    // changed.
    if (m_shownClients != state.clients())
        showClients();

    m_mode->setValue(state.mode());
    // The amount field and the settle line exclude each other: when the balance is settled the
    // line replaces the field, otherwise the field is back with the text it had in the state.
    m_amount->setVisible(!state.settlesBalance());
    syncFieldText(m_amount, state.amountField());
    m_settleLine->setVisible(state.settlesBalance());
    m_method->setCurrentValue(state.method());
    m_date->setText(state.dateButtonText());
    m_date->setAccessibleName(state.dateButtonText());
    syncFieldText(m_label, state.labelField());
    syncFieldText(m_category, state.categoryField());
    syncFieldText(m_payee, state.payeeField());
    syncFieldText(m_reference, state.referenceField());
    syncFieldText(m_note, state.noteField());

    // The error line ends the scrolling body.
    if (syncErrorLine(m_error, state.error()))
        scrollIntoView(m_error);
    // Comes last and takes the busy-focus helper as well, since the button's state and text follow
    // the save.
    syncSaveButton(m_save, *m_busyFocus, state.saving(), state.saveButtonText());
}

// Replaces all result lines with those of the state's current client list. An empty list leaves no
// lines and hides their container.
void MovementForm::showClients()
{
    auto* layout = m_clientResults->layout();
    const auto lines = m_clientResults->findChildren<ClientLine*>(Qt::FindDirectChildrenOnly);
    // Later, not now: the line being pressed may be among them.
    for (ClientLine* line : lines) {
        // Hidden and taken out of the layout at once, because deleteLater() leaves the widget in
        // place until control returns to the event loop. Otherwise old and new lines would show
        // together.
        line->hide();
        layout->removeWidget(line);
        line->deleteLater();
    }
    // Stored before the lines are made: each line's index counts into this copy, and sync()
    // compares against it to decide whether to come here again.
    m_shownClients = m_state->clients();
    // New widgets join the end of the tab chain: put the lines right after
    // the search button instead of after the footer.
    QWidget* previous = m_clientSearch->findChild<ui::IconButton*>();
    for (std::size_t index = 0; index < m_shownClients.size(); ++index) {
        auto* line = new ClientLine(MovementFormState::clientLine(m_shownClients[index]), m_clientResults);
        layout->addWidget(line);
        // The index is captured by value. It stays right because a changed client list replaces
        // the lines together with their handlers.
        connect(line, &ClientLine::clicked, this, [this, index] { chooseClient(int(index)); });
        // Each line is placed after the one before it: with two clients, Tab goes from the search
        // button to the first line and then to the second.
        QWidget::setTabOrder(previous, line);
        previous = line;
    }
    m_clientResults->setVisible(!m_shownClients.empty());
}

void MovementForm::chooseClient(int index)
{
    m_state->chooseClient(index);
    // The chosen line is gone with the list: go on with the amount.
    m_amount->setFocus(Qt::TabFocusReason);
}

// QDialog's accept() and reject() both end here, so the state hears of the closing whichever way
// the form ends. It is told before the base class finishes the dialog and lets the waiting opener
// go on.
void MovementForm::done(int result)
{
    m_state->close();
    ui::Dialog::done(result);
}

void MovementForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Accepted and returned from even when the form stays open; passed on to the base class,
        // the key would reach QDialog's own handling, which rejects on Escape.
        event->accept();
        // One stray key never throws away what the cashier typed, nor a save
        // that may still be recorded: then only "Retour" or the cross leave.
        if (!m_state->saving() && !m_state->edited())
            reject();
        return;
    }
    ui::Dialog::keyPressEvent(event);
}

void MovementForm::resizeEvent(QResizeEvent* event)
{
    // Fitted again at each resize, so the card follows the space it has, up to the height limit.
    fitFormCard(*this, kMaxHeight);
    ui::Dialog::resizeEvent(event);
}

// Puts the cursor where the entry starts: in the client search when a client is still needed,
// otherwise in the amount. This waits for the show event and follows the base class's handling, so
// that a focus set there does not override it.
void MovementForm::showEvent(QShowEvent* event)
{
    ui::Dialog::showEvent(event);
    (m_state->needsClient() ? m_clientSearch : m_amount)->setFocus(Qt::OtherFocusReason);
}

}  // namespace ledravine
