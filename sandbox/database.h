#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace ledravine::sandbox {

// One prepared SQLite statement. Parameters are bound by position (1-based) and
// columns are read by index (0-based). Any SQLite failure throws
// std::runtime_error with SQLite's message.
class Statement final {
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
class Database final {
public:
    // Opens or creates the file; throws std::runtime_error when it cannot.
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void exec(std::string_view sql);
    Statement prepare(std::string_view sql) { return Statement(m_db, sql); }

    template <typename... Args>
    Statement query(std::string_view sql, const Args&... args)
    {
        Statement statement(m_db, sql);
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

    // The one connection serves every HTTP worker thread: each public service
    // operation holds this lock for its whole unit of work.
    [[nodiscard]] std::unique_lock<std::mutex> lock() { return std::unique_lock(m_mutex); }

private:
    sqlite3* m_db = nullptr;
    std::mutex m_mutex;
};

// One unit of work: a savepoint, so that units may nest inside a larger one (the
// seeds wrap thousands of changes into a single commit). Rolled back unless
// commit() was called.
class Transaction final {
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
