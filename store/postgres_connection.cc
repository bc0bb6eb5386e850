#include "store/postgres_connection.h"

#include <endian.h>

#include <cstring>

#include "store/status.h"

namespace store::pg {

namespace {
constexpr Oid kByteaOid = 17, kInt8Oid = 20, kTextOid = 25;
}

Result& Result::operator=(Result&& o) noexcept {
  if (this != &o) {
    PQclear(r_);
    r_ = o.r_;
    o.r_ = nullptr;
  }
  return *this;
}

bool Result::ok() const {
  if (!r_) return false;
  const ExecStatusType s = PQresultStatus(r_);
  return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

std::string_view Result::sqlState() const {
  const char* s = r_ ? PQresultErrorField(r_, PG_DIAG_SQLSTATE) : nullptr;
  return s ? std::string_view(s) : std::string_view();
}

std::string Result::message() const { return r_ ? PQresultErrorMessage(r_) : "no result from the server"; }

std::string_view Result::bytes(int row, int column) const {
  return {PQgetvalue(r_, row, column), static_cast<size_t>(PQgetlength(r_, row, column))};
}

int64_t Result::integer(int row, int column) const {
  uint64_t big = 0;
  std::memcpy(&big, PQgetvalue(r_, row, column), sizeof big);
  return static_cast<int64_t>(be64toh(big));
}

long Result::affected() const {
  const char* n = r_ ? PQcmdTuples(r_) : "";
  return *n ? std::strtol(n, nullptr, 10) : 0;
}

std::string_view Result::command() const { return r_ ? PQcmdStatus(r_) : ""; }

Params& Params::bytes(std::string_view value) {
  values_.emplace_back(value);
  types_.push_back(kByteaOid);
  formats_.push_back(1);
  return *this;
}

Params& Params::integer(int64_t value) {
  const uint64_t big = htobe64(static_cast<uint64_t>(value));
  values_.emplace_back(reinterpret_cast<const char*>(&big), sizeof big);
  types_.push_back(kInt8Oid);
  formats_.push_back(1);
  return *this;
}

Params& Params::text(std::string_view value) {
  values_.emplace_back(value);
  types_.push_back(kTextOid);
  formats_.push_back(0);
  return *this;
}

void Params::clear() {
  values_.clear();
  types_.clear();
  formats_.clear();
}

std::unique_ptr<Connection> Connection::open(const std::string& conninfo, std::string& error) {
  PGconn* conn = PQconnectdb(conninfo.c_str());
  if (!conn || PQstatus(conn) != CONNECTION_OK) {
    error = conn ? PQerrorMessage(conn) : "out of memory";
    PQfinish(conn);
    return nullptr;
  }
  return std::unique_ptr<Connection>(new Connection(conn));
}

Connection::~Connection() { PQfinish(conn_); }

Result Connection::exec(const std::string& sql) { return Result(PQexec(conn_, sql.c_str())); }

Result Connection::run(const std::string& sql, const Params& params) {
  const int n = static_cast<int>(params.values_.size());
  auto it = prepared_.find(sql);
  if (it == prepared_.end()) {
    const std::string name = "s" + std::to_string(prepared_.size() + 1);
    Result prepared(PQprepare(conn_, name.c_str(), sql.c_str(), n, params.types_.data()));
    if (!prepared.ok()) return prepared;
    it = prepared_.emplace(sql, name).first;
  }
  std::vector<const char*> values(static_cast<size_t>(n));
  std::vector<int> lengths(static_cast<size_t>(n));
  for (size_t i = 0; i < values.size(); ++i) {
    values[i] = params.values_[i].data();
    lengths[i] = static_cast<int>(params.values_[i].size());
  }
  return Result(PQexecPrepared(conn_, it->second.c_str(), n, values.data(), lengths.data(), params.formats_.data(), 1));
}

bool Connection::lost() { return PQstatus(conn_) != CONNECTION_OK; }

int statusOf(const Result& r, Connection& c) {
  if (c.lost()) return status::kManagerUnavailable;
  const std::string_view state = r.sqlState();
  if (state == "23505") return status::kDuplicateKey;
  if (state == "55P03" || state == "40001" || state == "40P01") return status::kFileLocked;
  if (state.starts_with("08") || state.starts_with("57P")) return status::kManagerUnavailable;
  return status::kIoError;
}

bool worthRetrying(const Result& r) { return r.sqlState() == "40001" || r.sqlState() == "40P01"; }

std::string identifier(std::string_view name) {
  std::string quoted = "\"";
  for (char ch : name) {
    if (ch == '"') quoted += '"';
    quoted += ch;
  }
  return quoted + "\"";
}

std::string literal(std::string_view text) {
  std::string quoted = "'";
  for (char ch : text) {
    if (ch == '\'') quoted += '\'';
    quoted += ch;
  }
  return quoted + "'";
}

}  // namespace store::pg
