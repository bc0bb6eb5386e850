#pragma once
// How a record file is shaped: its record length and its keys. A key is one or more
// segments of byte positions (1-based), compared byte by byte as one string.

#include <string>
#include <string_view>
#include <vector>

namespace store {

struct KeySegment {
  int position;  // 1-based byte position in the record
  int length;
};

struct KeySpec {
  std::vector<KeySegment> segments;
  bool duplicates = false;  // duplicates are kept in the order they were inserted

  int length() const;
  // The key value of a record: its segments laid end to end.
  std::string extract(std::string_view record) const;
  // The same into `key`, whose storage is reused: a scan puts every record's key in
  // the caller's key buffer, and a fresh string a record would cost an allocation
  // for every key longer than a string holds in place.
  void extractInto(std::string_view record, std::string& key) const;
  // True when `key` is exactly the key value of `record`, compared in place.
  bool matches(std::string_view key, std::string_view record) const {
    // Every step of a walk checks its key: most keys are one segment, compared here
    // without a call.
    return segments.size() == 1 ? key == segmentOf(record, segments[0]) : matchesSegments(key, record);
  }
  // Orders key value `key` against the key of `record` byte by byte, as the index
  // does, without cutting the record's key out first: <0, 0 or >0.
  int compare(std::string_view key, std::string_view record) const {
    return segments.size() == 1 ? key.compare(segmentOf(record, segments[0])) : compareSegments(key, record);
  }
  // True when two records have the same value of this key.
  bool sameKey(std::string_view a, std::string_view b) const {
    for (const KeySegment& s : segments)
      if (segmentOf(a, s) != segmentOf(b, s)) return false;
    return true;
  }
  // A key buffer as the store compares it: cut to the key length, or padded with blanks.
  std::string normalise(std::string_view buffer) const;

 private:
  static std::string_view segmentOf(std::string_view record, const KeySegment& s) {
    return record.substr(static_cast<size_t>(s.position - 1), static_cast<size_t>(s.length));
  }
  bool matchesSegments(std::string_view key, std::string_view record) const;
  int compareSegments(std::string_view key, std::string_view record) const;
};

struct FileSpec {
  std::string name;
  int record_length = 0;
  std::vector<KeySpec> keys;
};

// The catalogue form of the keys, e.g. "1.5;6.25d;1.6+37.5+7.6d".
std::string encodeKeys(const std::vector<KeySpec>& keys);
std::vector<KeySpec> decodeKeys(std::string_view text);

// True when every segment of every key lies inside the record.
bool keysFitRecord(const FileSpec& spec);

}  // namespace store
