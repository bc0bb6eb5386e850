// Runs thousands of random record-manager call sequences against the store and an
// in-memory model side by side: two handles, unique and duplicate keys, a key made
// of two segments, deletes, key changes and transactions. Every call must give the
// same status, record and key buffer in both.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "store/handle.h"
#include "store/test_support.h"

namespace store {
namespace {

// Key 2 takes byte 4 before byte 1, so its segments do not follow the record's own order. A record
// "ABaxk....." has key 2 "xA", and an engine that read the segments in position order would be
// caught.
FileSpec modelFile() {
  return FileSpec{"MODEL", 10,
                  {KeySpec{{{1, 2}}, false}, KeySpec{{{3, 1}}, true}, KeySpec{{{4, 1}, {1, 1}}, true},
                   KeySpec{{{5, 1}}, false}}};
}

// The entries of seq run parallel to the keys of the FileSpec. A unique key holds 0 there; a
// duplicate key holds the counter value that places the record among its equals.
struct Row {
  std::string record;
  std::vector<int64_t> seq;  // duplicate sequence per key
};

// A delete clears exists but leaves positioned, keys and seqs, so Get Next and Get Previous can
// still start from the vanished record while Update and Delete are refused. The keys are copies
// taken at the last successful call, so a change through the other handle does not move this
// place.
struct Position {
  bool positioned = false, exists = false;
  int64_t id = 0;
  std::vector<std::string> keys;
  std::vector<int64_t> seqs;
};

class Model {
 public:
  explicit Model(FileSpec spec) : spec_(std::move(spec)) {}

  // The transaction belongs to the model, not to a Position, so either handle may begin, end or
  // abort the one that is open. An abort puts back rows and counter but leaves both positions as
  // they are.
  int call(Position& p, Op op, std::string& data, std::string& key, int k) {
    switch (op) {
      case Op::Insert: return insert(p, data, key, k);
      case Op::Update: return update(p, data, key, k);
      case Op::Delete: return remove(p);
      case Op::BeginTransaction:
        if (saved_) return status::kTransactionActive;
        saved_ = std::make_unique<std::pair<std::map<int64_t, Row>, int64_t>>(rows_, counter_);
        return 0;
      case Op::EndTransaction:
        if (!saved_) return status::kNoTransaction;
        saved_.reset();
        return 0;
      case Op::AbortTransaction:
        if (!saved_) return status::kNoTransaction;
        rows_ = saved_->first;
        counter_ = saved_->second;
        saved_.reset();
        return 0;
      default: return get(p, op, data, key, k);
    }
  }

