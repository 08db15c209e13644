/*
 * Shows a model as a list of cards and funnels mouse, keyboard and assistive-tool presses into
 * cardActivated(). The first list built installs a factory through which Qt obtains a
 * CardListAccessible for a list. That object creates a CardAccessible when a row is asked for and
 * remembers its id, while Qt's accessibility cache owns the card itself. A card reads its texts
 * and state from the model and the view at each call, and its press action goes back through
 * CardList::activateCard().
 */
#include "ui/card_list.h"

#include "ui/card_delegate.h"
#include "ui/theme.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QKeyEvent>
#include <QPersistentModelIndex>
#include <QPointer>

namespace ledravine::ui {

namespace {

// One card as assistive tools see it. Qt's item interface judges visibility
// by geometry alone, so the cards of a list on a hidden section still said
// they were showing; and its only action, a selection toggle, does nothing in
// a list without selection.
class CardAccessible final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    CardAccessible(CardList* list, const QModelIndex& index)
        : m_list(list)
        , m_index(index)
    {
    }

    CardList* list() const { return m_list; }
    QModelIndex index() const { return m_index; }

    // Assistive tools may hold a card longer than its row lives. The pointer clears when the list
    // is destroyed, the persistent index turns invalid when the row is removed, and the model
    // comparison catches a list that was given another model.
    bool isValid() const override { return m_list && m_index.isValid() && m_index.model() == m_list->model(); }
    // No QObject stands behind a card, so Qt cannot look its interface up by object; child()
    // registers it by hand instead.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }

