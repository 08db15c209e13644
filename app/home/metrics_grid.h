#pragma once

#include <QList>
#include <QWidget>

namespace ledravine {

// Lays figure tiles out in as many columns as its width allows (3 above 760,
// 2 above 480, else 1), all tiles equally wide, flowing left to right with a
// gap of 12 between tiles and between rows.
class MetricsGrid final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MetricsGrid)

public:
    explicit MetricsGrid(QWidget* parent = nullptr);
    ~MetricsGrid() override;

    // Appends a tile; the grid takes ownership.
    void addTile(QWidget* tile);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int tileHeight() const;
    void place();

    QList<QWidget*> m_tiles;
};

}  // namespace ledravine
