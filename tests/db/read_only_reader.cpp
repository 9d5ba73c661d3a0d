// A second process for the tests: opens the database read-only as the latency
// tool does, prints the number of stored messages, and checks that it cannot write.
#include <cstdio>

#include "db/sqlite/connection.h"

int main(int argc, char** argv) {
  using parlune::db::Connection;
  if (argc != 2) return 2;
  auto connection = Connection::open(argv[1], Connection::Access::ReadOnly);
  if (!connection) {
    std::fprintf(stderr, "%s\n", display(connection.error()).c_str());
    return 3;
  }
  auto count = connection->query_integer("SELECT COUNT(*) FROM messages");
  if (!count) {
    std::fprintf(stderr, "%s\n", display(count.error()).c_str());
    return 4;
  }
  if (connection->execute("DELETE FROM messages")) return 5;  // must be refused
  std::printf("%lld\n", static_cast<long long>(*count));
  return 0;
}
