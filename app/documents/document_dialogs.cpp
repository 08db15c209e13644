/*
 * Shows a document's detail and its payments in dialogs, and hands both to the document flow as
 * functions that return a choice. documentWindowsOver() wraps each dialog in a coroutine that
 * opens it, waits for its end and gives back what was chosen. The dialogs store the choice before
 * they close; closing without one leaves the starting value, Close or no payment. Payments reach
 * the card list through a small read-only model.
 */
#include "documents/document_dialogs.h"

#include "movements/form_parts.h"

#include "movements/movement_detail_dialog.h"
#include "movements/movement_entry.h"
#include "ui/button.h"
#include "ui/card_delegate.h"
#include "ui/card_list.h"
#include "ui/dialog_run.h"
#include "ui/theme.h"

#include <QAbstractListModel>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace ledravine {

namespace {

// The payments of the dialog as cards.
class PaymentsModel final : public QAbstractListModel
{
public:
    PaymentsModel(QList<PaymentEntry> entries, QObject* parent)
        : QAbstractListModel(parent)
        , m_entries(std::move(entries))
    {
    }

    // The list is flat: a valid parent is a card, and a card has no rows under it.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_entries.size()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // The invalid index and a row past the end give an empty value instead of a read outside
        // the list.
        if (!index.isValid() || index.row() >= m_entries.size())
            return {};
        const PaymentEntry& entry = m_entries[index.row()];
        switch (role) {
        // Assistive tools get the same texts as the card: the first as its name, the second as its
        // description.
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return entry.first;
        case Qt::AccessibleDescriptionRole:
        case ui::CardDelegate::SubtitleRole:
            return entry.second;
        case ui::CardDelegate::EndIconRole:
            // The icon is passed as its code point in an int: the pencil for an editable payment,
            // the chevron for the others.
            return int((entry.editable ? ui::icons::edit : ui::icons::chevronRight).codePoint);
        default:
            return {};
        }
    }

    // Does no range check, so the row must come from an index of this model, as an activated
    // card's does.
    const PaymentEntry& entry(int row) const { return m_entries[row]; }

private:
    QList<PaymentEntry> m_entries;
};

// The parameters are taken by value, so the coroutine keeps its own copies while the dialog is
// open.
QCoro::Task<DocumentAction> showDetail(QPointer<QWidget> host, DocumentDetail detail)
{
    // With the host gone there is no window to open over, and Close is the answer that leads to no
    // further step.
    if (!host)
        co_return DocumentAction::Close;
    auto* dialog = new DocumentDetailDialog(detail, host);
    const auto end = co_await ui::runDialogReading(dialog, &DocumentDetailDialog::chosen, DocumentAction::Close);
    co_return end.value;
}

QCoro::Task<std::optional<JsonObject>> showPayments(QPointer<QWidget> host, PaymentsList payments)
{
    // Reads to the caller as no payment chosen, the same as a dismissed dialog.
    if (!host)
        co_return std::nullopt;
    auto* dialog = new DocumentPaymentsDialog(payments, host);
    const auto end =
        co_await ui::runDialogReading(dialog, &DocumentPaymentsDialog::chosen, std::optional<JsonObject>());
    co_return end.value;
}

}  // namespace

