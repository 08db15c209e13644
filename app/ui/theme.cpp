/*
 * Sets the application's fonts, style and palette, and gives single controls their own style
 * sheets. applyTheme() registers the bundled fonts before it asks for one, then sets the style,
 * then the palette. The body and condensed fonts share one helper that adds the symbol family as
 * fallback, while the icon font stands alone. The styling functions replace whatever sheet the
 * widget, or its scroll bars, had before.
 */
#include "ui/theme.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMenu>
#include <QPalette>
#include <QScrollBar>
#include <QToolTip>

namespace ledravine::ui {

void loadBundledFonts()
{
    // The lambda runs on the first call only; later calls reuse its result, and repeat the warning
    // if a font failed. Qt needs the application object to exist before fonts are added.
    static const bool loaded = [] {
        const char* const files[] = {
            ":/ledravine/fonts/Barlow-Regular.ttf",           ":/ledravine/fonts/Barlow-SemiBold.ttf",
            ":/ledravine/fonts/BarlowCondensed-Bold.ttf",     ":/ledravine/fonts/BarlowCondensed-SemiBold.ttf",
            ":/ledravine/fonts/LedravineSymbols-Regular.ttf", ":/ledravine/fonts/LedravineSymbols-Bold.ttf",
            ":/ledravine/icons/MaterialIcons-Regular.ttf",
        };
        bool all = true;
        // The load stands before the && so that one failure, reported as -1, does not stop the
        // remaining fonts from being tried.
        for (const char* file : files)
            all = QFontDatabase::addApplicationFont(QString::fromLatin1(file)) >= 0 && all;
        return all;
    }();
    if (!loaded)
        qWarning("Some bundled fonts could not be loaded");
}

namespace {

// A text font: the family, then our symbols for what it lacks, so that the
// screen never depends on the symbols the machine's fonts happen to have.
QFont textFont(const QString& family, int pixelSize, QFont::Weight weight)
{
    QFont font;
    font.setFamilies({family, kSymbolFamily});
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

}  // namespace

QFont bodyFont(int pixelSize, QFont::Weight weight)
{
    return textFont(kBodyFamily, pixelSize, weight);
}

QFont condensedFont(int pixelSize, QFont::Weight weight)
{
    return textFont(kCondensedFamily, pixelSize, weight);
}

QFont iconFont(int pixelSize)
{
    QFont font(kIconFamily);
    font.setPixelSize(pixelSize);
    // Without merging, a glyph the icon font lacks is not borrowed from another font.
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

QString fitted(const QFontMetrics& metrics, const QString& text, int width)
{
    // A text 80 wide is returned whole for a width of 80 and shortened for 79.
    return metrics.horizontalAdvance(text) <= width ? text : metrics.elidedText(text, Qt::ElideRight, width);
}

void applyTheme(QApplication& application)
{
    loadBundledFonts();
    application.setApplicationDisplayName(QString::fromLatin1(kTitle));
    application.setFont(bodyFont(15));
    application.setStyle(QStringLiteral("Fusion"));

    // Read after the style is set, so that roles not listed below keep the values the application
    // has at that point.
    QPalette palette = application.palette();
    // Given no colour group, setColor() writes the active, inactive and disabled groups alike, so
    // these roles do not grey out by themselves on disabled widgets.
    palette.setColor(QPalette::Window, colors::surface);
    palette.setColor(QPalette::WindowText, colors::navy);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, colors::surface);
    palette.setColor(QPalette::Text, colors::navy);
    palette.setColor(QPalette::Button, colors::surface);
    palette.setColor(QPalette::ButtonText, colors::navy);
    palette.setColor(QPalette::Highlight, colors::primary);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, colors::muted);
    palette.setColor(QPalette::ToolTipBase, colors::navy);
    palette.setColor(QPalette::ToolTipText, Qt::white);
    palette.setColor(QPalette::Link, colors::primary);
    application.setPalette(palette);
    // Tooltips keep a palette of their own: white on navy like the rest.
    QToolTip::setPalette(palette);
}

QString scrollBarRules()
{
    // The zero-sized add-line and sub-line remove the arrow buttons, and the transparent pages
    // leave only the handle visible.
    return QStringLiteral(R"(
        QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
        QScrollBar::handle:vertical { background: #C3CCD6; border-radius: 3px; min-height: 32px; margin: 0 2px; }
        QScrollBar::handle:vertical:hover { background: #8A96A3; }
        QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
        QScrollBar::handle:horizontal { background: #C3CCD6; border-radius: 3px; min-width: 32px; margin: 2px 0; }
        QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
        QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
    )");
}

void styleScrollBars(QAbstractScrollArea& area)
{
    // On the bars themselves: a sheet on the area would also reach every
    // widget inside it.
    const QString rules = scrollBarRules();
    area.verticalScrollBar()->setStyleSheet(rules);
    area.horizontalScrollBar()->setStyleSheet(rules);
}

void styleMenu(QMenu& menu)
{
    // A disabled entry that is also selected gets both the pale background and the grey text,
    // since the two rules set different properties.
    menu.setStyleSheet(QStringLiteral(R"(
        QMenu { background: white; border: 1px solid #E2E8EE; padding: 6px 0; }
        QMenu::item { color: #16324A; padding: 10px 24px 10px 16px; min-width: 160px; }
        QMenu::item:selected { background: #EEF4F9; }
        QMenu::item:disabled { color: #5F6B78; }
        QMenu::indicator { width: 18px; height: 18px; padding-left: 8px; }
        QMenu::separator { height: 1px; background: #E2E8EE; margin: 6px 0; }
    )"));
}

void styleCheckBox(QCheckBox& box)
{
    // The checked state shows by its fill alone, without a tick image. The disabled rule comes
    // last and wins for the border: a checked, disabled box keeps the blue fill with a pale edge.
    box.setStyleSheet(QStringLiteral(R"(
        QCheckBox { color: #16324A; spacing: 10px; }
        QCheckBox::indicator { width: 18px; height: 18px; border: 2px solid #5F6B78; border-radius: 3px; background: white; }
        QCheckBox::indicator:checked { border-color: #2E96C7; background: #2E96C7; }
        QCheckBox::indicator:disabled { border-color: #C3CCD6; }
    )"));
}

}  // namespace ledravine::ui
