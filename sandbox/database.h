#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ledravine::sandbox {

// One prepared SQLite statement. Parameters are bound by position (1-based) and
// columns are read by index (0-based). Any SQLite failure throws
// std::runtime_error with SQLite's message.
class Statement final
{
public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;

    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Statement& bind(int index, bool value) { return bind(index, static_cast<std::int64_t>(value ? 1 : 0)); }
    Statement& bind(int index, std::string_view value);
    Statement& bind(int index, const std::string& value) { return bind(index, std::string_view(value)); }
    Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
    Statement& bind(int index, std::nullptr_t);

    // Binds every argument in order, starting at parameter 1.
    template <typename... Args>
    Statement& bindAll(const Args&... args)
    {
        int index = 0;
        (bind(++index, args), ...);
        return *this;
    }

    // Advances to the next row; false when there is none (the statement is done).
    bool step();
    // Runs a statement that returns no row.
    void run();
    // Makes the statement ready to run again with new parameters.
    void reset();

    bool isNull(int column) const;
    std::int64_t integer(int column) const;
    std::string text(int column) const;

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

// The sandbox's SQLite database: WAL journal and full synchronisation, so that a
// committed change survives the process being killed at any moment.
//
// One connection writes, under lock(); up to `readers` read-only connections
// serve readLock(), side by side and beside the writer, as WAL allows. The
// statements of a thread go to the connection its current unit holds, and to
// the writing connection outside any unit (the seeds, the schema).
class Database final
{
public:
    // Opens or creates the file; throws std::runtime_error when it cannot.
    explicit Database(const std::string& path, int readers = 8);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The connection held by the calling thread for the length of one unit of
    // work; the previous one is the thread's again when it ends.
    class Unit final
    {
    public:
        Unit(Unit&& other) noexcept;
        Unit(const Unit&) = delete;
        Unit& operator=(const Unit&) = delete;
        Unit& operator=(Unit&&) = delete;
        ~Unit();

    private:
        friend class Database;
        Unit(Database& db, sqlite3* connection, bool writing);

        Database* m_owner;
        sqlite3* m_connection;
        bool m_writing;
        const Database* m_previousOwner;
        sqlite3* m_previous;
    };

    void exec(std::string_view sql);
    Statement prepare(std::string_view sql) { return Statement(connection(), sql); }

    template <typename... Args>
    Statement query(std::string_view sql, const Args&... args)
    {
        Statement statement(connection(), sql);
        statement.bindAll(args...);
        return statement;
    }

    // Runs one statement without result rows.
    template <typename... Args>
    void run(std::string_view sql, const Args&... args)
    {
        query(sql, args...).run();
    }

    // The first column of the first row, or `fallback` when there is no row or
    // the value is NULL.
    template <typename... Args>
    std::int64_t scalar(std::int64_t fallback, std::string_view sql, const Args&... args)
    {
        auto statement = query(sql, args...);
        if (!statement.step() || statement.isNull(0))
            return fallback;
        return statement.integer(0);
    }

    std::int64_t lastInsertId() const;

    // A unit of work that may change data: the writing connection, one thread
    // at a time. Must not be taken inside a readLock() unit of the same thread.
    [[nodiscard]] Unit lock();
    // A unit of work that only reads: a reading connection of its own, which
    // sees the last committed state and never waits for the writer. Waits
    // when every reading connection is in use.
    [[nodiscard]] Unit readLock();

    // Counts the lock() units that committed a change, each counted once it
    // has ended, so that a reader which takes the count before its first
    // statement sees at least every change the count stands for. An answer
    // built from the data holds for as long as the count has not moved.
    // Writes outside any unit (the schema, the seeds) come before any request
    // and are counted with the next unit.
    std::uint64_t generation() const { return m_generation.load(std::memory_order_acquire); }

private:
    sqlite3* connection() const;
    sqlite3* open(int flags) const;
    void release(sqlite3* connection, bool writing);

    std::string m_path;
    sqlite3* m_db = nullptr;
    std::mutex m_mutex;
    // Set by SQLite as the writing connection commits, before the commit is
    // visible to readers: the count moves only when the unit ends.
    std::atomic<bool> m_committed = false;
    std::atomic<std::uint64_t> m_generation = 0;
    std::size_t m_readerLimit;
    std::mutex m_readersMutex;
    std::condition_variable m_readerFreed;
    std::vector<sqlite3*> m_readers;
    std::vector<sqlite3*> m_freeReaders;
};

// One unit of work: a savepoint, so that units may nest inside a larger one (the
// seeds wrap thousands of changes into a single commit). Rolled back unless
// commit() was called.
class Transaction final
{
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Database& m_db;
    bool m_done = false;
};

}  // namespace ledravine::sandbox
