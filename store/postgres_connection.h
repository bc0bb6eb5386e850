#pragma once
// One libpq connection to the database server, as the server engine uses it: every
// statement with parameters is prepared once per connection and run with binary
// parameters and results, so a record-manager call costs one round trip and no
// parsing. A connection that the server or the network has lost is never made
// again behind the caller's back: every later call gives status 20.

#include <libpq-fe.h>

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace store::pg {

// A statement's result, owned.
class Result {
 public:
  Result() = default;
  explicit Result(PGresult* r) : r_(r) {}
  ~Result() { PQclear(r_); }
  Result(Result&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }
  Result& operator=(Result&& o) noexcept;
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;

  bool ok() const;
  // The SQLSTATE of an error ("" when none).
  std::string_view sqlState() const;
  std::string message() const;
  int rows() const { return r_ ? PQntuples(r_) : 0; }
  std::string_view bytes(int row, int column) const;
  int64_t integer(int row, int column) const;  // a binary int8 column
  long affected() const;                       // rows an INSERT, UPDATE or DELETE changed
  std::string_view command() const;            // the command tag: "COMMIT", "ROLLBACK", ...

 private:
  PGresult* r_ = nullptr;
};

// The parameters of one statement, in binary form.
class Params {
 public:
  Params& bytes(std::string_view value);
  Params& integer(int64_t value);
  Params& text(std::string_view value);
  void clear();

 private:
  friend class Connection;
  // The value pointers and lengths libpq takes.
  void pointTo(std::vector<const char*>& values, std::vector<int>& lengths) const;
  std::vector<std::string> values_;
  std::vector<Oid> types_;
  std::vector<int> formats_;
};

// One statement of a pipeline: without parameters (`params` null) it goes as it is,
// with text results; with them it is prepared like Connection::run's.
struct Step {
  const std::string& sql;
  const Params* params = nullptr;
};

class Connection {
 public:
  // Connects with `conninfo`; nullptr and the error text when the server cannot be reached.
  static std::unique_ptr<Connection> open(const std::string& conninfo, std::string& error);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // A statement without parameters (several may be joined by ';'), text results.
  Result exec(const std::string& sql);
  // A statement with parameters, prepared on its first use; binary results.
  Result run(const std::string& sql, const Params& params);
  // Sends every step and one sync in a single message and reads every result: the
  // steps cost one round trip. The steps after a failed one are skipped by the
  // server (their results are PIPELINE_ABORTED); a result the connection lost
  // before it came is empty (not ok). An explicit transaction the steps began
  // stays open, and aborted after a failure, for the caller to end.
  std::vector<Result> pipeline(const std::vector<Step>& steps);
  std::vector<Result> pipeline(std::initializer_list<Step> steps) { return pipeline(std::vector<Step>(steps)); }
  // Statements sent without waiting for their results. Their results come back
  // in the order sent: every later statement goes out behind them (in the same
  // round trip) and, before its own result is read, takes theirs in.
  //
  // A statement whose result matters only when it fails (a snapshot's BEGIN and
  // ROLLBACK): its failure becomes the result of the next statement run. False
  // when it could not be sent.
  bool sendQuietly(const std::string& sql);
  // A statement sent now and taken later by `owner` (a walk's next batch,
  // computed by the server while the walk uses the records of this one); an
  // earlier one of the same owner is dropped. False when it could not be sent.
  bool sendAhead(const std::string& sql, const Params& params, const void* owner);
  // The result of the statement `owner` sent ahead; empty (not ok) when there is
  // none, or when a statement sent before it quietly failed.
  Result takeAhead(const void* owner);
  void forgetAhead(const void* owner);
  // Takes in, without waiting, what the server has sent of those results so far.
  void takeInArriving();
  // Waits for the results of every statement sent without waiting.
  void settle();
  // A write whose result nobody waits for: it goes to the server with the next
  // statement that is sent (run, exec, pipeline, sendAhead) in the same round trip,
  // ahead of it, and its result is checked then; it must change exactly `rows` rows.
  // Only for a write that cannot fail with a status the caller would act on. The
  // first deferred write that failed or changed other rows is kept (deferredFailed);
  // the server skips what was sent behind it in that round trip.
  bool defer(const std::string& sql, const Params& params, long rows);
  bool deferring() const { return !deferred_.empty(); }
  // Sends the deferred writes now, in one round trip.
  void flushDeferred();
  // Forgets the deferred writes unsent (the transaction is being rolled back).
  void dropDeferred() { deferred_.clear(); }
  bool deferredFailed() const { return deferred_failed_; }
  // The failed result of the deferred write that failed; empty (not ok, no SQLSTATE)
  // when it changed other rows than it should, or the connection was lost.
  const Result& deferredFailure() const { return deferred_failure_; }
  void clearDeferredFailure();
  // True once the connection is gone.
  bool lost();
  PGconn* raw() { return conn_; }

 private:
  explicit Connection(PGconn* conn) : conn_(conn) {}
  // The name `sql` is prepared under, preparing it first when new; nullptr and the
  // failed result in `failure` when the server refuses it.
  const std::string* prepare(const std::string& sql, const Params& params, Result& failure);
  // Sends one statement in pipeline mode, with its own sync, so that a failure
  // skips nothing sent after it.
  bool sendOne(const std::string& sql, const Params* params, const std::string* name);
  // Reads the result of the oldest statement sent without waiting, up to its sync.
  Result readOne();
  void takeInOne();           // takes in the oldest outstanding result: for its owner, or as a quiet failure
  void takeInOutstanding();  // reads every outstanding result, keeping each for its owner
  void leavePipelineWhenIdle();
  // The pipeline of `steps` behind the deferred writes, whose results are checked
  // and left out of what it returns.
  std::vector<Result> pipelineBehindDeferred(const std::vector<Step>& steps);
  // The pipeline of `steps` behind the statements sent without waiting.
  std::vector<Result> sendPipeline(const std::vector<Step>& steps);
  struct Deferred {
    std::string sql;
    Params params;
    long rows;
  };
  std::vector<Deferred> deferred_;
  bool deferred_failed_ = false;
  Result deferred_failure_;
  PGconn* conn_;
  std::unordered_map<std::string, std::string> prepared_;  // SQL -> statement name
  // What each statement sent without waiting is, oldest first: its owner's, quiet
  // (null owner), or dropped (its owner no longer wants it).
  struct Outstanding {
    const void* owner = nullptr;
    bool quiet = false;
  };
  std::deque<Outstanding> outstanding_;
  std::vector<std::pair<const void*, Result>> arrived_;  // taken in, not yet taken by their owners
  bool quiet_failed_ = false;
  Result quiet_failure_;
};

// The record manager's status for a failed result: 5 a unique key repeated, 85 a
// lock not had in time (or a deadlock, a serialization failure), 20 a lost
// connection, 2 anything else.
int statusOf(const Result& r, Connection& c);
// True for the failures that are worth trying again when nothing was returned yet.
bool worthRetrying(const Result& r);

// A quoted SQL identifier.
std::string identifier(std::string_view name);
// A quoted SQL string literal.
std::string literal(std::string_view text);

}  // namespace store::pg