 private:
  using Entry = std::pair<std::pair<std::string, int64_t>, int64_t>;  // ((key, seq), id)
  // The index is built afresh from the rows on each read, in the order key, then sequence. This
  // keeps the model free of index upkeep that could go wrong in the same way as the store's.
  std::vector<Entry> ordered(size_t k) const {
    std::vector<Entry> v;
    for (const auto& [id, row] : rows_) v.push_back({{spec_.keys[k].extract(row.record), row.seq[k]}, id});
    std::sort(v.begin(), v.end());
    return v;
  }
  // Keys and sequences of all keys are remembered, not just those of key k, because the next call
  // may step on along a different key.
  int take(Position& p, int64_t id, std::string& data, std::string& key, size_t k) {
    const Row& row = rows_.at(id);
    p.positioned = p.exists = true;
    p.id = id;
    p.keys.clear();
    for (const auto& ks : spec_.keys) p.keys.push_back(ks.extract(row.record));
    p.seqs = row.seq;
    data = row.record;
    key = p.keys[k];
    return 0;
  }
  int get(Position& p, Op op, std::string& data, std::string& key, int key_number) {
    const size_t k = static_cast<size_t>(key_number);
    auto v = ordered(k);
    const std::string wanted = spec_.keys[k].normalise(key);
    auto found = v.end();
    switch (op) {
      case Op::GetFirst: found = v.begin(); break;
      // Stepping back from end() is undefined on an empty vector, so an empty file is handled
      // apart and falls through to the end-of-file status.
      case Op::GetLast: found = v.empty() ? v.end() : v.end() - 1; break;
      case Op::GetEqual:
        found = std::find_if(v.begin(), v.end(), [&](const Entry& e) { return e.first.first == wanted; });
        // Only Get Equal has a status of its own for a miss; the other searches leave found at the
        // end and return kEndOfFile below.
        if (found == v.end()) return status::kKeyNotFound;
        break;
      case Op::GetGreaterOrEqual:
        found = std::find_if(v.begin(), v.end(), [&](const Entry& e) { return e.first.first >= wanted; });
        break;
      case Op::GetGreater:
        found = std::find_if(v.begin(), v.end(), [&](const Entry& e) { return e.first.first > wanted; });
        break;
      case Op::GetNext:
      case Op::GetPrevious: {
        if (!p.positioned) return status::kInvalidPositioning;
        // The place is a key and sequence pair that need not be in the list any more. With (a,1),
        // (a,2), (a,3) and the middle one deleted, Next from (a,2) finds (a,3) and Previous finds
        // (a,1).
        std::pair<std::string, int64_t> here{p.keys[k], p.seqs[k]};
        if (op == Op::GetNext) {
          found = std::find_if(v.begin(), v.end(), [&](const Entry& e) { return e.first > here; });
        } else {
          auto r = std::find_if(v.rbegin(), v.rend(), [&](const Entry& e) { return e.first < here; });
          // The base of a reverse iterator lies one past the element it refers to, so std::prev
          // gives the forward iterator to that same element.
          found = r == v.rend() ? v.end() : std::prev(r.base());
        }
        break;
      }
      default: return status::kInvalidOperation;
    }
    if (found == v.end()) return status::kEndOfFile;
    return take(p, found->second, data, key, k);
  }
  // A record being updated must not collide with itself, so its id is passed as except. Insert
  // passes -1, which no row has because the counter starts at 1.
  bool collides(const std::string& record, int64_t except) const {
    for (size_t k = 0; k < spec_.keys.size(); ++k) {
      if (spec_.keys[k].duplicates) continue;
      for (const auto& [id, row] : rows_)
        if (id != except && spec_.keys[k].extract(row.record) == spec_.keys[k].extract(record)) return true;
    }
    return false;
  }
  // The collision test comes before the counter is touched, so a refused insert uses up no
  // sequence. The new id also serves as the sequence of each duplicate key, which puts the record
  // last among its equals.
  int insert(Position& p, std::string& data, std::string& key, int k) {
    if (collides(data, -1)) return status::kDuplicateKey;
    int64_t id = counter_++;
    Row row{data, {}};
    for (const auto& ks : spec_.keys) row.seq.push_back(ks.duplicates ? id : 0);
    rows_[id] = row;
    return take(p, id, data, key, static_cast<size_t>(k));
  }
  // Only duplicate keys whose value changes get a new sequence, and they share one. With the
  // counter at 8, a change of keys 1 and 2 gives both sequence 8 and leaves the counter at 9; with
  // neither changed it stays at 8. The old record must stay in the row until this comparison is
  // done.
  int update(Position& p, std::string& data, std::string& key, int k) {
    if (!p.exists || !rows_.count(p.id)) return status::kInvalidPositioning;
    if (collides(data, p.id)) return status::kDuplicateKey;
    Row& row = rows_[p.id];
    bool bumped = false;
    int64_t fresh = counter_;
    for (size_t i = 0; i < spec_.keys.size(); ++i) {
      if (spec_.keys[i].duplicates && spec_.keys[i].extract(row.record) != spec_.keys[i].extract(data)) {
        row.seq[i] = fresh;
        bumped = true;
      }
    }
    if (bumped) ++counter_;
    row.record = data;
    return take(p, p.id, data, key, static_cast<size_t>(k));
  }
  int remove(Position& p) {
    if (!p.exists || !rows_.count(p.id)) return status::kInvalidPositioning;
    rows_.erase(p.id);
    p.exists = false;
    return 0;
  }

