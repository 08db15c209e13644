#pragma once

#include <QWidget>

class QLabel;

namespace ledravine {

class DocumentFlow;
class DocumentListModel;
class DocumentsSection;
class SectionScreen;

namespace ui {
class Button;
class CardColumn;
class DropDown;
class EmptyInfo;
class PeriodFilter;
class SectionScroll;
class TextField;
}  // namespace ui

// The documents section: the last reading of Sage, the period, the search
// field ("Numéro, client ou référence"), the "Type" and "Solde" filters, the
// count, one card per loaded document and "Afficher la suite". A card opens
// the document's detail. Keyboard: Ctrl+F goes to the search field, Escape
// there clears it, Enter there goes on to the first card of the list that
// answers the text typed (once it is drawn), Up/Down/Enter move through and
// open the cards.
class DocumentsView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DocumentsView)

public:
    // Draws `section` in `screen`; a card opens through `flow`.
    DocumentsView(SectionScreen& screen, DocumentsSection& section, DocumentFlow& flow, QWidget* parent = nullptr);
    ~DocumentsView() override;

    // Puts the keyboard in the search field, its text selected.
    void focusSearch();

    QLabel* lastReading() const { return m_lastReading; }
    ui::TextField* searchField() const { return m_search; }
    ui::DropDown* typeFilter() const { return m_type; }
    ui::DropDown* statusFilter() const { return m_status; }
    QLabel* countLine() const { return m_count; }
    ui::EmptyInfo* emptyInfo() const { return m_empty; }
    ui::CardColumn* cards() const { return m_cards; }
    DocumentListModel* model() const { return m_model; }
    ui::Button* moreButton() const { return m_more; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void redraw();
    void open(int row);
    // Moves to the first card once the list drawn answers the search field,
    // as Enter asked; gives up when the cashier left the field or the load
    // failed.
    void goToFirstCardWhenCurrent();

    SectionScreen& m_screen;
    DocumentsSection& m_section;
    DocumentFlow& m_flow;
    ui::SectionScroll* m_scroll;
    QLabel* m_lastReading;
    ui::PeriodFilter* m_period;
    ui::TextField* m_search;
    ui::DropDown* m_type;
    ui::DropDown* m_status;
    QLabel* m_count;
    ui::EmptyInfo* m_empty;
    DocumentListModel* m_model;
    ui::CardColumn* m_cards;
    ui::Button* m_more;
    bool m_firstCardAsked = false;
};

}  // namespace ledravine
