#include "page_ends.h"

namespace ledravine::sandbox {

std::optional<PageEnds::Key> PageEnds::before(const std::string& filter, std::int64_t offset, std::uint64_t generation)
{
    const std::lock_guard lock(m_mutex);
    if (generation != m_generation)
        return std::nullopt;
    for (const Entry& entry : m_entries) {
        if (entry.offset == offset && entry.filter == filter)
            return entry.key;
    }
    return std::nullopt;
}

void PageEnds::keep(const std::string& filter, std::int64_t offset, std::uint64_t generation, Key key)
{
    const std::lock_guard lock(m_mutex);
    if (generation != m_generation) {
        // Ends read under an older generation point into data that changed;
        // a reader still on an older one has nothing to give.
        if (generation < m_generation)
            return;
        m_entries.clear();
        m_generation = generation;
    }
    m_entries.push_back({filter, offset, std::move(key)});
    if (m_entries.size() > kKept)
        m_entries.pop_front();
}

}  // namespace ledravine::sandbox
