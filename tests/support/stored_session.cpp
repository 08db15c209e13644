/*
 * Writes the session's keys first and builds the client second, because restore() works from what
 * the store already holds.
 */
#include "support/stored_session.h"

#include "cash_api/preferences_store.h"
#include "cash_api/session_keys.h"
#include "support/wait_for.h"

namespace ledravine::testsupport {

std::unique_ptr<CashApi> restoredSession(const QString& iniPath, const StoredSession& session, CashApi::Options options)
{
    auto store = std::make_shared<PreferencesStore>(iniPath);
    // Skips an empty text, so that its key stays absent instead of holding an empty value.
    const auto text = [&store](const QString& key, const QString& value) {
        if (!value.isEmpty())
            store->setText(key, value);
    };
    text(Keys::base, session.baseUrl);
    text(Keys::username, session.username);
    text(Keys::company, session.company);
    text(Keys::lanBase, session.lanBaseUrl);
    if (!session.token.isEmpty())
        store->setSecret(Keys::token, session.token);
    if (!session.lanToken.isEmpty())
        store->setSecret(Keys::lanToken, session.lanToken);
    // Tests whether the flag is set, not its value: false is written too.
    if (session.owner)
        store->setFlag(Keys::owner, *session.owner);
    if (session.canEditMovements)
        store->setFlag(Keys::canEdit, *session.canEditMovements);
    options.store = std::move(store);
    auto api = std::make_unique<CashApi>(std::move(options));
    // Blocks until restore() ends and rethrows its failure.
    testsupport::waitFor(api->restore());
    return api;
}

}  // namespace ledravine::testsupport
