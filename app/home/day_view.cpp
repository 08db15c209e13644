/*
 * Builds the day view once and refreshes its figures from the shared state. Each change signal of
 * the state leads to redraw(), which rewrites the texts but refills the movement list only when
 * the report differs. Clicks go the other way: they start detached operations on the state, or
 * emit a signal for the enclosing screen, and the view itself stores no result of them.
 */
#include "home/day_view.h"

#include "cash_api/cash_api.h"
#include "cash_api/formatting.h"
#include "cash_api/movement_kinds.h"
#include "cash_api/records.h"
#include "home/cash_home_state.h"
#include "home/metrics_grid.h"
#include "common/period_view.h"
#include "movements/movement_entry.h"
#include "movements/movement_list.h"
#include "seams/detached.h"
#include "ui/button.h"
#include "ui/empty_info.h"
#include "ui/figure_tile.h"
#include "ui/flow_layout.h"
#include "ui/section_heading.h"
#include "ui/section_scroll.h"
#include "ui/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ledravine {

namespace {

}  // namespace

// The member widgets are created without a parent; the layouts and the metrics grid adopt them as
// they are inserted, so a widget left out of both would have no owner.
DayView::DayView(CashHomeState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_identity(new QLabel)
    , m_cash(new ui::FigureTile(ui::icons::wallet, QStringLiteral("Espèces en caisse"), ui::colors::tintBlue,
                                ui::colors::primary))
    , m_remaining(new ui::FigureTile(ui::icons::pendingActions, QStringLiteral("Reste des factures"),
                                     ui::colors::tintOrange, ui::colors::warning))
    , m_counts(new ui::FigureTile(ui::icons::checklist, QStringLiteral("Factures soldées / non soldées"),
                                  ui::colors::tintGreen, ui::colors::success))
    , m_latest(new MovementList)
    , m_empty(new ui::EmptyInfo(
          QStringLiteral("Aucun mouvement pour cette journée. Saisissez un versement ou une dépense.")))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new ui::SectionScroll;
    outer->addWidget(scroll);

    auto* items = scroll->items();
    // Counts the insert positions, 0 for the first heading to 6 for the movement list, which
    // places the items in this order ahead of anything the scroll's layout already holds.
    int at = 0;
    items->insertWidget(at++,
                        new ui::SectionHeading(QStringLiteral("Situation de caisse"), dayButtonOver(state.period())));
    m_identity->setFont(ui::bodyFont(15));
    m_identity->setStyleSheet(QStringLiteral("color: %1;").arg(ui::colors::muted.name()));
    items->insertWidget(at++, m_identity);
    auto* metrics = new MetricsGrid;
    metrics->addTile(m_cash);
    metrics->addTile(m_remaining);
    metrics->addTile(m_counts);
    items->insertWidget(at++, metrics);

    auto* actions = new QWidget;
    auto* flow = new ui::FlowLayout(actions, 8);
    auto* payment =
        new ui::Button(ui::icons::callReceived, QStringLiteral("Nouveau versement"), ui::Button::Variant::Filled);
    auto* expense =
        new ui::Button(ui::icons::callMade, QStringLiteral("Nouvelle dépense"), ui::Button::Variant::Outlined);
    auto* find =
        new ui::Button(ui::icons::description, QStringLiteral("Rechercher une pièce"), ui::Button::Variant::Outlined);
    flow->addWidget(payment);
    flow->addWidget(expense);
    flow->addWidget(find);
    items->insertWidget(at++, actions);
    connect(payment, &ui::Button::clicked, this, [this] { startEntry(kinds::payment); });
    connect(expense, &ui::Button::clicked, this, [this] { startEntry(kinds::expense); });
    connect(find, &ui::Button::clicked, this, &DayView::findDocument);

    items->insertWidget(at++, new ui::SectionHeading(QStringLiteral("Derniers mouvements")));
    items->insertWidget(at++, m_empty);
    items->insertWidget(at++, m_latest);
    // The signal hands over the whole record, so the detail needs no lookup by row, and the list
    // may be refilled while the detached operation runs.
    connect(m_latest, &MovementList::movementChosen, this, [this](const JsonObject& movement) {
        startDetached(m_state.movementOperations().showMovement(movement, movementWindowsOver(m_state.api(), this)));
    });

    connect(&m_state, &CashHomeState::changed, this, &DayView::redraw);
    // The signal reports only later changes, so the first fill has to be a direct call.
    redraw();
}

DayView::~DayView() = default;

void DayView::redraw()
{
    const CashApi& api = m_state.api();
    m_identity->setText(api.company() + QStringLiteral(" • ") + api.username());
    const DaySummary summary(m_state.summary());
    m_cash->setFigure(displayAmount(summary.balanceCents()));
    m_remaining->setFigure(displayAmount(summary.invoicesRemainingCents()));
    m_counts->setFigure(QString::number(summary.invoicesPaid()) + QStringLiteral(" / ")
                        + QString::number(summary.invoicesUnpaid()));
    // Refilling resets the model and drops the keyboard's current card, so a change that leaves
    // the report equal must not reach the list.
    if (m_state.report() != m_shownReport) {
        m_shownReport = m_state.report();
        // A new generation forces a full replacement. The list is newest first, so a new movement
        // belongs at row 0: with c, b, a shown and d, c, b, a arriving under the same generation,
        // the model would append the fourth record and show c, b, a, a. At the limit of eight, the
        // unchanged size would even make it ignore the new records.
        m_latest->setRecords(m_state.daySection().latestMovements(), ++m_reportGeneration);
    }
    // Read after the refill, since it decides which of the two widgets shows; exactly one of them
    // is made visible.
    const bool none = m_latest->count() == 0;
    m_empty->setVisible(none);
    m_latest->setVisible(!none);
}

void DayView::startEntry(const QString& kind)
{
    startDetached(m_state.entry(movementFormOver(m_state.api(), this), kind));
}

}  // namespace ledravine
