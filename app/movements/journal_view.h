#pragma once

#include "cash_api/json.h"

#include <QList>
#include <QWidget>

class QLabel;

namespace ledravine {

class JournalSection;
class MovementList;
class MovementOperations;
class SectionScreen;

namespace ui {
class Button;
class SectionScroll;
class DropDown;
class EmptyInfo;
class PeriodFilter;
}  // namespace ui

// Section 3, the journal: the period, the kind filter, the count, one card
// per loaded movement in the server's order, and "Afficher la suite" while
// the server has more. It redraws from the section and never loads by
// itself; a card opens the movement's detail through `operations`.
class JournalView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(JournalView)

public:
    JournalView(SectionScreen& screen, JournalSection& section, MovementOperations& operations,
                QWidget* parent = nullptr);
    ~JournalView() override;

    ui::PeriodFilter* periodFilter() const { return m_period; }
    ui::DropDown* kindFilter() const { return m_kind; }
    QLabel* countLine() const { return m_count; }
    ui::EmptyInfo* emptyInfo() const { return m_empty; }
    MovementList* list() const { return m_list; }
    ui::Button* moreButton() const { return m_more; }
    ui::SectionScroll* scroll() const { return m_scroll; }

private:
    void redraw();

    SectionScreen& m_screen;
    JournalSection& m_section;
    MovementOperations& m_operations;
    ui::SectionScroll* m_scroll;
    ui::PeriodFilter* m_period;
    ui::DropDown* m_kind;
    QLabel* m_count;
    ui::EmptyInfo* m_empty;
    MovementList* m_list;
    ui::Button* m_more;
};

}  // namespace ledravine