  FileSpec spec_;
  std::map<int64_t, Row> rows_;
  int64_t counter_ = 1;
  // Holds rows and counter as they were at the begin; being non-null is what marks a transaction
  // as active.
  std::unique_ptr<std::pair<std::map<int64_t, Row>, int64_t>> saved_;
};

std::string randomText(std::mt19937& rng, size_t length, const std::string& alphabet) {
  std::string s;
  for (size_t i = 0; i < length; ++i) s += alphabet[rng() % alphabet.size()];
  return s;
}

// The alphabets are small so that calls often collide: key 0 has 16 values and key 3 only ten, so
// no more than ten records fit in the file at once.
std::string randomRecord(std::mt19937& rng) {
  return randomText(rng, 2, "ABCD") + randomText(rng, 1, "ab") + randomText(rng, 1, "xy") +
         randomText(rng, 1, "0123456789") + randomText(rng, 5, "klmnop");
}

// With snapshot reads on, one connection must see exactly what it sees without:
// the runs then repeat Get Next / Get Previous often, so scans are stepped on across
// writes, deletes and transactions of both handles, and the snapshot is given up
// at random as a key wait gives it up.
class HandleModel : public ::testing::TestWithParam<bool> {};

// Each seed starts with an empty store and model, and the seed and step in a failure message are
// enough to replay the sequence.
TEST_P(HandleModel, RandomCallSequencesAgreeWithTheModel) {
  const bool snapshots = GetParam();
  const Op reads[] = {Op::GetEqual, Op::GetNext, Op::GetPrevious, Op::GetGreater, Op::GetGreaterOrEqual,
                      Op::GetFirst, Op::GetLast};
  int calls = 0;
  for (unsigned seed = 1; seed <= 60; ++seed) {
    std::mt19937 rng(seed);
    testing::TestStore dir;
    int st = 0;
    auto db = dir.open(true, st);
    ASSERT_EQ(db->createFile(modelFile()), 0);
    Model model(modelFile());
    Handle handles[2];
    Position positions[2];
    for (auto& h : handles) ASSERT_EQ(h.open(*db, "MODEL"), 0);
    db->setSnapshotReads(snapshots);
    int last_which = 0, last_k = 0;
    Op last_op = Op::GetFirst;
    for (int step = 0; step < 120; ++step, ++calls) {
      int which = static_cast<int>(rng() % 2);
      int k = static_cast<int>(rng() % 4);
      Op op;
      const auto roll = rng() % 100;
      if (snapshots && roll % 10 == 9) db->releaseSnapshot();
      // After a scan step, rolls 0-39 repeat it and 40-49 turn it round, on the same handle and
      // key. Rolls from 50 up fall through to the last branch and draw any of the seven reads.
      if (snapshots && roll < 50 && (last_op == Op::GetNext || last_op == Op::GetPrevious)) {
        which = last_which;
        k = last_k;
        op = roll < 40 ? last_op : (last_op == Op::GetNext ? Op::GetPrevious : Op::GetNext);
      } else if (roll < 22) op = Op::Insert;
      else if (roll < 32) op = Op::Update;
      else if (roll < 40) op = Op::Delete;
      else if (roll < 43) op = std::array{Op::BeginTransaction, Op::EndTransaction, Op::AbortTransaction}[rng() % 3];
      else op = reads[rng() % 7];
      last_which = which;
      last_k = k;
      last_op = op;
      std::string data = (op == Op::Insert || op == Op::Update) ? randomRecord(rng) : std::string(10, ' ');
      // Zero to three characters against keys of one or two bytes: the buffer may be too short or
      // too long, so padding and cutting are both exercised.
      std::string key = randomText(rng, rng() % 4, "ABCDabxy ");
      std::string model_data = data, model_key = key;
      const int got = handles[which].call(op, data, key, k);
      const int want = model.call(positions[which], op, model_data, model_key, k);
      ASSERT_EQ(got, want) << "seed " << seed << " step " << step << " op " << static_cast<int>(op) << " key " << k;
      // Delete and the transaction calls leave the model's buffers untouched, and after a failed
      // call only the status is compared.
      if (got == 0 && op != Op::Delete && op < Op::BeginTransaction) {
        ASSERT_EQ(data, model_data) << "seed " << seed << " step " << step;
        ASSERT_EQ(key, model_key) << "seed " << seed << " step " << step;
      }
    }
  }
  EXPECT_EQ(calls, 60 * 120);
}

INSTANTIATE_TEST_SUITE_P(Reads, HandleModel, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "FromOneSnapshot" : "CallByCall"; });

}  // namespace
}  // namespace store
