#pragma once

#include "reports/report_texts.h"
#include "seams/questions.h"

#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;

namespace ledravine {

class ReportActions;
class ReportsSection;
class SectionScreen;

namespace ui {
class Button;
class EmptyInfo;
class ListCard;
class SectionHeading;
}  // namespace ui

// The reports section: the period, the filters the reports take, the five
// report cards (the card or its PDF button prints, its grid button saves a
// workbook), the progress of the reports being built, the closing block of the day shown with "Clôturer cette
// journée", the recent closings and, for the owner, the cashier accounts
// card. It draws the section in its screen and loads nothing itself.
class ReportsView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportsView)

public:
    // The buttons go through `actions`: `run` builds the reports, `ask`
    // shows the closing dialog; `openUsers` opens the cashier accounts
    // screen.
    ReportsView(SectionScreen& screen, ReportsSection& section, ReportActions& actions, const ReportRunner& run,
                TextAsker ask, std::function<void()> openUsers, QWidget* parent = nullptr);
    ~ReportsView() override;

    QLabel* filterLine() const { return m_filterLine; }
    // The running report's line and bar; hidden while none runs.
    QLabel* progressLine() const { return m_progressLine; }
    QProgressBar* progressBar() const { return m_progressBar; }
    const QList<ui::ListCard*>& reportCards() const { return m_reportCards; }
    QLabel* closedLine() const { return m_closed; }
    ui::Button* closeButton() const { return m_close; }
    ui::EmptyInfo* noClosing() const { return m_noClosing; }
    // One card per recent closing, in the server's order.
    QList<ui::ListCard*> closingCards() const;
    ui::ListCard* usersCard() const { return m_usersCard; }

private:
    void redraw();
    void showClosings();
    void showProgress();

    SectionScreen& m_screen;
    ReportsSection& m_section;
    ReportActions& m_actions;
    QLabel* m_filterLine;
    QWidget* m_progress;
    QLabel* m_progressLine;
    QProgressBar* m_progressBar;
    QList<ui::ListCard*> m_reportCards;
    QLabel* m_expected;
    QLabel* m_closed;
    ui::Button* m_close;
    ui::EmptyInfo* m_noClosing;
    QWidget* m_closingList;
    JsonList m_shownClosings;
    ui::SectionHeading* m_ownerHeading;
    ui::ListCard* m_usersCard;
};

}  // namespace ledravine
