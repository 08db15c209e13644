/*
 * Lets the user count a cash drawer by denomination and hands the total back to the caller through
 * a coroutine. The count dialog writes each typed number straight into the caller's DrawerCount,
 * then recomputes the texts from it, so the count and not the widgets holds the state. A second
 * dialog edits the denominations, stores them in the preferences and makes the first one rebuild
 * its rows. drawerCounterOver() wraps this in a function that can be called later, even after its
 * host widget is gone.
 */
#include "reports/count_dialog.h"

#include "cash_api/formatting.h"
#include "cash_api/json.h"
#include "seams/detached.h"
#include "ui/dialog_run.h"
#include "ui/palette.h"
#include "ui/text_field.h"
#include "ui/text_line.h"

#include <QGridLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace ledravine {

namespace {

// An amount without a value is one too large to be computed, which is shown in words and not as
// zero.
QString amountOrTooLarge(const std::optional<qint64>& cents)
{
    return cents ? displayAmount(Json(*cents)) : QStringLiteral("montant trop grand");
}

// `host` is taken by value because it must stay readable in the coroutine after the caller has
// moved on. `preferences` and `count` are references and have to outlive the whole wait.
QCoro::Task<std::optional<qint64>> countDrawer(QPointer<QWidget> host, PreferencesStore& preferences,
                                               DrawerCount& count, qint64 expectedCents)
{
    // The host may have been destroyed between the making of the counter and its call; the result
    // is then the same as for a cancelled count.
    if (!host)
        co_return std::nullopt;
    auto* dialog = new CountDialog(count, expectedCents, preferences, host);
    if (co_await ui::runDialog(dialog) != QDialog::Accepted)
        co_return std::nullopt;
    // The dialog has been filling `count` as the user typed, so the total is read from there.
    // Leaving with "Retour" returns no total, but does not undo the numbers already typed.
    co_return count.totalCents();
}

}  // namespace

// m_grid is installed on m_rows while the members are initialised, so m_rows has to be declared
// before m_grid in the class.
CountDialog::CountDialog(DrawerCount& count, qint64 expectedCents, PreferencesStore& preferences, QWidget* parent)
    : ui::Dialog(QStringLiteral("Billetage"), parent)
    , m_count(count)
    , m_expected(expectedCents)
    , m_preferences(preferences)
    , m_rows(new QWidget)
    , m_grid(new QGridLayout(m_rows))
    , m_validator(new QIntValidator(0, int(kMaxPieces), this))
    , m_total(ui::textLine(QString(), ui::colors::navy, 16, QFont::DemiBold))
    , m_difference(ui::textLine(QString(), ui::colors::muted))
{
    setCardSize(460);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(12);
    m_grid->setVerticalSpacing(6);
    m_grid->setColumnStretch(0, 1);
    bodyLayout()->addWidget(m_rows);
    bodyLayout()->addSpacing(8);
    m_total->setObjectName(QStringLiteral("countTotal"));
    m_difference->setObjectName(QStringLiteral("countDifference"));
    bodyLayout()->addWidget(m_total);
    bodyLayout()->addWidget(m_difference);

    m_edit = addButton(QStringLiteral("Modifier les valeurs…"), ui::Button::Variant::Text);
    connect(m_edit, &ui::Button::clicked, this, &CountDialog::editValues);
    connect(addButton(QStringLiteral("Retour"), ui::Button::Variant::Text), &ui::Button::clicked, this,
            &QDialog::reject);
    m_use = addButton(QStringLiteral("Utiliser ce total"), ui::Button::Variant::Filled);
    // The button is already disabled when there is no total; the handler tests again so that a
    // click cannot accept a count without one.
    connect(m_use, &ui::Button::clicked, this, [this] {
        if (m_count.totalCents())
            accept();
    });
    buildRows();
}

CountDialog::~CountDialog() = default;

// Runs at construction and again after the denominations change. Each field's handler holds its
// row index, so a changed list needs new fields and connections instead of a mere relabelling.
void CountDialog::buildRows()
{
    // The grid made these widgets children of m_rows, so this deletes the labels, fields and
    // totals of the previous build at once. The two lists hold plain pointers to them and must be
    // emptied before anything reads them.
    qDeleteAll(m_rows->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    m_fields.clear();
    m_rowTotals.clear();
    QWidget* previous = nullptr;
    for (qsizetype row = 0; row < m_count.size(); ++row) {
        const QString label = denominationLabel(m_count.denominations()[row]);
        auto* name = ui::textLine(label, ui::colors::navy);
        auto* field = new QLineEdit;
        field->setAccessibleName(label);
        field->setValidator(m_validator);
        field->setAlignment(Qt::AlignRight);
        field->setFixedWidth(96);
        field->setPlaceholderText(QStringLiteral("0"));
        field->setStyleSheet(
            QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 8px; padding: 6px 10px; background: "
                           "white; } QLineEdit:focus { border: 2px solid %2; padding: 5px 9px; }")
                .arg(ui::colors::outline.name(), ui::colors::primary.name()));
        // Filled in before textChanged is connected, so restoring a number does not write it back
        // or refresh totals for a half-built grid. Zero stays blank and shows the placeholder.
        if (const qint64 pieces = m_count.pieces(row))
            field->setText(QString::number(pieces));
        field->installEventFilter(this);
        auto* total = ui::textLine(QString(), ui::colors::navy);
        total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        total->setMinimumWidth(130);
        m_grid->addWidget(name, int(row), 0);
        m_grid->addWidget(field, int(row), 1);
        m_grid->addWidget(total, int(row), 2);
        if (previous)
            setTabOrder(previous, field);
        previous = field;
        m_fields.append(field);
        m_rowTotals.append(total);
        // An emptied field converts to 0, which removes its pieces from the count. One row's
        // change affects the overall total and the difference, hence the full refresh.
        connect(field, &QLineEdit::textChanged, this, [this, row](const QString& typed) {
            m_count.setPieces(row, typed.toLongLong());
            showTotals();
        });
    }
    showTotals();
}

