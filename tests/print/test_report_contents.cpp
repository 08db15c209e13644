/*
 * Checks the content of three printed reports, the cash journal, the documents list and the
 * movement voucher, as plain data before drawing. Small builders turn JSON records into the input
 * structs, the report functions return a ReportDocument, and describe() flattens its blocks to
 * text so that whole bodies compare as string lists. Most tests are data-driven: Qt Test runs each
 * slot once per row of the slot of the same name ending in _data. The rows also pin how loosely
 * typed JSON is read, for example amounts sent as text or flags that are not booleans. The only
 * state shared between tests is constant.
 */
#include "print/report_contents.h"

#include "cash_api/cash_error.h"

#include <QTest>

using namespace ledravine;

// Lets a Json value travel through QVariant, which addColumn and QFETCH need for the Json columns
// below. The macro has to stay at global scope, outside any namespace.
Q_DECLARE_METATYPE(ledravine::Json)

namespace {

// The company object and the second field hold different names on purpose: the headers and footers
// below expect "Quincaillerie du Plateau", so a report that took "Session SARL" would fail.
// "caisse1" is the name expected after "Établi par".
const ReportSession kSession{Json::parse(R"({"raison":"Quincaillerie du Plateau"})"), QStringLiteral("Session SARL"),
                             QStringLiteral("caisse1")};

// Must match the printed sentence character for character, since the tests look it up in the
// flattened body by equality.
const QString kRepeatNote =
    QStringLiteral("Valeur facture et reste actuel sont répétés si plusieurs versements concernent la même facture ; "
                   "ne pas les additionner.");
// Expected after the documents table only. The journal also stars estimated values, but its tests
// expect no such note.
const QString kEstimateNote =
    QStringLiteral("* Montant estimé à partir des lignes TTC ; vérifier le net à payer dans Sage.");
// Exactly 25 spaces separate the two parts and 20 underscores draw the line. The spacing is part
// of the comparison, so changing it in the report means changing it here.
const QString kJournalSignature = QStringLiteral("Établi par : caisse1") + QString(25, QLatin1Char(' '))
    + QStringLiteral("Signature : ") + QString(20, QLatin1Char('_'));

// Test tables store movements as one Json array because that type is registered as a column type;
// this copies the elements, in order, into the list type the report functions take.
JsonList listFrom(const Json& array)
{
    return JsonList(array.begin(), array.end());
}

// One block as a line of text: "gap 10", "[bold] Title", "Label | value",
// "table 3" (its row count), so that a whole body compares at once.
QString describe(const ReportBlock& block)
{
    // The alternatives are tried in turn and whatever is left is taken to be a table. A new kind
    // of block needs its own branch here, or the final std::get throws std::bad_variant_access.
    if (const auto* text = std::get_if<TextBlock>(&block)) {
        QString prefix;
        // Size 0 adds no prefix, so a text left at that size reads as the bare sentence in the
        // expected lists.
        if (text->size != 0)
            prefix += QStringLiteral("[size %1] ").arg(text->size);
        if (text->bold)
            prefix += QStringLiteral("[bold] ");
        // Indexed by the numeric value of the tone, so the entries must follow the enum's order
        // and cover every value. A tone added without an entry would read past the end of the
        // array.
        static const char* const tones[] = {"", "[grey] ", "[navy] ", "[red] "};
        prefix += QLatin1String(tones[int(text->tone)]);
        // Prefixes come in a fixed order, size, bold, then tone, so a bold red text reads "[bold]
        // [red] ANNULÉ : Doublon".
        return prefix + text->text;
    }
    if (const auto* gap = std::get_if<GapBlock>(&block))
        return QStringLiteral("gap %1").arg(gap->points);
    if (const auto* line = std::get_if<LineBlock>(&block))
        return line->label + QStringLiteral(" | ") + line->value;
    // Counts all rows, including a total row: two documents plus their total give "table 3". Cell
    // contents are left out and have to be checked through tableOf().
    return QStringLiteral("table %1").arg(std::get<TableBlock>(block).rows.size());
}

QStringList describeAll(const QList<ReportBlock>& blocks)
{
    QStringList lines;
    for (const ReportBlock& block : blocks)
        lines << describe(block);
    return lines;
}

// The label/value lines of a body, as "Label | value".
QStringList linesOf(const QList<ReportBlock>& blocks)
{
    QStringList lines;
    for (const ReportBlock& block : blocks)
        if (std::holds_alternative<LineBlock>(block))
            lines << describe(block);
    return lines;
}

// Returns the first table, or null when the report prints a sentence instead. The pointer leads
// into the document's own body, so the document must be kept in a variable for as long as the
// table is read.
const TableBlock* tableOf(const ReportDocument& document)
{
    for (const ReportBlock& block : document.body)
        if (const auto* table = std::get_if<TableBlock>(&block))
            return table;
    return nullptr;
}

QStringList widthsOf(const TableBlock& table)
{
    QStringList widths;
    // A non-zero flex wins and the points are then not shown; otherwise the fixed width is
    // printed. The two forms differ ("flex 2.5" against "55"), so a column that switches from one
    // to the other is noticed.
    for (const ColumnWidth& width : table.widths)
        widths << (width.flex != 0 ? QStringLiteral("flex %1").arg(width.flex) : QString::number(width.points));
    return widths;
}

// Smallest record shared by the tests: a payment that is not cancelled and has no linked document.
// Tests add the keys they need, such as voided or document_type_doc, to the returned copy.
JsonObject payment(int id, qint64 cents, const char* method = "especes")
{
    JsonObject record = JsonObject::object();
    record["id"] = id;
    record["operation_day"] = "2024-03-05";
    record["kind"] = "versement";
    record["method"] = method;
    record["amount_cents"] = cents;
    record["label"] = "Règlement";
    return record;
}

JournalData journal(const QString& kind, JsonList movements, const QString& first = QStringLiteral("2024-03-01"),
                    const QString& last = QStringLiteral("2024-03-31"))
{
    // Each report also carries the other balance, which must not be read.
    return {first,
            last,
            kind,
            std::move(movements),
            Json::parse(R"({"opening_cents":500000,"balance_cents":999})"),
            Json::parse(R"({"opening_cents":1,"balance_cents":650000})")};
}

DocumentsData documentsOf(JsonList documents, const QString& status = QStringLiteral("non_soldee"),
                          const QString& typeCode = QString(), const QString& search = QString())
{
    // The struct takes the search text before the type code, while this helper takes them the
    // other way round. Both are QString, so the compiler would not notice a swap.
    return {status, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"), search, typeCode, std::move(documents)};
}

QString totalsText(const MethodTotals& totals)
{
    // Keeps the three sums in raw cents, so these comparisons do not depend on how money is
    // formatted.
    return QStringLiteral("%1: %2 / %3 / %4")
        .arg(totals.method)
        .arg(totals.paymentsCents)
        .arg(totals.otherEntriesCents)
        .arg(totals.exitsCents);
}

}  // namespace

// What each printed report says: its frame texts, rows, totals and notes,
// before anything is drawn.
class TestReportContents final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- Cash journal ---------------------------------------------------

