#pragma once

#include "ui/icons.h"

#include <QList>
#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QVariantAnimation;

namespace ledravine::ui {

class IconButton;

// An outlined text field with a floating label: the label rests inside the
// empty field and moves onto the top border while the field has focus or
// holds text. Single-line by default; built with lines > 1 it is a
// multi-line field showing that many lines (a note). The label is the
// field's accessible name, and focusing the field focuses its editor.
class TextField final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextField)

public:
    // The kind of text expected, passed on to input methods.
    enum class Keyboard { Text, Address, Decimal };

    explicit TextField(const QString& label, int lines = 1, QWidget* parent = nullptr);
    ~TextField() override;

    QString label() const { return m_label; }
    void setLabel(const QString& label);

    QString text() const;
    // Set while the field has no focus, a text too long for it shows its
    // start until the field is entered; the cursor is then at the end, as
    // for a text set while the user types in the field.
    void setText(const QString& text);

    // True while the label sits on the border (focus or text), whatever the
    // state of its animation.
    bool isLabelFloating() const;

    // Hides the typed characters as "•" (single-line fields only).
    void setPasswordMode(bool password);
    bool isPasswordMode() const;

    void setKeyboard(Keyboard keyboard);
    // A short text after the value, such as the currency "F", shown while the
    // label floats.
    void setSuffix(const QString& suffix);
    QString suffix() const { return m_suffix; }

    // Adds a round icon button inside the field's right end (for example a
    // search button); the field owns it.
    IconButton* addTrailingButton(Icon icon, const QString& toolTip);

    // An icon drawn at the start of the box, before the text (a search field).
    void setLeadingIcon(Icon icon);

    // Red outline and label, for a field the user must correct.
    void setErrorState(bool error);
    bool hasErrorState() const { return m_error; }

    // The editor; exactly one of the two is not null.
    QLineEdit* lineEdit() const { return m_line; }
    QPlainTextEdit* plainTextEdit() const { return m_notes; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void textChanged(const QString& text);
    // Enter or Return in a single-line field.
    void returnPressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* editor() const;
    int textLineHeight() const;
    int suffixWidth() const;
    int leadingWidth() const;
    void layoutEditor();
    void updateFloating();

    QString m_label;
    QString m_suffix;
    Icon m_leadingIcon;
    QLineEdit* m_line = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    int m_lines;
    QList<IconButton*> m_trailing;
    QVariantAnimation* m_float;
    bool m_error = false;
    // The cursor was put at the start by setText(), not by the user.
    bool m_startShown = false;
};

}  // namespace ledravine::ui
