/*
 * Builds the SQL text that creates a store's schema, creates a record file and adds keys to one,
 * and checks the layout version of an opened store. The builders only return strings of statements
 * joined by semicolons; running them is the caller's part, and only checkLayout queries the
 * server. They share the naming helpers, so a table, its sequence and its indexes get matching
 * names. The schema argument goes into the text as it stands, so it must come already quoted.
 */
#include "store/postgres_layout.h"

#include "store/layout.h"
#include "store/postgres_database.h"

namespace store::pg {

namespace {

// The index name carries no schema because PostgreSQL puts an index in its table's schema.
std::string indexSql(const std::string& schema, const FileSpec& spec, size_t k) {
  const bool dup = spec.keys[k].duplicates;
  return std::string(dup ? "CREATE INDEX " : "CREATE UNIQUE INDEX ") +
         identifier("i_" + spec.name + "_" + std::to_string(k)) + " ON " + tableName(schema, spec.name) + " (" +
         keyColumn(k) + (dup ? ", " + seqColumn(k) : std::string()) + ");";
}

// A key's value cut from the record column, segment by segment.
std::string keyFromRecord(const KeySpec& key) {
  // Segments are joined in key order: positions 1 and 9 with lengths 4 and 2 give substring(rec
  // from 1 for 4) || substring(rec from 9 for 2). PostgreSQL counts bytes from 1, and so must the
  // positions.
  std::string sql;
  for (const auto& s : key.segments) {
    if (!sql.empty()) sql += " || ";
    sql += "substring(rec from " + std::to_string(s.position) + " for " + std::to_string(s.length) + ")";
  }
  return sql;
}

}  // namespace

std::string tableName(const std::string& schema, const std::string& file) { return schema + "." + identifier("f_" + file); }

std::string sequenceName(const std::string& schema, const std::string& file) {
  return schema + "." + identifier("q_" + file);
}

// Can be run again on an existing store: the version row goes in only while _layout is empty, so a
// version already recorded stays.
std::string createStoreSql(const std::string& schema) {
  return "CREATE SCHEMA IF NOT EXISTS " + schema + ";" +
         "CREATE TABLE IF NOT EXISTS " + schema +
         "._files (name text PRIMARY KEY, record_length integer NOT NULL, keys text NOT NULL);" +
         "CREATE TABLE IF NOT EXISTS " + schema + "._layout (version integer NOT NULL);" +
         "INSERT INTO " + schema + "._layout SELECT " + std::to_string(kLayoutVersion) +
         " WHERE NOT EXISTS (SELECT 1 FROM " + schema + "._layout);";
}

std::string createFileSql(const std::string& schema, const FileSpec& spec) {
  std::string sql = "CREATE SEQUENCE " + sequenceName(schema, spec.name) + ";";
  sql += "CREATE TABLE " + tableName(schema, spec.name) + " (id bigint PRIMARY KEY, rec bytea NOT NULL";
  for (size_t k = 0; k < spec.keys.size(); ++k) {
    sql += ", " + keyColumn(k) + " bytea NOT NULL";
    if (spec.keys[k].duplicates) sql += ", " + seqColumn(k) + " bigint NOT NULL";
  }
  sql += ", " + tableChecksumColumn() + " bigint NOT NULL);";
  for (size_t k = 0; k < spec.keys.size(); ++k) sql += indexSql(schema, spec, k);
  return sql;
}

// Needs at least one new key, since the UPDATE would otherwise have an empty SET list.
std::string addKeysSql(const std::string& schema, const FileSpec& had, const FileSpec& wanted) {
  const std::string table = tableName(schema, wanted.name);
  std::string sql, sets;
  for (size_t k = had.keys.size(); k < wanted.keys.size(); ++k) {
    // Added nullable, as existing rows have no value until the UPDATE fills them; NOT NULL follows
    // after it.
    sql += "ALTER TABLE " + table + " ADD COLUMN " + keyColumn(k) + " bytea;";
    sets += std::string(sets.empty() ? "" : ", ") + keyColumn(k) + " = " + keyFromRecord(wanted.keys[k]);
    if (wanted.keys[k].duplicates) {
      sql += "ALTER TABLE " + table + " ADD COLUMN " + seqColumn(k) + " bigint;";
      sets += ", " + seqColumn(k) + " = numbered.seq";
    }
  }
  // Every new duplicate key numbers the records in the order they were added, past
  // every number the file's sequence gave so far.
  const std::string seq = sequenceName(schema, wanted.name);
  sql += "WITH base AS (SELECT nextval(" + literal(seq) + ") AS b), numbered AS (SELECT id, base.b + row_number() OVER (ORDER BY id) AS seq FROM " +
         table + ", base) UPDATE " + table + " SET " + sets + " FROM numbered WHERE " + table + ".id = numbered.id;";
  // Moves the sequence past the numbers just given. With 7 the last value and three records, b is
  // 8 and the rows get 9 to 11; nextval here gives 9, plus 3 sets 12, so the next insert draws 13.
  sql += "SELECT setval(" + literal(seq) + ", nextval(" + literal(seq) + ") + (SELECT count(*) FROM " + table + "));";
  for (size_t k = had.keys.size(); k < wanted.keys.size(); ++k) {
    sql += "ALTER TABLE " + table + " ALTER COLUMN " + keyColumn(k) + " SET NOT NULL;";
    if (wanted.keys[k].duplicates) sql += "ALTER TABLE " + table + " ALTER COLUMN " + seqColumn(k) + " SET NOT NULL;";
    sql += indexSql(schema, wanted, k);
  }
  return sql;
}

int checkLayout(PostgresDatabase& db) {
  pg::Result r;
  if (int st = db.run("SELECT version::int8 FROM " + db.schema() + "._layout", Params(), r); st != 0) return st;
  // An older version passes; a newer one, or a row count other than one, gives 2.
  return r.rows() == 1 && r.integer(0, 0) <= kLayoutVersion ? 0 : 2;
}

}  // namespace store::pg
