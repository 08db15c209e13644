/*
 * Keeps the armed faults in one list under a mutex: arm() checks a body and appends a hook, take()
 * gives a matching request its own copy and uses up one count, and clear() empties the list. A
 * body is fully checked before the lock is taken, so a refused one leaves the list as it was.
 */
#include "test_hooks.h"

#include "api_error.h"
#include "body_fields.h"

namespace ledravine::sandbox {

Json TestHooks::arm(const Json& body)
{
    const BodyFields fields(body);
    Hook hook;
    hook.method = fields.text("method", 16);
    hook.path = fields.text("path", 300);
    if (hook.method.empty() || hook.path.empty())
        throw ApiError(422, "Indiquez « method » et « path ».");
    hook.count = static_cast<int>(fields.integerOrNull("count").value_or(1));
    const auto delay = fields.integerOrNull("delay_ms").value_or(0);
    const std::string when = fields.text("when", 16);
    // Any other word leaves this false; the check below then refuses it unless it is empty or
    // "before".
    hook.after = when == "after";
    hook.status = static_cast<int>(fields.integerOrNull("status").value_or(0));
    hook.detail = fields.text("detail");
    const std::string answer = fields.text("answer", 16);
    if (answer == "html")
        hook.answer = Hook::Answer::Html;
    else if (answer == "drop")
        hook.answer = Hook::Answer::Drop;
    else if (!answer.empty() && answer != "json")
        throw ApiError(422, "Crochet de test invalide.");
    // Status 0 means that none was given, so it passes beside the range 400 to 599.
    if (hook.count < 1 || delay < 0 || delay > 120'000 || (!when.empty() && when != "before" && !hook.after)
        || (hook.status != 0 && (hook.status < 400 || hook.status > 599)))
        throw ApiError(422, "Crochet de test invalide.");
    hook.delay = std::chrono::milliseconds(delay);
    if (hook.detail.empty())
        hook.detail = "Erreur simulée par le banc de test.";

    std::scoped_lock lock(m_mutex);
    m_hooks.push_back(hook);
    return Json{{"hook",
                 {{"method", hook.method},
                  {"path", hook.path},
                  {"count", hook.count},
                  {"delay_ms", delay},
                  {"when", hook.after ? "after" : "before"},
                  {"status", hook.status},
                  {"detail", hook.detail},
                  {"answer", answer.empty() ? "json" : answer}}}};
}

void TestHooks::clear()
{
    std::scoped_lock lock(m_mutex);
    m_hooks.clear();
}

// Hooks for the same method and path are used in the order they were armed.
std::optional<TestHooks::Hook> TestHooks::take(const std::string& method, const std::string& path)
{
    std::scoped_lock lock(m_mutex);
    for (auto it = m_hooks.begin(); it != m_hooks.end(); ++it) {
        if (it->method != method || it->path != path)
            continue;
        // Copied first, because erase() invalidates the iterator. With a count of 2, the first
        // call leaves 1 and the second removes the hook.
        Hook hook = *it;
        if (--it->count == 0)
            m_hooks.erase(it);
        return hook;
    }
    return std::nullopt;
}

}  // namespace ledravine::sandbox