void CountDialog::showTotals()
{
    for (qsizetype row = 0; row < m_rowTotals.size(); ++row) {
        m_rowTotals[row]->setText(amountOrTooLarge(m_count.rowCents(row)));
        m_rowTotals[row]->setAccessibleName(m_rowTotals[row]->text());
    }
    const std::optional<qint64> total = m_count.totalCents();
    m_total->setText(QStringLiteral("Total compté : ") + amountOrTooLarge(total));
    m_total->setAccessibleName(m_total->text());
    m_difference->setText(total ? ledravine::differenceLine(*total, m_expected) : QString());
    m_difference->setAccessibleName(m_difference->text());
    // The line takes no room when there is no total to compare or the comparison has nothing to
    // say.
    m_difference->setVisible(!m_difference->text().isEmpty());
    m_use->setEnabled(total.has_value());
}

bool CountDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A watched object that is not a line edit casts to null, is not found in the list and
        // gives -1, so its keys go on to the base class.
        const qsizetype row = m_fields.indexOf(qobject_cast<QLineEdit*>(watched));
        const int step = key->key() == Qt::Key_Up ? 1 : key->key() == Qt::Key_Down ? -1 : 0;
        if (row >= 0 && step != 0 && key->modifiers() == Qt::NoModifier) {
            // Up adds a piece and Down removes one, within 0 and kMaxPieces: Down at 0 gives -1,
            // brought back to 0.
            const qint64 pieces = std::clamp<qint64>(m_count.pieces(row) + step, 0, kMaxPieces);
            // Setting the text is enough: textChanged updates the count and the totals. Returning
            // true then keeps the line edit from handling the same key.
            m_fields[row]->setText(pieces == 0 ? QString() : QString::number(pieces));
            return true;
        }
    }
    return ui::Dialog::eventFilter(watched, event);
}

void CountDialog::editValues()
{
    auto* editor = new DenominationsDialog(m_count.denominations(), m_preferences, this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    // Deletion on close is deferred to the event loop, so the editor still exists when this
    // handler reads its result. The count must take the new denominations before the rows are
    // rebuilt from it. With `this` as context, the handler cannot run once the count dialog is
    // destroyed.
    connect(editor, &QDialog::accepted, this, [this, editor] {
        m_count.setDenominations(editor->saved());
        buildRows();
    });
    // open() returns at once, so nothing may be read from the editor after this line; the result
    // arrives through the handler above.
    editor->open();
}

DenominationsDialog::DenominationsDialog(const QList<Denomination>& current, PreferencesStore& preferences,
                                         QWidget* parent)
    : ui::Dialog(QStringLiteral("Valeurs du billetage"), parent)
    , m_preferences(preferences)
    , m_notes(new ui::TextField(QStringLiteral("Billets (F)")))
    , m_coins(new ui::TextField(QStringLiteral("Pièces (F)")))
    , m_problem(ui::textLine(QString(), ui::colors::error))
{
    setCardSize(460);
    const DenominationsEdit texts = editTexts(current);
    m_notes->setText(texts.notes);
    m_coins->setText(texts.coins);
    bodyLayout()->addWidget(ui::textLine(QStringLiteral("Des valeurs entières en francs, séparées par des "
                                                        "virgules ; %1 valeurs au plus.")
                                             .arg(kMaxDenominations),
                                         ui::colors::muted));
    bodyLayout()->addSpacing(8);
    bodyLayout()->addWidget(m_notes);
    bodyLayout()->addWidget(m_coins);
    m_problem->setObjectName(QStringLiteral("denominationsProblem"));
    m_problem->hide();
    addAboveFooter(m_problem);
    connect(addButton(QStringLiteral("Retour"), ui::Button::Variant::Text), &ui::Button::clicked, this,
            &QDialog::reject);
    m_save = addButton(QStringLiteral("Enregistrer"), ui::Button::Variant::Filled);
    connect(m_save, &ui::Button::clicked, this, &DenominationsDialog::save);
    // Enter in either field goes through the same check as the button.
    connect(m_notes, &ui::TextField::returnPressed, this, &DenominationsDialog::save);
    connect(m_coins, &ui::TextField::returnPressed, this, &DenominationsDialog::save);
}

DenominationsDialog::~DenominationsDialog() = default;

// A refused entry shows its problem and leaves the dialog open with the texts untouched, and
// nothing is stored.
void DenominationsDialog::save()
{
    DenominationsCheck check = checkDenominations({m_notes->text(), m_coins->text()});
    m_problem->setText(check.problem);
    m_problem->setAccessibleName(check.problem);
    m_problem->setVisible(!check.ok());
    if (!check.ok())
        return;
    storeDenominations(m_preferences, check.denominations);
    // The move comes after the store, which still needs the list, and before accept(), whose
    // signal makes the count dialog read saved().
    m_saved = std::move(check.denominations);
    accept();
}

DrawerCounter drawerCounterOver(QWidget* host, PreferencesStore& preferences)
{
    // The guarded pointer becomes null if the host is destroyed, but `preferences` is a plain
    // reference and must outlive the returned function. countDrawer() receives its own copy of the
    // pointer, so a count in progress does not depend on this lambda staying alive.
    return [host = QPointer<QWidget>(host), &preferences](DrawerCount& count, qint64 expectedCents) {
        return countDrawer(host, preferences, count, expectedCents);
    };
}

}  // namespace ledravine
