/*
 * Lays out the journal page once and then keeps it in step with data owned elsewhere. The kind
 * drop-down writes to the section, the button below the list asks the screen for more, and a
 * chosen card starts the detail flow. The answers come back by one path: SectionScreen emits
 * changed and redraw() copies the section's state into the widgets.
 */
#include "movements/journal_view.h"

#include "common/home_period.h"
#include "common/period_view.h"
#include "common/section_screen.h"
#include "movements/journal_section.h"
#include "movements/movement_entry.h"
#include "movements/movement_list.h"
#include "movements/movement_operations.h"
#include "movements/movement_windows.h"
#include "seams/detached.h"
#include "ui/button.h"
#include "ui/drop_down.h"
#include "ui/empty_info.h"
#include "ui/section_heading.h"
#include "ui/period_filter.h"
#include "ui/section_scroll.h"
#include "ui/text_line.h"
#include "ui/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ledravine {

JournalView::JournalView(SectionScreen& screen, JournalSection& section, MovementOperations& operations,
                         QWidget* parent)
    : QWidget(parent)
    , m_screen(screen)
    , m_section(section)
    , m_operations(operations)
    , m_scroll(new ui::SectionScroll)
    , m_period(periodFilterOver(screen.period()))
    , m_kind(new ui::DropDown(QStringLiteral("Type")))
    , m_count(ui::textLine(QString(), ui::colors::muted))
    , m_empty(new ui::EmptyInfo(QStringLiteral("Aucun mouvement pour cette période.")))
    , m_list(new MovementList)
    , m_more(new ui::Button(QStringLiteral("Afficher la suite"), ui::Button::Variant::Text))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);

    m_kind->setChoices(kindChoices());
    m_kind->setFixedWidth(200);

    auto* items = m_scroll->items();
    // Counting up from 0 puts the seven parts at positions 0 to 6, ahead of anything the scroll's
    // layout already holds.
    int at = 0;
    items->insertWidget(at++, new ui::SectionHeading(QStringLiteral("Journal des mouvements")));
    items->insertWidget(at++, m_period);
    items->insertWidget(at++, m_kind, 0, Qt::AlignLeft);
    items->insertWidget(at++, m_count);
    items->insertWidget(at++, m_empty);
    items->insertWidget(at++, m_list);
    items->insertWidget(at++, m_more, 0, Qt::AlignHCenter);

    connect(m_kind, &ui::DropDown::valueChosen, this, [this](const QString& kind) { m_section.setKindFilter(kind); });
    connect(m_more, &ui::Button::clicked, this, [this] { startDetached(m_screen.refresh(true)); });
    // The windows are made anew for each chosen card, over this view; the task runs detached, so
    // the click handler does not wait for the detail to close.
    connect(m_list, &MovementList::movementChosen, this, [this](const JsonObject& movement) {
        startDetached(m_operations.showMovement(movement, movementWindowsOver(m_screen.api(), this)));
    });
    connect(&m_screen, &SectionScreen::changed, this, &JournalView::redraw);
    // The first fill: without it the widgets would keep their construction state until the next
    // changed signal.
    redraw();
}

JournalView::~JournalView() = default;

void JournalView::redraw()
{
    // An equal value is left alone, so a redraw caused by something else does not touch the
    // drop-down.
    if (m_kind->currentValue() != m_section.kindFilter())
        m_kind->setCurrentValue(m_section.kindFilter());
    m_count->setText(QString::number(m_section.movementsTotal()) + QStringLiteral(" mouvements"));
    m_list->setRecords(m_section.movements(), m_section.generation());
    // An empty list during a load shows neither the cards nor this notice, since the period may
    // still turn out to have movements.
    m_empty->setVisible(m_section.movements().empty() && !m_screen.loading());
    m_list->setVisible(!m_section.movements().empty());
    m_more->setVisible(m_section.hasMore());
}

}  // namespace ledravine
