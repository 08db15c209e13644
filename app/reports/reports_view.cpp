/*
 * Builds the page of the reports section and keeps it in step with the data. The constructor lays
 * out every widget once, top to bottom, and ties the buttons to ReportActions. After that two
 * signals drive it: the screen's change runs redraw(), which refreshes the texts, what is visible
 * and the closing cards, and the progress's change runs showProgress(). The view keeps only a copy
 * of the closings it last drew, to know when to draw them again.
 */
#include "reports/reports_view.h"

#include "cash_api/cash_api.h"
#include "common/home_period.h"
#include "common/period_view.h"
#include "ui/period_filter.h"
#include "common/section_screen.h"
#include "reports/report_actions.h"
#include "reports/reports_section.h"
#include "seams/detached.h"
#include "ui/button.h"
#include "ui/card_row.h"
#include "ui/empty_info.h"
#include "ui/icon_button.h"
#include "ui/list_card.h"
#include "ui/section_heading.h"
#include "ui/section_scroll.h"
#include "ui/text_line.h"
#include "ui/theme.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace ledravine {

using ui::textLine;

// The widgets made in the initialiser list have no parent yet; they get one when the body puts
// them in a layout. The screen, the section and the actions are kept by reference and must outlive
// the view.
ReportsView::ReportsView(SectionScreen& screen, ReportsSection& section, ReportActions& actions, ReportWindows windows,
                         QWidget* parent)
    : QWidget(parent)
    , m_screen(screen)
    , m_section(section)
    , m_actions(actions)
    , m_filterLine(textLine(QString(), ui::colors::muted))
    , m_progress(new QWidget)
    , m_progressLine(textLine(QString(), ui::colors::navy))
    , m_progressBar(new QProgressBar)
    , m_expected(textLine(QString(), ui::colors::navy, 18, QFont::DemiBold))
    , m_closed(textLine(QString(), ui::colors::navy))
    , m_close(new ui::Button(ui::icons::lock, QStringLiteral("Clôturer cette journée"), ui::Button::Variant::Filled))
    , m_sheetButtons(new QWidget)
    , m_sheet(new ui::Button(ui::icons::pictureAsPdf, QStringLiteral("Fiche de clôture"), ui::Button::Variant::Tonal))
    , m_sheetExcel(new ui::Button(ui::icons::gridOn, QStringLiteral("Excel"), ui::Button::Variant::Text))
    , m_noClosing(new ui::EmptyInfo(QStringLiteral("Aucune clôture enregistrée.")))
    , m_closingList(new QWidget)
    , m_ownerHeading(new ui::SectionHeading(QStringLiteral("Configuration du compte")))
    , m_usersCard(new ui::ListCard)
{
    auto* scroll = new ui::SectionScroll;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    auto* items = scroll->items();
    // Next position in the column; the spacing takes one too. Inserting by position keeps whatever
    // the scroll's layout already holds below the page.
    int at = 0;
    items->insertWidget(at++, new ui::SectionHeading(QStringLiteral("États et impressions")));
    items->insertWidget(at++, periodFilterOver(screen.period()));
    items->insertWidget(at++,
                        textLine(QStringLiteral("Les impressions reprennent la période et les filtres du journal "
                                                "ou des documents Sage."),
                                 ui::colors::muted));
    m_filterLine->setObjectName(QStringLiteral("filterLine"));
    items->insertWidget(at++, m_filterLine);
    items->insertSpacing(at++, 4);

    for (const ReportCard& report : ledravine::reportCards()) {
        ui::CardRow row;
        row.icon = report.icon;
        row.badgeBackground = ui::colors::tintBlue;
        row.badgeForeground = ui::colors::primary;
        row.title = report.title;
        row.subtitle = report.subtitle;
        auto* card = new ui::ListCard(row);
        card->setTitle(report.title);
        auto* pdf = new ui::IconButton(ui::icons::pictureAsPdf, QStringLiteral("Exporter en PDF"));
        auto* excel = new ui::IconButton(ui::icons::gridOn, QStringLiteral("Exporter en Excel"));
        card->addTrailingWidget(pdf);
        card->addTrailingWidget(excel);
        // `run` is copied because every card needs it, unlike the other windows below, which serve
        // one place each and are moved. The report is captured by value, as the loop variable
        // changes with each card.
        const auto start = [&actions, run = windows.run, which = report.report](CashReportFormat format) {
            startDetached(actions.report(which, format, run));
        };
        // Pressing the card itself does the same as its PDF button.
        connect(card, &ui::ListCard::clicked, this, [start] { start(CashReportFormat::pdf); });
        connect(pdf, &ui::IconButton::clicked, this, [start] { start(CashReportFormat::pdf); });
        connect(excel, &ui::IconButton::clicked, this, [start] { start(CashReportFormat::excel); });
        items->insertWidget(at++, card);
        m_reportCards.append(card);
    }

    // Under the cards, so that the cashier who pressed one sees it at once.
    m_progressLine->setObjectName(QStringLiteral("reportProgressLine"));
    // The line above the bar already gives the figures in words.
    m_progressBar->setTextVisible(false);
    m_progressBar->setFixedHeight(6);
    auto* progress = new QVBoxLayout(m_progress);
    progress->setContentsMargins(0, 4, 0, 4);
    progress->setSpacing(6);
    progress->addWidget(m_progressLine);
    progress->addWidget(m_progressBar);
    items->insertWidget(at++, m_progress);
    connect(&section.progress(), &ReportProgress::changed, this, &ReportsView::showProgress);
    // The progress belongs to the section, so a report may be running before this view exists;
    // without this call the block would also stay visible with nothing to show.
    showProgress();

    items->insertWidget(at++,
                        new ui::SectionHeading(QStringLiteral("Clôture de caisse"), dayButtonOver(screen.period())));
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("closingBlock"));
    block->setAttribute(Qt::WA_StyledBackground);
    // A style sheet also reaches child widgets; selecting by object name keeps the background and
    // the rounded corners to the block alone.
    block->setStyleSheet(
        QStringLiteral("#closingBlock { background: %1; border-radius: 16px; }").arg(ui::colors::tintBlue.name()));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(10);
    column->addWidget(m_expected);
    column->addWidget(m_closed);
    column->addWidget(m_close, 0, Qt::AlignLeft);
    // The button reads only "Excel", which says too little out of its row, above all to a screen
    // reader.
    m_sheetExcel->setToolTip(QStringLiteral("Fiche de clôture en Excel"));
    m_sheetExcel->setAccessibleName(m_sheetExcel->toolTip());
    auto* sheetRow = new QHBoxLayout(m_sheetButtons);
    sheetRow->setContentsMargins(0, 0, 0, 0);
    sheetRow->setSpacing(8);
    sheetRow->addWidget(m_sheet);
    sheetRow->addWidget(m_sheetExcel);
    sheetRow->addStretch(1);
    column->addWidget(m_sheetButtons);
    items->insertWidget(at++, block);
    // closeDay() takes both functions by value, so each press works on copies and the captured
    // ones serve again.
    connect(m_close, &ui::Button::clicked, this,
            [&actions, ask = std::move(windows.ask), count = std::move(windows.count)] {
                startDetached(actions.closeDay(ask, count));
            });
    // Both sheet buttons hold a copy of this lambda and differ only in the format they pass.
    const auto printSheet = [&actions, print = std::move(windows.closingSheet)](CashReportFormat format) {
        startDetached(actions.closingSheet(format, print));
    };
    connect(m_sheet, &ui::Button::clicked, this, [printSheet] { printSheet(CashReportFormat::pdf); });
    connect(m_sheetExcel, &ui::Button::clicked, this, [printSheet] { printSheet(CashReportFormat::excel); });

    items->insertWidget(at++, new ui::SectionHeading(QStringLiteral("Clôtures récentes")));
    items->insertWidget(at++, m_noClosing);
    // Stays empty here; showClosings() fills it through m_closingList->layout().
    auto* closings = new QVBoxLayout(m_closingList);
    closings->setContentsMargins(0, 0, 0, 0);
    closings->setSpacing(8);
    items->insertWidget(at++, m_closingList);

    // Laid out for everyone; redraw() shows the heading and the card to the account's owner only.
    items->insertWidget(at++, m_ownerHeading);
    ui::CardRow users;
    users.icon = ui::icons::manageAccounts;
    users.badgeBackground = ui::colors::tintBlue;
    users.badgeForeground = ui::colors::primary;
    users.title = QStringLiteral("Comptes caissiers");
    users.subtitle = QStringLiteral("Créer et gérer les utilisateurs de cette caisse.");
    users.chevron = true;
    m_usersCard->setRow(users);
    m_usersCard->setTitle(users.title);
    items->insertWidget(at++, m_usersCard);
    // `openUsers` must hold a function: calling an empty std::function throws.
    connect(m_usersCard, &ui::ListCard::clicked, this, [openUsers = std::move(windows.openUsers)] { openUsers(); });

    connect(&screen, &SectionScreen::changed, this, &ReportsView::redraw);
    // The first fill. If there are no closings yet, the list equals the empty copy, showClosings()
    // does not run and the "Aucune clôture" notice stays visible as created.
    redraw();
}

