/*
 * Lays out the documents section and keeps its widgets in step with the section's state. Input
 * goes out through the setters of DocumentsSection, a refresh of the screen for more documents, or
 * the flow for a chosen card. The result comes back through the screen's changed signal, on which
 * redraw() copies the state into the widgets. Enter in the search field spans both directions:
 * m_firstCardAsked remembers it until a redraw finds the list current.
 */
#include "documents/documents_view.h"

#include "common/home_period.h"
#include "common/period_view.h"
#include "common/section_screen.h"
#include "documents/document_dialogs.h"
#include "documents/document_flow.h"
#include "documents/document_list_model.h"
#include "documents/document_windows.h"
#include "documents/documents_section.h"
#include "seams/detached.h"
#include "ui/button.h"
#include "ui/card_column.h"
#include "ui/card_delegate.h"
#include "ui/card_list.h"
#include "ui/card_row.h"
#include "ui/screen_shortcuts.h"
#include "ui/drop_down.h"
#include "ui/empty_info.h"
#include "ui/flow_layout.h"
#include "ui/section_heading.h"
#include "ui/section_scroll.h"
#include "ui/text_field.h"
#include "ui/period_filter.h"
#include "ui/text_line.h"
#include "ui/theme.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QVBoxLayout>

namespace ledravine {

DocumentsView::DocumentsView(SectionScreen& screen, DocumentsSection& section, DocumentFlow& flow, QWidget* parent)
    : QWidget(parent)
    , m_screen(screen)
    , m_section(section)
    , m_flow(flow)
    , m_scroll(new ui::SectionScroll)
    , m_lastReading(ui::textLine(QString(), ui::colors::muted))
    , m_period(periodFilterOver(screen.period()))
    , m_search(new ui::TextField(QStringLiteral("Numéro, client ou référence")))
    , m_type(new ui::DropDown(QStringLiteral("Type")))
    , m_status(new ui::DropDown(QStringLiteral("Solde")))
    , m_count(ui::textLine(QString(), ui::colors::muted))
    , m_empty(new ui::EmptyInfo(
          QStringLiteral("Aucun document trouvé. Vérifiez les filtres ou lancez la lecture LEDRAVINE dans le bridge.")))
    , m_model(new DocumentListModel(this))
    , m_cards(new ui::CardColumn(m_model, ui::CardRow::kTallHeight + ui::CardDelegate::kSpacing,
                                 QStringLiteral("Documents")))
    , m_more(new ui::Button(QStringLiteral("Afficher la suite"), ui::Button::Variant::Text))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);

    m_search->setObjectName(QStringLiteral("documentSearch"));
    m_search->setLeadingIcon(ui::icons::search);
    m_search->setAccessibleName(m_search->label());
    // Key presses reach the inner line edit and not this widget, so Escape has to be caught there
    // by eventFilter.
    m_search->lineEdit()->installEventFilter(this);
    m_type->setChoices(typeChoices());
    m_status->setChoices(statusChoices());
    m_type->setFixedWidth(200);
    m_status->setFixedWidth(240);
    auto* filters = new QWidget;
    auto* row = new ui::FlowLayout(filters, 12);
    row->addWidget(m_type);
    row->addWidget(m_status);

    auto* items = m_scroll->items();
    // Counting up from 0 puts these widgets in reading order above whatever the layout already
    // holds.
    int at = 0;
    items->insertWidget(at++, new ui::SectionHeading(QStringLiteral("Pièces et comptes clients")));
    items->insertWidget(at++, m_lastReading);
    items->insertWidget(at++, m_period);
    items->insertWidget(at++, m_search);
    items->insertWidget(at++, filters);
    items->insertWidget(at++, m_count);
    items->insertWidget(at++, m_empty);
    items->insertWidget(at++, m_cards);
    items->insertWidget(at++, m_more, 0, Qt::AlignHCenter);

    connect(m_search, &ui::TextField::textChanged, this, [this, &section](const QString& text) {
        // Typing again withdraws an earlier Enter, so the focus does not jump to the cards in the
        // middle of a word.
        m_firstCardAsked = false;
        section.setSearchField(text);
    });
    // Enter in the search field goes on to the first card of the text typed,
    // never of a list still on screen from an earlier search.
    connect(m_search, &ui::TextField::returnPressed, this, [this, &section] {
        // Asked once the search is under way, so that an error left by an
        // earlier load is not taken for this one's.
        section.searchNow();
        m_firstCardAsked = true;
        // If no search was waiting, nothing is reloaded and no redraw need follow, so the move is
        // tried right away.
        goToFirstCardWhenCurrent();
    });
    connect(m_type, &ui::DropDown::valueChosen, &section, &DocumentsSection::setTypeFilter);
    connect(m_status, &ui::DropDown::valueChosen, &section, &DocumentsSection::setStatusFilter);
    connect(m_more, &ui::Button::clicked, this, [this] { startDetached(m_screen.refresh(true)); });
    connect(m_cards, &ui::CardColumn::chosen, this, &DocumentsView::open);
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        // Not while a dialog is over the list, even one the focus has left.
        if (!ui::dialogOver(*this))
            focusSearch();
    });
    connect(&m_screen, &SectionScreen::changed, this, &DocumentsView::redraw);
    // Drawn once without waiting for the signal, as the section may already hold filters and
    // documents when this view is made.
    redraw();
}