    void journalFrame_data()
    {
        // Each row must stream its values in this column order and with these types, and QFETCH
        // finds them by these names. Plain string literals are accepted for QString columns
        // because Qt Test converts them.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("stem");
        QTest::addColumn<bool>("balances");
        // An empty kind means no filter. It is the only case here that prints the two balances,
        // and the file name then says "journal" where the others carry the kind.
        QTest::newRow("every kind") << ""
                                    << "2024-03-01"
                                    << "2024-03-31"
                                    << "Journal de caisse"
                                    << "Type : Tous les mouvements"
                                    << "Période : du 01/03/2024 au 31/03/2024"
                                    << "LEDRAVINE-journal-2024-03-01-2024-03-31" << true;
        // Filtering on one kind gives a plural title of its own but a singular label in the
        // subtitle, and removes the balance lines.
        QTest::newRow("payments") << "versement"
                                  << "2024-03-01"
                                  << "2024-03-31"
                                  << "Versements"
                                  << "Type : Versement"
                                  << "Période : du 01/03/2024 au 31/03/2024"
                                  << "LEDRAVINE-versement-2024-03-01-2024-03-31" << false;
        // Equal first and last days shorten the period to a single date, while the file name still
        // carries both, so names keep one pattern.
        QTest::newRow("expenses of one day") << "depense"
                                             << "2024-03-05"
                                             << "2024-03-05"
                                             << "Dépenses"
                                             << "Type : Dépense"
                                             << "Période : 05/03/2024"
                                             << "LEDRAVINE-depense-2024-03-05-2024-03-05" << false;
        // Float deposits and withdrawals have no title of their own: they keep "Journal de caisse"
        // and only the subtitle names the kind. The balances are still left out, because that
        // depends on the filter and not on the title.
        QTest::newRow("float deposits") << "fonds"
                                        << "2024-03-01"
                                        << "2024-03-31"
                                        << "Journal de caisse"
                                        << "Type : Fond de caisse"
                                        << "Période : du 01/03/2024 au 31/03/2024"
                                        << "LEDRAVINE-fonds-2024-03-01-2024-03-31" << false;
        QTest::newRow("withdrawals") << "sortie"
                                     << "2024-03-01"
                                     << "2024-03-31"
                                     << "Journal de caisse"
                                     << "Type : Sortie de caisse"
                                     << "Période : du 01/03/2024 au 31/03/2024"
                                     << "LEDRAVINE-sortie-2024-03-01-2024-03-31" << false;
    }
    void journalFrame()
    {
        QFETCH(QString, kind);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, period);
        QFETCH(QString, stem);
        QFETCH(bool, balances);
        // One payment is enough to make the report contain a table, which the header and width
        // checks at the end need.
        const ReportDocument document = journalDocument(journal(kind, {payment(1, 1000)}, first, last), kSession);
        QCOMPARE(document.header.title, title);
        QCOMPARE(document.header.subtitle, subtitle);
        QCOMPARE(document.header.period, period);
        QCOMPARE(document.header.company.company, QStringLiteral("Quincaillerie du Plateau"));
        QCOMPARE(document.footer, QStringLiteral("Quincaillerie du Plateau  •  Établi par caisse1"));
        QCOMPARE(journalFileStem(kind, first, last), stem);
        QVERIFY(document.frame.landscape);
        QCOMPARE(document.frame.margin, 30.0);
        QVERIFY(document.frame.headerOnEveryPage);
        QVERIFY(document.frame.pageFooter);

        const QStringList body = describeAll(document.body);
        // The gap belongs to the balances: without them the body opens directly on the movement
        // count, with no empty space above it.
        const QStringList opening = balances
            ? QStringList{"Solde d’ouverture espèces : 5 000,00 F", "Solde final espèces : 6 500,00 F", "gap 10"}
            : QStringList{};
        const QStringList start = opening + QStringList{"1 mouvement dans la période.", "gap 8", "table 1"};
        // Compares only the start of the body, as the note, the totals and the signature after the
        // table have tests of their own.
        QCOMPARE(body.mid(0, start.size()), start);

