#include "store/postgres_connection.h"

#include <endian.h>

#include <cstring>
#include <utility>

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

Result Connection::exec(const std::string& sql) {
  if (deferring()) {
    // A single statement goes in the deferred writes' round trip; several are sent after it.
    if (sql.find(';') == std::string::npos) return std::move(pipelineBehindDeferred({{sql}}).back());
    flushDeferred();
  }
  readAhead();
  return Result(PQexec(conn_, sql.c_str()));
}

void Connection::readAhead() {
  if (!ahead_pending_) return;
  ahead_pending_ = false;
  ahead_ = Result(PQgetResult(conn_));
  while (PGresult* more = PQgetResult(conn_)) PQclear(more);
}

bool Connection::sendAhead(const std::string& sql, const Params& params, const void* owner) {
  flushDeferred();
  readAhead();
  ahead_ = Result();
  ahead_owner_ = nullptr;
  Result failure;
  const std::string* name = prepare(sql, params, failure);
  if (!name) return false;
  std::vector<const char*> values;
  std::vector<int> lengths;
  params.pointTo(values, lengths);
  if (!PQsendQueryPrepared(conn_, name->c_str(), static_cast<int>(values.size()), values.data(), lengths.data(),
                           params.formats_.data(), 1))
    return false;
  ahead_owner_ = owner;
  ahead_pending_ = true;
  return true;
}

Result Connection::takeAhead(const void* owner) {
  if (owner != ahead_owner_) return Result();
  readAhead();
  ahead_owner_ = nullptr;
  return std::move(ahead_);
}

void Connection::forgetAhead(const void* owner) {
  if (owner != ahead_owner_) return;
  readAhead();
  ahead_owner_ = nullptr;
  ahead_ = Result();
}

const std::string* Connection::prepare(const std::string& sql, const Params& params, Result& failure) {
  readAhead();
  auto it = prepared_.find(sql);
  if (it == prepared_.end()) {
    const std::string name = "s" + std::to_string(prepared_.size() + 1);
    failure = Result(PQprepare(conn_, name.c_str(), sql.c_str(), static_cast<int>(params.values_.size()),
                               params.types_.data()));
    if (!failure.ok()) return nullptr;
    it = prepared_.emplace(sql, name).first;
  }
  return &it->second;
}

void Params::pointTo(std::vector<const char*>& values, std::vector<int>& lengths) const {
  values.resize(values_.size());
  lengths.resize(values_.size());
  for (size_t i = 0; i < values_.size(); ++i) {
    values[i] = values_[i].data();
    lengths[i] = static_cast<int>(values_[i].size());
  }
}

Result Connection::run(const std::string& sql, const Params& params) {
  if (deferring()) return std::move(pipelineBehindDeferred({{sql, &params}}).back());
  Result failure;
  const std::string* name = prepare(sql, params, failure);
  if (!name) return failure;
  std::vector<const char*> values;
  std::vector<int> lengths;
  params.pointTo(values, lengths);
  return Result(PQexecPrepared(conn_, name->c_str(), static_cast<int>(values.size()), values.data(), lengths.data(),
                               params.formats_.data(), 1));
}

bool Connection::defer(const std::string& sql, const Params& params, long rows) {
  // A statement prepared already costs nothing here, not even the wait for a read
  // sent ahead.
  if (!prepared_.contains(sql)) {
    Result failure;
    if (!prepare(sql, params, failure)) return false;
  }
  deferred_.push_back({sql, params, rows});
  return true;
}

void Connection::flushDeferred() {
  if (deferring()) pipelineBehindDeferred({});
}

void Connection::clearDeferredFailure() {
  deferred_failed_ = false;
  deferred_failure_ = Result();
}

std::vector<Result> Connection::pipeline(const std::vector<Step>& steps) {
  return deferring() ? pipelineBehindDeferred(steps) : sendPipeline(steps);
}

std::vector<Result> Connection::pipelineBehindDeferred(const std::vector<Step>& steps) {
  const std::vector<Deferred> writes = std::exchange(deferred_, {});
  std::vector<Step> all;
  all.reserve(writes.size() + steps.size());
  for (const Deferred& w : writes) all.push_back({w.sql, &w.params});
  for (const Step& step : steps) all.push_back(step);
  std::vector<Result> results = sendPipeline(all);
  for (size_t i = 0; i < writes.size() && !deferred_failed_; ++i)
    if (!results[i].ok() || results[i].affected() != writes[i].rows) {
      deferred_failed_ = true;
      if (!results[i].ok()) deferred_failure_ = std::move(results[i]);
    }
  results.erase(results.begin(), results.begin() + static_cast<long>(writes.size()));
  return results;
}

std::vector<Result> Connection::sendPipeline(const std::vector<Step>& steps) {
  std::vector<Result> results(steps.size());
  // Statements are prepared before the pipeline, once a connection.
  std::vector<const std::string*> names;
  for (const Step& step : steps) {
    const std::string* name = nullptr;
    if (step.params && !(name = prepare(step.sql, *step.params, results[names.size()]))) return results;
    names.push_back(name);
  }
  readAhead();
  if (!PQenterPipelineMode(conn_)) return results;
  bool sent = true;
  size_t i = 0;
  for (const Step& step : steps) {
    if (!step.params) {
      sent = PQsendQueryParams(conn_, step.sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    } else {
      std::vector<const char*> values;
      std::vector<int> lengths;
      step.params->pointTo(values, lengths);
      sent = PQsendQueryPrepared(conn_, names[i]->c_str(), static_cast<int>(values.size()), values.data(),
                                 lengths.data(), step.params->formats_.data(), 1);
    }
    ++i;
    if (!sent) break;
  }
  if (sent) sent = PQpipelineSync(conn_);
  if (!sent) {
    // Nothing can be read back from a connection that refused to send.
    PQexitPipelineMode(conn_);
    return results;
  }
  for (Result& result : results) {
    // Each statement gives its result, then a null that ends it.
    PGresult* r = PQgetResult(conn_);
    if (!r) break;
    result = Result(r);
    while (PGresult* more = PQgetResult(conn_)) PQclear(more);
    if (PQstatus(conn_) != CONNECTION_OK) return results;
  }
  // The sync's own result, which ends the pipeline.
  while (PGresult* r = PQgetResult(conn_)) {
    const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
    PQclear(r);
    if (sync || PQstatus(conn_) != CONNECTION_OK) break;
  }
  PQexitPipelineMode(conn_);
  return results;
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
