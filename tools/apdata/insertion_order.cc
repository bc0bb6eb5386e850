/*
 * Rebuilds a usable insertion order by topological sort. The file is read along key 0, which gives
 * each record its id, and then along each key that allows duplicates; neighbours with an equal key
 * value there become "this one before that one" links. Records are then released as their
 * predecessors are placed. A count, status or order that does not fit ends in a CommandError, so a
 * partial list is never returned.
 */
#include "tools/apdata/insertion_order.h"

#include <functional>
#include <queue>
#include <string_view>
#include <unordered_map>

#include "tools/apdata/commands.h"

namespace apdata {

namespace {

[[noreturn]] void damaged(const std::string& name, const std::string& what) {
  throw CommandError(name + ": the record store is damaged (status 2): " + what);
}

// Every record in key `key_number` order, checked against the file's own count.
std::vector<std::string> readOnKey(store::Handle& h, const std::string& name, int key_number, long count) {
  std::vector<std::string> records;
  records.reserve(static_cast<size_t>(count));
  std::string data(static_cast<size_t>(h.spec()->record_length), ' '), key;
  int st = h.call(store::Op::GetFirst, data, key, key_number);
  for (; st == 0; st = h.call(store::Op::GetNext, data, key, key_number)) records.push_back(data);
  // Only end of file is a normal end; another status would mean a listing cut short.
  if (st != store::status::kEndOfFile) damaged(name, "key " + std::to_string(key_number) + " gave status " + std::to_string(st));
  if (static_cast<long>(records.size()) != count)
    damaged(name, "key " + std::to_string(key_number) + " reaches " + std::to_string(records.size()) + " of its " +
                      std::to_string(count) + " records");
  return records;
}

}  // namespace

std::vector<std::string> readInInsertionOrder(store::Handle& h, const std::string& name) {
  long count = 0;
  if (h.countRecords(count) != 0) damaged(name, "its records cannot be counted");
  std::vector<std::string> records = readOnKey(h, name, 0, count);
  const auto& keys = h.spec()->keys;

  // Records are told apart by their bytes; records with the same bytes are the same
  // in every key, so their n-th appearance in any order is the same record.
  std::unordered_map<std::string_view, std::vector<int>> ids;
  // The map's views point into `records`, so its strings must stay untouched until the links are
  // built. Two identical records at 2 and 5 share the entry {2, 5}.
  for (size_t i = 0; i < records.size(); ++i) ids[records[i]].push_back(static_cast<int>(i));

  std::vector<std::vector<int>> after(records.size());
  std::vector<int> before_count(records.size(), 0);
  for (size_t k = 0; k < keys.size(); ++k) {
    // A unique key has no equal records to put in order.
    if (!keys[k].duplicates) continue;
    const auto listing = k == 0 ? records : readOnKey(h, name, static_cast<int>(k), count);
    std::unordered_map<std::string_view, size_t> seen;
    int previous = -1;
    for (size_t i = 0; i < listing.size(); ++i) {
      auto found = ids.find(listing[i]);
      const size_t n = seen[listing[i]]++;
      if (found == ids.end() || n >= found->second.size())
        damaged(name, "key " + std::to_string(k) + " holds a record that key 0 lacks");
      const int id = found->second[n];
      // Linking neighbours is enough, as longer runs follow by transitivity.
      if (previous >= 0 && keys[k].extract(listing[i - 1]) == keys[k].extract(listing[i])) {
        after[static_cast<size_t>(previous)].push_back(id);
        ++before_count[static_cast<size_t>(id)];
      }
      previous = id;
    }
  }

  // The earliest record in key 0 order whose predecessors are all placed comes next.
  std::priority_queue<int, std::vector<int>, std::greater<>> ready;
  // If key 0 gives A, B, C and another key puts C before A, B and C start ready and the result is
  // B, C, A.
  for (size_t i = 0; i < records.size(); ++i)
    if (before_count[i] == 0) ready.push(static_cast<int>(i));
  std::vector<std::string> ordered;
  ordered.reserve(records.size());
  while (!ready.empty()) {
    const int id = ready.top();
    ready.pop();
    ordered.push_back(std::move(records[static_cast<size_t>(id)]));
    for (int next : after[static_cast<size_t>(id)])
      if (--before_count[static_cast<size_t>(next)] == 0) ready.push(next);
  }
  // Records on a cycle never reach a count of zero, so they are absent here.
  if (ordered.size() != records.size()) damaged(name, "the duplicate orders of its keys contradict each other");
  return ordered;
}

}  // namespace apdata
