#pragma once

#include <QLayout>
#include <QList>

namespace ledravine::ui {

// A row that wraps: items keep their preferred size and flow left to right,
// starting a new line when the next one would not fit. Items of a line are
// centred vertically on it; hidden items take no room. The same spacing
// separates items and lines.
class FlowLayout final : public QLayout
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FlowLayout)

public:
    explicit FlowLayout(QWidget* parent = nullptr, int spacing = 8);
    ~FlowLayout() override;

    // Lines start at the right edge instead of the left (a row of buttons).
    void setAlignRight(bool alignRight);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    // One line holding every item.
    QSize sizeHint() const override;
    // The widest item: the layout never needs more to show everything.
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Lays the items out in rect (moving them when apply is true); returns
    // the height used, margins included.
    int arrange(const QRect& rect, bool apply) const;
    int gap() const;

    QList<QLayoutItem*> m_items;
    bool m_alignRight = false;
};

}  // namespace ledravine::ui
