/*
 * Cuts key values out of records by their segments, compares them, and turns key lists into
 * catalogue text and back. Segment positions count from 1. The segment methods expect specs that
 * keysFitRecord accepts and records of full length, because substr throws when a start lies past
 * the end.
 */
#include "store/key_spec.h"

#include <charconv>
#include <stdexcept>

namespace store {

int KeySpec::length() const {
  int total = 0;
  for (const auto& s : segments) total += s.length;
  return total;
}

std::string KeySpec::extract(std::string_view record) const {
  std::string key;
  key.reserve(static_cast<size_t>(length()));
  extractInto(record, key);
  return key;
}

// Segments are joined in the order listed: {4,1} and {1,1} on "ABax" give "xA".
void KeySpec::extractInto(std::string_view record, std::string& key) const {
  key.clear();
  for (const auto& s : segments) key.append(record.substr(static_cast<size_t>(s.position - 1), static_cast<size_t>(s.length)));
}

// Compares in place without building the key. A key that is too short fails at the segment where
// it runs out, before at can pass its end; the last test refuses one that is too long.
bool KeySpec::matchesSegments(std::string_view key, std::string_view record) const {
  size_t at = 0;
  for (const auto& s : segments) {
    const std::string_view part = record.substr(static_cast<size_t>(s.position - 1), static_cast<size_t>(s.length));
    if (key.substr(at, part.size()) != part) return false;
    at += part.size();
  }
  return at == key.size();
}

// Negative means the key sorts before the record's. Bytes of the key beyond the last segment are
// not compared.
int KeySpec::compareSegments(std::string_view key, std::string_view record) const {
  size_t at = 0;
  for (const auto& s : segments) {
    const std::string_view part = record.substr(static_cast<size_t>(s.position - 1), static_cast<size_t>(s.length));
    if (const int order = key.substr(at, part.size()).compare(part); order != 0) return order;
    at += part.size();
  }
  return 0;
}

// For a key of length 3, "A" becomes "A  " and "ABCD" becomes "ABC".
std::string KeySpec::normalise(std::string_view buffer) const {
  std::string key(buffer.substr(0, static_cast<size_t>(length())));
  key.resize(static_cast<size_t>(length()), ' ');
  return key;
}

std::string encodeKeys(const std::vector<KeySpec>& keys) {
  std::string text;
  for (size_t k = 0; k < keys.size(); ++k) {
    if (k) text += ';';
    for (size_t s = 0; s < keys[k].segments.size(); ++s) {
      if (s) text += '+';
      text += std::to_string(keys[k].segments[s].position) + "." + std::to_string(keys[k].segments[s].length);
    }
    if (keys[k].duplicates) text += 'd';
  }
  return text;
}

namespace {
// Takes the number off the front of text; a number too large for int throws just as missing digits
// do.
int parseNumber(std::string_view& text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end == text.data()) throw std::invalid_argument("bad key catalogue");
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  return value;
}
}  // namespace

// Reads the form encodeKeys writes: "1.6+37.5d;1.5" is a duplicate key of two segments, then a
// unique one. Empty text gives no keys.
std::vector<KeySpec> decodeKeys(std::string_view text) {
  std::vector<KeySpec> keys;
  while (!text.empty()) {
    KeySpec key;
    for (;;) {
      KeySegment seg{};
      seg.position = parseNumber(text);
      if (text.empty() || text.front() != '.') throw std::invalid_argument("bad key catalogue");
      text.remove_prefix(1);
      seg.length = parseNumber(text);
      key.segments.push_back(seg);
      if (!text.empty() && text.front() == '+') { text.remove_prefix(1); continue; }
      break;
    }
    if (!text.empty() && text.front() == 'd') { key.duplicates = true; text.remove_prefix(1); }
    keys.push_back(std::move(key));
    if (!text.empty()) {
      if (text.front() != ';') throw std::invalid_argument("bad key catalogue");
      text.remove_prefix(1);
    }
  }
  return keys;
}

// In a record of 10 bytes, position 9 with length 2 ends at 9 + 2 - 1 = 10 and fits; position 10
// with length 2 does not.
bool keysFitRecord(const FileSpec& spec) {
  if (spec.record_length <= 0 || spec.keys.empty()) return false;
  for (const auto& k : spec.keys) {
    if (k.segments.empty()) return false;
    for (const auto& s : k.segments)
      if (s.position < 1 || s.length < 1 || s.position + s.length - 1 > spec.record_length) return false;
  }
  return true;
}

}  // namespace store
