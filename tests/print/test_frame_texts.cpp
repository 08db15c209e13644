/*
 * Checks the wording of the printed page frame as plain strings, without rendering a page. Each
 * test method is paired with a `_data` method that Qt Test runs first to fill a table, then the
 * test runs once per row. A row holds the inputs and the exact text expected, down to the spaces
 * around separators. The column names and types must match those in QFETCH, or the row fails at
 * run time.
 */
#include "print/frame_texts.h"

#include <QTest>

using namespace ledravine;

// Lets Json travel as a test column through QVariant; it has to stand outside any namespace and
// before the first addColumn<Json>.
Q_DECLARE_METATYPE(ledravine::Json)

// The texts of the page frame: the header lines with their joining rules,
// the footer's company and the period line.
class TestFrameTexts final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void header_data()
    {
        QTest::addColumn<Json>("company");
        QTest::addColumn<QStringList>("lines");
        // company, profession, address, contact, legal; the session's
        // company is "Session SARL".
        QTest::newRow("only raison") << Json::parse(R"({"raison":"Quincaillerie du Plateau"})")
                                     << QStringList{"Quincaillerie du Plateau", "", "", "", ""};
        // A name is trimmed before it is judged empty, so three spaces fall back to the session's
        // company.
        QTest::newRow("raison of spaces")
            << Json::parse(R"({"raison":"   "})") << QStringList{"Session SARL", "", "", "", ""};
        // Json() is null, not an empty object: the lookups must cope with a value that has no keys
        // at all.
        QTest::newRow("no block at all") << Json() << QStringList{"Session SARL", "", "", "", ""};
        // Postal code and town form one part joined by a space, and only then does " · " separate
        // it from the street.
        QTest::newRow("address joined") << Json::parse(
            R"({"raison":" Q ","profession":" Quincaillerie ","adresse":"1 rue X","code_postal":"75001",)"
            R"("ville":"Paris"})") << QStringList{"Q", "Quincaillerie", "1 rue X · 75001 Paris", "", ""};
        // The null postal code vanishes without leaving a space before "Dakar".
        QTest::newRow("every address part")
            << Json::parse(R"({"raison":"Q","adresse":"1 rue X","complement":"Bât. B","ville":"Dakar",)"
                           R"("pays":"Sénégal","code_postal":null})")
            << QStringList{"Q", "", "1 rue X · Bât. B · Dakar · Sénégal", "", ""};
        QTest::newRow("contact without a leading separator")
            << Json::parse(R"({"raison":"Q","email":"caisse@q.sn"})") << QStringList{"Q", "", "", "caisse@q.sn", ""};
        QTest::newRow("full contact")
            << Json::parse(R"({"raison":"Q","telephone":"33 800 00 00","telecopie":"33 800 00 01",)"
                           R"("email":"caisse@q.sn","site":"q.sn"})")
            << QStringList{"Q", "", "", "Tél. 33 800 00 00   •   Fax 33 800 00 01   •   caisse@q.sn   •   q.sn", ""};
        QTest::newRow("legal with a capital")
            << Json::parse(R"({"raison":"Q","siret":"123","identifiant":"SN-9","ape":"4752A","capital":1500000})")
            << QStringList{"Q", "", "", "", "SIRET 123   •   Identifiant SN-9   •   APE 4752A   •   Capital 1500000 F"};
        // The amount is printed without decimals: 10000.4 gives 10000.
        QTest::newRow("capital rounded") << Json::parse(R"({"raison":"Q","capital":10000.4})")
                                         << QStringList{"Q", "", "", "", "Capital 10000 F"};
        // A capital that isn't above zero drops its label too, leaving the legal line empty.
        QTest::newRow("capital 0") << Json::parse(R"({"raison":"Q","capital":0})") << QStringList{"Q", "", "", "", ""};
        QTest::newRow("capital negative")
            << Json::parse(R"({"raison":"Q","capital":-5})") << QStringList{"Q", "", "", "", ""};
        // A capital counts only as a JSON number, whereas a postal code may be a number or text.
        QTest::newRow("capital as text") << Json::parse(R"({"raison":"Q","capital":"1500000"})")
                                         << QStringList{"Q", "", "", "", ""};
        QTest::newRow("numbers read as text") << Json::parse(R"({"raison":"Q","code_postal":75001,"ville":"Paris"})")
                                              << QStringList{"Q", "", "75001 Paris", "", ""};
    }
    void header()
    {
        QFETCH(Json, company);
        QFETCH(QStringList, lines);
        const HeaderTexts texts = headerTexts(company, QStringLiteral("Session SARL"));
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE((QStringList{texts.company, texts.profession, texts.address, texts.contact, texts.legal}), lines);
    }

    void footer_data()
    {
        QTest::addColumn<Json>("company");
        QTest::addColumn<QString>("text");
        // Unlike the header, the footer keeps the name untrimmed: its trailing space plus the
        // separator's two make three before the bullet.
        QTest::newRow("raison as received")
            << Json::parse(R"({"raison":" Quincaillerie "})") << " Quincaillerie   •  Établi par caisse1";
        QTest::newRow("raison of spaces") << Json::parse(R"({"raison":"  "})") << "Session SARL  •  Établi par caisse1";
        QTest::newRow("no raison") << Json::object() << "Session SARL  •  Établi par caisse1";
    }
    void footer()
    {
        QFETCH(Json, company);
        QFETCH(QString, text);
        QCOMPARE(footerText(company, QStringLiteral("Session SARL"), QStringLiteral("caisse1")), text);
        QCOMPARE(pageLabel(2, 5), QStringLiteral("Page 2/5"));
    }

    void period_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("line");
        // Equal ends collapse to a single date, without "du" and "au".
        QTest::newRow("one day") << "2024-03-05"
                                 << "2024-03-05"
                                 << "Période : 05/03/2024";
        QTest::newRow("a month") << "2024-03-01"
                                 << "2024-03-31"
                                 << "Période : du 01/03/2024 au 31/03/2024";
        // Text that can't be read as a date is printed as it came.
        QTest::newRow("not a date") << "bientôt"
                                    << "bientôt"
                                    << "Période : bientôt";
    }
    void period()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, line);
        QCOMPARE(periodLine(first, last), line);
    }
};

// No GUI application is created, so the test runs without a display.
QTEST_GUILESS_MAIN(TestFrameTexts)
#include "test_frame_texts.moc"