    QAccessibleInterface* parent() const override
    {
        return m_list ? QAccessible::queryAccessibleInterface(m_list.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        switch (kind) {
        case QAccessible::Name: {
            const QString name = m_index.data(Qt::AccessibleTextRole).toString();
            return name.isEmpty() ? m_index.data(Qt::DisplayRole).toString() : name;
        }
        case QAccessible::Description: {
            // A description from the model wins; otherwise the non-empty texts are joined, so a
            // chip "New", no subtitle, no detail and a trailing "12" give "New, 12".
            QString description = m_index.data(Qt::AccessibleDescriptionRole).toString();
            if (!description.isEmpty())
                return description;
            // What the card shows besides its title, in the order it is drawn.
            QStringList parts;
            for (const int role : {int(CardDelegate::ChipRole), int(CardDelegate::SubtitleRole),
                                   int(CardDelegate::DetailRole), int(CardDelegate::TrailingRole)}) {
                const QString part = m_index.data(role).toString();
                if (!part.isEmpty())
                    parts << part;
            }
            return parts.join(QStringLiteral(", "));
        }
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override { }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        // visualRect() is in viewport coordinates, while assistive tools expect screen
        // coordinates. A null rectangle stays null rather than becoming a point on the screen.
        QRect area = m_list->visualRect(m_index);
        if (!area.isNull())
            area.translate(m_list->viewport()->mapToGlobal(QPoint(0, 0)));
        return area;
    }

    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invisible = true;
            state.offscreen = true;
            return state;
        }
        // A hidden list makes its cards both invisible and off screen; a card merely scrolled out
        // of a visible list is off screen but not invisible.
        if (!m_list->isVisible()) {
            state.invisible = true;
            state.offscreen = true;
        } else if (!m_list->viewport()->rect().intersects(m_list->visualRect(m_index))) {
            // Scrolled away: it would show once scrolled to.
            state.offscreen = true;
        }
        state.focusable = m_list->focusPolicy() != Qt::NoFocus;
        state.focused = m_list->hasFocus() && m_list->currentIndex() == m_index;
        state.disabled = !m_list->isEnabled() || !(m_index.flags() & Qt::ItemIsEnabled);
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: with two base classes the action part lies at another address than the
        // object, and the caller uses the void pointer as that part.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        if (!isValid() || state().disabled)
            return {};
        return {pressAction()};
    }
    void doAction(const QString& name) override
    {
        // Checked again here because the row may have gone or been disabled since the tool read
        // actionNames().
        if (name == pressAction() && isValid() && !state().disabled)
            m_list->activateCard(m_index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<CardList> m_list;
    QPersistentModelIndex m_index;
};

// The list as assistive tools see it: its cards, one child per row.
class CardListAccessible final : public QAccessibleWidget
{
public:
    explicit CardListAccessible(CardList* list)
        : QAccessibleWidget(list, QAccessible::List)
    {
    }

    ~CardListAccessible() override
    {
        // The cards have no QObject whose destruction would drop them from Qt's cache, so the
        // list's interface removes those it registered.
        for (const QAccessible::Id id : std::as_const(m_cards))
            QAccessible::deleteAccessibleInterface(id);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // Keeps the list's own answer in line with its cards, which also report both flags when it
        // is hidden.
        state.offscreen = state.invisible;
        return state;
    }

    int childCount() const override
    {
        const QAbstractItemModel* model = list()->model();
        return model ? model->rowCount(list()->rootIndex()) : 0;
    }

    QAccessibleInterface* child(int row) const override
    {
        if (row < 0 || row >= childCount())
            return nullptr;
        const QModelIndex index = list()->model()->index(row, list()->modelColumn(), list()->rootIndex());
        // A card follows its item through insertions and removals; a slot
        // whose card now stands for another row gets a fresh one.
        const auto cached = m_cards.constFind(row);
        // Suppose row 3 has a card and a row is inserted above it: that card's index moves to row
        // 4, so asking for child 3 finds a mismatch, deletes the card and creates one for the new
        // row 3. The id may also have left Qt's cache, in which case the lookup gives null and a
        // new card is made too.
        if (cached != m_cards.constEnd()) {
            QAccessibleInterface* card = QAccessible::accessibleInterface(*cached);
            if (card && static_cast<CardAccessible*>(card)->index() == index)
                return card;
            QAccessible::deleteAccessibleInterface(*cached);
        }
        auto* card = new CardAccessible(list(), index);
        m_cards.insert(row, QAccessible::registerAccessibleInterface(card));
        return card;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* card = dynamic_cast<const CardAccessible*>(child);
        // Cards of another list or of a removed row have no position here. For the others the
        // persistent index gives the present row, even if it differs from the key the card was
        // stored under.
        if (!card || card->list() != list() || !card->isValid())
            return -1;
        return card->index().row();
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The point comes in screen coordinates, but indexAt() expects the viewport's.
        const QModelIndex index = list()->indexAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row()) : nullptr;
    }

    QAccessibleInterface* focusChild() const override
    {
        const QModelIndex current = list()->currentIndex();
        return list()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
    }

private:
    CardList* list() const { return static_cast<CardList*>(widget()); }

    // Row to the id of the card interface created for it, which the
    // accessibility cache owns.
    mutable QHash<int, QAccessible::Id> m_cards;
};

QAccessibleInterface* cardListAccessible(const QString& className, QObject* object)
{
    // Qt offers a factory the class names of an object, and null lets it try elsewhere. CardList
    // is final, so a matching name makes the static_cast below exact.
    if (className != QLatin1String(CardList::staticMetaObject.className()) || !object || !object->isWidgetType())
        return nullptr;
    return new CardListAccessible(static_cast<CardList*>(object));
}

}  // namespace

CardList::CardList(QWidget* parent)
    : QListView(parent)
    , m_delegate(new CardDelegate(this))
{
    // Before any list can be asked for its interface.
    static const bool accessibleInstalled = [] {
        // The function-local static runs this once, however many lists are built, so the factory
        // is not installed twice.
        QAccessible::installFactory(&cardListAccessible);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);

    setItemDelegate(m_delegate);
    // The view measures one item and applies its size to all, so the rows of a model need a common
    // height: all with a detail line or all without.
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The current index still moves without selection; the keyboard, the focus border and
    // focusChild() rely on it.
    setSelectionMode(QAbstractItemView::NoSelection);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    styleScrollBars(*this);
    viewport()->setCursor(Qt::PointingHandCursor);
    connect(this, &QListView::clicked, this, &CardList::cardActivated);
}

CardList::~CardList() = default;

void CardList::activateCard(const QModelIndex& index)
{
    // Indexes of another model or below another parent are not rows of this list and would upset
    // the current index.
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex())
        return;
    // Made current before the signal, so that a receiver asking for currentIndex() already gets
    // this card.
    setCurrentIndex(index);
    Q_EMIT cardActivated(index);
}

void CardList::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && currentIndex().isValid()) {
        Q_EMIT cardActivated(currentIndex());
        // The base class does not see the key, so its own handling of Enter and Space does not run
        // as well. Without a current card these keys go to it like the rest.
        return;
    }
    QListView::keyPressEvent(event);
}

}  // namespace ledravine::ui