ReportsView::~ReportsView() = default;

// Looks at direct children only, which is why showClosings() creates its cards with
// `m_closingList` as parent.
QList<ui::ListCard*> ReportsView::closingCards() const
{
    return m_closingList->findChildren<ui::ListCard*>(Qt::FindDirectChildrenOnly);
}

// Runs on each change of the screen, whatever changed, so it reads everything afresh and must stay
// cheap.
void ReportsView::redraw()
{
    const ReportFilters shown = m_actions.filters();
    const QString filters = ledravine::filterLine(shown.movementKind, shown.typeFilter, shown.search);
    m_filterLine->setText(filters);
    m_filterLine->setAccessibleName(filters);
    m_filterLine->setVisible(!filters.isEmpty());

    const JsonObject& summary = m_screen.summary();
    m_expected->setText(expectedBalanceLine(summary));
    m_expected->setAccessibleName(m_expected->text());
    m_closed->setText(closedDayLine(summary));
    m_closed->setAccessibleName(m_closed->text());
    // The closing button and the sheet buttons exclude each other: an open day can be closed, a
    // closed one has its counted line and its sheet.
    m_closed->setVisible(!dayIsOpen(summary));
    m_close->setVisible(dayIsOpen(summary));
    m_sheetButtons->setVisible(!dayIsOpen(summary));

    // Rebuilding deletes and creates every card, so it is done only when the list differs from the
    // one drawn.
    if (m_shownClosings != m_section.closings())
        showClosings();

    // Asked again at each redraw rather than once, so the block follows the account the API
    // reports now.
    const bool owner = m_screen.api().accountOwner();
    m_ownerHeading->setVisible(owner);
    m_usersCard->setVisible(owner);
}

