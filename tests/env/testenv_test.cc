// The test run's own PostgreSQL databases: what every installation of a run on the
// server stands on, so a fault here would pass or fail tests for the wrong reason.

#include "tests/env/testenv.h"

#include <gtest/gtest.h>

namespace {

TEST(TestEnvironment, OnSqliteAnInstallationNeedsNoStoreSettings) {
  if (testenv::onPostgres()) GTEST_SKIP() << "this run is on PostgreSQL";
  EXPECT_EQ(testenv::storeSettingsToml(), "");
}

TEST(TestEnvironment, EachFreshDatabaseIsNewAndEmptyAndARestoreBringsBackWhatWasKept) {
  if (!testenv::onPostgres()) GTEST_SKIP() << "needs the run's PostgreSQL cluster";
  const std::string one = testenv::freshDatabase(), two = testenv::freshDatabase();
  const auto name = [](const std::string& conninfo) {
    return testenv::query(conninfo, "SELECT current_database()").at(0);
  };
  EXPECT_NE(name(one), name(two));
  const char* tables = "SELECT relname FROM pg_class WHERE relnamespace = 'public'::regnamespace ORDER BY 1";
  EXPECT_EQ(testenv::query(one, tables), std::vector<std::string>{});

  testenv::query(one, "CREATE TABLE kept AS SELECT 1 AS n");
  testenv::keepDatabase(one);
  testenv::query(one, "CREATE TABLE later AS SELECT 2 AS n");
  testenv::query(one, "DELETE FROM kept");
  testenv::restoreDatabase(one);
  EXPECT_EQ(testenv::query(one, tables), std::vector<std::string>{"kept"});
  EXPECT_EQ(testenv::query(one, "SELECT n FROM kept"), std::vector<std::string>{"1"});
  testenv::restoreDatabase(one);  // as often as a walk needs it
  EXPECT_EQ(testenv::query(one, "SELECT n FROM kept"), std::vector<std::string>{"1"});
  EXPECT_EQ(testenv::query(two, tables), std::vector<std::string>{});

  const std::string toml = testenv::storeSettingsToml();
  EXPECT_EQ(toml.rfind("[store]\nengine = \"postgresql\"\nconninfo = \"", 0), 0u) << toml;
}

}  // namespace
