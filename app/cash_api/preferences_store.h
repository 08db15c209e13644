#pragma once

#include <QString>

#include <memory>
#include <optional>

class QSettings;

namespace ledravine {

// The per-user key-value store that keeps the session between runs. Every
// write reaches the disk before the call returns.
class PreferencesStore final
{
public:
    // The user's own store: organisation "LEDRAVINE", application "ledravine",
    // in the platform's native format.
    PreferencesStore();
    // An INI file at `iniPath`, for tools and tests that must not touch the
    // user's store.
    explicit PreferencesStore(const QString& iniPath);
    ~PreferencesStore();
    PreferencesStore(const PreferencesStore&) = delete;
    PreferencesStore& operator=(const PreferencesStore&) = delete;

    // Nothing when the key is absent.
    std::optional<QString> text(const QString& key) const;
    std::optional<bool> flag(const QString& key) const;
    // The secret behind a protected value; "" when absent or unreadable.
    QString secret(const QString& key) const;

    void setText(const QString& key, const QString& value);
    void setFlag(const QString& key, bool value);
    // Stores `value` in protected form. When the platform cannot protect it,
    // the key is removed instead: a credential is never written in the clear.
    void setSecret(const QString& key, const QString& value);
    void remove(const QString& key);

private:
    std::unique_ptr<QSettings> m_settings;
};

}  // namespace ledravine
