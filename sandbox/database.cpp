/*
 * Wraps SQLite in statements, per-thread units of work and nested savepoints. A Unit from lock()
 * or readLock() records its connection in two thread-local variables, and statements made on that
 * thread pick it up through connection(). When the unit ends, it restores the previous pair and
 * hands the connection back through release(). A unit must therefore end on the thread that took
 * it, and nested ones in reverse order.
 */
#include "database.h"

#include <sqlite3.h>

#include <algorithm>
#include <stdexcept>

namespace ledravine::sandbox {

namespace {

[[noreturn]] void fail(sqlite3* db, std::string_view what)
{
    throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

}  // namespace

Statement::Statement(sqlite3* db, std::string_view sql)
    : m_db(db)
{
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &m_stmt, nullptr) != SQLITE_OK)
        fail(db, "prepare");
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

Statement::Statement(Statement&& other) noexcept
    : m_db(other.m_db)
    , m_stmt(other.m_stmt)
{
    // Only one of the two may finalize the statement; sqlite3_finalize ignores the null left here.
    other.m_stmt = nullptr;
}

Statement& Statement::bind(int index, std::int64_t value)
{
    if (sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK)
        fail(m_db, "bind");
    return *this;
}

Statement& Statement::bind(int index, std::string_view value)
{
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so a temporary string may be gone
    // before step() runs.
    if (sqlite3_bind_text(m_stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        fail(m_db, "bind");
    return *this;
}

Statement& Statement::bind(int index, std::nullptr_t)
{
    if (sqlite3_bind_null(m_stmt, index) != SQLITE_OK)
        fail(m_db, "bind");
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(m_db, "step");
}

void Statement::run()
{
    while (step()) { }
}

void Statement::reset()
{
    // A reset alone keeps the old bindings; clearing them leaves a parameter that is not bound
    // again as NULL.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

std::int64_t Statement::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

std::string Statement::text(int column) const
{
    // Order matters: sqlite3_column_text may convert the value to text, and sqlite3_column_bytes
    // then gives the length of that form. NULL comes back as an empty string, so isNull() tells
    // them apart.
    const auto* data = sqlite3_column_text(m_stmt, column);
    if (!data)
        return {};
    return std::string(reinterpret_cast<const char*>(data),
                       static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column)));
}

namespace {

// The connection of the calling thread's current unit, and whose it is: a
// thread may use several databases (the tests open more than one).
thread_local const Database* t_owner = nullptr;
thread_local sqlite3* t_connection = nullptr;

bool isInMemory(const std::string& path)
{
    // A second connection to such a path may open its own empty database, so these get no readers
    // and readLock() falls back to lock().
    return path.empty() || path == ":memory:" || path.rfind("file::memory:", 0) == 0;
}

}  // namespace

Database::Database(const std::string& path, int readers)
    : m_path(path)
    , m_readerLimit(isInMemory(path) ? 0 : static_cast<std::size_t>(std::max(readers, 0)))
{
    m_db = open(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    try {
        exec("PRAGMA journal_mode=WAL");
        // FULL: every commit is on disk before the reply leaves, not only in the OS cache.
        exec("PRAGMA synchronous=FULL");
        exec("PRAGMA foreign_keys=ON");
        sqlite3_commit_hook(
            m_db,
            [](void* committed) {
                // Runs inside SQLite's commit, so it just raises a flag; release() turns it into a
                // count. Returning 0 lets the commit go on, any other value would roll it back.
                static_cast<std::atomic<bool>*>(committed)->store(true, std::memory_order_relaxed);
                return 0;
            },
            &m_committed);
    } catch (...) {
        sqlite3_close(m_db);
        throw;
    }
}

Database::~Database()
{
    // m_freeReaders points to the same connections, so closing them through m_readers covers each
    // once.
    for (sqlite3* reader : m_readers)
        sqlite3_close(reader);
    sqlite3_close(m_db);
}

sqlite3* Database::open(int flags) const
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(m_path.c_str(), &db, flags | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw std::runtime_error("cannot open database " + m_path + ": " + message);
    }
    sqlite3_busy_timeout(db, 5000);
    // Searches jump between rows all over a large table: keep the hot pages in
    // memory instead of reading them again through the system for each request.
    // The mapping is shared by every connection; the cache is each one's own.
    const char* const tuning = "PRAGMA cache_size=-16384; PRAGMA mmap_size=268435456;";
    if (sqlite3_exec(db, tuning, nullptr, nullptr, nullptr) != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(db);
        sqlite3_close(db);
        throw std::runtime_error("cannot open database " + m_path + ": " + message);
    }
    return db;
}

sqlite3* Database::connection() const
{
    return t_owner == this ? t_connection : m_db;
}

Database::Unit Database::lock()
{
    m_mutex.lock();
    return Unit(*this, m_db, true);
}

Database::Unit Database::readLock()
{
    if (m_readerLimit == 0)
        return lock();
    std::unique_lock guard(m_readersMutex);
    // Connections are opened on demand: with a limit of 8, the first eight overlapping readers
    // each open one and a ninth waits for release().
    m_readerFreed.wait(guard, [this] { return !m_freeReaders.empty() || m_readers.size() < m_readerLimit; });
    if (m_freeReaders.empty()) {
        m_readers.push_back(open(SQLITE_OPEN_READONLY));
        return Unit(*this, m_readers.back(), false);
    }
    sqlite3* reader = m_freeReaders.back();
    m_freeReaders.pop_back();
    return Unit(*this, reader, false);
}

void Database::release(sqlite3* connection, bool writing)
{
    if (writing) {
        // Done before the mutex is unlocked, so the next writer's commit cannot be mixed into this
        // count. Several commits in one unit add 1; none leave the count alone.
        if (m_committed.exchange(false, std::memory_order_relaxed))
            m_generation.fetch_add(1, std::memory_order_release);
        m_mutex.unlock();
        return;
    }
    {
        const std::lock_guard guard(m_readersMutex);
        m_freeReaders.push_back(connection);
    }
    m_readerFreed.notify_one();
}

Database::Unit::Unit(Database& db, sqlite3* connection, bool writing)
    : m_owner(&db)
    , m_connection(connection)
    , m_writing(writing)
    , m_previousOwner(t_owner)
    , m_previous(t_connection)
{
    t_owner = &db;
    t_connection = connection;
}

Database::Unit::Unit(Unit&& other) noexcept
    : m_owner(other.m_owner)
    , m_connection(other.m_connection)
    , m_writing(other.m_writing)
    , m_previousOwner(other.m_previousOwner)
    , m_previous(other.m_previous)
{
    other.m_owner = nullptr;
}

Database::Unit::~Unit()
{
    if (!m_owner)
        return;
    t_owner = m_previousOwner;
    t_connection = m_previous;
    m_owner->release(m_connection, m_writing);
}

void Database::exec(std::string_view sql)
{
    char* message = nullptr;
    if (sqlite3_exec(connection(), std::string(sql).c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw std::runtime_error("exec: " + text);
    }
}

std::int64_t Database::lastInsertId() const
{
    // SQLite keeps this value per connection, so ask within the unit that did the insert.
    return sqlite3_last_insert_rowid(connection());
}

Transaction::Transaction(Database& db)
    : m_db(db)
{
    // Outside a transaction, SAVEPOINT starts one. Nested savepoints share the name; SQLite then
    // picks the most recent, so each object ends its own.
    m_db.exec("SAVEPOINT unit");
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    try {
        // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE then removes it.
        m_db.exec("ROLLBACK TO unit");
        m_db.exec("RELEASE unit");
    } catch (const std::exception&) {
        // Nothing more can be done in a destructor; the connection stays usable.
    }
}

void Transaction::commit()
{
    // Releasing the outermost savepoint is the real commit; an inner one only merges into its
    // parent. If this throws, m_done stays false and the destructor rolls back.
    m_db.exec("RELEASE unit");
    m_done = true;
}

}  // namespace ledravine::sandbox
