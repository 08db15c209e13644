#pragma once

#include "movements/reallocation_search.h"
#include "ui/dialog.h"

#include <QString>

class QLabel;
class QStandardItemModel;

namespace ledravine {

namespace ui {
class CardList;
class LinearProgress;
class TextField;
}  // namespace ui

// "Réaffecter le versement": the payment's client and amount, the search
// field (its magnifier and Enter search), a thin bar while searching, the
// message, then the candidate documents; a candidate closes the dialog with
// its key. "Retour" or a tap outside close it with none. It draws a
// ReallocationSearch and forwards the user's actions to it; no search runs
// at opening.
class ReallocationDialog final : public ui::Dialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReallocationDialog)

public:
    ReallocationDialog(ReallocationSearch& search, QWidget* parent = nullptr);
    ~ReallocationDialog() override;

    // The key of the document chosen; "" until one is.
    const QString& chosen() const { return m_chosen; }
    ui::TextField* searchField() const { return m_field; }
    ui::CardList* candidates() const { return m_list; }

private:
    void sync();

    ReallocationSearch& m_search;
    QString m_chosen;
    ui::TextField* m_field;
    ui::LinearProgress* m_progress;
    QLabel* m_message;
    QStandardItemModel* m_model;
    ui::CardList* m_list;
};

// Shows the reallocation search in a ReallocationDialog over `host`.
ReallocationOpener reallocationDialogOver(QWidget* host);

}  // namespace ledravine
