#pragma once

// A thin owner of an SQLite connection and its prepared statements. Every statement is
// prepared from fixed text; values only ever reach SQLite through bound parameters.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace korvelin {

// Any SQLite call that did not succeed. The journal code catches it at the edges: a failed
// write is retried at the next commit, a failed read makes the journal damaged unless the
// system ran out of room or memory. `code` is SQLite's primary result code (0 for a value the
// journal code itself refused), `systemError` the errno of the system call that failed, if any.
struct SqliteError : std::runtime_error {
  explicit SqliteError(const std::string& what, int resultCode = 0, int systemErrno = 0)
      : std::runtime_error(what), code(resultCode), systemError(systemErrno) {}
  // SQLite ran out of room on the disk or in memory.
  bool outOfRoom() const;
  // The errno that says why: the system call's, else ENOSPC for a full database and ENOMEM
  // for no memory; 0 when neither tells.
  int reason() const;

  int code;
  int systemError;
};

class Statement {
 public:
  Statement() = default;
  Statement(sqlite3* db, std::string_view sql);

  // Parameters count from 1.
  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, int value) { return bind(index, std::int64_t{value}); }
  Statement& bind(int index, double value);
  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, const std::optional<double>& value);
  Statement& bind(int index, const std::optional<std::string>& value);

  // One step: true while a row is ready, false when the statement is done.
  bool step();
  // Runs the statement to its end and resets it for the next use.
  void run();
  void reset();

  // Columns count from 0. Each checks the stored type, so that a journal written by something
  // else cannot hand the program a value of the wrong kind.
  bool isNull(int column) const;
  std::int64_t integer(int column) const;
  double real(int column) const;
  std::string text(int column) const;
  std::optional<double> optionalReal(int column) const;
  std::optional<std::string> optionalText(int column) const;

 private:
  struct Finalize {
    void operator()(sqlite3_stmt* s) const;
  };
  sqlite3* db_ = nullptr;
  std::unique_ptr<sqlite3_stmt, Finalize> stmt_;
};

class Database {
 public:
  enum class Mode { ReadOnly, ReadWrite, Memory };

  // Opens an existing database file; never creates one. Mode::Memory makes a new database in
  // memory (the path is then only its name).
  Database(const std::string& path, Mode mode);

  sqlite3* handle() const { return db_.get(); }
  Statement prepare(std::string_view sql) const { return Statement(db_.get(), sql); }
  // Runs one fixed statement that takes no parameters, such as a PRAGMA.
  void execute(std::string_view sql) const { prepare(sql).run(); }
  // Closing leaves the write-ahead log as it is, for a database about to be removed with its
  // side files: no checkpoint writes and syncs pages that nobody will read.
  void skipCheckpointOnClose() const;
  // The database's file image, as it would stand on disk.
  std::string image() const;
  // Drops the pages cached in memory, so that the next read reads the file.
  void dropCache() const;

 private:
  struct Close {
    void operator()(sqlite3* db) const;
  };
  std::unique_ptr<sqlite3, Close> db_;
};

}  // namespace korvelin
