/*
 * Draws a ReallocationSearch as a dialog and hands back the key of the document picked. User
 * actions go into the search: typing calls setSearchField(), Enter or the magnifier starts find().
 * The way back is the search's changed() signal, on which sync() redraws the field, bar, message
 * and list, so the dialog holds no result of its own but the chosen key. showSearch() runs the
 * dialog and turns its end into a key or nothing, and reallocationDialogOver() wraps that as an
 * opener.
 */
#include "movements/reallocation_dialog.h"

#include "cash_api/records.h"
#include "movements/form_parts.h"
#include "seams/detached.h"
#include "ui/button.h"
#include "ui/card_delegate.h"
#include "ui/card_list.h"
#include "ui/dialog_run.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/linear_progress.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QLabel>
#include <QPointer>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <memory>

namespace ledravine {

namespace {

constexpr QSize kContent{520, 420};

}  // namespace

ReallocationDialog::ReallocationDialog(ReallocationSearch& search, QWidget* parent)
    : ui::Dialog(QStringLiteral("Réaffecter le versement"), parent)
    , m_search(search)
{
    setObjectName(QStringLiteral("reallocationDialog"));
    // The content is 520 × 420 whatever the title and footer take: the card
    // fits around it, and the candidates get what the lines above leave.
    setCardSize(kContent.width() + 2 * 24);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("content"));
    content->setFixedSize(kContent);
    bodyLayout()->addWidget(content);
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(12);
    body->addWidget(formTextLine(search.headline(), ui::colors::navy, nullptr, QFont::DemiBold));

    m_field = new ui::TextField(QStringLiteral("Numéro de pièce ou client"));
    m_field->setObjectName(QStringLiteral("search"));
    ui::IconButton* find = m_field->addTrailingButton(ui::icons::search, QStringLiteral("Rechercher"));
    body->addWidget(m_field);
    // An edit makes the search emit changed(), which calls sync(), which writes to this field
    // again. The round ends because setSearchField() returns without a signal when the text is the
    // one it already has.
    connect(m_field, &ui::TextField::textChanged, &search, &ReallocationSearch::setSearchField);
    // A slot cannot await a coroutine, so the search is started detached; its outcome comes back
    // through changed().
    const auto runFind = [this] { startDetached(m_search.find()); };
    connect(m_field, &ui::TextField::returnPressed, this, runFind);
    connect(find, &ui::IconButton::clicked, this, runFind);

    m_progress = new ui::LinearProgress(2);
    body->addWidget(m_progress);
    m_message = formTextLine(QString(), ui::colors::muted);
    m_message->setObjectName(QStringLiteral("message"));
    body->addWidget(m_message);

    m_model = new QStandardItemModel(this);
    m_list = new ui::CardList;
    m_list->setModel(m_model);
    m_list->setAccessibleName(QStringLiteral("Pièces ouvertes"));
    body->addWidget(m_list, 1);
    // A row number is also an index into candidates(), because sync() adds one item per candidate
    // in the same order. Sorting or filtering the model alone would pick the wrong document.
    connect(m_list, &ui::CardList::cardActivated, this, [this](const QModelIndex& index) {
        const JsonList& candidates = m_search.candidates();
        // With three candidates, rows 0 to 2 pass; row 3, or the -1 of an invalid index, is
        // ignored.
        if (index.row() < 0 || index.row() >= int(candidates.size()))
            return;
        // Set before accept(), so that the key is already there when chosen() is read at the end
        // of the dialog.
        m_chosen = DocumentRecord(candidates[std::size_t(index.row())]).docKey();
        accept();
    });

    connect(addButton(QStringLiteral("Retour"), ui::Button::Variant::Text), &ui::Button::clicked, this,
            &QDialog::reject);
    connect(&search, &ReallocationSearch::changed, this, &ReallocationDialog::sync);
    // The first drawing is made by hand, since the search may already hold text or candidates and
    // emits nothing on being connected.
    sync();
}

ReallocationDialog::~ReallocationDialog() = default;

void ReallocationDialog::sync()
{
    syncFieldText(m_field, m_search.searchField());
    m_progress->setVisible(m_search.searching());
    m_message->setText(m_search.message());
    m_message->setVisible(!m_search.message().isEmpty());
    // The list is rebuilt whole on each change, typing included, so no selection survives a
    // change.
    m_model->clear();
    for (const JsonObject& document : m_search.candidates()) {
        auto* item = new QStandardItem(ReallocationSearch::candidateTitle(document));
        item->setData(ReallocationSearch::candidateBalance(document), ui::CardDelegate::SubtitleRole);
        // A QStandardItem is editable by default, which would let the user type over the title.
        item->setEditable(false);
        m_model->appendRow(item);
    }
}

namespace {

// `search` is held by reference across the wait, so it must live until the dialog has closed. A
// host destroyed since the opener was made reads as null and counts as no choice.
QCoro::Task<std::optional<QString>> showSearch(QPointer<QWidget> host, ReallocationSearch& search)
{
    if (!host)
        co_return std::nullopt;
    auto* dialog = new ReallocationDialog(search, host);
    const auto end = co_await ui::runDialogReading(dialog, &ReallocationDialog::chosen, QString());
    // An accepted dialog with an empty key also counts as no choice, so the caller gets either
    // nothing or a non-empty key.
    if (end.code != QDialog::Accepted || end.value.isEmpty())
        co_return std::nullopt;
    co_return end.value;
}

}  // namespace

ReallocationOpener reallocationDialogOver(QWidget* host)
{
    // The opener may be kept longer than the window it was made for, hence a QPointer rather than
    // the bare pointer.
    return [host = QPointer<QWidget>(host)](ReallocationSearch& search) { return showSearch(host, search); };
}

}  // namespace ledravine
