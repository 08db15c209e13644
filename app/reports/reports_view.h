#pragma once

#include "reports/report_actions.h"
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

// The windows the reports section opens, drawn by the screen that holds it.
struct ReportWindows
{
    // Builds the reports.
    ReportRunner run = {};
    // The closing dialog, and the count of the drawer over it.
    TextAsker ask = {};
    DrawerCounter count = {};
    // The closing sheet of a closed day.
    ClosingSheetPrinter closingSheet = {};
    // The cashier accounts screen.
    std::function<void()> openUsers = {};
};

// The reports section: the period, the filters the reports take, the five
// report cards (the card or its PDF button prints, its grid button saves a
// workbook), the progress of the reports being built, the closing block of
// the day shown ("Clôturer cette journée" while it is open, its closing sheet
// once closed), the recent closings and, for the owner, the cashier accounts
// card. It draws the section in its screen and loads nothing itself.
class ReportsView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportsView)

public:
    // The buttons go through `actions`, in the windows `windows` draws.
    ReportsView(SectionScreen& screen, ReportsSection& section, ReportActions& actions, ReportWindows windows,
                QWidget* parent = nullptr);
    ~ReportsView() override;

    QLabel* filterLine() const { return m_filterLine; }
    // The running report's line and bar; hidden while none runs.
    QLabel* progressLine() const { return m_progressLine; }
    QProgressBar* progressBar() const { return m_progressBar; }
    const QList<ui::ListCard*>& reportCards() const { return m_reportCards; }
    QLabel* closedLine() const { return m_closed; }
    ui::Button* closeButton() const { return m_close; }
    // The closing sheet of the closed day, as a PDF and as a workbook.
    ui::Button* sheetButton() const { return m_sheet; }
    ui::Button* sheetExcelButton() const { return m_sheetExcel; }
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
    QWidget* m_sheetButtons;
    ui::Button* m_sheet;
    ui::Button* m_sheetExcel;
    ui::EmptyInfo* m_noClosing;
    QWidget* m_closingList;
    JsonList m_shownClosings;
    ui::SectionHeading* m_ownerHeading;
    ui::ListCard* m_usersCard;
};

}  // namespace ledravine
