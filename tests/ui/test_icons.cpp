/*
 * Checks that icons and text are drawn with the fonts the program brings along and not with
 * whatever the machine offers. Font matching never fails openly, it silently picks another family,
 * so the tests compare the family asked for with the one really used. The last test goes further
 * and lays out a text to see which fonts supply its glyphs.
 */
#include "ui/icons.h"
#include "ui/theme.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QTextLayout>
#include <QtTest>

using namespace ledravine::ui;

// Every named icon must exist in the bundled font: a wrong code point would
// draw an empty box or a letter in place of the icon.
class TestIcons final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before the _data slots as well, so the theme is already applied when their rows build
    // fonts.
    void initTestCase() { applyTheme(*static_cast<QApplication*>(QCoreApplication::instance())); }

    void namedIconIsInTheFont_data()
    {
        QTest::addColumn<int>("codePoint");
        // Kept by hand: a new icon is checked only once it has a line here. The string names the
        // row in a failure report.
        const std::pair<const char*, Icon> named[] = {
            {"pointOfSale", icons::pointOfSale},
            {"dashboard", icons::dashboard},
            {"description", icons::description},
            {"addCircle", icons::addCircle},
            {"receiptLong", icons::receiptLong},
            {"print", icons::print},
            {"refresh", icons::refresh},
            {"accountCircle", icons::accountCircle},
            {"travelExplore", icons::travelExplore},
            {"wallet", icons::wallet},
            {"pendingActions", icons::pendingActions},
            {"checklist", icons::checklist},
            {"callReceived", icons::callReceived},
            {"callMade", icons::callMade},
            {"addCard", icons::addCard},
            {"outbound", icons::outbound},
            {"logout", icons::logout},
            {"chevronLeft", icons::chevronLeft},
            {"chevronRight", icons::chevronRight},
            {"close", icons::close},
            {"calendarToday", icons::calendarToday},
            {"dateRange", icons::dateRange},
            {"search", icons::search},
            {"pictureAsPdf", icons::pictureAsPdf},
            {"gridOn", icons::gridOn},
            {"lock", icons::lock},
            {"key", icons::key},
            {"personAdd", icons::personAdd},
            {"manageAccounts", icons::manageAccounts},
            {"check", icons::check},
            {"errorOutline", icons::errorOutline},
            {"arrowDropDown", icons::arrowDropDown},
            {"info", icons::info},
        };
        for (const auto& [name, icon] : named)
            QTest::newRow(name) << int(icon.codePoint);
    }

    void namedIconIsInTheFont()
    {
        QFETCH(int, codePoint);
        const QFont font = iconFont(24);
        // Without this check, a substitute family that happened to have the code point could let
        // the next one pass.
        QCOMPARE(QFontInfo(font).family(), kIconFamily);
        // The Ucs4 form takes a whole code point, so it also works above U+FFFF, where a single
        // QChar is too small.
        QVERIFY(QFontMetrics(font).inFontUcs4(uint(codePoint)));
    }

    void textFontsAreBundled_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::newRow("Barlow") << bodyFont(15);
        QTest::newRow("Barlow semi-bold") << bodyFont(15, QFont::DemiBold);
        QTest::newRow("Barlow Condensed bold") << condensedFont(26);
    }

    void textFontsAreBundled()
    {
        QFETCH(QFont, font);
        // QFont keeps the family that was requested, while QFontInfo gives the one that was
        // matched; they differ when the font is missing. The weight is not compared.
        QCOMPARE(QFontInfo(font).family(), font.family());
    }

    // The movement detail writes "45 000,00 F → 50 000,00 F": Barlow has no
    // arrow, and the screen takes it from our symbols, not from a font of
    // the machine that may have none.
    void symbolsComeFromTheBundledFallback_data() { textFontsAreBundled_data(); }

    void symbolsComeFromTheBundledFallback()
    {
        QFETCH(QFont, font);
        QTextLayout layout(QStringLiteral("6|FA1 → 6|FA2"), font);
        // A layout has no glyph runs until it has a line, hence this sequence before they are
        // read.
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        QStringList families;
        // A run has a single font, so the text splits around the arrow and the text family comes
        // up more than once.
        for (const QGlyphRun& run : layout.glyphRuns())
            families << run.rawFont().familyName();
        families.removeDuplicates();
        families.sort();
        // The list was sorted, so the expected one must be in order too, with the text family
        // before kSymbolFamily. A third family, taken from the machine, would make the lists
        // differ.
        QCOMPARE(families, QStringList({font.family(), kSymbolFamily}));
    }
};

QTEST_MAIN(TestIcons)
#include "test_icons.moc"
