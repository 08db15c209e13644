// A server reply as the screens get it: decoded by CashApi::decode (read
// within the nesting limit, an error status's "detail" made into the message
// clean() gives), then every record reader over every object it holds.
// Input: "NNN\n" (the status) then the body; without that line, status 200.
#include "cash_api/cash_api.h"
#include "cash_api/cash_error.h"
#include "cash_api/formatting.h"
#include "cash_api/records.h"

#include <cstddef>
#include <cstdint>

using namespace ledravine;

namespace {

void readMovement(const MovementRecord& movement)
{
    (void)movement.id();
    (void)movement.idText();
    (void)displayAmount(movement.amountCents());
    (void)methodLabel(movement.method());
    (void)shortDay(movement.operationDay());
    (void)shortDay(movement.createdAt());
    (void)money(movement.documentNetCents());
    (void)money(movement.documentRemainingCents());
    (void)movement.isPayment();
    (void)movement.isOpen();
    (void)movement.allocationHistory();
    (void)movement.editHistory();
}

void readRecord(const Json& object)
{
    readMovement(MovementRecord(object));
    const DocumentRecord document(object);
    (void)money(document.netCents());
    (void)money(document.remainingCents());
    (void)document.documentLinks();
    const DaySummary day(object);
    (void)day.invoicesPaid();
    if (day.isClosed())
        (void)money(day.closing().differenceCents());
    for (const JsonObject& movement : DailyReport(object).movements())
        readMovement(MovementRecord(movement));
    const CompanyInfo company(object);
    (void)company.capital();
    (void)company.line("name");
    (void)CashierAccount(object).active();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    int status = 200;
    QByteArray body = input;
    bool ok = false;
    if (input.size() >= 4 && input.at(3) == '\n') {
        const int written = input.left(3).toInt(&ok);
        if (ok && written >= 100) {
            status = written;
            body = input.mid(4);
        }
    }
    JsonObject object;
    try {
        object = CashApi::decode(status, body);
    } catch (const CashError& error) {
        (void)clean(error);
        return 0;
    }
    readRecord(object);
    for (const auto& [key, value] : object.items()) {
        readRecord(mapOf(value));
        for (const JsonObject& element : listOf(value))
            readRecord(element);
        (void)textOf(value);
    }
    return 0;
}
