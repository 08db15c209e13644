/*
 * Makes up a cash journal of any length in memory, along with the shop session it is printed
 * under. Each field is computed from the record's index, with nothing random, so print_bench and
 * print_floor get identical records for the same count although they run as separate processes.
 * Changing a formula here changes the work of both.
 */
#pragma once

// The records the report benchmarks build from: a month of a busy shop.

#include "print/report_contents.h"

#include <QString>

#include <string>

namespace ledravine::bench {

// Read with the same index % 5 as kMethods, so the pairs are fixed: a "depense" is always "carte".
// Both lists must keep five entries.
inline const char* const kKinds[] = {"versement", "versement", "depense", "fonds", "sortie"};
inline const char* const kMethods[] = {"especes", "mobile_money", "carte", "virement", "cheque"};

// A month of a busy shop: payments on invoices and delivery notes, expenses
// with long labels, a few cancellations.
inline JournalData journal(int count)
{
    JournalData data{QStringLiteral("2024-03-01"),
                     QStringLiteral("2024-03-31"),
                     QString(),
                     {},
                     Json::parse(R"({"opening_cents":2500000})"),
                     Json::parse(R"({"balance_cents":9150000})")};
    data.movements.reserve(std::size_t(count));
    for (int index = 0; index < count; ++index) {
        JsonObject record = JsonObject::object();
        record["id"] = 100000 + index;
        // Days cycle from 01 to 31, so record 31 is back on the first and the list isn't in date
        // order.
        record["operation_day"] =
            QStringLiteral("2024-03-%1").arg(1 + index % 31, 2, 10, QLatin1Char('0')).toStdString();
        record["kind"] = kKinds[index % 5];
        record["method"] = kMethods[index % 5];
        // Spreads amounts between 1 500 and 9 001 499 cents; record 1 gets 9 419.
        record["amount_cents"] = 1500 + (index * 7919) % 9000000;
        record["label"] = index % 7 == 0 ? "Achat de fournitures de bureau et consommables pour l’atelier de découpe"
                                         : "Règlement client";
        // Odd records carry no document keys at all.
        if (index % 2 == 0) {
            record["doc_key"] = "6|FA" + std::to_string(24000 + index);
            record["document_type_doc"] = index % 4 == 0 ? 6 : 3;
            record["document_net_cents"] = 5000000 + index;
            record["document_remaining_cents"] = 1000000;
        }
        record["voided"] = index % 97 == 0;
        data.movements.push_back(std::move(record));
    }
    return data;
}

inline const ReportSession kSession{Json::parse(R"({"raison":"Quincaillerie du Plateau","adresse":"12 avenue Nasser",
    "ville":"Abidjan","telephone":"27 20 00 00"})"),
                                    QStringLiteral("Quincaillerie"), QStringLiteral("caisse1")};

}  // namespace ledravine::bench
