/*
 * Runs SQL over one libpq connection and keeps the order of statements while saving round trips.
 * Statements can run at once, be sent ahead for an owner to collect, be sent quietly with only a
 * failure kept, or be deferred and sent in front of the next statements. The server answers in
 * sending order, so outstanding_ must list exactly what was sent and not yet read. Results read
 * before their owner asks wait in arrived_. A quiet failure surfaces at a later call, a deferred
 * one in its own flag and result.
 */
#include "store/postgres_connection.h"

#include <endian.h>

#include <algorithm>
#include <cstring>

#include "store/status.h"

namespace store::pg {

namespace {
constexpr Oid kByteaOid = 17, kInt8Oid = 20, kTextOid = 25;
}

// Frees the result held so far; PQclear accepts null. Without the self check, moving a result onto
// itself would free and lose it.
Result& Result::operator=(Result&& o) noexcept {
  if (this != &o) {
    PQclear(r_);
    r_ = o.r_;
    o.r_ = nullptr;
  }
  return *this;
}

// Everything but these two states counts as failure, including the aborted state a statement gets
// when an earlier one in its pipeline failed.
bool Result::ok() const {
  if (!r_) return false;
  const ExecStatusType s = PQresultStatus(r_);
  return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

// Empty when there is no result or the failure arose in libpq without a server code. The view
// points into the result and ends with it.
std::string_view Result::sqlState() const {
  const char* s = r_ ? PQresultErrorField(r_, PG_DIAG_SQLSTATE) : nullptr;
  return s ? std::string_view(s) : std::string_view();
}

std::string Result::message() const { return r_ ? PQresultErrorMessage(r_) : "no result from the server"; }

// The length comes from libpq, so zero bytes inside a value survive. A null column reads as empty,
// and the view is valid only while the result lives.
std::string_view Result::bytes(int row, int column) const {
  return {PQgetvalue(r_, row, column), static_cast<size_t>(PQgetlength(r_, row, column))};
}

// The column must be a non-null int8 in binary format, since eight bytes in network order are
// copied whatever its length. Statements without parameters return text, which does not fit here.
int64_t Result::integer(int row, int column) const {
  uint64_t big = 0;
  std::memcpy(&big, PQgetvalue(r_, row, column), sizeof big);
  return static_cast<int64_t>(be64toh(big));
}

// PQcmdTuples gives an empty string for commands that count no rows, which becomes 0.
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

// The binary int8 format is eight bytes, high byte first: 1 is sent as seven zero bytes and a 01.
Params& Params::integer(int64_t value) {
  const uint64_t big = htobe64(static_cast<uint64_t>(value));
  values_.emplace_back(reinterpret_cast<const char*>(&big), sizeof big);
  types_.push_back(kInt8Oid);
  formats_.push_back(1);
  return *this;
}

// Format 0 is text, where libpq ignores the length and reads to the terminating null, so a zero
// byte in the value would cut it short.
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
    // PQconnectdb returns null only when memory runs out. A failed connection still has to be
    // finished, after its message is copied.
    error = conn ? PQerrorMessage(conn) : "out of memory";
    PQfinish(conn);
    return nullptr;
  }
  return std::unique_ptr<Connection>(new Connection(conn));
}

Connection::~Connection() { PQfinish(conn_); }

// A semicolon anywhere in the text, even inside a literal or at the end, counts as several
// statements; that costs only an extra round trip.
Result Connection::exec(const std::string& sql) {
  if (deferring()) {
    // A single statement goes in the deferred writes' round trip; several are sent after it.
    if (sql.find(';') == std::string::npos) return std::move(pipelineBehindDeferred({{sql}}).back());
    flushDeferred();
  }
  // A simple query (several statements in one) cannot go into a pipeline.
  settle();
  // The earlier failure is returned once in place of this statement's result, and this statement
  // is not sent.
  if (quiet_failed_) {
    quiet_failed_ = false;
    return std::move(quiet_failure_);
  }
  return Result(PQexec(conn_, sql.c_str()));
}

