#pragma once

#include "cash_api/cash_error.h"
#include "common/form_save.h"
#include "movements/movement_detail.h"
#include "movements/movement_form_state.h"
#include "movements/movement_windows.h"
#include "seams/choosers.h"

#include <QList>
#include <QStringList>

namespace ledravine::testsupport {

// Stands for the windows the home screen's operations open: answers with
// preset choices and records what was asked.
class FakeWindows final
{
public:
    // Answers.
    std::optional<QDate> day;
    std::optional<std::pair<QDate, QDate>> range;
    DetailAction closeWith = DetailAction::Close;
    // Buttons pressed while the detail is open, before it closes.
    QList<DetailAction> pressWhileOpen;
    FormResult entryResult;
    FormResult editResult;
    // Answers of the yes-or-no questions, in order; no once they run out.
    QList<bool> confirmAnswers;
    std::optional<QString> reasonAnswer;
    // Runs on the reallocation search while its dialog would be open; its
    // answer is the document chosen.
    std::function<QCoro::Task<std::optional<QString>>(ReallocationSearch&)> onReallocation;
    // The failure of the voucher printer, "" for none.
    QString voucherFailure;

    // What was asked.
    QList<QList<QDate>> dayPickers;
    QList<QList<QDate>> rangePickers;
    QList<MovementDetail> details;
    QStringList entries;
    QList<std::pair<JsonObject, std::optional<JsonObject>>> edits;
    QList<Confirmation> confirmations;
    QList<TextRequest> reasons;
    int reallocations = 0;
    // The movements whose voucher was printed, with the format.
    QList<std::pair<JsonObject, CashReportFormat>> vouchers;

    DateChooser dayChooser()
    {
        return [this](QDate initial, QDate first, QDate last) -> QCoro::Task<std::optional<QDate>> {
            dayPickers.append({initial, first, last});
            co_return day;
        };
    }

    RangeChooser rangeChooser()
    {
        return [this](QDate from, QDate to, QDate first,
                      QDate last) -> QCoro::Task<std::optional<std::pair<QDate, QDate>>> {
            rangePickers.append({from, to, first, last});
            co_return range;
        };
    }

    DetailOpener detailOpener()
    {
        return [this](const MovementDetail& detail,
                      std::function<void(DetailAction)> stayOpen) -> QCoro::Task<DetailAction> {
            details.append(detail);
            for (const DetailAction pressed : pressWhileOpen)
                stayOpen(pressed);
            co_return closeWith;
        };
    }

    MovementWindows movementWindows()
    {
        return MovementWindows{
            detailOpener(),
            [this](JsonObject movement, std::optional<JsonObject> doc) -> QCoro::Task<FormResult> {
                edits.append({std::move(movement), std::move(doc)});
                const FormResult result = editResult;
                co_return result;
            },
            [this](const Confirmation& question) -> QCoro::Task<bool> {
                confirmations.append(question);
                const bool yes = !confirmAnswers.isEmpty() && confirmAnswers.takeFirst();
                co_return yes;
            },
            [this](const TextRequest& request) -> QCoro::Task<std::optional<QString>> {
                reasons.append(request);
                const std::optional<QString> answer = reasonAnswer;
                co_return answer;
            },
            [this](ReallocationSearch& search) -> QCoro::Task<std::optional<QString>> {
                ++reallocations;
                if (!onReallocation)
                    co_return std::nullopt;
                const auto run = onReallocation;
                co_return co_await run(search);
            },
            [this](JsonObject movement, CashReportFormat format) -> QCoro::Task<> {
                vouchers.append({std::move(movement), format});
                if (!voucherFailure.isEmpty())
                    throw CashError(voucherFailure);
                co_return;
            },
        };
    }

    EntryOpener entryOpener()
    {
        return [this](QString kind, std::optional<JsonObject> document) -> QCoro::Task<FormResult> {
            entries.append(kind + (document ? QStringLiteral(" ") + textAt(*document, "doc_key") : QString()));
            // A copy: GCC 12 would move the member out at co_return.
            const FormResult result = entryResult;
            co_return result;
        };
    }
};

}  // namespace ledravine::testsupport
