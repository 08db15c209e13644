/*
 * Keeps texts, flags and secrets in one QSettings store and calls sync() after each change.
 * Secrets are stored as texts: they pass through platform::protectSecret() before setText(), and
 * through platform::unprotectSecret() once text() has read them.
 */
#include "cash_api/preferences_store.h"

#include "platform/secret_protection.h"

#include <QSettings>

namespace ledravine {

PreferencesStore::PreferencesStore()
    : m_settings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("LEDRAVINE"),
                                             QStringLiteral("ledravine")))
{
}

PreferencesStore::PreferencesStore(const QString& iniPath)
    : m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{
}

// Defined here because the header only declares QSettings, and unique_ptr needs the complete type
// to delete it.
PreferencesStore::~PreferencesStore() = default;

std::optional<QString> PreferencesStore::text(const QString& key) const
{
    if (!m_settings->contains(key))
        return std::nullopt;
    return m_settings->value(key).toString();
}

std::optional<bool> PreferencesStore::flag(const QString& key) const
{
    // Keeps an absent flag apart from one stored as false.
    if (!m_settings->contains(key))
        return std::nullopt;
    return m_settings->value(key).toBool();
}

QString PreferencesStore::secret(const QString& key) const
{
    return platform::unprotectSecret(text(key).value_or(QString()));
}

void PreferencesStore::setText(const QString& key, const QString& value)
{
    m_settings->setValue(key, value);
    m_settings->sync();
}

void PreferencesStore::setFlag(const QString& key, bool value)
{
    m_settings->setValue(key, value);
    m_settings->sync();
}

void PreferencesStore::setSecret(const QString& key, const QString& value)
{
    const std::optional<QString> protectedValue = platform::protectSecret(value);
    if (!protectedValue) {
        // Removing the key also drops an earlier secret, which secret() would otherwise go on
        // returning in place of the new one.
        remove(key);
        return;
    }
    setText(key, *protectedValue);
}

void PreferencesStore::remove(const QString& key)
{
    m_settings->remove(key);
    m_settings->sync();
}

}  // namespace ledravine
