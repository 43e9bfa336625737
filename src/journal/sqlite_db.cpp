/*
 * Wraps SQLite's C calls, turning failed opens, prepares, binds and steps into SqliteError.
 * Database opens the connection and prepares Statements on it; a Statement is bound, stepped, read
 * column by column and then reset for its next use. A Statement borrows the connection, so it must
 * be destroyed before its Database: sqlite3_close() refuses to close while a statement is still
 * there.
 */
#include "journal/sqlite_db.hpp"

#include <sqlite3.h>

#include <cerrno>

namespace korvelin {

namespace {

[[noreturn]] void raise(sqlite3* db, std::string_view what) {
  if (!db) throw SqliteError(std::string(what) + ": out of memory", SQLITE_NOMEM);
  // The extended code is cut to its low byte, the primary code: 778 (SQLITE_IOERR_WRITE) becomes
  // 10 (SQLITE_IOERR). The connection holds the details of its latest call only, so they are read
  // before another call is made.
  throw SqliteError(std::string(what) + ": " + sqlite3_errmsg(db), sqlite3_errcode(db) & 0xff,
                    sqlite3_system_errno(db));
}

void check(sqlite3* db, int rc, std::string_view what) {
  if (rc != SQLITE_OK) raise(db, what);
}

}  // namespace

bool SqliteError::outOfRoom() const { return code == SQLITE_FULL || code == SQLITE_NOMEM; }

int SqliteError::reason() const {
  if (systemError != 0) return systemError;
  if (code == SQLITE_FULL) return ENOSPC;
  if (code == SQLITE_NOMEM) return ENOMEM;
  return 0;
}

void Statement::Finalize::operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  sqlite3_stmt* s = nullptr;
  check(db, sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &s, nullptr),
        "prepare");
  stmt_.reset(s);
}

Statement& Statement::bind(int index, std::int64_t value) {
  check(db_, sqlite3_bind_int64(stmt_.get(), index, value), "bind");
  return *this;
}

Statement& Statement::bind(int index, double value) {
  check(db_, sqlite3_bind_double(stmt_.get(), index, value), "bind");
  return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
  // An empty view may have no characters at all: SQLite would take that for NULL.
  const char* chars = text.empty() ? "" : text.data();
  // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string may go away before the
  // step.
  check(
      db_,
      sqlite3_bind_text(stmt_.get(), index, chars, static_cast<int>(text.size()), SQLITE_TRANSIENT),
      "bind");
  return *this;
}

Statement& Statement::bind(int index, const std::optional<double>& value) {
  if (value) return bind(index, *value);
  check(db_, sqlite3_bind_null(stmt_.get(), index), "bind");
  return *this;
}

Statement& Statement::bind(int index, const std::optional<std::string>& value) {
  if (value) return bind(index, std::string_view(*value));
  check(db_, sqlite3_bind_null(stmt_.get(), index), "bind");
  return *this;
}

bool Statement::step() {
  const int rc = sqlite3_step(stmt_.get());
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  raise(db_, "step");
}

void Statement::run() {
  while (step()) {
  }
  reset();
}

void Statement::reset() {
  // sqlite3_reset() returns the last step's error over again, which step() has already raised. It
  // keeps the bindings, so they are cleared apart, and a parameter not bound next time is NULL.
  sqlite3_reset(stmt_.get());
  sqlite3_clear_bindings(stmt_.get());
}

bool Statement::isNull(int column) const {
  return sqlite3_column_type(stmt_.get(), column) == SQLITE_NULL;
}

std::int64_t Statement::integer(int column) const {
  // The type is asked first because SQLite converts in silence: the text '12' would otherwise be
  // read as 12.
  if (sqlite3_column_type(stmt_.get(), column) != SQLITE_INTEGER) {
    throw SqliteError("column is not an integer");
  }
  return sqlite3_column_int64(stmt_.get(), column);
}

double Statement::real(int column) const {
  if (sqlite3_column_type(stmt_.get(), column) != SQLITE_FLOAT) {
    throw SqliteError("column is not a real number");
  }
  return sqlite3_column_double(stmt_.get(), column);
}

std::string Statement::text(int column) const {
  if (sqlite3_column_type(stmt_.get(), column) != SQLITE_TEXT) {
    throw SqliteError("column is not text");
  }
  // The text is fetched before its length, so that the length is that of the UTF-8 form; giving it
  // to the string keeps NUL characters inside the text.
  const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(stmt_.get(), column));
  return std::string(chars, static_cast<std::size_t>(sqlite3_column_bytes(stmt_.get(), column)));
}

std::optional<double> Statement::optionalReal(int column) const {
  if (isNull(column)) return std::nullopt;
  return real(column);
}

std::optional<std::string> Statement::optionalText(int column) const {
  if (isNull(column)) return std::nullopt;
  return text(column);
}

void Database::Close::operator()(sqlite3* db) const { sqlite3_close(db); }

// Should the setting be refused, the close checkpoints as usual: slower, never wrong.
void Database::skipCheckpointOnClose() const {
  sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

void Database::dropCache() const { sqlite3_db_release_memory(db_.get()); }

std::string Database::image() const {
  sqlite3_int64 size = 0;
  unsigned char* bytes = sqlite3_serialize(db_.get(), "main", &size, 0);
  if (!bytes) throw SqliteError("serialize: out of memory", SQLITE_NOMEM);
  // The image is binary, hence the explicit size; it is copied so that SQLite's own buffer can go
  // back to sqlite3_free().
  std::string text(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
  sqlite3_free(bytes);
  return text;
}

Database::Database(const std::string& path, Mode mode) {
  int flags = SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_PRIVATECACHE;
  switch (mode) {
    case Mode::ReadOnly:
      flags |= SQLITE_OPEN_READONLY;
      break;
    case Mode::ReadWrite:
      flags |= SQLITE_OPEN_READWRITE;
      break;
    case Mode::Memory:
      flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY;
      break;
  }
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  // A failed open still hands back a handle, unless memory ran out. db_ takes it before the check,
  // so that it is closed when the check throws, after its message has been read.
  db_.reset(db);
  check(db, rc, "open " + path);
  sqlite3_extended_result_codes(db, 1);
}

}  // namespace korvelin
