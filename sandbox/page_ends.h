#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace ledravine::sandbox {

// Where the pages of a listing ended, so that the page after one starts from
// its last row's key instead of having SQLite step over every row before its
// offset (which grows with the depth: a client reading a whole year page
// after page would wait longer at each page). A page end holds only while
// the data has not changed: each is kept with the database generation it was
// read under and used only under the same one. Safe to share between
// threads.
class PageEnds final
{
public:
    // The sort key of the last row of a page: the movement's day and id.
    struct Key
    {
        std::string day;
        std::int64_t id = 0;
    };

    // The key of the row just before `offset` in the listing `filter`, when a
    // page ending there was read under `generation`.
    std::optional<Key> before(const std::string& filter, std::int64_t offset, std::uint64_t generation);
    // A page of `filter` read under `generation` ended at `offset` (the
    // offset of the row after it) on `key`.
    void keep(const std::string& filter, std::int64_t offset, std::uint64_t generation, Key key);

private:
    struct Entry
    {
        std::string filter;
        std::int64_t offset = 0;
        Key key;
    };

    // A few clients paging at once each need only their last page's end.
    static constexpr std::size_t kKept = 32;

    std::mutex m_mutex;
    std::uint64_t m_generation = 0;
    std::deque<Entry> m_entries;
};

}  // namespace ledravine::sandbox
