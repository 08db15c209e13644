// The sandbox's reader of typed amounts, on the cases the client's reader is
// tested on: both must read the same texts as the same cents.

#include "amount_text.h"
#include "support/typed_amount_cases.h"

#include <QTest>

#include <optional>

using namespace ledravine;

class TestSandboxAmountText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsAsTheClientDoes_data();
    void readsAsTheClientDoes();
};

void TestSandboxAmountText::readsAsTheClientDoes_data()
{
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<std::optional<qint64>>("cents");
    for (const auto& amount : testsupport::typedAmountCases)
        QTest::newRow(amount.name) << QByteArray(amount.text.data(), qsizetype(amount.text.size()))
                                   << std::optional<qint64>(amount.cents);
}

void TestSandboxAmountText::readsAsTheClientDoes()
{
    QFETCH(QByteArray, typed);
    QFETCH(std::optional<qint64>, cents);
    const auto read = sandbox::parseAmountText(std::string_view(typed.constData(), std::size_t(typed.size())));
    QCOMPARE(read.has_value(), cents.has_value());
    if (cents)
        QCOMPARE(qint64(*read), *cents);
}

QTEST_APPLESS_MAIN(TestSandboxAmountText)
#include "test_sandbox_amount_text.moc"
