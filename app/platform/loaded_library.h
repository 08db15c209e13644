#pragma once

#include <QLibrary>
#include <QString>

namespace ledravine {

// A system library opened on first use rather than with the program, for the
// ones only a few actions need (printing, spreadsheets, token protection):
// each costs the dynamic loader time before the first window appears.
// A subclass lists its functions as members typed from the library's own
// headers and resolves them in its constructor:
//
//   struct Zlib : LoadedLibrary {
//       decltype(&::crc32) crc32 = resolve<decltype(::crc32)>("crc32");
//       Zlib() : LoadedLibrary(QStringLiteral("z"), 1) {}
//   };
//
// `usable()` is false when the library or any of the functions is missing.
// The library stays loaded for the rest of the process.
class LoadedLibrary
{
public:
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    bool usable() const { return m_complete; }

protected:
    LoadedLibrary(const QString& name, int majorVersion)
        : m_library(name, majorVersion)
    {
        m_complete = m_library.load();
    }
    ~LoadedLibrary() = default;

    template <typename Function>
    Function* resolve(const char* symbol)
    {
        auto* function = m_complete ? reinterpret_cast<Function*>(m_library.resolve(symbol)) : nullptr;
        m_complete = function != nullptr;
        return function;
    }

private:
    QLibrary m_library;
    bool m_complete = false;
};

}  // namespace ledravine

// NOLINTNEXTLINE(bugprone-macro-parentheses): `name` is a function's name, declared and looked up as such
#define LEDRAVINE_LOADED_FUNCTION(name) decltype(&::name) name = resolve<decltype(::name)>(#name)
