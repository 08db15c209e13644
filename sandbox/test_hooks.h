#pragma once

#include "json.h"

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ledravine::sandbox {

// Faults the client's tests can ask for, served only when the sandbox runs with
// --test-hooks.
//
//   POST /__test/hooks   {"method": "POST", "path": "/api/v1/caisse/mouvements",
//                          "count": 1, "delay_ms": 30000, "when": "after",
//                          "status": 503, "detail": "Pont indisponible."}
//     Arms a hook for the next "count" requests (default 1) whose method and
//     path (without query) are exactly these. "when" (default "before"):
//       "before": wait "delay_ms", then fail with "status" or, without a
//                 status, handle the request normally;
//       "after":  handle the request (a change is committed), then wait
//                 "delay_ms" before answering, and answer "status" with
//                 "detail" instead of the real reply when a status is given.
//     "answer" (default "json") says how a failure reaches the client:
//       "json": the status with {"detail": …};
//       "html": the status with an HTML page, as a proxy in front of a server
//               would send it;
//       "drop": no answer at all: the headers go out, then the connection
//               closes before the body (the status is not used).
//     So a client can time out on a save that was in fact recorded, or lose the
//     answer of a committed save, and check that its retry changes nothing
//     twice.
//     "delay_ms" is at most 120000; "status" 400 to 599; "detail" defaults to
//     "Erreur simulée par le banc de test.". Answers {"hook": the hook}.
//   DELETE /__test/hooks  removes every armed hook.
class TestHooks final
{
public:
    struct Hook
    {
        std::string method;
        std::string path;
        int count = 1;
        std::chrono::milliseconds delay{0};
        bool after = false;
        int status = 0;
        std::string detail;
        enum class Answer { Json, Html, Drop } answer = Answer::Json;

        // Whether the client gets a failure instead of the real reply.
        bool fails() const { return status != 0 || answer == Answer::Drop; }
    };

    // Arms a hook from the request body; ApiError 422 when it does not read.
    Json arm(const Json& body);
    void clear();
    // The hook for this request, if one is armed; uses one of its count.
    std::optional<Hook> take(const std::string& method, const std::string& path);

private:
    std::mutex m_mutex;
    std::vector<Hook> m_hooks;
};

}  // namespace ledravine::sandbox