// Each statement gets its own sync, so its failure does not make the server skip the ones sent
// after it. Without params the name is not used and may be null.
bool Connection::sendOne(const std::string& sql, const Params* params, const std::string* name) {
  if (!PQenterPipelineMode(conn_)) return false;
  bool sent;
  if (!params) {
    sent = PQsendQueryParams(conn_, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
  } else {
    std::vector<const char*> values;
    std::vector<int> lengths;
    params->pointTo(values, lengths);
    sent = PQsendQueryPrepared(conn_, name->c_str(), static_cast<int>(values.size()), values.data(), lengths.data(),
                               params->formats_.data(), 1);
  }
  return sent && PQpipelineSync(conn_);
}

Result Connection::readOne() {
  // The statement's result, the null that ends it, then its sync's.
  PGresult* first = PQgetResult(conn_);
  Result result(first);
  if (!first) return result;
  while (PGresult* more = PQgetResult(conn_)) PQclear(more);
  while (PGresult* r = PQgetResult(conn_)) {
    const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
    PQclear(r);
    if (sync || PQstatus(conn_) != CONNECTION_OK) break;
  }
  return result;
}

// Reads the oldest unread answer. Of the quiet statements only the first failure is kept; an
// answer whose owner was forgotten is read and dropped, because it still has to leave the
// connection.
void Connection::takeInOne() {
  const Outstanding o = outstanding_.front();
  outstanding_.pop_front();
  Result r = readOne();
  if (o.quiet) {
    if (!r.ok() && !quiet_failed_) {
      quiet_failed_ = true;
      quiet_failure_ = std::move(r);
    }
  } else if (o.owner) {
    arrived_.emplace_back(o.owner, std::move(r));
  }
}

void Connection::takeInOutstanding() {
  while (!outstanding_.empty()) takeInOne();
}

// PQexec and PQprepare are refused in pipeline mode, and the mode can be left only once all
// answers are read.
void Connection::leavePipelineWhenIdle() {
  if (outstanding_.empty() && PQpipelineStatus(conn_) != PQ_PIPELINE_OFF) PQexitPipelineMode(conn_);
}

void Connection::takeInArriving() {
  if (outstanding_.empty()) return;
  // Reading parses what came into the result being built, so the socket empties.
  if (PQconsumeInput(conn_)) PQisBusy(conn_);
}

void Connection::settle() {
  takeInOutstanding();
  leavePipelineWhenIdle();
}

// True means only that the statement was sent. The deferred writes go first so that the server
// sees them in the order they were asked for.
bool Connection::sendQuietly(const std::string& sql) {
  flushDeferred();
  if (!sendOne(sql, nullptr, nullptr)) return false;
  outstanding_.push_back({nullptr, true});
  return true;
}

bool Connection::sendAhead(const std::string& sql, const Params& params, const void* owner) {
  flushDeferred();
  // An owner has at most one result waiting, so a newer statement replaces its older one.
  forgetAhead(owner);
  Result failure;
  const std::string* name = prepare(sql, params, failure);
  if (!name || !sendOne(sql, &params, name)) return false;
  outstanding_.push_back({owner, false});
  return true;
}

Result Connection::takeAhead(const void* owner) {
  auto mine = [&](const auto& a) { return a.first == owner; };
  if (std::none_of(arrived_.begin(), arrived_.end(), mine)) {
    // The statements sent before it give their results first.
    bool found = false;
    while (!outstanding_.empty() && !found) {
      // Looked at before takeInOne removes the entry.
      found = outstanding_.front().owner == owner && !outstanding_.front().quiet;
      takeInOne();
    }
    leavePipelineWhenIdle();
  }
  auto it = std::find_if(arrived_.begin(), arrived_.end(), mine);
  if (it == arrived_.end()) return Result();
  Result r = std::move(it->second);
  arrived_.erase(it);
  // After a quiet failure the caller gets an empty result, which is not ok; the flag stays set, so
  // the next run or exec returns the failure itself.
  return quiet_failed_ ? Result() : std::move(r);
}

// A statement already sent cannot be called back; clearing its owner makes takeInOne discard the
// answer.
void Connection::forgetAhead(const void* owner) {
  std::erase_if(arrived_, [&](const auto& a) { return a.first == owner; });
  for (Outstanding& o : outstanding_)
    if (!o.quiet && o.owner == owner) o.owner = nullptr;
}

// Statements are found by their text alone, and the types come from the first params seen, so the
// same text must always carry the same parameter types. A failed one is not stored and is tried
// again next time.
const std::string* Connection::prepare(const std::string& sql, const Params& params, Result& failure) {
  auto it = prepared_.find(sql);
  if (it == prepared_.end()) {
    settle();  // preparing is a round trip of its own, once a connection
    const std::string name = "s" + std::to_string(prepared_.size() + 1);
    failure = Result(PQprepare(conn_, name.c_str(), sql.c_str(), static_cast<int>(params.values_.size()),
                               params.types_.data()));
    if (!failure.ok()) return nullptr;
    it = prepared_.emplace(sql, name).first;
  }
  return &it->second;
}

// The pointers lead into this object, so it must stay alive and unchanged until the send call
// returns.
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
  // With answers still unread, or a quiet failure to report, the statement goes through
  // sendPipeline, which deals with both.
  if (!outstanding_.empty() || quiet_failed_) return std::move(sendPipeline({{sql, &params}})[0]);
  Result failure;
  const std::string* name = prepare(sql, params, failure);
  if (!name) return failure;
  std::vector<const char*> values;
  std::vector<int> lengths;
  params.pointTo(values, lengths);
  return Result(PQexecPrepared(conn_, name->c_str(), static_cast<int>(values.size()), values.data(), lengths.data(),
                               params.formats_.data(), 1));
}

