// A PostgreSQL server of the test's own: a cluster made by initdb in a temporary folder,
// listening on a unix socket in that folder only, under an unprivileged user when the
// tests run as root (as they do in CI), since the server refuses to run as root. Stopped
// and removed when the object goes.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace selvano::testing_support {

class PostgresServer {
  public:
    // A running server, or nothing with why not in whyNot.
    static std::unique_ptr<PostgresServer> Start(std::string& whyNot);
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // Stops the server (its clients lose their connections) and starts it again.
    bool Stop();
    bool Restart();

    // A new, empty database and the libpq connection string that names it.
    std::string NewDatabase();

    // Runs SQL in a database; false when it fails.
    bool Run(const std::string& connection, const std::string& sql);
    // The first value the SQL gives, or nothing when it fails.
    std::optional<std::string> Value(const std::string& connection, const std::string& sql);

  private:
    PostgresServer(std::filesystem::path folder, std::filesystem::path bin, std::string asUser,
                   int port);
    // A program of the server's, run (as the unprivileged user when needed) from its folder.
    int Tool(const std::string& arguments) const;
    std::string Connection(const std::string& database) const;

    std::filesystem::path folder_;
    std::filesystem::path bin_;
    std::string asUser_;  // empty when the tests do not run as root
    int port_;
    int databases_ = 0;
};

}  // namespace selvano::testing_support
