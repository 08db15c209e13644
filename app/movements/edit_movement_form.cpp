/*
 * Builds the correction dialog once, then redraws it from a shared EditMovementFormState. Edits go
 * from a widget's signal to a setter of the state and come back through its changed() signal,
 * which runs sync(). The save button starts the state's save(), and the dialog is accepted when
 * corrected() arrives. Closing passes through done(), which tells the state first, because the
 * state can outlive the dialog.
 */
#include "movements/edit_movement_form.h"

#include "cash_api/movement_kinds.h"
#include "movements/form_parts.h"
#include "seams/detached.h"
#include "ui/busy_focus.h"
#include "ui/button.h"
#include "ui/date_choosers.h"
#include "ui/drop_down.h"
#include "ui/segmented_choice.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace ledravine {

namespace {

constexpr int kMaxHeight = 740;

}  // namespace

// The base class is initialised before the members, so state->title() is read while the parameter
// still holds the pointer that m_state then takes over.
EditMovementForm::EditMovementForm(std::shared_ptr<EditMovementFormState> state, QWidget* parent)
    : ui::Dialog(state->title(), parent)
    , m_state(std::move(state))
{
    frameMovementForm(*this, QStringLiteral("editMovementForm"));
    build();
    // Comes after build() because it needs m_save and ends with a first sync(), which touches the
    // widgets created there. It fills m_busyFocus before that sync(), which dereferences it.
    followFormState(this, m_state.get(), m_save, m_busyFocus, &EditMovementForm::sync,
                    &EditMovementFormState::corrected);
}

// Defined here, where ui::BusyFocus is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete it.
EditMovementForm::~EditMovementForm() = default;

void EditMovementForm::build()
{
    QVBoxLayout* body = bodyLayout();
    const EditMovementFormState& state = *m_state;

    auto* warning = formTextLine(EditMovementFormState::closedWarning(), ui::colors::navy);
    // Built even when no closed day is involved, since picking another day can make the warning
    // apply later; sync() shows or hides it.
    m_closedBox = formTintedBox(QStringLiteral("closedBox"), ui::colors::tintOrange, {warning});
    body->addWidget(m_closedBox);

    if (state.doc()) {
        body->addWidget(formTintedBox(QStringLiteral("documentBox"), ui::colors::tintBlue,
                                      {formTextLine(state.documentLine(), ui::colors::navy, nullptr, QFont::DemiBold),
                                       formTextLine(state.amountLine(), ui::colors::navy)}));
    } else {
        auto* client = formTextLine(state.clientLine(), ui::colors::navy);
        client->setObjectName(QStringLiteral("clientLine"));
        body->addWidget(client);
    }

    m_reason = new ui::TextField(QStringLiteral("Motif obligatoire (4 caractères minimum)"), 2);
    m_reason->setObjectName(QStringLiteral("reason"));
    body->addWidget(m_reason);
    connect(m_reason, &ui::TextField::textChanged, m_state.get(), &EditMovementFormState::setReasonField);

    if (!state.estimateNotice().isEmpty()) {
        auto* notice = formTextLine(state.estimateNotice(), ui::colors::muted);
        notice->setObjectName(QStringLiteral("estimateNotice"));
        body->addWidget(notice);
    }

    m_mode = modeChoice(state.modes());
    // Without a document the control stays hidden, so the state keeps its initial mode and the
    // amount field remains in view.
    m_mode->setVisible(state.doc().has_value());
    body->addWidget(m_mode, 0, Qt::AlignLeft);
    connect(m_mode, &ui::SegmentedChoice::valueChanged, m_state.get(), &EditMovementFormState::setMode);

    m_amount = amountField(QStringLiteral("Nouveau montant"));
    body->addWidget(m_amount);
    connect(m_amount, &ui::TextField::textChanged, m_state.get(), &EditMovementFormState::setAmountField);

    m_settleNotice = formTextLine(EditMovementFormState::settleNotice(), ui::colors::navy, nullptr, QFont::DemiBold);
    m_settleNotice->setObjectName(QStringLiteral("settleNotice"));
    body->addWidget(m_settleNotice);

    m_method = methodChoice(allMethods());
    body->addWidget(m_method);
    connect(m_method, &ui::DropDown::valueChosen, m_state.get(), &EditMovementFormState::setMethod);

    m_date = dateButton(state.dateButtonText());
    body->addWidget(m_date, 0, Qt::AlignLeft);
    connect(m_date, &ui::Button::clicked, this,
            [this] { startDetached(m_state->chooseDate(ui::dayChooserOver(this))); });

    const auto field = [this, body](const QString& label, const QString& name, int lines,
                                    void (EditMovementFormState::*setter)(const QString&)) {
        auto* text = new ui::TextField(label, lines);
        text->setObjectName(name);
        body->addWidget(text);
        connect(text, &ui::TextField::textChanged, m_state.get(), setter);
        return text;
    };
    m_label = field(QStringLiteral("Libellé"), QStringLiteral("label"), 1, &EditMovementFormState::setLabelField);
    m_reference = field(QStringLiteral("Référence du justificatif"), QStringLiteral("reference"), 1,
                        &EditMovementFormState::setReferenceField);
    m_note = field(QStringLiteral("Note"), QStringLiteral("note"), 2, &EditMovementFormState::setNoteField);

    body->addStretch(1);

    ui::Button* back = addButton(QStringLiteral("Retour"), ui::Button::Variant::Text);
    back->setObjectName(QStringLiteral("back"));
    connect(back, &ui::Button::clicked, this, &QDialog::reject);
    m_save = addButton(state.saveButtonText(), ui::Button::Variant::Filled);
    m_save->setObjectName(QStringLiteral("save"));
    connect(m_save, &ui::Button::clicked, m_state.get(), [this] { startDetached(m_state->save()); });

    // Above the footer, out of the scrolling body: a refusal is read however
    // far the body is scrolled.
    m_error = formTextLine(QString(), ui::colors::error);
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setContentsMargins(24, 8, 24, 0);
    addAboveFooter(m_error);
}