// Preparing here brings an error in the SQL to light now rather than at the flush. rows is the
// number of rows the write must affect, checked once it has run.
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
  // The queue is emptied before sending, so a write is sent once whatever becomes of it.
  const std::vector<Deferred> writes = std::exchange(deferred_, {});
  std::vector<Step> all;
  all.reserve(writes.size() + steps.size());
  for (const Deferred& w : writes) all.push_back({w.sql, &w.params});
  for (const Step& step : steps) all.push_back(step);
  std::vector<Result> results = sendPipeline(all);
  // Only the first failure is kept. A write expected to change 1 row that reports 0 sets the flag
  // but leaves no failure result, since the server saw no error.
  for (size_t i = 0; i < writes.size() && !deferred_failed_; ++i)
    if (!results[i].ok() || results[i].affected() != writes[i].rows) {
      deferred_failed_ = true;
      if (!results[i].ok()) deferred_failure_ = std::move(results[i]);
    }
  // The caller sees results for its own steps only, in their order.
  results.erase(results.begin(), results.begin() + static_cast<long>(writes.size()));
  return results;
}

// One sync follows all the steps, so when one fails the server skips the rest and they come back
// not ok. The vector has one entry per step even on an early return; entries not reached stay
// empty.
std::vector<Result> Connection::sendPipeline(const std::vector<Step>& steps) {
  std::vector<Result> results(steps.size());
  // Statements are prepared before the pipeline, once a connection.
  std::vector<const std::string*> names;
  for (const Step& step : steps) {
    const std::string* name = nullptr;
    // names.size() is the index of the current step, so a failed prepare lands in that step's
    // result and nothing is sent.
    if (step.params && !(name = prepare(step.sql, *step.params, results[names.size()]))) return results;
    names.push_back(name);
  }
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
  // What was sent before these steps comes back first.
  takeInOutstanding();
  if (!sent) {
    // Nothing can be read back from a connection that refused to send.
    PQexitPipelineMode(conn_);
    return results;
  }
  for (Result& result : results) {
    // Each statement gives its result, then a null that ends it.
    PGresult* r = PQgetResult(conn_);
    // A missing answer ends the reading, and the remaining results stay empty.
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
  // This replaces the first step's own result, although that step was sent.
  if (quiet_failed_ && !results.empty()) {
    // A statement sent quietly before them failed: that is what the caller hears.
    quiet_failed_ = false;
    results[0] = std::move(quiet_failure_);
  }
  return results;
}

// Reports what libpq has already noticed; it does not ask the server.
bool Connection::lost() { return PQstatus(conn_) != CONNECTION_OK; }

// Meant for a failed result, since a successful one would also end in kIoError. The connection is
// checked first because a result from a broken one may carry no code.
int statusOf(const Result& r, Connection& c) {
  if (c.lost()) return status::kManagerUnavailable;
  const std::string_view state = r.sqlState();
  if (state == "23505") return status::kDuplicateKey;
  // Lock not available, serialization failure and deadlock are all reported as a locked file.
  if (state == "55P03" || state == "40001" || state == "40P01") return status::kFileLocked;
  // Class 08 is connection exceptions; 57P covers shutdowns such as 57P01.
  if (state.starts_with("08") || state.starts_with("57P")) return status::kManagerUnavailable;
  return status::kIoError;
}

// For these two the server has undone the transaction, so the whole transaction has to be
// repeated, not just the statement. A lock that was not available is left out.
bool worthRetrying(const Result& r) { return r.sqlState() == "40001" || r.sqlState() == "40P01"; }

// Doubles inner quotes: a"b becomes "a""b". Quoting also keeps upper and lower case as given.
std::string identifier(std::string_view name) {
  std::string quoted = "\"";
  for (char ch : name) {
    if (ch == '"') quoted += '"';
    quoted += ch;
  }
  return quoted + "\"";
}

// O'Neil becomes 'O''Neil'. Backslashes pass unchanged, which relies on
// standard_conforming_strings being on, the server's default.
std::string literal(std::string_view text) {
  std::string quoted = "'";
  for (char ch : text) {
    if (ch == '\'') quoted += '\'';
    quoted += ch;
  }
  return quoted + "'";
}

}  // namespace store::pg