DocumentsView::~DocumentsView() = default;

void DocumentsView::focusSearch()
{
    m_search->lineEdit()->setFocus(Qt::ShortcutFocusReason);
    m_search->lineEdit()->selectAll();
}

bool DocumentsView::eventFilter(QObject* watched, QEvent* event)
{
    // Escape is taken only while there is text to clear; in an empty field it goes on to the
    // normal handling.
    if (watched == m_search->lineEdit() && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !m_search->text().isEmpty()) {
        m_search->setText(QString());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void DocumentsView::open(int row)
{
    // The flow takes the record by value, so it does not need the row to last: the list may be
    // reloaded while the dialogs are open.
    startDetached(m_flow.showDocument(m_model->record(row), documentWindowsOver(m_screen.api(), this)));
}

void DocumentsView::redraw()
{
    const QString reading = lastReadingLine(m_screen.meta());
    m_lastReading->setText(reading);
    m_lastReading->setVisible(!reading.isEmpty());
    // The field and both drop-downs are written only when they differ from the section, so a
    // redraw during typing leaves the cursor and the selection alone.
    if (m_search->text() != m_section.searchField())
        m_search->setText(m_section.searchField());
    if (m_type->currentValue() != m_section.typeFilter())
        m_type->setCurrentValue(m_section.typeFilter());
    if (m_status->currentValue() != m_section.statusFilter())
        m_status->setCurrentValue(m_section.statusFilter());
    m_count->setText(QString::number(m_section.documentsTotal()) + QStringLiteral(" documents"));
    // The generation is passed along because the records alone do not say whether the list was
    // replaced or has only grown.
    m_model->setRecords(m_section.documents(), m_section.generation());
    // Held back during a load, so that "Aucun document trouvé" does not appear before the answer
    // is known.
    m_empty->setVisible(m_section.documents().empty() && !m_screen.loading());
    m_cards->setVisible(!m_section.documents().empty());
    m_more->setVisible(m_section.hasMore());
    // Comes last, once the model has the new records and the cards are visible, so that the first
    // row belongs to the list now shown.
    goToFirstCardWhenCurrent();
}

void DocumentsView::goToFirstCardWhenCurrent()
{
    if (!m_firstCardAsked)
        return;
    // An error counts only when no load is running, since one from an earlier load may still be
    // set while the new search is under way. Lost focus also ends the request, so the keyboard is
    // not pulled away from where the cashier went.
    if (!m_search->lineEdit()->hasFocus() || (!m_screen.loading() && !m_screen.error().isEmpty())) {
        m_firstCardAsked = false;
        return;
    }
    // The request stays set here, and the next redraw tries again.
    if (!m_section.listIsCurrent())
        return;
    // Cleared before the count is looked at, so a search without results ends the request too and
    // a later list does not take the focus.
    m_firstCardAsked = false;
    if (m_cards->count() == 0)
        return;
    m_cards->view()->setFocus(Qt::TabFocusReason);
    m_cards->view()->setCurrentIndex(m_model->index(0, 0));
}

}  // namespace ledravine