DocumentDetailDialog::DocumentDetailDialog(const DocumentDetail& detail, QWidget* parent)
    : ui::Dialog(detail.title, parent)
{
    // Wide enough for its three buttons on one line.
    setCardSize(580);
    auto* body = bodyLayout();
    // Lines appear in the order given, but only those with text enter m_lines, so its indexes can
    // differ from those of detail.lines: Plain, Gap, Balance gives two labels, with the balance at
    // index 1.
    for (const auto& shown : detail.lines) {
        switch (shown.role) {
        case DocumentLine::Role::Divider: {
            auto* rule = new QFrame;
            rule->setFrameShape(QFrame::HLine);
            rule->setStyleSheet(QStringLiteral("color: %1;").arg(ui::colors::outline.name()));
            body->addWidget(rule);
            break;
        }
        case DocumentLine::Role::Gap:
            body->addSpacing(8);
            break;
        case DocumentLine::Role::Note:
            m_lines.append(formTextLine(shown.text, ui::colors::muted));
            body->addWidget(m_lines.last());
            break;
        case DocumentLine::Role::Balance:
            m_lines.append(formTextLine(shown.text, ui::colors::navy, nullptr, QFont::DemiBold));
            body->addWidget(m_lines.last());
            break;
        case DocumentLine::Role::Plain:
            m_lines.append(formTextLine(shown.text, ui::colors::navy));
            body->addWidget(m_lines.last());
            break;
        }
    }
    for (const auto& offered : detail.buttons) {
        auto* button =
            addButton(offered.text, offered.filled ? ui::Button::Variant::Filled : ui::Button::Variant::Text);
        m_buttons.append({offered.action, button});
        // Copied for the lambda, because a click comes long after the loop variable is gone.
        const DocumentAction action = offered.action;
        connect(button, &ui::Button::clicked, this, [this, action] {
            // Set before accept() or reject(), since chosen() is read once the dialog has ended.
            m_chosen = action;
            if (action == DocumentAction::Close)
                reject();
            else
                accept();
        });
    }
}

DocumentDetailDialog::~DocumentDetailDialog() = default;

ui::Button* DocumentDetailDialog::button(DocumentAction action) const
{
    // Buttons are searched in the order they were added, so the first one wins if two share an
    // action. An action the detail did not offer gives null.
    for (const auto& [offered, button] : m_buttons)
        if (offered == action)
            return button;
    return nullptr;
}

DocumentPaymentsDialog::DocumentPaymentsDialog(const PaymentsList& payments, QWidget* parent)
    : ui::Dialog(payments.title, parent)
    , m_content(new QWidget)
{
    // The content is 520 wide inside the card's padding of 24; its height
    // follows the window's (resizeEvent), also when there is no payment, so
    // the dialog keeps its size whatever it holds.
    setCardSize(520 + 2 * 24);
    bodyLayout()->addWidget(m_content);
    auto* content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(bodyLayout()->spacing());
    // Without payments neither model nor list is made, and list() stays null.
    if (payments.entries.isEmpty()) {
        auto* none = formTextLine(payments.empty, ui::colors::navy);
        none->setAlignment(Qt::AlignCenter);
        content->addWidget(none);
    } else {
        if (!payments.hint.isEmpty())
            content->addWidget(formTextLine(payments.hint, ui::colors::muted));
        // A Qt view does not own its model, so the dialog does; the handler below relies on it
        // living that long.
        auto* model = new PaymentsModel(payments.entries, this);
        m_list = new ui::CardList;
        m_list->setModel(model);
        m_list->setAccessibleName(payments.title);
        // The stretch of 1 gives the list the height that the hint leaves free.
        content->addWidget(m_list, 1);
        connect(m_list, &ui::CardList::cardActivated, this, [this, model](const QModelIndex& index) {
            // The record is copied into the dialog, where chosen() finds it after the close.
            m_chosen = model->entry(index.row()).record;
            accept();
        });
    }
    auto* close = addButton(QStringLiteral("Fermer"));
    connect(close, &ui::Button::clicked, this, &QDialog::reject);
}

DocumentPaymentsDialog::~DocumentPaymentsDialog() = default;

// Qt has already applied the new size when this runs, so height() is the current one. The event
// also comes before the dialog is first shown, which is how the content gets its first height.
void DocumentPaymentsDialog::resizeEvent(QResizeEvent* event)
{
    // The dialog covers its window: its height is the window's.
    m_content->setFixedHeight(paymentsContentHeight(height()));
    ui::Dialog::resizeEvent(event);
}

DocumentWindows documentWindowsOver(CashApi& api, QWidget* host)
{
    // The two functions may be called after the host is destroyed. The pointer then reads null,
    // and showDetail() and showPayments() return without opening anything.
    QPointer<QWidget> guarded(host);
    // The values go by position, so they must keep the order DocumentWindows expects.
    return DocumentWindows{
        [guarded](const DocumentDetail& detail) { return showDetail(guarded, detail); },
        [guarded](const PaymentsList& payments) { return showPayments(guarded, payments); },
        movementFormOver(api, host),
        movementWindowsOver(api, host),
    };
}

}  // namespace ledravine
