#include "ui/dialog.h"
#include "ui/icon_button.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

using namespace ledravine::ui;

class TestDialog final : public QObject
{
    Q_OBJECT

private:
    QWidget* m_window = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        applyTheme(*static_cast<QApplication*>(QCoreApplication::instance()));
        m_window = new QWidget;
        m_window->resize(900, 700);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanupTestCase() { delete m_window; }

    void escapeClosesOnlyDismissibleDialogs_data()
    {
        QTest::addColumn<bool>("dismissible");
        QTest::newRow("dismissible") << true;
        QTest::newRow("not dismissible") << false;
    }

    void escapeClosesOnlyDismissibleDialogs()
    {
        QFETCH(bool, dismissible);
        Dialog dialog(QStringLiteral("Versement"), m_window);
        dialog.setDismissible(dismissible);
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QSignalSpy rejected(&dialog, &QDialog::rejected);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(dialog.isVisible(), !dismissible);
        QCOMPARE(rejected.count(), dismissible ? 1 : 0);
    }

    void tapOutsideClosesOnlyDismissibleDialogs_data()
    {
        QTest::addColumn<bool>("dismissible");
        QTest::addColumn<bool>("outside");
        QTest::addColumn<bool>("closes");
        QTest::newRow("dismissible, outside") << true << true << true;
        QTest::newRow("dismissible, on the card") << true << false << false;
        QTest::newRow("not dismissible, outside") << false << true << false;
    }

    void tapOutsideClosesOnlyDismissibleDialogs()
    {
        QFETCH(bool, dismissible);
        QFETCH(bool, outside);
        QFETCH(bool, closes);
        Dialog dialog(QStringLiteral("Détail"), m_window);
        dialog.setDismissible(dismissible);
        dialog.bodyLayout()->addWidget(new QLabel(QStringLiteral("Mode : Espèces")));
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QRect card = dialog.card()->geometry();
        QVERIFY(!card.contains(QPoint(5, 5)));
        // A tap right at opening is the end of the gesture that opened it.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        if (outside)
            QTest::mouseClick(&dialog, Qt::LeftButton, {}, QPoint(5, 5));
        else
            QTest::mouseClick(dialog.card(), Qt::LeftButton, {}, dialog.card()->rect().center());
        QCOMPARE(dialog.isVisible(), !closes);
        QCOMPARE(dialog.result(), closes ? int(QDialog::Rejected) : 0);
    }

    void coversItsWindow()
    {
        Dialog dialog(QStringLiteral("Versement"), m_window);
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(!dialog.isWindow());
        QCOMPARE(dialog.parentWidget(), m_window);
        QCOMPARE(dialog.geometry(), m_window->rect());
        m_window->resize(800, 600);
        QTRY_COMPARE(dialog.geometry(), m_window->rect());
        QVERIFY(dialog.rect().contains(dialog.card()->geometry()));
        m_window->resize(900, 700);
    }

    void focusStartsInTheBody()
    {
        Dialog dialog(QStringLiteral("Versement"), m_window);
        dialog.setCloseButtonVisible(true);
        dialog.bodyLayout()->addWidget(new QLabel(QStringLiteral("Compte client Sage")));
        auto* search = new TextField(QStringLiteral("Rechercher un client"));
        dialog.bodyLayout()->addWidget(search);
        dialog.addButton(QStringLiteral("Retour"));
        dialog.open();
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(QApplication::focusWidget(), search->lineEdit());
        // Escape from the field still closes a dismissible dialog.
        QTest::keyClick(search->lineEdit(), Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
    }

    void closeButtonRejects()
    {
        Dialog dialog(QStringLiteral("Versement"), m_window);
        dialog.setDismissible(false);
        dialog.setCloseButtonVisible(true);
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.closeButton()->accessibleName(), QStringLiteral("Fermer"));
        QTest::mouseClick(dialog.closeButton(), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    // The header and footer stay whole whatever the body: a short body gets
    // its height, a long one scrolls inside a card that fits the window.
    void headerAndFooterStayWhole_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("one line") << 1 << false;
        QTest::newRow("eighty lines") << 80 << true;
    }

    void headerAndFooterStayWhole()
    {
        QFETCH(int, lines);
        QFETCH(bool, scrolls);
        Dialog dialog(QStringLiteral("Annuler le mouvement"), m_window);
        for (int i = 0; i < lines; ++i)
            dialog.bodyLayout()->addWidget(new QLabel(QStringLiteral("Ligne %1").arg(i)));
        Button* back = dialog.addButton(QStringLiteral("Retour"));
        Button* confirm = dialog.addButton(QStringLiteral("Confirmer"), Button::Variant::Filled);
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(confirm->height(), confirm->sizeHint().height());
        QVERIFY(back->geometry().right() < confirm->geometry().left());
        const QRect confirmInCard(confirm->mapTo(dialog.card(), QPoint(0, 0)), confirm->size());
        QVERIFY(dialog.card()->rect().contains(confirmInCard));
        QVERIFY(dialog.card()->height() <= m_window->height());
        auto* scroll = dialog.card()->findChild<QScrollArea*>();
        QVERIFY(scroll);
        QCOMPARE(scroll->verticalScrollBar()->maximum() > 0, scrolls);
    }
};

QTEST_MAIN(TestDialog)
#include "test_dialog.moc"
