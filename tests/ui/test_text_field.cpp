/*
 * Checks a text input with a floating label in its two forms, a QLineEdit for one line and a
 * QPlainTextEdit for notes, chosen by the line count given to the constructor. The tests type into
 * the inner editor and read the result through the field, so they cover the link between the two.
 * Where focus matters, the field shares a window with a second editor, and that window is made
 * active before the focus moves.
 */
#include "ui/icon_button.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QVBoxLayout>
#include <QtTest>

using namespace ledravine::ui;

class TestTextField final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { applyTheme(*static_cast<QApplication*>(QCoreApplication::instance())); }

    void labelFloats_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("floating");
        // Both forms go through the same five states, ten rows in all: the label floats when the
        // field has the focus or holds any text.
        for (int lines : {1, 3}) {
            const QByteArray kind = lines == 1 ? "single line" : "notes";
            QTest::newRow(kind + ", empty") << lines << QString() << false << false;
            QTest::newRow(kind + ", empty, focused") << lines << QString() << true << true;
            QTest::newRow(kind + ", text") << lines << QStringLiteral("caisse2") << false << true;
            QTest::newRow(kind + ", text, focused") << lines << QStringLiteral("caisse2") << true << true;
            // A single space is text too, although nothing is seen: the label must not rest on it.
            QTest::newRow(kind + ", blank") << lines << QStringLiteral(" ") << false << true;
        }
    }

    void labelFloats()
    {
        QFETCH(int, lines);
        QFETCH(QString, text);
        QFETCH(bool, focused);
        QFETCH(bool, floating);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* field = new TextField(QStringLiteral("Compte caisse"), lines);
        // Gives the focus another place to go, since a field alone in its window could not lose it
        // to a neighbour.
        auto* other = new QLineEdit;
        column->addWidget(field);
        column->addWidget(other);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Takes the focus away from the field first, as the window may have given it to its first
        // editor on activation.
        other->setFocus();
        field->setText(text);
        if (focused)
            field->setFocus();
        // Read at once, without running the event loop, so it must tell the state the label is
        // heading for and not wait for a movement to end.
        QCOMPARE(field->isLabelFloating(), floating);
        // Leaving an empty field lets the label rest again.
        other->setFocus();
        // Without the focus only the text counts: the row that is empty and focused goes from
        // floating back to resting.
        QCOMPARE(field->isLabelFloating(), !text.isEmpty());
    }

    void longTextShowsItsStart_data()
    {
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("enteredAfter");
        QTest::addColumn<bool>("atTheEnd");
        QTest::newRow("set while elsewhere: its start") << false << false << false;
        QTest::newRow("set while typing: the end") << true << false << true;
        // A screen that focuses a filled field: typing continues its text.
        QTest::newRow("set, then entered: the end") << false << true << true;
    }

    void longTextShowsItsStart()
    {
        QFETCH(bool, focused);
        QFETCH(bool, enteredAfter);
        QFETCH(bool, atTheEnd);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* field = new TextField(QStringLiteral("Libellé"));
        auto* other = new QLineEdit;
        // Narrow enough that the text below cannot be seen whole, so the end at which the cursor
        // sits decides which part shows.
        field->setFixedWidth(160);
        column->addWidget(field);
        column->addWidget(other);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        if (focused)
            field->setFocus();
        else
            other->setFocus();
        // 58 characters, so the cursor is expected at 58 when the end should show and at 0 when
        // the start should.
        const QString text = QStringLiteral("Versement sur la facture FA00012 du client Boutique Centre");
        field->setText(text);
        // The cursor was left at 0 when the text was set from elsewhere, and entering the field
        // has to move it to the end.
        if (enteredAfter)
            field->setFocus();
        // The line edit keeps its cursor in view.
        QCOMPARE(field->lineEdit()->cursorPosition(), atTheEnd ? text.size() : 0);
    }

    void labelIsTheAccessibleName_data()
    {
        QTest::addColumn<int>("lines");
        QTest::newRow("single line") << 1;
        QTest::newRow("notes") << 3;
    }

    void labelIsTheAccessibleName()
    {
        QFETCH(int, lines);
        TextField field(QStringLiteral("Rechercher un client"), lines);
        // A field has only one of the two editors, and lineEdit() is null for notes. The cast
        // gives both branches a common type.
        QWidget* editor = field.lineEdit() ? static_cast<QWidget*>(field.lineEdit()) : field.plainTextEdit();
        // The name is read from the inner editor because that is the widget with the focus, the
        // one a screen reader announces.
        QCOMPARE(QAccessible::queryAccessibleInterface(editor)->text(QAccessible::Name),
                 QStringLiteral("Rechercher un client"));
        // The client search field is renamed after a client is chosen.
        field.setLabel(QStringLiteral("C001 • Boutique Centre"));
        // Setting the label has to reach the accessible name as well, not just the text drawn.
        QCOMPARE(QAccessible::queryAccessibleInterface(editor)->text(QAccessible::Name),
                 QStringLiteral("C001 • Boutique Centre"));
        QCOMPARE(field.label(), QStringLiteral("C001 • Boutique Centre"));
    }

    void passwordShowsBullets()
    {
        TextField field(QStringLiteral("Mot de passe"));
        field.setPasswordMode(true);
        field.setText(QStringLiteral("secret12"));
        QLineEdit* edit = field.lineEdit();
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        // 0x2022 is the bullet character. The widget is passed along because a style may answer
        // differently for each one.
        QCOMPARE(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit), 0x2022);
        // One bullet for each of the eight characters, while text() below still returns what was
        // set.
        QCOMPARE(edit->displayText(), QString(8, QChar(0x2022)));
        QCOMPARE(field.text(), QStringLiteral("secret12"));
    }

    void enterIsReported()
    {
        TextField field(QStringLiteral("Mot de passe"));
        QSignalSpy returned(&field, &TextField::returnPressed);
        QSignalSpy changed(&field, &TextField::textChanged);
        QTest::keyClicks(field.lineEdit(), QStringLiteral("ab"));
        QTest::keyClick(field.lineEdit(), Qt::Key_Return);
        QCOMPARE(returned.count(), 1);
        // One signal for each letter typed, with "a" and then "ab"; Return changes no text and
        // adds none.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.last().at(0).toString(), QStringLiteral("ab"));
    }

    void notesKeepLineBreaksAndTabMovesOn()
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* note = new TextField(QStringLiteral("Note"), 3);
        auto* next = new QLineEdit;
        column->addWidget(note);
        column->addWidget(next);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        note->setFocus();
        QTest::keyClicks(note->plainTextEdit(), QStringLiteral("a"));
        // In the notes form Return belongs to the text and starts a new line.
        QTest::keyClick(note->plainTextEdit(), Qt::Key_Return);
        QTest::keyClicks(note->plainTextEdit(), QStringLiteral("b"));
        QCOMPARE(note->text(), QStringLiteral("a\nb"));
        // A QPlainTextEdit inserts a tab character by default, which would trap keyboard users in
        // the note; here Tab has to go to the next editor.
        QTest::keyClick(note->plainTextEdit(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }

    void trailingButtonLeavesRoomForText()
    {
        TextField field(QStringLiteral("Rechercher un client"));
        IconButton* search = field.addTrailingButton(icons::search, QStringLiteral("Rechercher"));
        // The height is taken from the hint after the button is added, so the hint already
        // accounts for it.
        field.resize(320, field.sizeHint().height());
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        // right() is the last column inside the rectangle, so strictly less means that text and
        // button share no pixel.
        QVERIFY(field.lineEdit()->geometry().right() < search->geometry().left());
        QVERIFY(field.rect().contains(search->geometry()));
        QCOMPARE(search->accessibleName(), QStringLiteral("Rechercher"));
    }
};

QTEST_MAIN(TestTextField)
#include "test_text_field.moc"
