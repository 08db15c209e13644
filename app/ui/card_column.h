#pragma once

#include <QWidget>

class QAbstractItemModel;
class QModelIndex;

namespace ledravine::ui {

class CardList;

// The cards of a model drawn by one list view at their full height, so that
// the section's own scroll area scrolls them with the rest of its items and
// only the rows on screen are painted. Hundreds of thousands of cards would
// outgrow what a widget may measure: such a list is a screen high and scrolls
// its cards itself. A card is chosen by a click or by Enter/Return/Space; the
// keyboard's current card is kept in view.
class CardColumn final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CardColumn)

public:
    // `rowHeight`: one card with its gap. The column does not own `model`.
    CardColumn(QAbstractItemModel* model, int rowHeight, const QString& accessibleName, QWidget* parent = nullptr);
    ~CardColumn() override;

    int count() const;
    CardList* view() const { return m_view; }

Q_SIGNALS:
    void chosen(int row);

private:
    void fitHeight();
    void keepInView(const QModelIndex& current);

    QAbstractItemModel* m_model;
    CardList* m_view;
    int m_rowHeight;
};

}  // namespace ledravine::ui