        const TableBlock* table = tableOf(document);
        // QVERIFY leaves the test function when it fails, so the pointer is not followed when
        // there is no table.
        QVERIFY(table);
        // Nine headers, to be kept in step with the nine widths below and the nine cells of each
        // row in journalRow_data.
        QCOMPARE(table->headers,
                 (QStringList{"Date", "N°", "Type", "Libellé / pièce", "Mode", "Entrée", "Sortie", "Valeur facture",
                              "Reste actuel"}));
        // Eight columns have fixed widths in points; the label column is the flexible one, being
        // the one with free text.
        QCOMPARE(widthsOf(*table), (QStringList{"55", "25", "48", "flex 2.5", "62", "66", "66", "72", "72"}));
    }

    void journalCount_data()
    {
        QTest::addColumn<Json>("movements");
        QTest::addColumn<QString>("count");
        QTest::newRow("one") << Json::array({payment(7, 100)}) << "1 mouvement dans la période.";
        // A cancelled movement still counts and still gets a row; it is only the totals that leave
        // it out.
        JsonObject cancelled = payment(9, 200);
        cancelled["voided"] = true;
        QTest::newRow("two, one of them cancelled")
            << Json::array({payment(8, 100), cancelled}) << "2 mouvements dans la période.";
        Json twelve = Json::array();
        for (int id = 1; id <= 12; ++id)
            twelve.push_back(payment(id, id));
        QTest::newRow("twelve") << twelve << "12 mouvements dans la période.";
    }
    void journalCount()
    {
        QFETCH(Json, movements);
        QFETCH(QString, count);
        // The kind filter matters here: with an empty kind the body would open with the balances,
        // and the first block checked below would not be the count.
        const JournalData data = journal(QStringLiteral("versement"), listFrom(movements));
        const ReportDocument document = journalDocument(data, kSession);
        QCOMPARE(describe(document.body.first()), count);
        // One row per movement, in the server's order.
        const TableBlock* table = tableOf(document);
        QVERIFY(table);
        // The two sides must have the same type for QCOMPARE, hence the conversion of the JSON
        // size to the signed Qt type.
        QCOMPARE(table->rows.size(), qsizetype(movements.size()));
        // Checks number and order only, by comparing with what journalRow returns for the same
        // movement; the cell texts themselves are pinned by journalRow_data. The payments have
        // different ids, so a changed order would be seen.
        for (qsizetype index = 0; index < table->rows.size(); ++index)
            QCOMPARE(table->rows.at(index), ledravine::journalRow(data.movements.at(size_t(index))));
    }

    // With no movements the table gives way to a sentence, but the rest stays: balances, the
    // totals heading, a zero total and the signature. No line per payment method appears. Zero
    // takes the singular, "0 mouvement".
    void journalNothing()
    {
        const ReportDocument document = journalDocument(journal(QString(), {}), kSession);
        QVERIFY(!tableOf(document));
        QCOMPARE(describeAll(document.body),
                 (QStringList{"Solde d’ouverture espèces : 5 000,00 F", "Solde final espèces : 6 500,00 F", "gap 10",
                              "0 mouvement dans la période.", "gap 8", "Aucun mouvement pour ces filtres.", "gap 14",
                              "[bold] Totaux des mouvements affichés par mode de paiement", "Total versements : 0,00 F",
                              "gap 28", kJournalSignature}));
    }

    // Cells follow the header order: date, number, kind, label, method, entry, exit, invoice
    // value, remaining. Amounts come in cents, so 4500000 prints as "45 000,00". An empty cell and
    // "0,00" mean different things, and several rows exist to tell them apart.
    void journalRow_data()
    {
        QTest::addColumn<Json>("movement");
        QTest::addColumn<QStringList>("row");
        // The document key is appended to the label after a bullet. The date stays as received
        // here, unlike the day/month/year form used in the report header.
        QTest::newRow("payment on an invoice")
            << Json::parse(R"({"id":1842,"operation_day":"2024-03-05","kind":"versement","method":"especes",
                "amount_cents":4500000,"label":"Règlement","doc_key":"6|FA0012","document_type_doc":6,
                "document_net_cents":12000000,"document_remaining_cents":7500000})")
            << QStringList{"2024-03-05", "1842",       "Versement", "Règlement • 6|FA0012", "Espèces", "45 000,00",
                           "",           "120 000,00", "75 000,00"};
        // Cancelling empties the entry cell, so the 10000 cents are not shown, and marks the
        // label. The invoice amounts stay, as they describe the invoice: 50000 gives "500,00" and
        // 40000 gives "400,00".
        QTest::newRow("cancelled payment in cash")
            << Json::parse(R"({"id":12,"operation_day":"2024-03-05","kind":"versement","method":"especes",
                "amount_cents":10000,"label":"Acompte","doc_key":"7|FA0099","voided":true,"void_reason":"Doublon",
                "document_type_doc":7,"document_net_cents":50000,"document_remaining_cents":40000})")
            << QStringList{"2024-03-05", "12",     "Versement", "Acompte • 7|FA0099 (ANNULÉ)", "Espèces", "",
                           "",           "500,00", "400,00"};
        // The star goes on the invoice value alone, 1234567 giving "12 345,67*". A remaining
        // amount of 0 prints as "0,00", since a settled invoice must not look like a movement
        // without one. With no document key, the label stands without a bullet.
        QTest::newRow("invoice value estimated from its lines")
            << Json::parse(R"({"id":13,"operation_day":"2024-03-06","kind":"versement","method":"carte",
                "amount_cents":100000,"label":"Solde","document_type_doc":6,"document_net_cents":1234567,
                "document_remaining_cents":0,"document_amount_source":"lignes_ttc"})")
            << QStringList{"2024-03-06", "13", "Versement", "Solde", "Carte", "1 000,00", "", "12 345,67*", "0,00"};
        // Type 3 is not an invoice, so both amounts stay empty although the record carries them,
        // and no star is printed either.
        QTest::newRow("delivery note")
            << Json::parse(R"({"id":14,"operation_day":"2024-03-06","kind":"versement","method":"especes",
                "amount_cents":80000,"label":"Livraison","doc_key":"3|BL0042","document_type_doc":3,
                "document_net_cents":80000,"document_remaining_cents":80000,"document_amount_source":"lignes_ttc"})")
            << QStringList{"2024-03-06", "14", "Versement", "Livraison • 3|BL0042", "Espèces", "800,00", "", "", ""};
        // The type counts only as a JSON number: "6" in quotes is not taken for an invoice, and
        // the two valid amounts beside it are not printed.
        QTest::newRow("document type as text")
            << Json::parse(R"({"id":15,"operation_day":"2024-03-06","kind":"versement","method":"especes",
                "amount_cents":500,"label":"","document_type_doc":"6","document_net_cents":900,
                "document_remaining_cents":400})")
            << QStringList{"2024-03-06", "15", "Versement", "", "Espèces", "5,00", "", "", ""};
        // On a real invoice, an absent value and a value held as text both give an empty cell.
        // This is stricter than the movement's own amount, which is also read from whole-number
        // text.
        QTest::newRow("invoice amounts that are not numbers")
            << Json::parse(R"({"id":16,"operation_day":"2024-03-06","kind":"versement","method":"especes",
                "amount_cents":500,"label":"X","document_type_doc":6,"document_remaining_cents":"400"})")
            << QStringList{"2024-03-06", "16", "Versement", "X", "Espèces", "5,00", "", "", ""};
        QTest::newRow("expense by mobile money")
            << Json::parse(R"({"id":17,"operation_day":"2024-03-07","kind":"depense","method":"mobile_money",
                "amount_cents":250000,"label":"Carburant","doc_key":""})")
            << QStringList{"2024-03-07", "17", "Dépense", "Carburant", "Mobile money", "", "2 500,00", "", ""};
        QTest::newRow("float deposit is an entry")
            << Json::parse(R"({"id":18,"operation_day":"2024-03-07","kind":"fonds","method":"especes",
                "amount_cents":2000000,"label":"Fond du matin"})")
            << QStringList{"2024-03-07", "18", "Fond de caisse", "Fond du matin", "Espèces", "20 000,00", "", "", ""};
        // The kind picks the column, never the sign: -2500 stays under exits and prints as
        // "-25,00" instead of moving to entries.
        QTest::newRow("withdrawal is an exit")
            << Json::parse(R"({"id":19,"operation_day":"2024-03-07","kind":"sortie","method":"especes",
                "amount_cents":-2500,"label":"Banque"})")
            << QStringList{"2024-03-07", "19", "Sortie de caisse", "Banque", "Espèces", "", "-25,00", "", ""};
        // Only payments and float deposits are entries, so a kind that is not recognised falls on
        // the exit side. Its raw text is printed, which keeps the movement visible.
        QTest::newRow("unknown kind and method shown as they are")
            << Json::parse(R"({"id":20,"operation_day":"2024-03-07","kind":"retrait","method":"bitcoin",
                "amount_cents":100,"label":"?"})")
            << QStringList{"2024-03-07", "20", "retrait", "?", "bitcoin", "", "1,00", "", ""};
        QTest::newRow("no kind and no method still make a row")
            << Json::parse(R"({"id":21,"operation_day":"2024-03-07","amount_cents":100})")
            << QStringList{"2024-03-07", "21", "", "", "", "", "1,00", "", ""};
        // Surrounding spaces are ignored when the text holds a whole number of cents: " 2500 " is
        // read as 2500 and prints "25,00".
        QTest::newRow("amount as a whole number in text")
            << Json::parse(R"({"id":22,"operation_day":"2024-03-07","kind":"versement","method":"especes",
                "amount_cents":" 2500 "})")
            << QStringList{"2024-03-07", "22", "Versement", "", "Espèces", "25,00", "", "", ""};
        // Text that is not a whole number counts as 0; it is neither rounded nor cut to 12. The
        // cell shows "0,00" and the row is still printed.
        QTest::newRow("amount as a decimal text")
            << Json::parse(R"({"id":23,"operation_day":"2024-03-07","kind":"depense","method":"especes",
                "amount_cents":"12.50"})")
            << QStringList{"2024-03-07", "23", "Dépense", "", "Espèces", "", "0,00", "", ""};
        // An absent amount prints as "0,00". An empty cell on the movement's own side is kept for
        // cancelled ones.
        QTest::newRow("no amount") << Json::parse(
            R"({"id":24,"operation_day":"2024-03-07","kind":"versement","method":"especes"})")
                                   << QStringList{"2024-03-07", "24", "Versement", "", "Espèces", "0,00", "", "", ""};
        // Only the boolean true cancels. The same reading applies to the totals and the voucher,
        // so the three must change together.
        QTest::newRow("voided as text is not cancelled")
            << Json::parse(R"({"id":25,"operation_day":"2024-03-07","kind":"versement","method":"especes",
                "amount_cents":300,"label":"L","voided":"true"})")
            << QStringList{"2024-03-07", "25", "Versement", "L", "Espèces", "3,00", "", "", ""};
    }
    void journalRow()
    {
        QFETCH(Json, movement);
        QFETCH(QStringList, row);
        // The namespace is needed: inside this class the bare name finds the test slot, which
        // takes no argument, and hides the function under test.
        QCOMPARE(ledravine::journalRow(movement), row);
    }

    // The note follows the table when at least one movement is linked to an
    // invoice (type 6 or 7, as a number).
    void journalRepeatNote_data()
    {
        QTest::addColumn<Json>("types");
        QTest::addColumn<bool>("note");
        QTest::newRow("invoice") << Json::parse("[6]") << true;
        QTest::newRow("posted invoice") << Json::parse("[7]") << true;
        QTest::newRow("delivery note") << Json::parse("[3]") << false;
        QTest::newRow("type 6 as text") << Json::parse(R"(["6"])") << false;
        QTest::newRow("no document") << Json::parse("[null]") << false;
        // One linked invoice is enough to bring the note, whatever the other movements are linked
        // to.
        QTest::newRow("a delivery note and an invoice") << Json::parse("[3, 6]") << true;
    }
    void journalRepeatNote()
    {
        QFETCH(Json, types);
        QFETCH(bool, note);
        JsonList movements;
        int id = 1;
        for (const Json& type : types) {
            JsonObject movement = payment(id++, 10000);
            movement["document_type_doc"] = type;
            movement["document_net_cents"] = 50000;
            // Marks each value as estimated, so a starred amount is printed for the invoices. The
            // expected lines after the table then also prove that the journal adds no note about
            // estimates.
            movement["document_amount_source"] = "lignes_ttc";
            movements.push_back(movement);
        }
        const QStringList body = describeAll(journalDocument(journal(QString(), movements), kSession).body);
        // The table is located by its row count, one row per type listed. When it is not found
        // indexOf returns -1, which the next check catches.
        const qsizetype table = body.indexOf(QStringLiteral("table %1").arg(types.size()));
        QVERIFY(table > 0);
        const QStringList after = note ? QStringList{kRepeatNote, "gap 14"} : QStringList{"gap 14"};
        QCOMPARE(body.mid(table + 1, after.size()), after);
        // Catches a second copy of the note, or one placed elsewhere in the body, which the slice
        // after the table would miss.
        QCOMPARE(body.count(kRepeatNote), note ? 1 : 0);
    }

    void totalsByMethod_data()
    {
        QTest::addColumn<Json>("movements");
        QTest::addColumn<QStringList>("totals");
        // "method: payments / other entries / exits", in cents.
        QTest::newRow("methods in order of first occurrence, by kind")
            << Json::parse(R"([
                {"kind":"versement","method":"mobile_money","amount_cents":30000},
                {"kind":"versement","method":"especes","amount_cents":150000},
                {"kind":"fonds","method":"especes","amount_cents":20000},
                {"kind":"depense","method":"especes","amount_cents":5000},
                {"kind":"sortie","method":"especes","amount_cents":1000},
                {"kind":"versement","method":"especes","amount_cents":10000,"voided":true},
                {"kind":"versement","method":"mobile_money","amount_cents":2000}])")
            << QStringList{"mobile_money: 32000 / 0 / 0", "especes: 150000 / 20000 / 6000"};
        // A cancelled movement is skipped before its method is recorded, so no line of zeros
        // appears for a method nothing else uses.
        QTest::newRow("a method only cancelled movements use")
            << Json::parse(R"([{"kind":"versement","method":"cheque","amount_cents":10000,"voided":true}])")
            << QStringList{};
        QTest::newRow("voided as text counts")
            << Json::parse(R"([{"kind":"versement","method":"carte","amount_cents":700,"voided":"true"}])")
            << QStringList{"carte: 700 / 0 / 0"};
        // Adds 2500 from text, 0 for "12.50", 0 for the absent amount and 99 for 99.9, whose
        // fraction is dropped: 2599. Totals must read amounts as the rows do, or the printed sum
        // would not match the printed cells.
        QTest::newRow("amounts read as the rows print them")
            << Json::parse(R"([{"kind":"versement","method":"especes","amount_cents":"2500"},
                {"kind":"versement","method":"especes","amount_cents":"12.50"},
                {"kind":"versement","method":"especes"},
                {"kind":"versement","method":"especes","amount_cents":99.9}])")
            << QStringList{"especes: 2599 / 0 / 0"};
        // Movements without a method are grouped under an empty name, hence the text that starts
        // with a colon. As in the rows, anything that is not a known entry adds to the exits.
        QTest::newRow("unknown or missing kind and method are exits")
            << Json::parse(R"([{"kind":"retrait","method":"bitcoin","amount_cents":100},{"amount_cents":40}])")
            << QStringList{"bitcoin: 0 / 0 / 100", ": 0 / 0 / 40"};
        // The first amount is the largest signed 64-bit value. Adding 1 must leave it there, as a
        // plain signed addition would overflow, which is undefined behaviour in C++.
        QTest::newRow("absurd sums stop at the limit")
            << Json::parse(R"([{"kind":"versement","method":"especes","amount_cents":9223372036854775807},
                {"kind":"versement","method":"especes","amount_cents":1}])")
            << QStringList{"especes: 9223372036854775807 / 0 / 0"};
    }
    void totalsByMethod()
    {
        QFETCH(Json, movements);
        QFETCH(QStringList, totals);
        QStringList texts;
        // Qualified for the same reason as journalRow: the slot of the same name hides the
        // function.
        for (const MethodTotals& entry : ledravine::totalsByMethod(listFrom(movements)))
            texts << totalsText(entry);
        QCOMPARE(texts, totals);
    }

    // Checks the printed form of the totals, from heading to signature. The last total sums
    // payments over all methods, 30000 + 150000 = 180000 or 1 800,00 F; the float deposit of 20000
    // and the cancelled 10000 stay out of it.
    void journalTotalsLines()
    {
        const Json movements = Json::parse(R"([
            {"id":1,"kind":"versement","method":"mobile_money","amount_cents":30000},
            {"id":2,"kind":"versement","method":"especes","amount_cents":150000},
            {"id":3,"kind":"fonds","method":"especes","amount_cents":20000},
            {"id":4,"kind":"depense","method":"especes","amount_cents":5000},
            {"id":5,"kind":"sortie","method":"especes","amount_cents":1000},
            {"id":6,"kind":"versement","method":"especes","amount_cents":10000,"voided":true}])");
        const QStringList body = describeAll(journalDocument(journal(QString(), listFrom(movements)), kSession).body);
        const qsizetype heading =
            body.indexOf(QStringLiteral("[bold] Totaux des mouvements affichés par mode de paiement"));
        // Strictly above 0, because the next check reads the line just before the heading.
        QVERIFY(heading > 0);
        QCOMPARE(body.at(heading - 1), QStringLiteral("gap 14"));
        // Takes everything after the heading up to the end of the body, so an extra line after the
        // signature would fail as well.
        QCOMPARE(body.mid(heading + 1),
                 (QStringList{"Mobile money : versements 300,00 F   •   autres entrées 0,00 F   •   sorties 0,00 F",
                              "Espèces : versements 1 500,00 F   •   autres entrées 200,00 F   •   sorties 60,00 F",
                              "Total versements : 1 800,00 F", "gap 28", kJournalSignature}));
    }

    // ---- Documents report -----------------------------------------------

    void documentsFrame_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("valueHeader");
        // An empty type code covers every invoice, so the title says "Factures" and the amount
        // column "Valeur facture", as for codes 6 and 7.
        QTest::newRow("settled, every invoice") << "soldee"
                                                << ""
                                                << ""
                                                << "Factures soldées"
                                                << "Statut : Soldées   •   Type : Toutes les factures"
                                                << "Valeur facture";
        // For a code that is not an invoice, the title becomes "Documents" with a masculine ending
        // and the column "Valeur pièce". The status in the subtitle keeps its feminine form
        // whatever the type.
        QTest::newRow("unsettled delivery notes") << "non_soldee"
                                                  << "3"
                                                  << ""
                                                  << "Documents non soldés"
                                                  << "Statut : Non soldées   •   Type : Bons de livraison"
                                                  << "Valeur pièce";
        QTest::newRow("unsettled posted invoices") << "non_soldee"
                                                   << "7"
                                                   << ""
                                                   << "Factures non soldées"
                                                   << "Statut : Non soldées   •   Type : Factures comptabilisées"
                                                   << "Valeur facture";
        QTest::newRow("settled invoices") << "soldee"
                                          << "6"
                                          << ""
                                          << "Factures soldées"
                                          << "Statut : Soldées   •   Type : Factures"
                                          << "Valeur facture";
        QTest::newRow("settled orders") << "soldee"
                                        << "1"
                                        << ""
                                        << "Documents soldés"
                                        << "Statut : Soldées   •   Type : Bons de commande"
                                        << "Valeur pièce";
        QTest::newRow("another code") << "soldee"
                                      << "9"
                                      << ""
                                      << "Documents soldés"
                                      << "Statut : Soldées   •   Type : Toutes les factures"
                                      << "Valeur pièce";
        // The search text adds a third part to the subtitle; when it is empty the separator goes
        // too, as the other rows show.
        QTest::newRow("searched") << "non_soldee"
                                  << ""
                                  << "dupont"
                                  << "Factures non soldées"
                                  << "Statut : Non soldées   •   Type : Toutes les factures   •   Recherche : dupont"
                                  << "Valeur facture";
    }
    void documentsFrame()
    {
        QFETCH(QString, status);
        QFETCH(QString, type);
        QFETCH(QString, search);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, valueHeader);
        const Json document = Json::parse(R"({"date_doc":"2024-03-04","piece":"FA0012","client_code":"C001",
            "client_name":"Dupont SARL","net_cents":100000})");
        // Status, type, then search, in the helper's order rather than the struct's.
        const ReportDocument report = documentsDocument(documentsOf({document}, status, type, search), kSession);
        QCOMPARE(report.header.title, title);
        QCOMPARE(report.header.subtitle, subtitle);
        QCOMPARE(report.header.period, QStringLiteral("Période : du 01/03/2024 au 31/03/2024"));
        QCOMPARE(report.footer, QStringLiteral("Quincaillerie du Plateau  •  Établi par caisse1"));
        QVERIFY(report.frame.landscape);
        // The margin is 28 here against 30 for the journal, so the frame settings of the two
        // reports cannot simply be shared.
        QCOMPARE(report.frame.margin, 28.0);
        QVERIFY(report.frame.headerOnEveryPage);
        QVERIFY(report.frame.pageFooter);
        // The file name carries the raw status code and the dates, but neither type nor search:
        // two reports that differ only by these get the same name.
        QCOMPARE(documentsFileStem(status, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31")),
                 QStringLiteral("LEDRAVINE-documents-%1-2024-03-01-2024-03-31").arg(status));
        const TableBlock* table = tableOf(report);
        QVERIFY(table);
        // Only the fourth header changes with the type. The seven headers go with the seven widths
        // below and the seven cells of every row, total included.
        QCOMPARE(table->headers,
                 (QStringList{"Date", "Pièce", "Client", valueHeader, "Réglé Sage", "Versements caisse", "Reste"}));
        QCOMPARE(widthsOf(*table), (QStringList{"58", "75", "flex 2.5", "82", "78", "90", "78"}));
    }

    void documentsRows_data()
    {
        // The rows vary the source of the first document's value only, so the star and the closing
        // note are tested together.
        QTest::addColumn<QString>("firstSource");
        QTest::addColumn<QString>("firstValue");
        QTest::addColumn<bool>("note");
        QTest::newRow("one estimated from its lines") << "lignes_ttc"
                                                      << "12 500,00*" << true;
        QTest::newRow("none estimated") << "net"
                                        << "12 500,00" << false;
    }
    void documentsRows()
    {
        QFETCH(QString, firstSource);
        QFETCH(QString, firstValue);
        QFETCH(bool, note);
        JsonObject first = Json::parse(R"({"date_doc":"2024-03-04","piece":"FA0012","client_code":"C001",
            "client_name":"Dupont SARL","net_cents":1250000,"sage_paid_cents":500000,"unreconciled_cents":250000,
            "remaining_cents":500000})");
        // Set after parsing because the source changes with each test row; jsonText turns the
        // QString into a JSON value.
        first["amount_source"] = jsonText(firstSource);
        // Has no sage_paid_cents on purpose: the cell must print "0,00" and the column total must
        // take it as zero.
        const JsonObject second = Json::parse(R"({"date_doc":"2024-03-06","piece":"FA0013","client_code":"C002",
            "client_name":"Garage Ali","net_cents":80000,"unreconciled_cents":30000,"remaining_cents":50000})");
        const ReportDocument report = documentsDocument(documentsOf({first, second}), kSession);
        const TableBlock* table = tableOf(report);
        QVERIFY(table);
        // The total row adds cents, not printed texts: 1250000 + 80000 = 1330000 gives "13
        // 300,00", and 250000 + 30000 = 280000 gives "2 800,00". It carries no star, even when one
        // of the values it includes is an estimate. The cash payments column is read from
        // unreconciled_cents.
        QCOMPARE(table->rows,
                 (QList<QStringList>{
                     {"2024-03-04", "FA0012", "C001 Dupont SARL", firstValue, "5 000,00", "2 500,00", "5 000,00"},
                     {"2024-03-06", "FA0013", "C002 Garage Ali", "800,00", "0,00", "300,00", "500,00"},
                     {"", "TOTAL", "", "13 300,00", "5 000,00", "2 800,00", "5 500,00"}}));
        const QStringList body = describeAll(report.body);
        // The sentence counts documents while the table counts rows, so 2 documents go with 3 rows
        // because of the total.
        QStringList expected{"2 documents dans la période.", "gap 10", "table 3"};
        if (note)
            expected << kEstimateNote;
        // Compares the whole body, so the note must come directly after the table and nothing may
        // follow it.
        QCOMPARE(body, expected);
    }

    // An empty list gives a sentence and no table at all, so there is no total row of zeros.
    void documentsNothing()
    {
        const ReportDocument report = documentsDocument(documentsOf({}, QStringLiteral("soldee")), kSession);
        QVERIFY(!tableOf(report));
        QCOMPARE(describeAll(report.body),
                 (QStringList{"0 document dans la période.", "gap 10", "Aucun document pour ces filtres."}));
    }

    void documentsCount()
    {
        const Json document = Json::parse(R"({"piece":"FA1","net_cents":100})");
        const ReportDocument report = documentsDocument(documentsOf({document}), kSession);
        QCOMPARE(describe(report.body.first()), QStringLiteral("1 document dans la période."));
    }

    // ---- Movement voucher -----------------------------------------------

    void voucherLines_data()
    {
        // Lines are expected in the report's own order, whatever the order of keys in the JSON.
        // Date, amount and method appear in every row; the others depend on the record.
        QTest::addColumn<Json>("movement");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("expense without client or document")
            << Json::parse(R"({"id":77,"kind":"depense","operation_day":"2024-03-05","method":"especes",
                "amount_cents":250000,"label":"Carburant","category":"Transport","payee":"Station Ouaga",
                "external_ref":"REC-88","note":"Plein du camion"})")
            << QStringList{"Date | 2024-03-05",   "Montant | 2 500,00 F",  "Mode | Espèces",
                           "Libellé | Carburant", "Catégorie | Transport", "Bénéficiaire | Station Ouaga",
                           "Référence | REC-88",  "Note | Plein du camion"};
        // Empty text, spaces only and null all count as blank and drop the line. An amount of 0 is
        // a value and still prints "0,00 F". Revision 0 means no correction, and a null history is
        // accepted like an absent one.
        QTest::newRow("blank values left out")
            << Json::parse(R"({"id":78,"kind":"depense","operation_day":"2024-03-05","method":"carte",
                "amount_cents":0,"label":"  ","client_code":"","doc_key":null,"category":"Bureau","payee":" ",
                "note":"","revision":0,"edit_history":null})")
            << QStringList{"Date | 2024-03-05", "Montant | 0,00 F", "Mode | Carte", "Catégorie | Bureau"};
        // The document key is shown, but the invoice value and remaining lines are kept for types
        // 6 and 7, even though both amounts are given. Empty history lists add no line.
        QTest::newRow("payment on a delivery note")
            << Json::parse(R"({"id":1842,"kind":"versement","operation_day":"2024-03-05","method":"especes",
                "amount_cents":4500000,"client_code":"C001","doc_key":"3|BL0042","document_type_doc":3,
                "document_net_cents":8000000,"document_remaining_cents":3500000,"label":"Règlement BL",
                "edit_history":[],"allocation_history":[]})")
            << QStringList{"Date | 2024-03-05", "Montant | 45 000,00 F", "Mode | Espèces",
                           "Client | C001",     "Pièce Sage | 3|BL0042", "Libellé | Règlement BL"};
        // An absent invoice value prints as "0,00 F" here, whereas the journal leaves its cell
        // empty. The two reports read this field differently, so sharing one helper would change
        // one of them.
        QTest::newRow("invoice without its value")
            << Json::parse(R"({"id":1843,"kind":"versement","operation_day":"2024-03-05","method":"virement",
                "amount_cents":100000,"client_code":"C001","doc_key":"6|FA0012","document_type_doc":6,
                "document_remaining_cents":3500000})")
            << QStringList{
                   "Date | 2024-03-05",     "Montant | 1 000,00 F",    "Mode | Virement",           "Client | C001",
                   "Pièce Sage | 6|FA0012", "Valeur facture | 0,00 F", "Reste actuel | 35 000,00 F"};
        // The printed number is the revision plus one, the first entry being version 1: revision 2
        // gives "Version 3".
        QTest::newRow("revision 2") << Json::parse(
            R"({"id":1844,"kind":"versement","operation_day":"2024-03-05","method":"especes",
                "amount_cents":100,"revision":2})")
                                    << QStringList{"Date | 2024-03-05", "Montant | 1,00 F", "Mode | Espèces",
                                                   "Correction | Version 3 ; voir historique de caisse"};
        // The revision counts only as a JSON number, so "2" in quotes prints no correction line.
        QTest::newRow("revision as text")
            << Json::parse(R"({"id":1845,"kind":"versement","operation_day":"2024-03-05","method":"especes",
                "amount_cents":100,"revision":"2"})")
            << QStringList{"Date | 2024-03-05", "Montant | 1,00 F", "Mode | Espèces"};
        // Each history entry becomes a line, in list order: the first edit goes from 5000000 to
        // 4500000 cents, the second on to 4000000, which is also the current amount. Edits come
        // before reallocations, and both stand between the correction line and the label.
        QTest::newRow("corrected and reallocated")
            << Json::parse(R"({"id":1846,"kind":"versement","operation_day":"2024-03-05","method":"especes",
                "amount_cents":4000000,"client_code":"C001","doc_key":"7|FA0015","document_type_doc":7,
                "document_net_cents":12000000,"document_remaining_cents":8000000,"revision":2,"label":"Règlement",
                "edit_history":[
                  {"old_values":{"amount_cents":5000000},"new_values":{"amount_cents":4500000},
                   "reason":"erreur de saisie","author":"caisse1"},
                  {"old_values":{"amount_cents":4500000},"new_values":{"amount_cents":4000000},
                   "reason":"remise","author":"gérant"}],
                "allocation_history":[
                  {"old_doc_key":"6|FA0012","new_doc_key":"7|FA0015","created_at":"2024-03-06T10:00:00"}]})")
            << QStringList{"Date | 2024-03-05",
                           "Montant | 40 000,00 F",
                           "Mode | Espèces",
                           "Client | C001",
                           "Pièce Sage | 7|FA0015",
                           "Valeur facture | 120 000,00 F",
                           "Reste actuel | 80 000,00 F",
                           "Correction | Version 3 ; voir historique de caisse",
                           "Modification | 50 000,00 F → 45 000,00 F ; erreur de saisie ; caisse1",
                           "Modification | 45 000,00 F → 40 000,00 F ; remise ; gérant",
                           "Affectation | 6|FA0012 → 7|FA0015 (2024-03-06T10:00:00)",
                           "Libellé | Règlement"};
    }
    void voucherLines()
    {
        QFETCH(Json, movement);
        QFETCH(QStringList, lines);
        const ReportDocument voucher = voucherDocument(movement, kSession);
        QCOMPARE(describe(voucher.body.first()), QStringLiteral("gap 28"));
        // linesOf() drops all other blocks, so this compares labels and values alone; the size
        // check after it makes sure that nothing was dropped except the leading gap.
        QCOMPARE(linesOf(voucher.body), lines);
        // Lines only, apart from the leading gap: nothing is cancelled here.
        QCOMPARE(voucher.body.size(), lines.size() + 1);
    }

    void voucherCancelled_data()
    {
        // Declared as Json, not bool or text, so that rows can pass values of the wrong type. Each
        // value must be wrapped in Json(...) to match the column type.
        QTest::addColumn<Json>("voided");
        QTest::addColumn<Json>("reason");
        QTest::addColumn<QString>("banner");
        QTest::newRow("with a reason") << Json(true) << Json("Doublon") << "[bold] [red] ANNULÉ : Doublon";
        QTest::newRow("empty reason") << Json(true) << Json("") << "[bold] [red] ANNULÉ : ";
        // Json() is null. It must give the same banner as an empty reason, trailing space
        // included, and not the word "null".
        QTest::newRow("no reason") << Json(true) << Json() << "[bold] [red] ANNULÉ : ";
        QTest::newRow("not cancelled") << Json(false) << Json("Doublon") << "";
        QTest::newRow("voided as text") << Json("true") << Json("Doublon") << "";
    }
    void voucherCancelled()
    {
        QFETCH(Json, voided);
        QFETCH(Json, reason);
        QFETCH(QString, banner);
        // Complete enough for the label and note lines to print, which gives the banner a known
        // place at the end.
        JsonObject movement = payment(1842, 10000);
        movement["note"] = "Remis en main propre";
        movement["voided"] = voided;
        movement["void_reason"] = reason;
        const QStringList body = describeAll(voucherDocument(movement, kSession).body);
        // A cancelled voucher still shows its amount, 10000 cents as 100,00 F, although the
        // journal empties that cell.
        QVERIFY(body.contains(QStringLiteral("Montant | 100,00 F")));
        QStringList tail{"Libellé | Règlement", "Note | Remis en main propre"};
        if (!banner.isEmpty())
            tail << banner;
        // When no banner is expected, the tail ends with the note line, so the comparison also
        // proves that nothing was printed after it.
        QCOMPARE(body.mid(body.size() - tail.size()), tail);
    }

    void voucherFrame_data()
    {
        QTest::addColumn<Json>("movement");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("stem");
        // The title uses the singular label of the kind with the movement's id, and the file name
        // uses the id alone.
        QTest::newRow("payment") << Json::parse(R"({"id":1842,"kind":"versement","method":"especes"})")
                                 << "Versement N° 1842"
                                 << "Mode : Espèces"
                                 << "LEDRAVINE-piece-1842";
        QTest::newRow("expense") << Json::parse(R"({"id":77,"kind":"depense","method":"mobile_money"})")
                                 << "Dépense N° 77"
                                 << "Mode : Mobile money"
                                 << "LEDRAVINE-piece-77";
        QTest::newRow("float deposit") << Json::parse(R"({"id":5,"kind":"fonds","method":"especes"})")
                                       << "Fond de caisse N° 5"
                                       << "Mode : Espèces"
                                       << "LEDRAVINE-piece-5";
        QTest::newRow("withdrawal") << Json::parse(R"({"id":6,"kind":"sortie","method":"cheque"})")
                                    << "Sortie de caisse N° 6"
                                    << "Mode : Chèque"
                                    << "LEDRAVINE-piece-6";
        // As in the journal, a kind or method that is not recognised is printed raw, so the
        // voucher can still be produced.
        QTest::newRow("unknown kind and method")
            << Json::parse(R"({"id":9,"kind":"retrait","method":"bitcoin"})") << "retrait N° 9"
            << "Mode : bitcoin"
            << "LEDRAVINE-piece-9";
    }
    void voucherFrame()
    {
        QFETCH(Json, movement);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, stem);
        // These keys are the same for every row, so they are added here. QFETCH makes a local
        // copy, and the stored test data stays unchanged.
        movement["operation_day"] = "2024-03-05";
        movement["author"] = "caisse1";
        movement["created_at"] = "2024-03-05T09:12:00";
        const ReportDocument voucher = voucherDocument(movement, kSession);
        QCOMPARE(voucher.header.title, title);
        // The day is rewritten as day/month/year in the header, while the creation time in the
        // foot is printed as received.
        QCOMPARE(voucher.header.period, QStringLiteral("Date de l’opération : 05/03/2024"));
        QCOMPARE(voucher.header.subtitle, subtitle);
        QCOMPARE(voucher.header.company.company, QStringLiteral("Quincaillerie du Plateau"));
        QCOMPARE(voucherFileStem(movement), stem);
        // The voucher is portrait, with its header on the first page only and no page footer: the
        // opposite of both list reports on all three settings.
        QVERIFY(!voucher.frame.landscape);
        QCOMPARE(voucher.frame.margin, 30.0);
        QVERIFY(!voucher.frame.headerOnEveryPage);
        QVERIFY(!voucher.frame.pageFooter);
        // The foot is a separate list of blocks, not part of the body, so the body checks
        // elsewhere do not cover the signatures.
        QCOMPARE(describeAll(voucher.foot),
                 (QStringList{"Saisi par caisse1   •   2024-03-05T09:12:00", "gap 20",
                              "Signature caisse : ____________________     Signature client : ____________________"}));
    }

    // A history may be absent, null or a list, as the voucher rows above show. Any other type is
    // covered here, including false, which a simple test for emptiness might let through.
    void voucherHistoryNotList_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<Json>("value");
        QTest::newRow("edits as an object") << "edit_history" << Json::parse(R"({"amount_cents":1})");
        QTest::newRow("edits as text") << "edit_history" << Json("aucune");
        QTest::newRow("allocations as a number") << "allocation_history" << Json(3);
        QTest::newRow("allocations as false") << "allocation_history" << Json(false);
    }
    void voucherHistoryNotList()
    {
        QFETCH(QString, key);
        QFETCH(Json, value);
        JsonObject movement = payment(1842, 10000);
        // The JSON object is indexed with a standard string, hence the conversion of the fetched
        // key.
        movement[key.toStdString()] = value;
        // The whole voucher is refused instead of being printed without its history. The macro
        // also fails if an unrelated exception type is thrown.
        QVERIFY_THROWS_EXCEPTION(CashError, voucherDocument(movement, kSession));
    }
};

// Runs the tests with a core application and no display, which is enough as long as the reports
// are only built and not drawn. The include after it brings in the moc output that a Q_OBJECT
// class defined in a .cpp file needs, so its name must follow this file's name.
QTEST_GUILESS_MAIN(TestReportContents)
#include "test_report_contents.moc"
