#pragma once

#include "documents/document_windows.h"
#include "ui/dialog.h"

#include <QList>

class QLabel;

namespace ledravine {

class CashApi;

namespace ui {
class CardList;
}

// The detail of one document: its lines in a scrolling column and its
// buttons ("Fermer", the payments, "Enregistrer un versement") in the footer.
// A tap outside closes it like "Fermer".
class DocumentDetailDialog final : public ui::Dialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DocumentDetailDialog)

public:
    DocumentDetailDialog(const DocumentDetail& detail, QWidget* parent = nullptr);
    ~DocumentDetailDialog() override;

    // The button that closed the dialog; Close until then.
    DocumentAction chosen() const { return m_chosen; }
    const QList<QLabel*>& lineLabels() const { return m_lines; }
    ui::Button* button(DocumentAction action) const;

private:
    DocumentAction m_chosen = DocumentAction::Close;
    QList<QLabel*> m_lines;
    QList<std::pair<DocumentAction, ui::Button*>> m_buttons;
};

// The payments linked to a document: the hint, then one card per payment
// (number and amount; day, method and mark; a pencil or a chevron) in a
// list 55 % of the window high, at most 420; or the text saying there is
// none. A card closes the dialog with its payment.
class DocumentPaymentsDialog final : public ui::Dialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DocumentPaymentsDialog)

public:
    DocumentPaymentsDialog(const PaymentsList& payments, QWidget* parent = nullptr);
    ~DocumentPaymentsDialog() override;

    // The payment chosen; none until one is.
    const std::optional<JsonObject>& chosen() const { return m_chosen; }
    ui::CardList* list() const { return m_list; }
    // The hint line and the list, or the text saying there is none.
    QWidget* content() const { return m_content; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::optional<JsonObject> m_chosen;
    QWidget* m_content;
    ui::CardList* m_list = nullptr;
};

// The document flow's windows over `host`: the two dialogs above, the new
// movement form and the movement detail.
DocumentWindows documentWindowsOver(CashApi& api, QWidget* host);

}  // namespace ledravine
