/*
 * Stands in for HomeDialogs without opening a window: a call is first recorded, then its coroutine
 * finishes with the matching preset member. No coroutine here awaits anything, and the presets are
 * read but never changed, so an answer holds for repeated calls until the test sets another.
 */
#pragma once

#include "home/home_dialogs.h"

#include <QList>

namespace ledravine::testsupport {

// Answers the home screen's dialogs with preset choices and records what was
// asked and every message shown.
class FakeHomeDialogs final : public HomeDialogs
{
public:
    struct Message
    {
        QString text;
        std::chrono::milliseconds duration;
    };

    // Answers.
    std::optional<QDate> day;
    std::optional<std::pair<QDate, QDate>> range;
    DetailAction closeWith = DetailAction::Close;
    // Buttons pressed while the detail is open, before it closes.
    QList<DetailAction> pressWhileOpen;
    // The answer of openEntry, the same whatever kind or document it is asked about.
    bool recorded = false;

    // What was asked.
    QList<QList<QDate>> dayPickers;
    QList<QList<QDate>> rangePickers;
    QList<MovementDetail> details;
    QStringList entries;
    int usersOpened = 0;
    QList<Message> messages;

    QCoro::Task<std::optional<QDate>> pickDay(QDate initial, QDate first, QDate last) override
    {
        dayPickers.append({initial, first, last});
        co_return day;
    }

    QCoro::Task<std::optional<std::pair<QDate, QDate>>> pickRange(QDate from, QDate to, QDate first, QDate last) override
    {
        rangePickers.append({from, to, first, last});
        co_return range;
    }

    QCoro::Task<DetailAction> showMovementDetail(const MovementDetail& detail,
                                                 std::function<void(DetailAction)> stayOpen) override
    {
        details.append(detail);
        // The presses run before co_return, so the caller handles them, in list order, while it
        // still waits for the closing choice.
        for (const DetailAction pressed : pressWhileOpen)
            stayOpen(pressed);
        co_return closeWith;
    }

    QCoro::Task<bool> openEntry(const QString& kind, const std::optional<JsonObject>& document) override
    {
        // Without a document the entry is the kind alone; with one whose doc_key is "F12", the
        // kind "versement" gives "versement F12".
        entries.append(kind + (document ? QString::fromUtf8(" ") + textAt(*document, "doc_key") : QString()));
        co_return recorded;
    }

    QCoro::Task<> openUsers() override
    {
        ++usersOpened;
        co_return;
    }

    void showMessage(const QString& text, std::chrono::milliseconds duration) override
    {
        messages.append({text, duration});
    }

    QStringList messageTexts() const
    {
        QStringList texts;
        for (const auto& message : messages)
            texts << message.text;
        return texts;
    }
};

}  // namespace ledravine::testsupport
