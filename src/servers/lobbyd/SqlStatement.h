#pragma once
// A prepared SQLite statement with bound parameters, finalised on scope exit.

#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace lobbyd {

class SqlStatement {
public:
    SqlStatement(sqlite3* db, const char* sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    bool ok() const { return m_stmt != nullptr; }
    SqlStatement& bind(int index, int64_t value);
    SqlStatement& bind(int index, const std::string& text);
    // True while a row is there; done() tells an orderly end from an error.
    bool step();
    bool done() const { return m_done; }
    // Runs a statement that returns no rows; true when it succeeded.
    bool run();

    int64_t integer(int column) const;
    std::string text(int column) const;

private:
    sqlite3_stmt* m_stmt = nullptr;
    bool m_done = false;
};

}