// Called for every step of a report, and once by the constructor for the initial state.
void ReportsView::showProgress()
{
    const ReportProgress& progress = m_section.progress();
    const QString line = progress.line();
    m_progressLine->setText(line);
    m_progressLine->setAccessibleName(line);
    // A range of 0 to 0 sweeps: the layout, or a page count not known yet.
    m_progressBar->setRange(0, int(progress.maximum()));
    // The range must be set first, because QProgressBar ignores a value outside it. Passing from
    // 3000 of 28767 records to 120 of 1780 pages sets 0 to 1780, then 120.
    m_progressBar->setValue(int(progress.value()));
    m_progressBar->setAccessibleName(QStringLiteral("Avancement de l’état : ") + line);
    m_progress->setVisible(progress.running());
}

// Replaces all the cards rather than matching old ones with new ones.
void ReportsView::showClosings()
{
    // closingCards() returns a list of its own, so deleting while walking it is sound. Deleting at
    // once, not later, takes each card out of its parent and layout before the new ones come in.
    for (ui::ListCard* card : closingCards())
        delete card;
    // Copied before drawing: this is what the next redraw() compares with the section's list.
    m_shownClosings = m_section.closings();
    for (const JsonObject& closing : m_shownClosings) {
        ui::CardRow row;
        row.title = closingTitle(closing);
        row.subtitle = closingSubtitle(closing);
        auto* card = new ui::ListCard(row, m_closingList);
        // A closing is only read: its card takes no focus and no tap.
        card->setClickable(false);
        // The title and the description repeat the row's texts for assistive tools.
        card->setTitle(row.title);
        card->setAccessibleDescription(row.subtitle);
        m_closingList->layout()->addWidget(card);
    }
    // Exactly one of the notice and the list is visible after a rebuild.
    m_noClosing->setVisible(m_shownClosings.empty());
    m_closingList->setVisible(!m_shownClosings.empty());
}

}  // namespace ledravine
