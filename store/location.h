#pragma once
// Where the store of one directory lives: the engine that keeps it and, for the
// embedded engine, the host folder; for a database server, the connection and the
// DOS directory whose files it keeps apart from every other directory's.

#include <filesystem>
#include <string>

namespace store {

// The engines a store can be kept in.
inline constexpr const char* kEmbeddedEngine = "sqlite";
inline constexpr const char* kServerEngine = "postgresql";

struct Location {
  std::string engine = kEmbeddedEngine;
  std::string conninfo;             // the server's libpq connection string
  std::filesystem::path directory;  // the host folder of the directory
  std::string dos_directory;        // "C:\AP\ACME": names the directory's files on a server
};

}  // namespace store
