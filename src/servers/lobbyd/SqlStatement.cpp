/*
 * Owns one prepared SQLite statement from prepare to finalize. Values are bound first, then step()
 * moves to each row for integer() and text() to read. A statement that failed to prepare stays
 * null: bind() skips it and step() returns false.
 */
#include "servers/lobbyd/SqlStatement.h"

#include <sqlite3.h>

namespace lobbyd {

SqlStatement::SqlStatement(sqlite3* db, const char* sql)
{
    if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
        m_stmt = nullptr;
}

SqlStatement::~SqlStatement()
{
    sqlite3_finalize(m_stmt);
}

SqlStatement& SqlStatement::bind(int index, int64_t value)
{
    if (m_stmt)
        sqlite3_bind_int64(m_stmt, index, value);
    return *this;
}

SqlStatement& SqlStatement::bind(int index, const std::string& text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string may go away before
    // step().
    if (m_stmt)
        sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

bool SqlStatement::step()
{
    if (!m_stmt)
        return false;
    int r = sqlite3_step(m_stmt);
    m_done = r == SQLITE_DONE;
    return r == SQLITE_ROW;
}

// For statements without result rows: a first step that yields a row gives false.
bool SqlStatement::run()
{
    step();
    return m_done;
}

int64_t SqlStatement::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

std::string SqlStatement::text(int column) const
{
    const auto* bytes = sqlite3_column_text(m_stmt, column);
    // Asked after the text, so that the length is that of the UTF-8 form. A NULL column gives an
    // empty string.
    int n = sqlite3_column_bytes(m_stmt, column);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n)) : std::string();
}

}
