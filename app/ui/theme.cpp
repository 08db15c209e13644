#include "ui/theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>

namespace ledravine::ui {

void loadBundledFonts()
{
    static const bool loaded = [] {
        const char* const files[] = {
            ":/ledravine/fonts/Barlow-Regular.ttf",
            ":/ledravine/fonts/Barlow-SemiBold.ttf",
            ":/ledravine/fonts/BarlowCondensed-Bold.ttf",
            ":/ledravine/fonts/BarlowCondensed-SemiBold.ttf",
            ":/ledravine/icons/MaterialIcons-Regular.ttf",
        };
        bool all = true;
        for (const char* file : files)
            all = QFontDatabase::addApplicationFont(QString::fromLatin1(file)) >= 0 && all;
        return all;
    }();
    if (!loaded)
        qWarning("Some bundled fonts could not be loaded");
}

QFont bodyFont(int pixelSize, QFont::Weight weight)
{
    QFont font(kBodyFamily);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QFont condensedFont(int pixelSize, QFont::Weight weight)
{
    QFont font(kCondensedFamily);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QFont iconFont(int pixelSize)
{
    QFont font(kIconFamily);
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

void applyTheme(QApplication& application)
{
    loadBundledFonts();
    application.setApplicationDisplayName(QString::fromLatin1(kTitle));
    application.setFont(bodyFont(15));
    application.setStyle(QStringLiteral("Fusion"));

    QPalette palette = application.palette();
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

    application.setStyleSheet(QStringLiteral(R"(
        QLineEdit, QPlainTextEdit, QTextEdit {
            background: white; color: #16324A;
            border: 1px solid #C3CCD6; border-radius: 12px;
            padding: 13px 14px; selection-background-color: #2E96C7;
        }
        QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus { border: 2px solid #2E96C7; padding: 12px 13px; }
        QLineEdit:disabled { color: #8A96A3; background: #F1F4F7; }
        QToolTip { color: white; background: #16324A; border: none; padding: 6px 8px; border-radius: 6px; }
    )"));
}

}  // namespace ledravine::ui
