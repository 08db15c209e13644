#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QShortcut;
class QWidget;

namespace ledravine::ui {

// One line of the shortcuts sheet: the key and what it does.
struct KeyLine
{
    QString key;
    QString text;

    bool operator==(const KeyLine&) const = default;
};

// Lines under a heading of the shortcuts sheet.
struct KeyGroup
{
    QString title;
    QList<KeyLine> lines;
};

// How tooltips and the shortcuts sheet write `key`: "F2", "Alt+1", "Ctrl+P",
// the same on every system.
QString keyText(const QKeySequence& key);

// "`text` (`key`)": the tooltip of a control that has a shortcut.
QString shortcutToolTip(const QString& text, const QKeySequence& key);

// "Raccourci : `key`": what screen readers hear of a control's shortcut.
QString shortcutDescription(const QKeySequence& key);

// Shows `key` on `control`: the tooltip "`name` (`key`)" and the accessible
// description "Raccourci : `key`", after `description` when one is given
// (a card's subtitle). The accessible name stays `name`.
void showShortcut(QWidget& control, const QString& name, const QKeySequence& key, const QString& description = {});

// Whether a dialog stands between the user and `screen`: an in-window Dialog
// shown in its window (other than one holding `screen`), a modal window of
// the application or an open popup menu.
bool dialogOver(const QWidget& screen);

// The keyboard shortcuts of a screen. Each runs wherever the focus is in the
// screen's window, while the screen is shown and no dialog is over it
// (dialogOver()); otherwise the key does nothing. Keeps every key in the
// order given, under its heading, for the sheet that lists them.
class ScreenShortcuts final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScreenShortcuts)

public:
    // The shortcuts belong to `screen` and go with it.
    explicit ScreenShortcuts(QWidget& screen);
    ~ScreenShortcuts() override;

    // `run` on `key`, listed under `group` as `text`.
    QShortcut* add(const QString& group, const QKeySequence& key, const QString& text, std::function<void()> run);
    // Lists under `group` a key that a part of the screen handles itself.
    void list(const QString& group, const QKeySequence& key, const QString& text);
    // Lists a group of keys that belong to another window (a dialog's own).
    void list(KeyGroup group);

    const QList<KeyGroup>& groups() const { return m_groups; }

private:
    KeyGroup& groupNamed(const QString& title);

    QWidget& m_screen;
    QList<KeyGroup> m_groups;
};

}  // namespace ledravine::ui