void EditMovementForm::sync()
{
    const EditMovementFormState& state = *m_state;
    m_closedBox->setVisible(state.touchesClosedDay());
    syncFieldText(m_reason, state.reasonField());
    m_mode->setValue(state.mode());
    // The amount field and the calculation notice replace each other. The typed amount stays in
    // the state, so it is there again when the mode changes back.
    m_amount->setVisible(!state.settlesBalance());
    // While the user types, the state already holds the field's text and nothing is written back.
    // The first sync() copies the payment's amount in; a setter called in return finds an equal
    // text and emits nothing.
    syncFieldText(m_amount, state.amountField());
    m_settleNotice->setVisible(state.settlesBalance());
    m_method->setCurrentValue(state.method());
    m_date->setText(state.dateButtonText());
    m_date->setAccessibleName(state.dateButtonText());
    syncFieldText(m_label, state.labelField());
    syncFieldText(m_reference, state.referenceField());
    syncFieldText(m_note, state.noteField());
    // Compares with the line's previous text, so a later sync() with the same error, for instance
    // after an edit of the note, does not move the focus again.
    const bool newError = syncErrorLine(m_error, state.error());
    // Runs before the focus choices below, because ending a save gives the focus back and would
    // otherwise override them.
    syncSaveButton(m_save, *m_busyFocus, state.saving(), state.saveButtonText());
    if (!newError)
        return;
    // The reason is what is missing: the cashier types it at once.
    if (state.error() == EditMovementFormState::reasonRefusal())
        m_reason->setFocus(Qt::OtherFocusReason);
    // Where the keyboard is after a refusal is where the cashier looks next.
    if (QWidget* focused = focusWidget())
        scrollIntoView(focused);
}

// Both accept() and reject() of QDialog end here. The state is closed first, so a late answer to
// an open question or day chooser is dropped.
void EditMovementForm::done(int result)
{
    m_state->close();
    ui::Dialog::done(result);
}

void EditMovementForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // A reason is always typed here: one stray key never throws it away.
        event->accept();
        return;
    }
    ui::Dialog::keyPressEvent(event);
}

void EditMovementForm::resizeEvent(QResizeEvent* event)
{
    fitFormCard(*this, kMaxHeight);
    ui::Dialog::resizeEvent(event);
}

void EditMovementForm::showEvent(QShowEvent* event)
{
    ui::Dialog::showEvent(event);
    // The reason starts empty whatever the payment holds, and save() refuses to go on without it,
    // so typing starts there.
    m_reason->setFocus(Qt::OtherFocusReason);
}

}  // namespace ledravine
