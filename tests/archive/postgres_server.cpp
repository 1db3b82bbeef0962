/*
 * Starts a throwaway PostgreSQL server for tests and runs SQL against it. Start finds the newest
 * installed server programs and makes a temporary folder. When running as root, it hands that
 * folder to 'nobody' and runs every tool through runuser. It then runs initdb and Restart, which
 * listens only on a socket file in that folder. Tool builds each shell command from the programs
 * folder, the server folder and the user; the destructor stops the server and deletes the folder.
 * Value and Run open a fresh libpq connection per call, and NewDatabase numbers the databases it
 * creates.
 */
#include "postgres_server.h"

#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace selvano::testing_support {

namespace {

constexpr const char* kUnprivilegedUser = "nobody";

// The newest server's programs Debian's postgresql package installed.
std::filesystem::path ServerPrograms() {
    std::filesystem::path best;
    int bestVersion = 0;
    std::error_code error;
    // The error_code overload means a missing /usr/lib/postgresql yields no entries, so the result
    // stays empty and Start reports it.
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", error)) {
        // atoi turns a folder named "16" into 16 and any non-numeric name into 0, which never
        // beats bestVersion; with 15 and 16 both holding initdb, 16/bin wins.
        const int version = std::atoi(entry.path().filename().c_str());
        if (version > bestVersion && std::filesystem::exists(entry.path() / "bin/initdb")) {
            bestVersion = version;
            best = entry.path() / "bin";
        }
    }
    return best;
}

// A TCP port nothing listens on now; it names the server's socket file.
int FreePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    // Binding port 0 lets the kernel pick an unused port, which getsockname reads back; on failure
    // the port stays 0.
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(s);
    return port;
}

}  // namespace

PostgresServer::PostgresServer(std::filesystem::path folder, std::filesystem::path bin,
                               std::string asUser, int port)
    : folder_(std::move(folder)), bin_(std::move(bin)), asUser_(std::move(asUser)), port_(port) {}

std::unique_ptr<PostgresServer> PostgresServer::Start(std::string& whyNot) {
    const auto bin = ServerPrograms();
    if (bin.empty()) {
        whyNot =
            "no PostgreSQL server programs under /usr/lib/postgresql (tools/setup.sh "
            "installs the postgresql package)";
        return nullptr;
    }
    std::string folderName =
        (std::filesystem::temp_directory_path() / "selvano-postgres-XXXXXX").string();
    // mkdtemp replaces XXXXXX in place, so the string must be a writable buffer and afterwards
    // holds the real folder name.
    if (::mkdtemp(folderName.data()) == nullptr) {
        whyNot = "cannot make a temporary folder for the server";
        return nullptr;
    }
    std::string asUser;
    if (::geteuid() == 0) {
        const passwd* user = ::getpwnam(kUnprivilegedUser);
        // system returns nonzero when the shell finds no runuser.
        if (user == nullptr || std::system("command -v runuser >/dev/null 2>&1") != 0) {
            whyNot =
                "running as root, and there is no user 'nobody' or no runuser to run the "
                "server as";
            std::filesystem::remove_all(folderName);
            return nullptr;
        }
        if (::chown(folderName.c_str(), user->pw_uid, user->pw_gid) != 0) {
            whyNot = "cannot give the server's folder to 'nobody'";
            std::filesystem::remove_all(folderName);
            return nullptr;
        }
        asUser = kUnprivilegedUser;
    }
    std::unique_ptr<PostgresServer> server(new PostgresServer(folderName, bin, asUser, FreePort()));
    if (server->Tool("initdb -D data -U selvano -A trust -E UTF8 --locale=C --no-sync "
                     ">initdb.log 2>&1") != 0) {
        whyNot = "initdb failed (see " + folderName + "/initdb.log)";
        server->asUser_.clear();  // nothing to stop; the folder goes
        return nullptr;
    }
    if (!server->Restart()) {
        whyNot = "the server did not start (see " + folderName + "/server.log)";
        return nullptr;
    }
    return server;
}

PostgresServer::~PostgresServer() {
    // Immediate mode skips the shutdown checkpoint, since the data is discarded; the result is
    // ignored because the server may never have started.
    Tool("pg_ctl -D data -m immediate -w stop >/dev/null 2>&1");
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
}

int PostgresServer::Tool(const std::string& arguments) const {
    // The first word of arguments is the program, resolved under bin_; rest keeps its leading
    // space, so "pg_ctl -D data ..." becomes bin_/pg_ctl followed by " -D data ...".
    const std::string program = (bin_ / arguments.substr(0, arguments.find(' '))).string();
    const std::string rest = arguments.substr(arguments.find(' '));
    // Changing into the folder makes the relative "data" directory and the log files land inside
    // it.
    const std::string command = "cd '" + folder_.string() + "' && " +
                                (asUser_.empty() ? "" : "runuser -u " + asUser_ + " -- ") +
                                program + rest;
    return std::system(command.c_str());
}

bool PostgresServer::Stop() {
    return Tool("pg_ctl -D data -m fast -w stop >/dev/null 2>&1") == 0;
}

bool PostgresServer::Restart() {
    // The socket only, in the server's folder: nothing listens on the network. No syncs:
    // the data dies with the test.
    return Tool("pg_ctl -D data -l server.log -w -o \"-k '" + folder_.string() + "' -p " +
                std::to_string(port_) +
                " -c listen_addresses='' -c fsync=off -c full_page_writes=off\" start "
                ">/dev/null 2>&1") == 0;
}

std::string PostgresServer::Connection(const std::string& database) const {
    // A host that is a folder path makes libpq connect through the socket file there, which the
    // server names after port_.
    return "host=" + folder_.string() + " port=" + std::to_string(port_) +
           " user=selvano dbname=" + database;
}

std::optional<std::string> PostgresServer::Value(const std::string& connection,
                                                 const std::string& sql) {
    PGconn* db = PQconnectdb(connection.c_str());
    std::optional<std::string> value;
    if (PQstatus(db) == CONNECTION_OK) {
        PGresult* result = PQexec(db, sql.c_str());
        // Commands without rows give an engaged empty string, queries give the first column of the
        // first row (or "" when there are no rows), and anything else gives nullopt.
        if (PQresultStatus(result) == PGRES_COMMAND_OK) {
            value = "";
        } else if (PQresultStatus(result) == PGRES_TUPLES_OK) {
            value = PQntuples(result) > 0 ? PQgetvalue(result, 0, 0) : "";
        }
        PQclear(result);
    }
    PQfinish(db);
    return value;
}

bool PostgresServer::Run(const std::string& connection, const std::string& sql) {
    return Value(connection, sql).has_value();
}

std::string PostgresServer::NewDatabase() {
    // The counter yields archive1, archive2 and so on; the CREATE runs through the always-present
    // postgres database.
    const std::string name = "archive" + std::to_string(++databases_);
    if (!Run(Connection("postgres"), "CREATE DATABASE " + name)) {
        // An empty connection string tells the caller the database was not made.
        return {};
    }
    return Connection(name);
}

}  // namespace selvano::testing_support
