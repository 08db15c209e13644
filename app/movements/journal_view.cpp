#include "movements/journal_view.h"

#include "home/cash_home_state.h"
#include "home/period_filter.h"
#include "movements/movement_entry.h"
#include "movements/movement_list.h"
#include "seams/detached.h"
#include "ui/button.h"
#include "ui/drop_down.h"
#include "ui/empty_info.h"
#include "ui/section_heading.h"
#include "ui/section_scroll.h"
#include "ui/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ledravine {

JournalView::JournalView(CashHomeState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_scroll(new ui::SectionScroll)
    , m_period(new PeriodFilter(state))
    , m_kind(new ui::DropDown(QStringLiteral("Type")))
    , m_count(new QLabel)
    , m_empty(new ui::EmptyInfo(QStringLiteral("Aucun mouvement pour cette période.")))
    , m_list(new MovementList)
    , m_more(new ui::Button(QStringLiteral("Afficher la suite"), ui::Button::Variant::Text))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);

    m_kind->setChoices(kindChoices());
    m_kind->setFixedWidth(200);
    m_count->setFont(ui::bodyFont(15));
    m_count->setStyleSheet(QStringLiteral("color: %1;").arg(ui::colors::muted.name()));

    auto* items = m_scroll->items();
    int at = 0;
    items->insertWidget(at++, new ui::SectionHeading(QStringLiteral("Journal des mouvements")));
    items->insertWidget(at++, m_period);
    items->insertWidget(at++, m_kind, 0, Qt::AlignLeft);
    items->insertWidget(at++, m_count);
    items->insertWidget(at++, m_empty);
    items->insertWidget(at++, m_list);
    items->insertWidget(at++, m_more, 0, Qt::AlignHCenter);

    connect(m_kind, &ui::DropDown::valueChosen, this,
            [this](const QString& kind) { m_state.journalSection().setKindFilter(kind); });
    connect(m_more, &ui::Button::clicked, this, [this] { startDetached(m_state.refresh(true)); });
    connect(m_list, &MovementList::movementChosen, this, [this](const JsonObject& movement) {
        startDetached(m_state.movementOperations().showMovement(movement, movementWindowsOver(m_state.api(), this)));
    });
    connect(&m_state, &CashHomeState::changed, this, &JournalView::redraw);
    redraw();
}

JournalView::~JournalView() = default;

void JournalView::redraw()
{
    if (m_kind->currentValue() != m_state.kindFilter())
        m_kind->setCurrentValue(m_state.kindFilter());
    m_count->setText(QString::number(m_state.movementsTotal()) + QStringLiteral(" mouvements"));
    m_list->setRecords(m_state.movements(), m_state.journalSection().generation());
    m_empty->setVisible(m_state.movements().empty() && !m_state.loading());
    m_list->setVisible(!m_state.movements().empty());
    m_more->setVisible(m_state.journalSection().hasMore());
}

}  // namespace ledravine
