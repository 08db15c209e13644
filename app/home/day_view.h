#pragma once

#include "cash_api/json.h"

#include <QWidget>

class QLabel;

namespace ledravine {

class CashHomeState;
class MovementList;

namespace ui {
class Button;
class EmptyInfo;
class FigureTile;
}  // namespace ui

// Section 0, "Vue du jour": the cash expected in the drawer, what is still
// owed on invoices, the invoice counts, three quick actions and the day's
// eight latest movements, newest first. It only reads the state.
class DayView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DayView)

public:
    explicit DayView(CashHomeState& state, QWidget* parent = nullptr);
    ~DayView() override;

    ui::FigureTile* cashTile() const { return m_cash; }
    ui::FigureTile* invoicesTile() const { return m_remaining; }
    ui::FigureTile* countsTile() const { return m_counts; }
    MovementList* latest() const { return m_latest; }
    ui::EmptyInfo* emptyInfo() const { return m_empty; }

Q_SIGNALS:
    // "Rechercher une pièce": the documents section, to search in it.
    void findDocument();

private:
    void redraw();
    // Opens the new movement form for `kind` over this view.
    void startEntry(const QString& kind);

    CashHomeState& m_state;
    QLabel* m_identity;
    ui::FigureTile* m_cash;
    ui::FigureTile* m_remaining;
    ui::FigureTile* m_counts;
    MovementList* m_latest;
    ui::EmptyInfo* m_empty;
    JsonObject m_shownReport;
    int m_reportGeneration = 0;
};

}  // namespace ledravine
